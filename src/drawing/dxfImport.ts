// The DXF reader of the drawing pipeline: the ENTITIES, BLOCKS and LAYER sections of a DXF file
// (read by dxf-parser) become vector entities in drawing units, with a budget of work units that
// block expansions pay for entity by entity.
import { formatNumber, translate } from "../i18n";
import type { Point } from "../model/records";
import { layerColor } from "./drawingRecord";
import type { DrawingLayer, VectorEntity } from "./types";

/** The budget every DXF is read with: what one drawing may cost in entities and vertices. */
export const LOCAL_DXF_MAX_UNITS = 2_000_000;

/** The largest DXF read at all: dxf-parser holds the whole text and its objects before any unit is charged. */
export const DXF_MAX_BYTES = 192 * 1024 * 1024;

/** The budget was exceeded. */
export class DxfLimitError extends Error {
  readonly code = "limit_expansion";
  constructor(message = "") {
    super(message);
    this.name = "DxfLimitError";
  }
}

/** The file is larger than `DXF_MAX_BYTES`; it was not read. */
export class DxfSizeLimitError extends Error {
  readonly code = "limit_output";
  constructor(message = "") {
    super(message);
    this.name = "DxfSizeLimitError";
  }
}

/** An `importDxf` whose signal was aborted. */
export class DxfImportCancelled extends Error {
  constructor() {
    super("");
    this.name = "DxfImportCancelled";
  }
}

export function dxfLimitError(fileName: string, maxUnits: number): DxfLimitError {
  return new DxfLimitError(
    translate('Il disegno "{0}" contiene troppi oggetti per essere importato (oltre {1}).', [fileName, formatNumber(maxUnits)]),
  );
}

export function dxfSizeLimitError(fileName: string): DxfSizeLimitError {
  return new DxfSizeLimitError(
    translate('Il file DXF "{0}" è troppo grande per essere importato (oltre {1} MB).', [fileName, formatNumber(DXF_MAX_BYTES / 1024 / 1024)]),
  );
}

export interface DxfImportResult {
  sourceType: "dxf";
  vectorEntities: VectorEntity[];
  layers: DrawingLayer[];
  fileName: string;
}

export interface ParseDxfOptions {
  maxUnits?: number;
  signal?: AbortSignal;
}

// What dxf-parser hands over, as far as it is read here.
type DxfRecord = Record<string, unknown>;

/** (x, y) → (a·x + c·y + e, b·x + d·y + f). */
type Affine = readonly [number, number, number, number, number, number];

const IDENTITY: Affine = [1, 0, 0, 1, 0, 0];
// DXF's Y grows upward, the drawing's downward.
const Y_FLIP: Affine = [1, 0, 0, -1, 0, 0];
// An extrusion of (0, 0, -1) mirrors the object's own X axis.
const X_FLIP: Affine = [-1, 0, 0, 1, 0, 0];

/** outer ∘ inner. */
function compose(outer: Affine, inner: Affine): Affine {
  const [a, b, c, d, e, f] = outer;
  const [a2, b2, c2, d2, e2, f2] = inner;
  return [a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2, a * e2 + c * f2 + e, b * e2 + d * f2 + f];
}

function apply(m: Affine, x: number, y: number): Point {
  return { x: m[0] * x + m[2] * y + m[4], y: m[1] * x + m[3] * y + m[5] };
}

interface Similarity {
  scale: number;
  /** Direction of the image of the X axis, radians. */
  phi: number;
  mirrored: boolean;
}

/** The transform as scale, turn and mirror, or null when it stretches one axis more than the other. */
function similarityOf(m: Affine): Similarity | null {
  const [a, b, c, d] = m;
  const x2 = a * a + b * b;
  const y2 = c * c + d * d;
  const tolerance = 1e-9 * Math.max(x2, y2);
  if (Math.abs(x2 - y2) > tolerance || Math.abs(a * c + b * d) > tolerance) return null;
  return { scale: Math.sqrt(x2), phi: Math.atan2(b, a), mirrored: a * d - b * c < 0 };
}

/** An entity's transform to drawing units, and the same for an entity whose own X axis is mirrored (extrusion Z < 0). */
interface Placement {
  plain: Affine;
  flipped: Affine;
}

function placementOf(blockTransform: Affine): Placement {
  return { plain: compose(Y_FLIP, blockTransform), flipped: compose(Y_FLIP, compose(blockTransform, X_FLIP)) };
}

const TOP_LEVEL = placementOf(IDENTITY);

const TURN = 2 * Math.PI;
const CIRCLE_POINTS = 32;
const ARC_SEGMENTS = 16;

function num(value: unknown, fallback: number): number {
  return typeof value === "number" ? value : fallback;
}

function point(value: unknown): Point {
  const p = (value ?? {}) as { x?: unknown; y?: unknown };
  return { x: num(p.x, NaN), y: num(p.y, NaN) };
}

function layerOf(entity: DxfRecord, fallback: string): string {
  return typeof entity.layer === "string" && entity.layer !== "" ? entity.layer : fallback;
}

function flipsOwnX(entity: DxfRecord): boolean {
  const z = typeof entity.extrusionDirectionZ === "number" ? entity.extrusionDirectionZ : (entity.extrusionDirection as { z?: unknown } | undefined)?.z;
  return typeof z === "number" && z < 0;
}

function vertexCount(entity: DxfRecord): number {
  return Array.isArray(entity.vertices) ? entity.vertices.length : 0;
}

/** What one entity costs; an INSERT costs nothing itself (its block's entities pay). */
function unitsOf(type: unknown): number {
  switch (type) {
    case "LINE":
    case "CIRCLE":
    case "ARC":
    case "TEXT":
    case "MTEXT":
      return 1;
    default:
      return 0;
  }
}

class Converter {
  private units = 0;
  readonly out: VectorEntity[] = [];

  constructor(
    private readonly maxUnits: number,
    private readonly blocks: Record<string, DxfRecord>,
    private readonly limitError: () => Error,
  ) {}

  private charge(units: number): void {
    this.units += units;
    if (this.units > this.maxUnits) throw this.limitError();
  }

  /** One top-level entity of the ENTITIES section. */
  topLevel(entity: DxfRecord): void {
    if (entity.type === "INSERT") {
      this.insert(entity);
      return;
    }
    this.convert(entity, TOP_LEVEL, "0");
  }

  private insert(insert: DxfRecord): void {
    const block = typeof insert.name === "string" ? this.blocks[insert.name] : undefined;
    if (!block || !Array.isArray(block.entities)) return;
    const at = (insert.position ?? {}) as { x?: unknown; y?: unknown };
    const base = (block.position ?? {}) as { x?: unknown; y?: unknown };
    const px = num(at.x, 0);
    const py = num(at.y, 0);
    const bx = num(base.x, 0);
    const by = num(base.y, 0);
    const sx = num(insert.xScale, 1);
    const sy = num(insert.yScale, 1);
    const theta = (num(insert.rotation, 0) * Math.PI) / 180;
    const cos = Math.cos(theta);
    const sin = Math.sin(theta);
    // The block's base point goes to the insertion point; scale, turn and mirror act about it.
    const a = cos * sx;
    const b = sin * sx;
    const c = -sin * sy;
    const d = cos * sy;
    let transform: Affine = [a, b, c, d, px - (a * bx + c * by), py - (b * bx + d * by)];
    if (flipsOwnX(insert)) transform = compose(X_FLIP, transform);
    const layer = layerOf(insert, "0");
    const placement = placementOf(transform);
    for (const child of block.entities as DxfRecord[]) {
      // One level of expansion only.
      if (child?.type === "INSERT") continue;
      this.convert(child, placement, layer);
    }
  }

  private convert(entity: DxfRecord, placement: Placement, defaultLayer: string): void {
    if (!entity || typeof entity !== "object") return;
    const type = entity.type;
    const isPolyline = type === "LWPOLYLINE" || type === "POLYLINE";
    const cost = isPolyline ? 1 + vertexCount(entity) : unitsOf(type);
    if (cost === 0) return;
    this.charge(cost);
    const layer = layerOf(entity, defaultLayer);
    const m = (type === "ARC" || isPolyline) && flipsOwnX(entity) ? placement.flipped : placement.plain;
    switch (type) {
      case "LINE": {
        // The commonest entity by far: mapped without intermediate objects.
        const vertices = Array.isArray(entity.vertices) ? (entity.vertices as { x?: unknown; y?: unknown }[]) : [];
        const sx = num(vertices[0]?.x, NaN);
        const sy = num(vertices[0]?.y, NaN);
        const ex = num(vertices[1]?.x, NaN);
        const ey = num(vertices[1]?.y, NaN);
        this.out.push({
          kind: "line",
          layer,
          x1: m[0] * sx + m[2] * sy + m[4],
          y1: m[1] * sx + m[3] * sy + m[5],
          x2: m[0] * ex + m[2] * ey + m[4],
          y2: m[1] * ex + m[3] * ey + m[5],
        });
        return;
      }
      case "LWPOLYLINE":
      case "POLYLINE": {
        const vertices: unknown[] = Array.isArray(entity.vertices) ? entity.vertices : [];
        if (vertices.length < 2) return;
        const points = vertices.map((vertex) => {
          const p = point(vertex);
          return apply(m, p.x, p.y);
        });
        this.out.push({ kind: "polyline", layer, points, closed: entity.shape === true });
        return;
      }
      case "CIRCLE":
        this.circle(entity, m, layer);
        return;
      case "ARC":
        this.arc(entity, m, layer);
        return;
      case "TEXT":
        this.text(point(entity.startPoint), entity.text, entity.textHeight, entity.rotation, m, layer);
        return;
      case "MTEXT":
        this.text(point(entity.position), entity.text, entity.height, entity.rotation, m, layer);
        return;
    }
  }

  private circle(entity: DxfRecord, m: Affine, layer: string): void {
    const centre = point(entity.center);
    const r = num(entity.radius, NaN);
    const similar = similarityOf(m);
    if (similar) {
      const c = apply(m, centre.x, centre.y);
      this.out.push({ kind: "circle", layer, cx: c.x, cy: c.y, r: r * similar.scale });
      return;
    }
    const points: Point[] = [];
    for (let k = 0; k < CIRCLE_POINTS; k += 1) {
      const angle = (k * TURN) / CIRCLE_POINTS;
      points.push(apply(m, centre.x + r * Math.cos(angle), centre.y + r * Math.sin(angle)));
    }
    this.out.push({ kind: "polyline", layer, points, closed: true });
  }

  private arc(entity: DxfRecord, m: Affine, layer: string): void {
    const centre = point(entity.center);
    const r = num(entity.radius, NaN);
    // dxf-parser gives the angles in radians already.
    const start = num(entity.startAngle, 0);
    const end = num(entity.endAngle, 0);
    const similar = similarityOf(m);
    if (similar) {
      const c = apply(m, centre.x, centre.y);
      // A mirror runs the arc the other way: its ends swap.
      const startAngle = similar.mirrored ? similar.phi - end : similar.phi + start;
      const endAngle = similar.mirrored ? similar.phi - start : similar.phi + end;
      this.out.push({ kind: "arc", layer, cx: c.x, cy: c.y, r: r * similar.scale, startAngle, endAngle });
      return;
    }
    const sweep = (((end - start) % TURN) + TURN) % TURN;
    const points: Point[] = [];
    for (let k = 0; k <= ARC_SEGMENTS; k += 1) {
      const angle = start + (k * sweep) / ARC_SEGMENTS;
      points.push(apply(m, centre.x + r * Math.cos(angle), centre.y + r * Math.sin(angle)));
    }
    this.out.push({ kind: "polyline", layer, points, closed: false });
  }

  private text(at: Point, value: unknown, height: unknown, rotation: unknown, m: Affine, layer: string): void {
    const p = apply(m, at.x, at.y);
    const h = num(height, 2.5);
    const degrees = num(rotation, 0);
    const similar = similarityOf(m);
    let turned: number;
    let size: number;
    if (similar) {
      const phi = (similar.phi * 180) / Math.PI;
      turned = similar.mirrored ? phi - degrees : phi + degrees;
      size = h * similar.scale;
    } else {
      const r = (degrees * Math.PI) / 180;
      const along = apply([m[0], m[1], m[2], m[3], 0, 0], Math.cos(r), Math.sin(r));
      const up = apply([m[0], m[1], m[2], m[3], 0, 0], -Math.sin(r), Math.cos(r));
      turned = (Math.atan2(along.y, along.x) * 180) / Math.PI;
      size = h * Math.hypot(up.x, up.y);
    }
    this.out.push({ kind: "text", layer, x: p.x, y: p.y, value: typeof value === "string" ? value : "", height: size, rotation: turned });
  }
}

function layersOf(dxf: DxfRecord): DrawingLayer[] {
  const table = ((dxf.tables as DxfRecord | undefined)?.layer as DxfRecord | undefined)?.layers;
  if (!table || typeof table !== "object") return [];
  const layers: DrawingLayer[] = [];
  // dxf-parser keeps the table as an object: names that are whole numbers come first, ascending.
  for (const entry of Object.values(table as Record<string, DxfRecord>)) {
    if (!entry || typeof entry.name !== "string") continue;
    layers.push({ name: entry.name, visible: entry.visible !== false, color: layerColor(layers.length) });
  }
  return layers;
}

const YIELD_EVERY = 2_000;

/** The DXF's entities and layers, not yet normalised. */
export async function parseDxfFile(file: File, options: ParseDxfOptions = {}): Promise<DxfImportResult> {
  const { maxUnits = Infinity, signal } = options;
  if (file.size > DXF_MAX_BYTES) throw dxfSizeLimitError(file.name);
  let text: string | null = await file.text();
  signal?.throwIfAborted();
  const { default: DxfParser } = await import("dxf-parser");
  const dxf = new DxfParser().parseSync(text) as DxfRecord | null;
  // The text and, below, each parsed entity once converted can go: a large drawing is held twice
  // at most in part, not whole.
  text = null;
  if (!dxf) throw new Error(translate('Impossibile leggere il file DXF "{0}".', [file.name]));
  const blocks = (dxf.blocks ?? {}) as Record<string, DxfRecord>;
  const converter = new Converter(maxUnits, blocks, () => dxfLimitError(file.name, maxUnits));
  const entities = Array.isArray(dxf.entities) ? (dxf.entities as DxfRecord[]) : [];
  for (let i = 0; i < entities.length; i += 1) {
    if (signal && i > 0 && i % YIELD_EVERY === 0) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      signal.throwIfAborted();
    }
    converter.topLevel(entities[i]!);
    (entities as unknown[])[i] = null;
  }
  return { sourceType: "dxf", vectorEntities: converter.out, layers: layersOf(dxf), fileName: file.name };
}
