// The line icons: drawn on a 24 × 24 grid in the current text colour, without fill. Each icon is
// a list of parts; the renderer turns them into SVG.
import type { DeviceType } from "../model/records";

export type IconPart = { d: string } | { circle: readonly [cx: number, cy: number, r: number] } | { rect: readonly [x: number, y: number, w: number, h: number, rx?: number] };

const p = (d: string): IconPart => ({ d });
const c = (cx: number, cy: number, r: number): IconPart => ({ circle: [cx, cy, r] });
const r = (x: number, y: number, w: number, h: number, rx = 0): IconPart => ({ rect: [x, y, w, h, rx] });

const EYE = "M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z";
const FRAME_CORNERS = "M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5";

// In the order the icon picker shows them.
const ICONS: readonly (readonly [string, readonly IconPart[]])[] = [
  ["search", [c(10.5, 10.5, 6.5), p("M15.5 15.5l5 5")]],
  ["star", [p("M12 3.5l2.6 5.4 5.9.8-4.3 4.1 1 5.8L12 16.8l-5.2 2.8 1-5.8-4.3-4.1 5.9-.8z")]],
  ["globe", [c(12, 12, 9), p("M3 12h18"), p("M12 3c2.6 2.5 3.9 5.5 3.9 9s-1.3 6.5-3.9 9c-2.6-2.5-3.9-5.5-3.9-9S9.4 5.5 12 3z")]],
  ["antenna", [p("M12 11v10M8.5 21h7"), c(12, 9, 2), p("M7.8 4.8a6 6 0 0 0 0 8.4"), p("M16.2 4.8a6 6 0 0 1 0 8.4")]],
  ["router", [r(3, 13, 18, 7, 2), p("M7 16.5h.01M11 16.5h.01M7 13V7M17 13V7")]],
  ["satellite", [p("M5.5 8.5a9 9 0 0 0 10 10z"), p("M10.5 13.5l5-5M7 21h6"), c(17, 7, 1.5)]],
  ["camcorder", [r(3, 7, 12, 10, 2), p("M15 11l6-3v8l-6-3z")]],
  ["clapperboard", [r(3, 10, 18, 10, 1.5), p("M4 6h16l1 4H3z"), p("M8 6l-1 4M13 6l-1 4M18 6l-1 4")]],
  ["camera", [r(3, 7, 18, 13, 2), p("M8.5 7l1.5-3h4l1.5 3"), c(12, 13.5, 3.5)]],
  ["monitor", [r(3, 4, 18, 12, 1.5), p("M12 16v4M8 20h8")]],
  ["tv", [r(3, 6, 18, 13, 2), p("M8 2.5l4 3.5 4-3.5")]],
  ["speaker", [r(6, 3, 12, 18, 2), c(12, 14.5, 3.5), c(12, 7.5, 1.2)]],
  ["fader", [p("M6 4v16M12 4v16M18 4v16"), r(4, 13, 4, 3, 1), r(10, 7, 4, 3, 1), r(16, 11, 4, 3, 1)]],
  ["mic", [r(9, 3, 6, 11, 3), p("M6 11a6 6 0 0 0 12 0"), p("M12 17v4M9 21h6")]],
  ["headphones", [p("M4 15v-3a8 8 0 0 1 16 0v3"), r(3, 14, 4, 6, 1.5), r(17, 14, 4, 6, 1.5)]],
  ["mixer", [r(3, 4, 18, 16, 2), p("M7.5 8v8M12 8v8M16.5 8v8M6 11h3M10.5 14h3M15 9.5h3")]],
  ["amplifier", [r(2.5, 7, 19, 10, 1.5), c(8, 12, 2.5), p("M13 10.5h5M13 13.5h5")]],
  ["player", [c(12, 12, 9), p("M10 8.5l5.5 3.5-5.5 3.5z")]],
  ["wifi", [p("M2.5 9a14 14 0 0 1 19 0"), p("M5.5 12.5a9.5 9.5 0 0 1 13 0"), p("M8.5 16a5 5 0 0 1 7 0"), p("M12 19.5h.01")]],
  ["laptop", [r(5, 5, 14, 10, 1.5), p("M2.5 19h19l-1.5-4h-16z")]],
  ["printer", [p("M7 9V3.5h10V9"), r(3, 9, 18, 8, 2), r(7, 14, 10, 6.5, 0.5)]],
  ["phone", [p("M5 4h3.5l1.5 4-2 1.5a11 11 0 0 0 6.5 6.5l1.5-2 4 1.5V19a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2z")]],
  ["mobile", [r(7, 2.5, 10, 19, 2), p("M11 18.5h2")]],
  ["plug", [p("M9 3v5M15 3v5"), p("M6 8h12v3a6 6 0 0 1-12 0z"), p("M12 17v4")]],
  ["bolt", [p("M13 2.5L5 13.5h6l-1 8 8-11h-6z")]],
  ["battery", [r(3, 7.5, 16, 9, 2), p("M21 10.5v3M6.5 10.5v3M10 10.5v3")]],
  ["pin", [p("M12 21s-7-6.2-7-11.5a7 7 0 0 1 14 0C19 14.8 12 21 12 21z"), c(12, 9.5, 2.5)]],
  ["box", [p("M12 3l8.5 4.5v9L12 21l-8.5-4.5v-9z"), p("M3.5 7.5L12 12l8.5-4.5M12 12v9")]],
  ["cabinet", [r(5, 3, 14, 18, 1.5), p("M5 9h14M5 15h14M11 6h2M11 12h2M11 18h2")]],
  ["door", [p("M4 21h16"), p("M6 21V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v17"), p("M14.5 12.5h.01")]],
  ["dashboard", [r(3, 3, 8, 10, 1.5), r(13, 3, 8, 6, 1.5), r(13, 11, 8, 10, 1.5), r(3, 15, 8, 6, 1.5)]],
  ["back", [p("M15 5l-7 7 7 7")]],
  ["checklist", [p("M10 6h10M10 12h10M10 18h10"), p("M3.5 6L5 7.5 8 4.5M3.5 12L5 13.5 8 10.5M3.5 18L5 19.5 8 16.5")]],
  ["inventory", [r(3, 4, 18, 5, 1), p("M5 9v10a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1V9"), p("M10 13h4")]],
  ["diagram", [r(9, 3, 6, 5, 1), r(3, 16, 6, 5, 1), r(15, 16, 6, 5, 1), p("M12 8v4M6 16v-4h12v4")]],
  ["ports", [r(3, 6, 18, 12, 1.5), r(6, 10, 3, 3, 0.3), r(10.5, 10, 3, 3, 0.3), r(15, 10, 3, 3, 0.3)]],
  ["rack-server", [r(4, 3, 16, 5, 1), r(4, 9.5, 16, 5, 1), r(4, 16, 16, 5, 1), p("M7 5.5h.01M7 12h.01M7 18.5h.01")]],
  ["din-panel", [r(3, 3, 18, 18, 1.5), p("M3 12h18"), r(6, 8, 3, 8, 0.5), r(10.5, 8, 3, 8, 0.5), r(15, 8, 3, 8, 0.5)]],
  ["floor-plan", [r(3, 3, 18, 18, 1), p("M12 3v7M12 14v7M3 13h6M13 10h8")]],
  [
    "cable-connect",
    [p("M8 12l4 4-2 2a3 3 0 0 1-4.2 0 3 3 0 0 1 0-4.2z"), p("M12 8l4 4 2-2a3 3 0 0 0 0-4.2 3 3 0 0 0-4.2 0z"), p("M3.5 20.5L6 18M18 6l2.5-2.5")],
  ],
  ["download", [p("M12 3v12M7 10l5 5 5-5M4 20h16")]],
  ["upload", [p("M12 15V3M7 8l5-5 5 5M4 20h16")]],
  ["chevron", [p("M6 9l6 6 6-6")]],
  [
    "file-spreadsheet",
    [p("M14 3H6.5A1.5 1.5 0 0 0 5 4.5v15A1.5 1.5 0 0 0 6.5 21h11a1.5 1.5 0 0 0 1.5-1.5V8z"), p("M14 3v5h5"), p("M8 12h8v6H8zM12 12v6M8 15h8")],
  ],
  ["history", [p("M3.5 12a8.5 8.5 0 1 0 2.5-6"), p("M3 4v4h4"), p("M12 7.5V12l3 2")]],
  ["users", [c(9, 8, 3.5), p("M2.5 20a6.5 6.5 0 0 1 13 0"), p("M16 4.6a3.5 3.5 0 0 1 0 6.8"), p("M18 14.3a6.5 6.5 0 0 1 3.5 5.7")]],
  ["pencil", [p("M4 20l1-4.5L16 4.5a2.1 2.1 0 0 1 3 3L8 18.5z"), p("M14 7l3 3")]],
  ["select", [p("M5 3.5v15l4-4 2.8 6 2.4-1.1-2.8-5.9H17z")]],
  [
    "pan-hand",
    [
      p("M8 13V6a1.5 1.5 0 0 1 3 0v5"),
      p("M11 11V4.5a1.5 1.5 0 0 1 3 0V11"),
      p("M14 11V6a1.5 1.5 0 0 1 3 0v8.5a6.5 6.5 0 0 1-6.5 6.5h-.8a5 5 0 0 1-4-2L3.6 15.6a1.6 1.6 0 0 1 2.5-2L8 15.5V13"),
    ],
  ],
  ["multiselect", [r(3, 3, 11, 11, 1), r(10, 10, 11, 11, 1)]],
  ["align", [p("M4 3v18"), r(7, 6, 12, 4, 1), r(7, 14, 8, 4, 1)]],
  ["distribute", [p("M4 3v18M20 3v18"), r(7.5, 8, 3, 8, 0.5), r(13.5, 6, 3, 12, 0.5)]],
  ["mirror-h", [p("M12 3v18"), p("M9 7L4 17h5z"), p("M15 7l5 10h-5z")]],
  ["mirror-v", [p("M3 12h18"), p("M7 9h10L7 4z"), p("M7 15h10L7 20z")]],
  ["trash", [p("M4 6.5h16M9 6.5V4h6v2.5"), p("M6 6.5l1 13.5h10l1-13.5"), p("M10 10.5v6M14 10.5v6")]],
  ["undo", [p("M9 14L4 9l5-5"), p("M4 9h10.5a5.5 5.5 0 0 1 0 11H11")]],
  ["redo", [p("M15 14l5-5-5-5"), p("M20 9H9.5a5.5 5.5 0 0 0 0 11H13")]],
  ["boundary", [p("M3 12h6M15 12h6"), c(12, 12, 3)]],
  ["cable-edit", [p("M3 19c3.5 0 4.5-9 8-9 2.5 0 3 3 5 3"), p("M15.5 19.5l.6-2.6 4.1-4.1a1.3 1.3 0 0 1 1.9 1.9l-4.1 4.1z")]],
  ["orthogonalize", [p("M4 19v-7h8V5h8"), c(4, 19, 1.5), c(20, 5, 1.5)]],
  ["sun", [c(12, 12, 4), p("M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4")]],
  ["moon", [p("M20 14.5A8.5 8.5 0 1 1 9.5 4a6.8 6.8 0 0 0 10.5 10.5z")]],
  ["menu", [p("M4 6h16M4 12h16M4 18h16")]],
  ["dots", [c(5, 12, 1), c(12, 12, 1), c(19, 12, 1)]],
  ["user", [c(12, 8, 4), p("M4.5 21a7.5 7.5 0 0 1 15 0")]],
  ["building", [r(5, 3, 14, 18, 1), p("M9 7h2M13 7h2M9 11h2M13 11h2M9 15h2M13 15h2M10.5 21v-3h3v3")]],
  ["info", [c(12, 12, 9), p("M12 11v5.5M12 7.5h.01")]],
  [
    "settings",
    [c(12, 12, 6), c(12, 12, 2.5), p("M12 3.5v2.5M12 18v2.5M3.5 12H6M18 12h2.5M6 6l1.8 1.8M16.2 16.2L18 18M6 18l1.8-1.8M16.2 7.8L18 6")],
  ],
  ["text-size", [p("M3 7V5h10v2M8 5v14M6 19h4"), p("M13 12v-1.5h8V12M17 10.5V19M15.5 19h3")]],
  ["eye", [p(EYE), c(12, 12, 3)]],
  ["eye-off", [p(EYE), c(12, 12, 3), p("M4 4l16 16")]],
  ["fit", [p(FRAME_CORNERS), r(8, 8, 8, 8, 1)]],
  ["rotate90", [p("M5 13a7 7 0 0 1 12.2-4.7"), p("M18 4.5v4h-4"), r(9, 14, 6, 6, 0.5)]],
  ["overlap", [c(9, 12, 6), c(15, 12, 6)]],
  ["reroute", [p("M4 18h4a4 4 0 0 0 4-4v-4a4 4 0 0 1 4-4h4"), p("M17 3l3 3-3 3"), c(4, 18, 1.5)]],
  ["print-area", [p(FRAME_CORNERS), p("M9 12V9h6v3"), r(7, 12, 10, 4, 1), p("M9 16v2h6v-2")]],
];

const BY_ID: ReadonlyMap<string, readonly IconPart[]> = new Map(ICONS);

/** Every icon id, in the picker's order. */
export const ICON_IDS: readonly string[] = ICONS.map(([id]) => id);

/** The parts of an icon; null for an id outside the set (it draws nothing). */
export function iconParts(id: string): readonly IconPart[] | null {
  return BY_ID.get(id) ?? null;
}

const CATEGORY_ICONS: Readonly<Record<string, string>> = {
  networking: "globe",
  av: "speaker",
  "home-automation": "bolt",
  security: "camera",
  communications: "phone",
  zone: "pin",
};

/** The type's own icon, else its category's, else a plug. */
export function deviceTypeIcon(type: Pick<DeviceType, "icon" | "category">): string {
  if (typeof type.icon === "string" && type.icon !== "") return type.icon;
  return (typeof type.category === "string" && Object.hasOwn(CATEGORY_ICONS, type.category) ? CATEGORY_ICONS[type.category] : undefined) ?? "plug";
}
