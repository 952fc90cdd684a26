// The built-in connector face library: 32 families drawn from real connector dimensions (mm),
// some with variants (pin count, size, gender) that a port's label or an explicit choice picks.
// Layers here carry only their role; colours and ids are given when a face is built for a type.
import { markForTranslation } from "../i18n";
import type { FaceLayerRole, PortShapeLayer } from "./faceGeometry";

export type RawFaceLayer = Omit<PortShapeLayer, "id" | "color" | "borderColor" | "borderWidth"> & { role: FaceLayerRole };

/** A label shown as stored is wrapped as [text]; the others pass through the translation. */
export type FaceText = string | readonly [string];

export interface ConnectorFamily {
  id: string;
  label: FaceText;
  /** Null for a family without variants. */
  variants: readonly string[] | null;
  defaultVariant?: string;
  /** The variant an upper-cased port label names, if any. */
  readLabel?: (label: string) => string | undefined;
  build(variant: string | undefined): RawFaceLayer[];
}

interface At {
  x?: number;
  y?: number;
}

const rect = (role: FaceLayerRole, w: number, h: number, at: At & { rx?: number } = {}): RawFaceLayer => ({
  kind: "rect",
  role,
  widthMm: w,
  heightMm: h,
  xMm: at.x ?? 0,
  yMm: at.y ?? 0,
  ...(at.rx ? { rx: at.rx } : {}),
});
const circle = (role: FaceLayerRole, diameter: number, at: At = {}): RawFaceLayer => ({
  kind: "circle",
  role,
  widthMm: diameter,
  xMm: at.x ?? 0,
  yMm: at.y ?? 0,
});
const trapezoid = (role: FaceLayerRole, top: number, bottom: number, h: number, at: At = {}): RawFaceLayer => ({
  kind: "trapezoid",
  role,
  topWidthMm: top,
  widthMm: bottom,
  heightMm: h,
  xMm: at.x ?? 0,
  yMm: at.y ?? 0,
});

/** n points at pitch p centred on `offset`. */
export function pitchPositions(n: number, pitch: number, offset = 0): number[] {
  return Array.from({ length: n }, (_, i) => (i - (n - 1) / 2) * pitch + offset);
}

function modularJack(w: number, h: number, plug: number, contacts: number): RawFaceLayer[] {
  const r = 0.47 * h;
  const c = 0.19 * h;
  const t = -(r + c) / 2 - 0.04 * h;
  return [
    rect("body", w, h, { rx: 1 }),
    rect("opening", plug, r, { y: t + r / 2 }),
    trapezoid("opening", plug, 0.52 * plug, c, { y: t + r + c / 2 }),
    ...pitchPositions(contacts, 1.02).map(
      (x): RawFaceLayer => ({ kind: "line", role: "detail", x1Mm: x, y1Mm: t + 0.3, x2Mm: x, y2Mm: t + 0.42 * r, strokeWidthMm: 0.35 }),
    ),
  ];
}

type DsubRow = readonly [count: number, pitch: number, offset: number, y: number];

function dsub(flange: [number, number], shell: [number, number, number], holes: number, rows: readonly DsubRow[]): RawFaceLayer[] {
  return [
    rect("body", flange[0], flange[1], { rx: 0.8 }),
    trapezoid("opening", shell[0], shell[1], shell[2]),
    circle("opening", 3.1, { x: -holes / 2 }),
    circle("opening", 3.1, { x: holes / 2 }),
    ...rows.flatMap(([count, pitch, offset, y]) => pitchPositions(count, pitch, offset).map((x) => circle("detail", 1, { x, y }))),
  ];
}

function terminalBlock(poles: number, pitch: number, h: number, entry: number, screw: number): RawFaceLayer[] {
  return [
    rect("body", poles * pitch + 1.6, h, { rx: 0.6 }),
    ...pitchPositions(poles, pitch).flatMap((x) => [rect("opening", entry, entry, { x, y: 0.2 * h }), circle("detail", screw, { x, y: -0.24 * h })]),
  ];
}

function displayPort(body: [number, number], opening: [number, number], a: number, detail: [number, number]): RawFaceLayer[] {
  const side = a * Math.SQRT2;
  return [
    rect("body", body[0], body[1], { rx: 0.5 }),
    rect("opening", opening[0], opening[1]),
    { kind: "triangle", role: "mask", widthMm: side, heightMm: side / 2, xMm: -opening[0] / 2 + 0.3, yMm: opening[1] / 2 - 0.3, rotationDeg: 225 },
    rect("detail", detail[0], detail[1], { y: -0.4, rx: 0.2 }),
  ];
}

const POLES = Array.from({ length: 23 }, (_, i) => String(i + 2));
const clampPoles = (n: number) => String(Math.min(24, Math.max(2, n)));

function readPoles(label: string): string | undefined {
  const match = /(\d+)\s*(P\b|POLI|PIN)/.exec(label);
  return match ? clampPoles(Number.parseInt(match[1]!, 10)) : undefined;
}

const polesOf = (variant: string | undefined, fallback: number) => {
  const n = Number.parseInt(variant ?? "", 10);
  return Number.isFinite(n) ? Math.min(24, Math.max(2, n)) : fallback;
};

const FAMILY_LIST: readonly ConnectorFamily[] = [
  { id: "rj45", label: ["RJ45 (8P8C)"], variants: null, build: () => modularJack(16, 13.5, 11.68, 8) },
  { id: "rj11", label: ["RJ11 (6P)"], variants: null, build: () => modularJack(13, 11, 9.65, 6) },
  {
    id: "hdmi",
    label: ["HDMI Type A"],
    variants: null,
    build: () => [
      rect("body", 16, 6.4, { rx: 0.5 }),
      rect("opening", 14, 2.5, { y: -1.03 }),
      trapezoid("opening", 14, 10.4, 2.05, { y: 1.25 }),
      rect("detail", 10, 1, { y: -0.55, rx: 0.2 }),
    ],
  },
  {
    id: "displayport",
    label: ["DisplayPort"],
    variants: ["full", "mini"],
    defaultVariant: "full",
    build: (variant) => (variant === "mini" ? displayPort([9.2, 6.1], [7.4, 4.5], 0.9, [5.4, 1]) : displayPort([18, 6.6], [16.1, 4.8], 1.2, [12, 1.1])),
  },
  {
    id: "usb-a",
    label: ["USB-A"],
    variants: null,
    build: () => [rect("body", 14.5, 7, { rx: 0.4 }), rect("opening", 12.5, 5.1), rect("detail", 11, 1.8, { y: -0.9 })],
  },
  {
    id: "usb-b",
    label: ["USB-B"],
    variants: null,
    build: () => [
      rect("body", 12, 11, { rx: 0.5 }),
      trapezoid("opening", 5.6, 8.45, 2.38, { y: -2.7 }),
      rect("opening", 8.45, 5.4, { y: 1.19 }),
      rect("detail", 5, 3, { y: 0.6 }),
    ],
  },
  {
    id: "usb-c",
    label: ["USB-C"],
    variants: null,
    build: () => [rect("body", 10, 3.8, { rx: 1.9 }), rect("opening", 8.34, 2.56, { rx: 1.28 }), rect("detail", 6.6, 0.7, { rx: 0.3 })],
  },
  {
    id: "usb-micro-b",
    label: ["USB Micro-B"],
    variants: null,
    build: () => [rect("body", 8.5, 3.2, { rx: 0.3 }), trapezoid("opening", 6.85, 5.9, 1.8), rect("detail", 4.6, 0.5, { y: -0.35 })],
  },
  {
    id: "usb-mini-b",
    label: ["USB Mini-B"],
    variants: null,
    build: () => [rect("body", 8.5, 4.6, { rx: 0.3 }), trapezoid("opening", 6.8, 5.6, 3), rect("detail", 4.6, 0.8, { y: -0.6 })],
  },
  {
    id: "dvi",
    label: ["DVI"],
    variants: ["d", "i"],
    defaultVariant: "d",
    build: (variant) => [
      rect("body", 39.5, 15.6, { rx: 0.8 }),
      rect("opening", 25.2, 8.3, { rx: 0.4 }),
      circle("opening", 3.1, { x: -16.3 }),
      circle("opening", 3.1, { x: 16.3 }),
      ...[-2.74, 0, 2.74].flatMap((y) => pitchPositions(8, 2.29, -3.4).map((x) => circle("detail", 1, { x, y }))),
      rect("detail", 1.6, 6.4, { x: 9.4 }),
      ...(variant === "i"
        ? [9.4 - 3.9, 9.4 + 3.9].flatMap((x) => [-1.8, 1.8].map((y) => circle("detail", 1.2, { x, y })))
        : []),
    ],
  },
  {
    id: "rca",
    label: ["RCA (phono)"],
    variants: null,
    build: () => [circle("body", 8.3), circle("opening", 5.4), circle("detail", 3.2), circle("opening", 1.6)],
  },
  {
    id: "bnc",
    label: ["BNC"],
    variants: null,
    build: () => [circle("body", 9.6), circle("opening", 6.6), circle("detail", 1.4), circle("detail", 1.6, { x: -5.2 }), circle("detail", 1.6, { x: 5.2 })],
  },
  { id: "f-type", label: ["F-type"], variants: null, build: () => [circle("body", 9.5), circle("opening", 6.2), circle("detail", 1)] },
  { id: "n-type", label: ["N-type"], variants: null, build: () => [circle("body", 15.9), circle("opening", 10), circle("detail", 1.7)] },
  {
    id: "xlr",
    label: ["XLR"],
    variants: ["3f", "3m", "5f", "5m"],
    defaultVariant: "3f",
    readLabel: (label) => (/5\s*-?\s*(PIN|POLI)|XLR\s*5/.test(label) ? "5" : "3") + (/OUT/.test(label) ? "m" : "f"),
    build: (variant) => {
      const pin = variant?.endsWith("m") ? 1.6 : 2.2;
      const pins: [number, number][] = variant?.startsWith("5")
        ? Array.from({ length: 5 }, (_, k) => [5.2 * Math.sin((72 * k * Math.PI) / 180), -5.2 * Math.cos((72 * k * Math.PI) / 180) + 0.6])
        : [[-4.6, -1.8], [4.6, -1.8], [0, 4]];
      return [circle("body", 24), circle("opening", 19), rect("opening", 3, 2, { y: -10.2 }), ...pins.map(([x, y]) => circle("detail", pin, { x, y }))];
    },
  },
  {
    id: "speakon",
    label: ["Speakon"],
    variants: ["4", "8"],
    defaultVariant: "4",
    build: (variant) => [
      circle("body", 24),
      circle("opening", 17),
      circle("mask", 7),
      rect("detail", 2.2, 3.6, { y: -6.4 }),
      rect("detail", 2.2, 3.6, { y: 6.4 }),
      ...(variant === "8" ? [rect("detail", 3.6, 2.2, { x: -6.4 }), rect("detail", 3.6, 2.2, { x: 6.4 })] : []),
    ],
  },
  {
    id: "binding-post",
    label: ["Binding post / banana"],
    variants: null,
    build: () => [rect("body", 28, 11, { rx: 1 }), ...[-9.5, 9.5].flatMap((x) => [circle("detail", 7.5, { x }), circle("opening", 4, { x })])],
  },
  {
    id: "powercon",
    label: ["powerCON"],
    variants: null,
    build: () => [circle("body", 24), circle("opening", 19), circle("mask", 8), rect("detail", 2.4, 4, { y: -7.4 })],
  },
  {
    id: "jack",
    label: ["Jack"],
    variants: ["3.5", "6.35"],
    defaultVariant: "3.5",
    readLabel: (label) => (/6[.,]3|1\/4/.test(label) ? "6.35" : /3[.,]5/.test(label) ? "3.5" : undefined),
    build: (variant) => (variant === "6.35" ? [circle("body", 12), circle("opening", 6.35)] : [circle("body", 6.5), circle("opening", 3.5)]),
  },
  {
    id: "euroblock",
    label: ["Euroblock / Phoenix"],
    variants: POLES,
    defaultVariant: "3",
    readLabel: readPoles,
    build: (variant) => terminalBlock(polesOf(variant, 3), 3.81, 9, 2.2, 2.2),
  },
  {
    id: "screw-terminal",
    label: markForTranslation("Morsetti a vite"),
    variants: POLES,
    defaultVariant: "2",
    readLabel: readPoles,
    build: (variant) => terminalBlock(polesOf(variant, 2), 5.08, 10, 3, 3),
  },
  {
    id: "dsub",
    label: ["D-sub"],
    variants: ["de9", "de15", "db25"],
    defaultVariant: "de9",
    readLabel: (label) => (/25/.test(label) ? "db25" : /VGA|15/.test(label) ? "de15" : /9/.test(label) ? "de9" : undefined),
    build: (variant) => {
      if (variant === "db25") return dsub([53.04, 12.55], [38.4, 35, 8], 47.04, [[13, 2.77, 0, -1.42], [12, 2.77, 0, 1.42]]);
      if (variant === "de15") return dsub([30.81, 12.55], [16.9, 13.6, 8], 24.99, [[5, 2.29, 0.57, -1.98], [5, 2.29, 0, 0], [5, 2.29, 0.57, 1.98]]);
      return dsub([30.81, 12.55], [16.9, 13.6, 8], 24.99, [[5, 2.77, 0, -1.42], [4, 2.77, 0, 1.42]]);
    },
  },
  {
    id: "iec-c14",
    label: ["IEC C14"],
    variants: null,
    build: () => [
      rect("body", 30, 22, { rx: 1.5 }),
      trapezoid("opening", 14, 24, 5.5, { y: -5.25 }),
      rect("opening", 24, 10.5, { y: 2.75 }),
      rect("detail", 1.4, 5, { x: -7, y: 2.6 }),
      rect("detail", 1.4, 5, { x: 7, y: 2.6 }),
      rect("detail", 1.4, 5, { y: -3.4 }),
    ],
  },
  {
    id: "iec-c20",
    label: ["IEC C20"],
    variants: null,
    build: () => [
      rect("body", 36, 26, { rx: 1.5 }),
      rect("opening", 30.5, 19),
      rect("detail", 6, 1.6, { x: -6.3, y: 3.5 }),
      rect("detail", 6, 1.6, { x: 6.3, y: 3.5 }),
      rect("detail", 6, 1.6, { y: -4.5 }),
    ],
  },
  {
    id: "iec-c13",
    label: ["IEC C13"],
    variants: null,
    build: () => [
      rect("body", 30, 22, { rx: 1.5 }),
      trapezoid("opening", 24, 14, 5.5, { y: 5.25 }),
      rect("opening", 24, 10.5, { y: -2.75 }),
      circle("detail", 3, { x: -7, y: -2.6 }),
      circle("detail", 3, { x: 7, y: -2.6 }),
      circle("detail", 3, { y: 3.4 }),
    ],
  },
  {
    id: "iec-c19",
    label: ["IEC C19"],
    variants: null,
    build: () => [
      rect("body", 36, 26, { rx: 1.5 }),
      rect("opening", 30.5, 19),
      rect("detail", 7, 2.4, { x: -6.3, y: -3.5 }),
      rect("detail", 7, 2.4, { x: 6.3, y: -3.5 }),
      rect("detail", 7, 2.4, { y: 4.5 }),
    ],
  },
  { id: "barrel-dc", label: ["Barrel DC"], variants: null, build: () => [circle("body", 9.5), circle("opening", 5.5), circle("detail", 2.1)] },
  {
    id: "fiber-sc",
    label: markForTranslation("Fibra SC"),
    variants: null,
    build: () => [rect("body", 12.7, 11, { rx: 0.8 }), rect("opening", 9, 9, { rx: 0.4 }), circle("detail", 2.5)],
  },
  {
    id: "fiber-st",
    label: markForTranslation("Fibra ST"),
    variants: null,
    build: () => [circle("body", 12.5), circle("opening", 6.5), circle("detail", 2.5), rect("detail", 1.6, 2.4, { y: -5.1 })],
  },
  {
    id: "lc-duplex",
    label: markForTranslation("Fibra LC duplex"),
    variants: null,
    build: () => [rect("body", 13.6, 9.6, { rx: 0.8 }), ...[-3.2, 3.2].flatMap((x) => [rect("opening", 4.6, 4.6, { x }), circle("detail", 1.25, { x })])],
  },
  {
    id: "sfp",
    label: ["SFP / QSFP cage"],
    variants: ["sfp", "qsfp"],
    defaultVariant: "sfp",
    readLabel: (label) => (/QSFP/.test(label) ? "qsfp" : undefined),
    build: (variant) => {
      const w = variant === "qsfp" ? 18.35 : 13.7;
      return [rect("body", w + 1.5, 10, { rx: 0.4 }), rect("opening", w, 8.6), rect("detail", 0.7 * w, 0.8, { y: 3.4 })];
    },
  },
  {
    id: "toslink",
    label: ["Toslink (JIS F05)"],
    variants: null,
    build: () => [rect("body", 9.5, 9.5, { rx: 1 }), trapezoid("opening", 4.8, 7.3, 2.2, { y: -2.15 }), rect("opening", 7.3, 4.3, { y: 1.1 })],
  },
];

export const CONNECTOR_FAMILIES: ReadonlyMap<string, ConnectorFamily> = new Map(FAMILY_LIST.map((family) => [family.id, family]));

export const CONNECTOR_FAMILY_IDS: readonly string[] = FAMILY_LIST.map((family) => family.id);
