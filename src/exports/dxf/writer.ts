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
  /** A view that scales every coordinate and size by `scale` and then moves it by (dx, dy). */
  transformed(transform: Transform): DxfSink;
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
  // Most texts are plain ASCII without line breaks.
  if (/^[\x20-\x7e]*$/.test(text)) return text;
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

const NEGATIVE_ZERO = ["-0", "-0.0", "-0.00", "-0.000", "-0.0000", "-0.00000", "-0.000000"];

/** Two decimals; never "-0.00", never NaN (a missing number draws at 0). */
export function num(value: number, decimals = 2): string {
  const text = (Number.isFinite(value) ? value : 0).toFixed(decimals);
  return text === NEGATIVE_ZERO[decimals] ? text.slice(1) : text;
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

  line(layer: string, x1: number, y1: number, x2: number, y2: number): void {
    this.lineAt(IDENTITY, layer, x1, y1, x2, y2);
  }

  polyline(layer: string, points: readonly Vertex[], closed = false, linetype?: string): void {
    this.polylineAt(IDENTITY, layer, points, closed, linetype);
  }

  circle(layer: string, x: number, y: number, radius: number): void {
    this.circleAt(IDENTITY, layer, x, y, radius);
  }

  text(layer: string, x: number, y: number, height: number, text: string, rotation = 0, align: TextAlign = 0): void {
    this.textAt(IDENTITY, layer, x, y, height, text, rotation, align);
  }

  offset(dx: number, dy: number): DxfSink {
    return this.transformed({ scale: 1, dx, dy });
  }

  /** A view that scales every coordinate and size by `scale` and then moves it by (dx, dy). */
  transformed(transform: Transform): DxfSink {
    return new TransformedSink(this, transform);
  }

  // The entities, written through a transform straight into the line list (no copies of points).

  lineAt(t: Transform, layer: string, x1: number, y1: number, x2: number, y2: number): void {
    const { scale: k, dx, dy } = t;
    this.#lines.push("0", "LINE", "8", layer, "10", num(x1 * k + dx), "20", num(-(y1 * k + dy)), "30", "0.0", "11", num(x2 * k + dx), "21", num(-(y2 * k + dy)), "31", "0.0");
  }

  polylineAt(t: Transform, layer: string, points: readonly Vertex[], closed = false, linetype?: string): void {
    if (points.length < 2) return;
    const { scale: k, dx, dy } = t;
    const lines = this.#lines;
    // One string per vertex: a large drawing is a list of a few hundred thousand strings, not millions.
    lines.push(linetype ? `0\r\nPOLYLINE\r\n8\r\n${layer}\r\n6\r\n${linetype}\r\n66\r\n1\r\n70\r\n${closed ? 1 : 0}` : `0\r\nPOLYLINE\r\n8\r\n${layer}\r\n66\r\n1\r\n70\r\n${closed ? 1 : 0}`);
    for (const point of points) {
      const vertex = `0\r\nVERTEX\r\n8\r\n${layer}\r\n10\r\n${num(point.x * k + dx)}\r\n20\r\n${num(-(point.y * k + dy))}\r\n30\r\n0.0`;
      lines.push(point.bulge !== undefined && point.bulge !== 0 ? `${vertex}\r\n42\r\n${num(point.bulge, 6)}` : vertex);
    }
    lines.push("0\r\nSEQEND");
  }

  circleAt(t: Transform, layer: string, x: number, y: number, radius: number): void {
    const { scale: k, dx, dy } = t;
    this.#lines.push(`0\r\nCIRCLE\r\n8\r\n${layer}\r\n10\r\n${num(x * k + dx)}\r\n20\r\n${num(-(y * k + dy))}\r\n30\r\n0.0\r\n40\r\n${num(radius * k)}`);
  }

  textAt(t: Transform, layer: string, x: number, y: number, height: number, text: string, rotation = 0, align: TextAlign = 0): void {
    if (text === "") return;
    const { scale: k, dx, dy } = t;
    const tx = num(x * k + dx);
    const ty = num(-(y * k + dy));
    let entity = `0\r\nTEXT\r\n8\r\n${layer}\r\n10\r\n${tx}\r\n20\r\n${ty}\r\n30\r\n0.0\r\n40\r\n${num(height * k)}\r\n1\r\n${escapeDxfText(text)}`;
    if (rotation !== 0 && Number.isFinite(rotation)) entity += `\r\n50\r\n${num(rotation, 1)}`;
    if (align !== 0) entity += `\r\n72\r\n${align}\r\n11\r\n${tx}\r\n21\r\n${ty}\r\n31\r\n0.0`;
    this.#lines.push(entity);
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
    const head = out.join("\r\n");
    const entities = this.#lines.length > 0 ? `${this.#lines.join("\r\n")}\r\n` : "";
    return `${head}\r\n${entities}0\r\nENDSEC\r\n0\r\nEOF\r\n`;
  }
}

export interface Transform {
  scale: number;
  dx: number;
  dy: number;
}

const IDENTITY: Transform = { scale: 1, dx: 0, dy: 0 };

/** A writer seen through a transform; transforms compose. */
class TransformedSink implements DxfSink {
  readonly #writer: DxfWriter;
  readonly #t: Transform;

  constructor(writer: DxfWriter, transform: Transform) {
    this.#writer = writer;
    this.#t = transform;
  }

  layer(name: string, color: string): string {
    return this.#writer.layer(name, color);
  }

  line(layer: string, x1: number, y1: number, x2: number, y2: number): void {
    this.#writer.lineAt(this.#t, layer, x1, y1, x2, y2);
  }

  polyline(layer: string, points: readonly Vertex[], closed?: boolean, linetype?: string): void {
    this.#writer.polylineAt(this.#t, layer, points, closed, linetype);
  }

  circle(layer: string, x: number, y: number, radius: number): void {
    this.#writer.circleAt(this.#t, layer, x, y, radius);
  }

  text(layer: string, x: number, y: number, height: number, text: string, rotation?: number, align?: TextAlign): void {
    this.#writer.textAt(this.#t, layer, x, y, height, text, rotation, align);
  }

  offset(dx: number, dy: number): DxfSink {
    return this.transformed({ scale: 1, dx, dy });
  }

  /** `inner` applied first, then this view's transform. */
  transformed(inner: Transform): DxfSink {
    const { scale, dx, dy } = this.#t;
    return new TransformedSink(this.#writer, { scale: scale * inner.scale, dx: dx + inner.dx * scale, dy: dy + inner.dy * scale });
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
    transformed: (inner) => scaledSink(offsetSink(sink, dx, dy), inner),
  };
}

/** Any sink seen through a transform (points copied): the writer's own views avoid the copies. */
export function scaledSink(sink: DxfSink, t: Transform): DxfSink {
  const px = (x: number) => x * t.scale + t.dx;
  const py = (y: number) => y * t.scale + t.dy;
  return {
    layer: (name, color) => sink.layer(name, color),
    line: (layer, x1, y1, x2, y2) => sink.line(layer, px(x1), py(y1), px(x2), py(y2)),
    polyline: (layer, points, closed, linetype) => sink.polyline(layer, points.map((point) => ({ ...point, x: px(point.x), y: py(point.y) })), closed, linetype),
    circle: (layer, x, y, radius) => sink.circle(layer, px(x), py(y), radius * t.scale),
    text: (layer, x, y, height, text, rotation, align) => sink.text(layer, px(x), py(y), height * t.scale, text, rotation, align),
    offset: (dx, dy) => scaledSink(sink, { scale: t.scale, dx: t.dx + dx * t.scale, dy: t.dy + dy * t.scale }),
    transformed: (inner) => scaledSink(sink, { scale: t.scale * inner.scale, dx: t.dx + inner.dx * t.scale, dy: t.dy + inner.dy * t.scale }),
  };
}

/** The file as a blob of the DXF type. */
export function dxfBlob(text: string): Blob {
  return new Blob([text], { type: DXF_MIME });
}
