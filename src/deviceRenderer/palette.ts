// The three colour settings a device is drawn in: the light and dark page and print. The device's
// own colours (body, drawing, faces) stay; what changes is what surrounds them.
import { parseHexColor } from "../library/colors";

export type PaletteId = "light" | "dark" | "print";

export interface RenderPalette {
  id: PaletteId;
  /** Canvas or paper behind the devices. */
  background: string;
  /** Halo under drawing texts: the canvas colour, so texts stand out from busy artwork. */
  halo: string;
  /** Captions drawn beside a device (preview sizes, names outside a body). */
  ink: string;
  /** Schematic blocks: the share of the type colour mixed into the background. */
  blockColorShare: number;
}

export const PALETTES: Readonly<Record<PaletteId, RenderPalette>> = {
  light: { id: "light", background: "#f8fafc", halo: "#f8fafc", ink: "#0f172a", blockColorShare: 0.3 },
  dark: { id: "dark", background: "#020617", halo: "#020617", ink: "#e2e8f0", blockColorShare: 0.5 },
  print: { id: "print", background: "#ffffff", halo: "#ffffff", ink: "#000000", blockColorShare: 0.16 },
};

const hex = (rgb: readonly number[]) => `#${rgb.map((c) => Math.round(c).toString(16).padStart(2, "0")).join("")}`;

/** `share` of colour a with the rest of colour b; null when either is not a six-digit colour. */
export function mixColors(a: string, b: string, share: number): string | null {
  const x = parseHexColor(expandShortHex(a));
  const y = parseHexColor(expandShortHex(b));
  if (!x || !y) return null;
  return hex(x.map((c, i) => c * share + y[i]! * (1 - share)));
}

function expandShortHex(color: string): string {
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(color.trim());
  return short ? `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}` : color;
}

const luminance = (color: string) => {
  const rgb = parseHexColor(color);
  return rgb ? (299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000 : null;
};

/**
 * Colours of a schematic block for a type colour: the colour softened into the background, an
 * outline of the colour, and a text colour that reads on the fill (the preferred one when it does).
 */
export function blockColors(color: string, palette: RenderPalette, preferredText?: string): { fill: string; outline: string | null; text: string } {
  const fill = mixColors(color, palette.background, palette.blockColorShare);
  if (!fill) return { fill: color, outline: null, text: preferredText ?? "#0f172a" };
  const outline = palette.id === "dark" ? mixColors(color, "#ffffff", 0.55)! : mixColors(color, "#000000", 0.7)!;
  const fillLuminance = luminance(fill)!;
  const preferred = preferredText === undefined ? null : luminance(preferredText);
  const text = preferred !== null && Math.abs(preferred - fillLuminance) >= 110 ? preferredText! : fillLuminance > 140 ? "#0f172a" : "#f8fafc";
  return { fill, outline, text };
}
