// Text colours that stay readable on a device's body colour or on a page background.

export const DARK_TEXT = "#0f172a";
export const LIGHT_TEXT = "#f8fafc";

type Rgb = readonly [number, number, number];

/** Six hexadecimal digits with an optional leading hash sign, any case. */
export function parseHexColor(value: unknown): Rgb | null {
  if (typeof value !== "string") return null;
  const match = /^#?([0-9a-f]{6})$/i.exec(value.trim());
  if (!match) return null;
  const n = Number.parseInt(match[1]!, 16);
  return [(n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff];
}

export function readableTextColor(color: unknown, light: string = LIGHT_TEXT, dark: string = DARK_TEXT): string {
  const rgb = parseHexColor(color);
  if (!rgb) return light;
  const [r, g, b] = rgb;
  return (299 * r + 587 * g + 114 * b) / 1000 > 150 ? dark : light;
}

function relativeLuminance([r, g, b]: Rgb): number {
  const linear = (c: number) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

function contrastRatio(a: Rgb, b: Rgb): number {
  const la = relativeLuminance(a);
  const lb = relativeLuminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/**
 * A coloured value is returned unchanged; a near-grey one is kept when it contrasts enough with
 * the background (WCAG 4.5), else replaced by the dark or light text colour, whichever contrasts
 * more (dark on a tie).
 */
export function readableOnBackground(color: string, background: string): string {
  const rgb = parseHexColor(color);
  if (!rgb || Math.max(...rgb) - Math.min(...rgb) > 40) return color;
  const back = parseHexColor(background);
  if (!back || contrastRatio(rgb, back) >= 4.5) return color;
  const dark = contrastRatio(parseHexColor(DARK_TEXT)!, back);
  const light = contrastRatio(parseHexColor(LIGHT_TEXT)!, back);
  return light > dark ? LIGHT_TEXT : DARK_TEXT;
}
