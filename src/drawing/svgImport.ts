// SVG drawings become vector entities: shapes under their groups' transforms, layers named by the
// groups. The text is parsed with DOMParser alone (a parsed document runs nothing and fetches
// nothing) and never enters the page; styles, `use` references and nested viewports are not read.
import { translate } from "../i18n";
import type { Point } from "../model/records";
import { readFileAsText } from "../platform/fileBridge";
import { layerColor } from "./drawingRecord";
import type { DrawingImportResult, DrawingLayer, VectorEntity } from "./types";

export const SVG_CURVE_SEGMENTS = 16;
export const SVG_ELLIPSE_POINTS = 32;

/** [a, b, c, d, e, f]: (x, y) → (a·x + c·y + e, b·x + d·y + f). */
export type Matrix = readonly [number, number, number, number, number, number];

export const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];

/** `parent` times `child`: the child applies first. */
export function multiply(parent: Matrix, child: Matrix): Matrix {
  const [a1, b1, c1, d1, e1, f1] = parent;
  const [a2, b2, c2, d2, e2, f2] = child;
  return [
    a1 * a2 + c1 * b2,
    b1 * a2 + d1 * b2,
    a1 * c2 + c1 * d2,
    b1 * c2 + d1 * d2,
    a1 * e2 + c1 * f2 + e1,
    b1 * e2 + d1 * f2 + f1,
  ];
}

export function mapPoint(m: Matrix, x: number, y: number): Point {
  return { x: m[0] * x + m[2] * y + m[4], y: m[1] * x + m[3] * y + m[5] };
}

const translation = (tx: number, ty: number): Matrix => [1, 0, 0, 1, tx, ty];
const scaling = (sx: number, sy: number): Matrix => [sx, 0, 0, sy, 0, 0];
const DEG = Math.PI / 180;

const LEADING_NUMBER = /^\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

/**
 * An attribute's leading number, so "200mm" and "12px" read as 200 and 12; a missing attribute is
 * `missing`, and a value with no leading number is NaN (its entity is dropped on normalising).
 */
export function readSvgNumber(value: string | null | undefined, missing = 0): number {
  if (value === null || value === undefined) return missing;
  const match = LEADING_NUMBER.exec(value);
  return match ? Number(match[0]) : NaN;
}

function numberList(text: string): number[] {
  return text
    .split(/[\s,]+/)
    .filter((part) => part !== "")
    .map(Number);
}

function transformFunction(name: string, args: number[]): Matrix {
  if (args.some((value) => !Number.isFinite(value))) return IDENTITY;
  const [p = NaN, q, r] = args;
  switch (name) {
    case "translate":
      return args.length >= 1 ? translation(p, q ?? 0) : IDENTITY;
    case "scale":
      return args.length >= 1 ? scaling(p, q ?? p) : IDENTITY;
    case "rotate": {
      if (args.length < 1) return IDENTITY;
      const cos = Math.cos(p * DEG);
      const sin = Math.sin(p * DEG);
      const turn: Matrix = [cos, sin, -sin, cos, 0, 0];
      if (q === undefined || r === undefined) return turn;
      return multiply(multiply(translation(q, r), turn), translation(-q, -r));
    }
    case "skewx":
      return args.length >= 1 ? [1, 0, Math.tan(p * DEG), 1, 0, 0] : IDENTITY;
    case "skewy":
      return args.length >= 1 ? [1, Math.tan(p * DEG), 0, 1, 0, 0] : IDENTITY;
    case "matrix":
      return args.length === 6 ? (args as unknown as Matrix) : IDENTITY;
    default:
      return IDENTITY;
  }
}

/** A `transform` attribute: its functions multiplied in the order written; unknown or malformed ones count as identity. */
export function parseSvgTransform(text: string): Matrix {
  let matrix = IDENTITY;
  for (const match of text.matchAll(/([A-Za-z]+)\s*\(([^)]*)\)/g)) {
    matrix = multiply(matrix, transformFunction(match[1]!.toLowerCase(), numberList(match[2]!)));
  }
  return matrix;
}

export interface SvgSubpath {
  points: Point[];
  closed: boolean;
}

const COMMAND_ARGS: Readonly<Record<string, number>> = { m: 2, l: 2, h: 1, v: 1, c: 6, s: 4, q: 4, t: 2, a: 7, z: 0 };
const TOKEN = /\s*,?\s*(?:([A-Za-z])|(-?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))/y;

type Token = { letter: string } | { value: number };

function tokenize(d: string): Token[] {
  const tokens: Token[] = [];
  TOKEN.lastIndex = 0;
  for (;;) {
    const at = TOKEN.lastIndex;
    const match = TOKEN.exec(d);
    if (!match) {
      // Trailing blanks end the data quietly; anything else ends it where it stands.
      if (d.slice(at).trim() !== "") tokens.push({ letter: "?" });
      return tokens;
    }
    if (match[1] !== undefined) tokens.push({ letter: match[1] });
    else tokens.push({ value: Number(match[2]) });
  }
}

function cubic(p0: Point, p1: Point, p2: Point, p3: Point, t: number): Point {
  const u = 1 - t;
  const a = u * u * u;
  const b = 3 * u * u * t;
  const c = 3 * u * t * t;
  const d = t * t * t;
  return { x: a * p0.x + b * p1.x + c * p2.x + d * p3.x, y: a * p0.y + b * p1.y + c * p2.y + d * p3.y };
}

function quadratic(p0: Point, p1: Point, p2: Point, t: number): Point {
  const u = 1 - t;
  return { x: u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, y: u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y };
}

function vectorAngle(ux: number, uy: number, vx: number, vy: number): number {
  return Math.atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

/** The arc's points after its start, the last being `end` exactly (centre form, radii enlarged by √Λ when too small). */
function arcPoints(from: Point, rxIn: number, ryIn: number, turnDeg: number, large: boolean, sweep: boolean, end: Point): Point[] {
  let rx = Math.abs(rxIn);
  let ry = Math.abs(ryIn);
  const phi = turnDeg * DEG;
  const cos = Math.cos(phi);
  const sin = Math.sin(phi);
  const hx = (from.x - end.x) / 2;
  const hy = (from.y - end.y) / 2;
  const x1 = cos * hx + sin * hy;
  const y1 = -sin * hx + cos * hy;
  // The same end points give no arc to draw, and no centre: the end point alone.
  if (rx === 0 || ry === 0 || (x1 === 0 && y1 === 0)) return [end];
  const lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    rx *= Math.sqrt(lambda);
    ry *= Math.sqrt(lambda);
  }
  const num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  const coef = (large !== sweep ? 1 : -1) * Math.sqrt(Math.max(0, num / den));
  const cxp = (coef * rx * y1) / ry;
  const cyp = (-coef * ry * x1) / rx;
  const cx = cos * cxp - sin * cyp + (from.x + end.x) / 2;
  const cy = sin * cxp + cos * cyp + (from.y + end.y) / 2;
  const ux = (x1 - cxp) / rx;
  const uy = (y1 - cyp) / ry;
  const start = vectorAngle(1, 0, ux, uy);
  let delta = vectorAngle(ux, uy, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
  if (!sweep && delta > 0) delta -= 2 * Math.PI;
  else if (sweep && delta < 0) delta += 2 * Math.PI;
  const points: Point[] = [];
  for (let k = 1; k < SVG_CURVE_SEGMENTS; k += 1) {
    const angle = start + (delta * k) / SVG_CURVE_SEGMENTS;
    const ex = rx * Math.cos(angle);
    const ey = ry * Math.sin(angle);
    points.push({ x: cos * ex - sin * ey + cx, y: sin * ex + cos * ey + cy });
  }
  points.push(end);
  return points;
}

/**
 * Path data as subpaths of points, curves flattened. Reading stops at the first token no command
 * can use (an unknown letter, a number straight after a close, a command short of numbers) and
 * keeps what came before.
 */
export function parseSvgPath(d: string): SvgSubpath[] {
  const tokens = tokenize(d);
  const subpaths: SvgSubpath[] = [];
  let current: SvgSubpath | null = null;
  let point: Point = { x: 0, y: 0 };
  let start: Point = { x: 0, y: 0 };
  let cubicControl: Point | null = null;
  let quadControl: Point | null = null;
  let previous = "";
  let closedLast = false;
  let at = 0;

  const append = (p: Point) => {
    if (current === null && closedLast) {
      // After a close, drawing goes on in a new subpath from the closed one's start.
      current = { points: [start], closed: false };
      subpaths.push(current);
    }
    closedLast = false;
    current?.points.push(p);
  };

  while (at < tokens.length) {
    const token = tokens[at]!;
    let command: string;
    if ("letter" in token) {
      command = token.letter;
      if (!(command.toLowerCase() in COMMAND_ARGS)) break;
      at += 1;
    } else {
      if (previous === "" || previous.toLowerCase() === "z") break;
      command = previous === "M" ? "L" : previous === "m" ? "l" : previous;
    }
    const lower = command.toLowerCase();
    const count = COMMAND_ARGS[lower]!;
    const args: number[] = [];
    while (args.length < count && at < tokens.length && "value" in tokens[at]!) {
      args.push((tokens[at] as { value: number }).value);
      at += 1;
    }
    if (args.length < count) break;
    const relative = command !== command.toUpperCase();
    const ox = relative ? point.x : 0;
    const oy = relative ? point.y : 0;
    const abs = (i: number): Point => ({ x: args[i]! + ox, y: args[i + 1]! + oy });
    let nextCubic: Point | null = null;
    let nextQuad: Point | null = null;
    switch (lower) {
      case "m":
        point = abs(0);
        start = point;
        current = { points: [point], closed: false };
        subpaths.push(current);
        closedLast = false;
        break;
      case "l":
        point = abs(0);
        append(point);
        break;
      case "h":
        point = { x: args[0]! + ox, y: point.y };
        append(point);
        break;
      case "v":
        point = { x: point.x, y: args[0]! + oy };
        append(point);
        break;
      case "c":
      case "s": {
        const smooth = lower === "s";
        const prev = previous.toLowerCase();
        const c1: Point = smooth
          ? cubicControl && (prev === "c" || prev === "s")
            ? { x: 2 * point.x - cubicControl.x, y: 2 * point.y - cubicControl.y }
            : point
          : abs(0);
        const c2 = abs(smooth ? 0 : 2);
        const to = abs(smooth ? 2 : 4);
        for (let k = 1; k <= SVG_CURVE_SEGMENTS; k += 1) append(cubic(point, c1, c2, to, k / SVG_CURVE_SEGMENTS));
        nextCubic = c2;
        point = to;
        break;
      }
      case "q":
      case "t": {
        const smooth = lower === "t";
        const prev = previous.toLowerCase();
        const c: Point = smooth
          ? quadControl && (prev === "q" || prev === "t")
            ? { x: 2 * point.x - quadControl.x, y: 2 * point.y - quadControl.y }
            : point
          : abs(0);
        const to = abs(smooth ? 0 : 2);
        for (let k = 1; k <= SVG_CURVE_SEGMENTS; k += 1) append(quadratic(point, c, to, k / SVG_CURVE_SEGMENTS));
        nextQuad = c;
        point = to;
        break;
      }
      case "a": {
        const to = abs(5);
        for (const p of arcPoints(point, args[0]!, args[1]!, args[2]!, args[3] !== 0, args[4] !== 0, to)) append(p);
        point = to;
        break;
      }
      case "z":
        if (current !== null) {
          current.points.push(start);
          current.closed = true;
          current = null;
          closedLast = true;
          point = start;
        }
        break;
    }
    cubicControl = nextCubic;
    quadControl = nextQuad;
    previous = command;
  }
  return subpaths;
}

const SKIPPED = new Set(["defs", "style", "title", "desc"]);

interface Walk {
  entities: VectorEntity[];
  layers: string[];
}

function attr(element: Element, name: string): number {
  return readSvgNumber(element.getAttribute(name));
}

/** The matrix keeps circles round: columns of equal length at a right angle. */
function uniformScale(m: Matrix): number | null {
  const first = Math.hypot(m[0], m[1]);
  const second = Math.hypot(m[2], m[3]);
  if (Math.abs(first - second) >= 0.000001) return null;
  if (Math.abs(m[0] * m[2] + m[1] * m[3]) >= 0.000001) return null;
  return first;
}

function ellipsePolyline(m: Matrix, cx: number, cy: number, rx: number, ry: number, layer: string): VectorEntity {
  const points: Point[] = [];
  for (let k = 0; k < SVG_ELLIPSE_POINTS; k += 1) {
    const angle = (2 * Math.PI * k) / SVG_ELLIPSE_POINTS;
    points.push(mapPoint(m, cx + rx * Math.cos(angle), cy + ry * Math.sin(angle)));
  }
  return { kind: "polyline", points, closed: true, layer };
}

function pointList(text: string | null, m: Matrix): Point[] {
  const values = numberList(text ?? "");
  const points: Point[] = [];
  for (let i = 0; i + 1 < values.length; i += 2) points.push(mapPoint(m, values[i]!, values[i + 1]!));
  return points;
}

function shapeEntities(element: Element, tag: string, m: Matrix, layer: string): VectorEntity[] {
  switch (tag) {
    case "line": {
      const a = mapPoint(m, attr(element, "x1"), attr(element, "y1"));
      const b = mapPoint(m, attr(element, "x2"), attr(element, "y2"));
      return [{ kind: "line", x1: a.x, y1: a.y, x2: b.x, y2: b.y, layer }];
    }
    case "polyline":
    case "polygon": {
      const points = pointList(element.getAttribute("points"), m);
      return points.length >= 2 ? [{ kind: "polyline", points, closed: tag === "polygon", layer }] : [];
    }
    case "rect": {
      const x = attr(element, "x");
      const y = attr(element, "y");
      const w = attr(element, "width");
      const h = attr(element, "height");
      const points = [mapPoint(m, x, y), mapPoint(m, x + w, y), mapPoint(m, x + w, y + h), mapPoint(m, x, y + h)];
      return [{ kind: "polyline", points, closed: true, layer }];
    }
    case "circle":
    case "ellipse": {
      const cx = attr(element, "cx");
      const cy = attr(element, "cy");
      const rx = attr(element, tag === "circle" ? "r" : "rx");
      const ry = tag === "circle" ? rx : attr(element, "ry");
      const scale = uniformScale(m);
      if (scale !== null && Math.abs(rx - ry) < 0.000001) {
        const centre = mapPoint(m, cx, cy);
        return [{ kind: "circle", cx: centre.x, cy: centre.y, r: rx * scale, layer }];
      }
      return [ellipsePolyline(m, cx, cy, rx, ry, layer)];
    }
    case "path":
      return parseSvgPath(element.getAttribute("d") ?? "")
        .filter((subpath) => subpath.points.length >= 2)
        .map((subpath) => ({
          kind: "polyline",
          points: subpath.points.map((p) => mapPoint(m, p.x, p.y)),
          closed: subpath.closed,
          layer,
        }));
    case "text": {
      const at = mapPoint(m, attr(element, "x"), attr(element, "y"));
      return [
        {
          kind: "text",
          x: at.x,
          y: at.y,
          value: element.textContent ?? "",
          height: readSvgNumber(element.getAttribute("font-size"), 12),
          rotation: Math.atan2(m[1], m[0]) / DEG,
          layer,
        },
      ];
    }
    default:
      return [];
  }
}

const SHAPES = new Set(["line", "polyline", "polygon", "rect", "circle", "ellipse", "path", "text"]);

function walkChildren(parent: Element, matrix: Matrix, layer: string, walk: Walk): void {
  for (const element of Array.from(parent.children)) {
    const tag = element.localName.toLowerCase();
    if (SKIPPED.has(tag)) continue;
    const own = element.getAttribute("transform");
    const m = own === null ? matrix : multiply(matrix, parseSvgTransform(own));
    if (SHAPES.has(tag)) {
      walk.entities.push(...shapeEntities(element, tag, m, layer));
    } else if (tag === "g" || tag === "svg") {
      const name = element.getAttribute("inkscape:label") || element.getAttribute("id") || layer;
      if (name !== layer && !walk.layers.includes(name)) walk.layers.push(name);
      walkChildren(element, m, name, walk);
    } else {
      walkChildren(element, m, layer, walk);
    }
  }
}

/** The root's viewBox as a matrix; its own `transform` is not applied. */
function rootMatrix(root: Element): Matrix {
  const viewBox = root.getAttribute("viewBox");
  if (viewBox === null) return IDENTITY;
  const box = numberList(viewBox.trim());
  if (box.length !== 4 || box.some((value) => !Number.isFinite(value))) return IDENTITY;
  const [vx, vy, vw, vh] = box as [number, number, number, number];
  const width = attr(root, "width");
  const height = attr(root, "height");
  const shift = translation(-vx, -vy);
  if (root.getAttribute("width") === null || root.getAttribute("height") === null) return shift;
  if (!Number.isFinite(width) || !Number.isFinite(height) || !(vw > 0) || !(vh > 0)) return shift;
  return multiply(scaling(width / vw, height / vh), shift);
}

export function invalidSvgError(fileName: string): Error {
  return new Error(translate('SVG non valido: "{0}" non è un XML ben formato.', [fileName]));
}

/** The SVG text's entities and layer names, or null when it is not well-formed XML. */
export function readSvgText(text: string): { vectorEntities: VectorEntity[]; layerNames: string[] } | null {
  const doc = new DOMParser().parseFromString(text, "image/svg+xml");
  if (doc.getElementsByTagName("parsererror").length > 0 || !doc.documentElement) return null;
  const walk: Walk = { entities: [], layers: [] };
  walkChildren(doc.documentElement, rootMatrix(doc.documentElement), "0", walk);
  return { vectorEntities: walk.entities, layerNames: walk.layers };
}

export async function importSvgFile(file: File): Promise<DrawingImportResult> {
  const read = readSvgText(await readFileAsText(file));
  if (!read) throw invalidSvgError(file.name);
  const layers: DrawingLayer[] = read.layerNames.map((name, i) => ({ name, visible: true, color: layerColor(i) }));
  return { sourceType: "svg", vectorEntities: read.vectorEntities, layers, fileName: file.name };
}
