// The DXF writer: an AutoCAD R12 ASCII drawing built entity by entity. Coordinates come in page
// millimetres (y pointing down) and are written with y negated, so the drawing reads upright in CAD.
import { translate } from "../../i18n";
import { parseHexColor } from "../../library/colors";
import type { Point } from "../../model/records";

export const DXF_MIME = "application/dxf";
export const LINETYPE_CONTINUOUS = "CONTINUOUS";
export const LINETYPE_DASHED_INSTALL = "DASHED_INSTALL";

export type TextAlign = 0 | 1 | 2;

export interface Vertex extends Point {
  bulge?: number;
}

export interface Extents {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}

/** What every drawing writes through; an offset view shares its writer's layers and entities. */
export interface DxfSink {
  layer(name: string, color: string): string;
  line(layer: string, x1: number, y1: number, x2: number, y2: number): void;
  polyline(layer: string, points: readonly Vertex[], closed?: boolean, linetype?: string): void;
  circle(layer: string, x: number, y: number, radius: number): void;
  text(layer: string, x: number, y: number, height: number, text: string, rotation?: number, align?: TextAlign): void;
  offset(dx: number, dy: number): DxfSink;
}

// AutoCAD colour indices a layer colour is matched to, in the order ties are settled.
const ACI: readonly (readonly [number, number, number, number])[] = [
  [1, 255, 0, 0],
  [2, 255, 255, 0],
  [3, 0, 255, 0],
  [4, 0, 255, 255],
  [5, 0, 0, 255],
  [6, 255, 0, 255],
  [7, 255, 255, 255],
  [8, 65, 65, 65],
  [9, 128, 128, 128],
  [30, 255, 127, 0],
  [40, 255, 63, 0],
  [92, 0, 255, 127],
  [130, 0, 127, 255],
  [142, 127, 0, 255],
  [150, 0, 191, 191],
  [212, 255, 0, 127],
];

/** The nearest colour index by squared RGB distance; 7 for a colour that cannot be read. */
export function nearestColorIndex(color: string): number {
  const rgb = parseHexColor(color);
  if (!rgb) return 7;
  let best = 7;
  let bestDistance = Infinity;
  for (const [index, r, g, b] of ACI) {
    const distance = (rgb[0] - r) ** 2 + (rgb[1] - g) ** 2 + (rgb[2] - b) ** 2;
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

/** Upper case, runs of other characters than A–Z, 0–9, _ and - as one "_", at most 31 long. */
export function cleanLayerName(name: string): string {
  const cleaned = String(name).toUpperCase().replace(/[^A-Z0-9_-]+/g, "_").slice(0, 31);
  return cleaned === "" ? "LAYER" : cleaned;
}

/**
 * A text value as R12 reads it: line breaks as one space each, characters past ASCII as \U+XXXX,
 * and those beyond U+FFFF or a lone surrogate as "?" (R12 has no form for them). Nothing in a value
 * can start a new group.
 */
export function escapeDxfText(text: string): string {
  const flat = text.replace(/\r\n|\r|\n/g, " ");
  let out = "";
  for (let i = 0; i < flat.length; i += 1) {
    const code = flat.charCodeAt(i);
    if (code < 0x80) out += flat[i];
    else if (code >= 0xd800 && code <= 0xdbff) {
      const next = flat.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) i += 1;
      out += "?";
    } else if (code >= 0xdc00 && code <= 0xdfff) out += "?";
    else out += `\\U+${code.toString(16).toUpperCase().padStart(4, "0")}`;
  }
  return out;
}

/** Two decimals; never "-0.00", never NaN (a missing number draws at 0). */
export function num(value: number, decimals = 2): string {
  const finite = Number.isFinite(value) ? value : 0;
  const text = finite.toFixed(decimals);
  return /^-0\.0*$/.test(text) ? text.slice(1) : text;
}

export class DxfWriter implements DxfSink {
  readonly #lines: string[] = [];
  readonly #layers = new Map<string, number>();

  /** Registers a layer (its colour fixed by the first registration) and answers its cleaned name. */
  layer(name: string, color: string): string {
    const cleaned = cleanLayerName(name);
    if (!this.#layers.has(cleaned)) this.#layers.set(cleaned, nearestColorIndex(color));
    return cleaned;
  }

  get layers(): ReadonlyMap<string, number> {
    return this.#layers;
  }

  #push(...pairs: (string | number)[]): void {
    for (const value of pairs) this.#lines.push(String(value));
  }

  line(layer: string, x1: number, y1: number, x2: number, y2: number): void {
    this.#push(0, "LINE", 8, layer, 10, num(x1), 20, num(-y1), 30, "0.0", 11, num(x2), 21, num(-y2), 31, "0.0");
  }

  polyline(layer: string, points: readonly Vertex[], closed = false, linetype?: string): void {
    if (points.length < 2) return;
    this.#push(0, "POLYLINE", 8, layer);
    if (linetype) this.#push(6, linetype);
    this.#push(66, 1, 70, closed ? 1 : 0);
    for (const point of points) {
      this.#push(0, "VERTEX", 8, layer, 10, num(point.x), 20, num(-point.y), 30, "0.0");
      if (point.bulge !== undefined && point.bulge !== 0) this.#push(42, num(point.bulge, 6));
    }
    this.#push(0, "SEQEND");
  }

  circle(layer: string, x: number, y: number, radius: number): void {
    this.#push(0, "CIRCLE", 8, layer, 10, num(x), 20, num(-y), 30, "0.0", 40, num(radius));
  }

  text(layer: string, x: number, y: number, height: number, text: string, rotation = 0, align: TextAlign = 0): void {
    if (text === "") return;
    this.#push(0, "TEXT", 8, layer, 10, num(x), 20, num(-y), 30, "0.0", 40, num(height), 1, escapeDxfText(text));
    if (rotation !== 0 && Number.isFinite(rotation)) this.#push(50, num(rotation, 1));
    if (align !== 0) this.#push(72, align, 11, num(x), 21, num(-y), 31, "0.0");
  }

  offset(dx: number, dy: number): DxfSink {
    return offsetSink(this, dx, dy);
  }

  /** The whole file for these extents (page millimetres), CR LF line ends and a final CR LF. */
  toText(extents: Extents): string {
    const { x1, y1, x2, y2 } = extents;
    const width = x2 - x1;
    const height = y2 - y1;
    const cx = (x1 + x2) / 2;
    const cy = -(y1 + y2) / 2;
    const viewSize = num(Math.max(1, height * 1.1));
    const aspect = num(Math.max(0.1, height > 0 ? width / height : 0.1), 4);
    const out: (string | number)[] = [];
    out.push(0, "SECTION", 2, "HEADER");
    out.push(9, "$ACADVER", 1, "AC1009");
    out.push(9, "$INSBASE", 10, "0.0", 20, "0.0", 30, "0.0");
    out.push(9, "$EXTMIN", 10, num(x1), 20, num(-y2), 30, "0.0");
    out.push(9, "$EXTMAX", 10, num(x2), 20, num(-y1), 30, "0.0");
    out.push(9, "$VIEWCTR", 10, num(cx), 20, num(cy));
    out.push(9, "$VIEWSIZE", 40, viewSize);
    out.push(0, "ENDSEC");
    out.push(0, "SECTION", 2, "TABLES");
    out.push(0, "TABLE", 2, "VPORT", 70, 1);
    out.push(0, "VPORT", 2, "*ACTIVE", 70, 0, 10, "0.0", 20, "0.0", 11, "1.0", 21, "1.0", 12, num(cx), 22, num(cy));
    out.push(13, "0.0", 23, "0.0", 14, "10.0", 24, "10.0", 15, "10.0", 25, "10.0", 16, "0.0", 26, "0.0", 36, "1.0");
    out.push(17, "0.0", 27, "0.0", 37, "0.0", 40, viewSize, 41, aspect, 42, "50.0", 43, "0.0", 44, "0.0", 50, "0.0", 51, "0.0");
    out.push(71, 0, 72, 100, 73, 1, 74, 1, 75, 0, 76, 1, 77, 0, 78, 0);
    out.push(0, "ENDTAB");
    out.push(0, "TABLE", 2, "LTYPE", 70, 2);
    out.push(0, "LTYPE", 2, LINETYPE_CONTINUOUS, 70, 0, 3, "Solid line", 72, 65, 73, 0, 40, "0.0");
    out.push(0, "LTYPE", 2, LINETYPE_DASHED_INSTALL, 70, 0, 3, escapeDxfText(translate("Tratto cavo - da posare")), 72, 65, 73, 2);
    out.push(40, "4.50", 49, "3.00", 49, "-1.50");
    out.push(0, "ENDTAB");
    const layers = this.#layers.size > 0 ? [...this.#layers] : [["0", 7] as const];
    out.push(0, "TABLE", 2, "LAYER", 70, Math.max(1, layers.length));
    for (const [name, color] of layers) out.push(0, "LAYER", 2, name, 70, 0, 62, color, 6, LINETYPE_CONTINUOUS);
    out.push(0, "ENDTAB");
    out.push(0, "ENDSEC");
    out.push(0, "SECTION", 2, "ENTITIES");
    const head = out.map(String);
    const tail = ["0", "ENDSEC", "0", "EOF"];
    return [...head, ...this.#lines, ...tail].join("\r\n") + "\r\n";
  }
}

/** Shifts every coordinate by (dx, dy) so that several drawings share one file. */
export function offsetSink(sink: DxfSink, dx: number, dy: number): DxfSink {
  if (dx === 0 && dy === 0) return sink;
  return {
    layer: (name, color) => sink.layer(name, color),
    line: (layer, x1, y1, x2, y2) => sink.line(layer, x1 + dx, y1 + dy, x2 + dx, y2 + dy),
    polyline: (layer, points, closed, linetype) =>
      sink.polyline(layer, points.map((point) => ({ ...point, x: point.x + dx, y: point.y + dy })), closed, linetype),
    circle: (layer, x, y, radius) => sink.circle(layer, x + dx, y + dy, radius),
    text: (layer, x, y, height, text, rotation, align) => sink.text(layer, x + dx, y + dy, height, text, rotation, align),
    offset: (ddx, ddy) => offsetSink(sink, dx + ddx, dy + ddy),
  };
}

/** The file as a blob of the DXF type. */
export function dxfBlob(text: string): Blob {
  return new Blob([text], { type: DXF_MIME });
}
