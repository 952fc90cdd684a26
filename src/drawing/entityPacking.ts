// Entities packed into a few typed arrays, so a worker can hand millions of them to the page (and
// the page to its database) as transferred or copied buffers instead of one structured-clone
// record each. Reading millions of records back out of a clone costs seconds; a buffer costs a copy.
// Anything the packer does not know exactly (another kind, another field, a value of another type)
// travels as it is, beside the arrays, so a round trip gives back equal entities.
import type { Point } from "../model/records";
import type { VectorEntity } from "./types";

const LINE = 0;
const POLYLINE_OPEN = 1;
const POLYLINE_CLOSED = 2;
const CIRCLE = 3;
const ARC = 4;
const TEXT = 5;
const OTHER = 255;

const NO_LAYER = -1;

/** Numbers each packed kind keeps, polylines aside (two per point). */
const NUMBERS: Readonly<Record<number, number>> = { [LINE]: 4, [CIRCLE]: 3, [ARC]: 5, [TEXT]: 4 };

export interface PackedEntities {
  count: number;
  /** One kind code per entity. */
  kinds: Uint8Array;
  /** One index into `layerNames` per entity; -1 for an entity without a layer. */
  layers: Int32Array;
  layerNames: string[];
  /** The numbers of every packed entity, in entity order. */
  numbers: Float64Array;
  /** The point count of each polyline, in entity order. */
  pointCounts: Uint32Array;
  /** The value of each text, in entity order. */
  texts: string[];
  /** Entities kept as records, with their places in the list. */
  others: { index: number; entity: unknown }[];
}

function ownKeyCount(record: object): number {
  let count = 0;
  for (const key in record) if (Object.prototype.hasOwnProperty.call(record, key)) count += 1;
  return count;
}

const isNumber = (value: unknown): value is number => typeof value === "number";

function isPlainPoint(point: unknown): point is Point {
  return typeof point === "object" && point !== null && isNumber((point as Point).x) && isNumber((point as Point).y) && ownKeyCount(point) === 2;
}

/** The packed kind of an entity whose every field the arrays keep, else OTHER. */
function packedKind(entity: unknown): number {
  if (typeof entity !== "object" || entity === null || Array.isArray(entity)) return OTHER;
  const e = entity as Record<string, unknown>;
  const hasLayer = "layer" in e && e.layer !== undefined;
  if (hasLayer && typeof e.layer !== "string") return OTHER;
  const fields = ownKeyCount(e) - ("layer" in e ? 1 : 0);
  switch (e.kind) {
    case "line":
      return fields === 5 && isNumber(e.x1) && isNumber(e.y1) && isNumber(e.x2) && isNumber(e.y2) ? LINE : OTHER;
    case "polyline": {
      if (fields !== 3 || typeof e.closed !== "boolean" || !Array.isArray(e.points)) return OTHER;
      for (const point of e.points as unknown[]) if (!isPlainPoint(point)) return OTHER;
      return e.closed ? POLYLINE_CLOSED : POLYLINE_OPEN;
    }
    case "circle":
      return fields === 4 && isNumber(e.cx) && isNumber(e.cy) && isNumber(e.r) ? CIRCLE : OTHER;
    case "arc":
      return fields === 6 && isNumber(e.cx) && isNumber(e.cy) && isNumber(e.r) && isNumber(e.startAngle) && isNumber(e.endAngle)
        ? ARC
        : OTHER;
    case "text":
      return fields === 6 && isNumber(e.x) && isNumber(e.y) && typeof e.value === "string" && isNumber(e.height) && isNumber(e.rotation)
        ? TEXT
        : OTHER;
    default:
      return OTHER;
  }
}

export interface PackOptions {
  /** Added to every X and Y on the way in: normalisation without a moved copy of each entity. */
  dx?: number;
  dy?: number;
}

/** Packs a list of entities; `dx` and `dy` move the packed ones (records kept as they are move too, when they are entities). */
export function packEntities(entities: readonly unknown[], options: PackOptions = {}): PackedEntities {
  const dx = options.dx ?? 0;
  const dy = options.dy ?? 0;
  const count = entities.length;
  const kinds = new Uint8Array(count);
  let numberCount = 0;
  let polylines = 0;
  for (let i = 0; i < count; i += 1) {
    const kind = packedKind(entities[i]);
    kinds[i] = kind;
    if (kind === POLYLINE_OPEN || kind === POLYLINE_CLOSED) {
      numberCount += 2 * (entities[i] as { points: Point[] }).points.length;
      polylines += 1;
    } else if (kind !== OTHER) {
      numberCount += NUMBERS[kind]!;
    }
  }
  const layers = new Int32Array(count);
  const numbers = new Float64Array(numberCount);
  const pointCounts = new Uint32Array(polylines);
  const layerNames: string[] = [];
  const layerIndex = new Map<string, number>();
  const texts: string[] = [];
  const others: { index: number; entity: unknown }[] = [];
  let n = 0;
  let p = 0;
  for (let i = 0; i < count; i += 1) {
    const kind = kinds[i]!;
    if (kind === OTHER) {
      layers[i] = NO_LAYER;
      const entity = entities[i];
      others.push({ index: i, entity: dx === 0 && dy === 0 ? entity : movedOther(entity, dx, dy) });
      continue;
    }
    const e = entities[i] as VectorEntity;
    const layer = e.layer;
    if (layer === undefined) {
      layers[i] = NO_LAYER;
    } else {
      let index = layerIndex.get(layer);
      if (index === undefined) {
        index = layerNames.length;
        layerNames.push(layer);
        layerIndex.set(layer, index);
      }
      layers[i] = index;
    }
    switch (e.kind) {
      case "line":
        numbers[n] = e.x1 + dx;
        numbers[n + 1] = e.y1 + dy;
        numbers[n + 2] = e.x2 + dx;
        numbers[n + 3] = e.y2 + dy;
        n += 4;
        break;
      case "polyline":
        pointCounts[p] = e.points.length;
        p += 1;
        for (const point of e.points) {
          numbers[n] = point.x + dx;
          numbers[n + 1] = point.y + dy;
          n += 2;
        }
        break;
      case "circle":
        numbers[n] = e.cx + dx;
        numbers[n + 1] = e.cy + dy;
        numbers[n + 2] = e.r;
        n += 3;
        break;
      case "arc":
        numbers[n] = e.cx + dx;
        numbers[n + 1] = e.cy + dy;
        numbers[n + 2] = e.r;
        numbers[n + 3] = e.startAngle;
        numbers[n + 4] = e.endAngle;
        n += 5;
        break;
      case "text":
        numbers[n] = e.x + dx;
        numbers[n + 1] = e.y + dy;
        numbers[n + 2] = e.height;
        numbers[n + 3] = e.rotation;
        n += 4;
        texts.push(e.value);
        break;
    }
  }
  return { count, kinds, layers, layerNames, numbers, pointCounts, texts, others };
}

// A record the arrays cannot keep, moved like translateEntity would move it.
function movedOther(entity: unknown, dx: number, dy: number): unknown {
  if (typeof entity !== "object" || entity === null) return entity;
  const e = entity as Record<string, unknown>;
  switch (e.kind) {
    case "line":
      return { ...e, x1: Number(e.x1) + dx, y1: Number(e.y1) + dy, x2: Number(e.x2) + dx, y2: Number(e.y2) + dy };
    case "polyline":
      return Array.isArray(e.points)
        ? { ...e, points: (e.points as Point[]).map((point) => ({ ...point, x: point.x + dx, y: point.y + dy })) }
        : e;
    case "circle":
    case "arc":
      return { ...e, cx: Number(e.cx) + dx, cy: Number(e.cy) + dy };
    case "text":
      return { ...e, x: Number(e.x) + dx, y: Number(e.y) + dy };
    default:
      return e;
  }
}

/** The buffers to transfer with a message carrying the packed form. */
export function packedTransfer(packed: PackedEntities): ArrayBuffer[] {
  return [packed.kinds.buffer, packed.layers.buffer, packed.numbers.buffer, packed.pointCounts.buffer] as ArrayBuffer[];
}

/** Whether a value has the packed form's shape (a stored or posted one may not). */
export function isPackedEntities(value: unknown): value is PackedEntities {
  if (typeof value !== "object" || value === null) return false;
  const v = value as Partial<PackedEntities>;
  return (
    typeof v.count === "number" &&
    v.kinds instanceof Uint8Array &&
    v.layers instanceof Int32Array &&
    v.numbers instanceof Float64Array &&
    v.pointCounts instanceof Uint32Array &&
    Array.isArray(v.layerNames) &&
    Array.isArray(v.texts) &&
    Array.isArray(v.others) &&
    v.kinds.length === v.count &&
    v.layers.length === v.count
  );
}

/** Reads the packed form back into records, a stretch at a time; keeps its place between calls. */
export class EntityUnpacker {
  readonly entities: VectorEntity[];
  private index = 0;
  private n = 0;
  private p = 0;
  private t = 0;
  private o = 0;

  constructor(private readonly packed: PackedEntities) {
    this.entities = new Array<VectorEntity>(packed.count);
  }

  get done(): boolean {
    return this.index >= this.packed.count;
  }

  /** Unpacks up to `limit` entities; answers whether all are done. */
  step(limit: number): boolean {
    const { kinds, layers, layerNames, numbers, pointCounts, texts, others } = this.packed;
    const out = this.entities;
    const end = Math.min(this.packed.count, this.index + limit);
    let { index: i, n, p, t, o } = this;
    for (; i < end; i += 1) {
      const kind = kinds[i]!;
      if (kind === OTHER) {
        out[i] = others[o]!.entity as VectorEntity;
        o += 1;
        continue;
      }
      const layerAt = layers[i]!;
      // Fields in the order the importers write them, the layer second, so records read back
      // are the same to JSON as the ones packed.
      const layer = layerAt === NO_LAYER ? undefined : layerNames[layerAt];
      let entity: VectorEntity;
      switch (kind) {
        case LINE: {
          const x1 = numbers[n]!;
          const y1 = numbers[n + 1]!;
          const x2 = numbers[n + 2]!;
          const y2 = numbers[n + 3]!;
          entity = layer === undefined ? { kind: "line", x1, y1, x2, y2 } : { kind: "line", layer, x1, y1, x2, y2 };
          n += 4;
          break;
        }
        case POLYLINE_OPEN:
        case POLYLINE_CLOSED: {
          const pointCount = pointCounts[p]!;
          p += 1;
          const points = new Array<Point>(pointCount);
          for (let k = 0; k < pointCount; k += 1) {
            points[k] = { x: numbers[n]!, y: numbers[n + 1]! };
            n += 2;
          }
          const closed = kind === POLYLINE_CLOSED;
          entity = layer === undefined ? { kind: "polyline", points, closed } : { kind: "polyline", layer, points, closed };
          break;
        }
        case CIRCLE: {
          const cx = numbers[n]!;
          const cy = numbers[n + 1]!;
          const r = numbers[n + 2]!;
          entity = layer === undefined ? { kind: "circle", cx, cy, r } : { kind: "circle", layer, cx, cy, r };
          n += 3;
          break;
        }
        case ARC: {
          const cx = numbers[n]!;
          const cy = numbers[n + 1]!;
          const r = numbers[n + 2]!;
          const startAngle = numbers[n + 3]!;
          const endAngle = numbers[n + 4]!;
          entity = layer === undefined ? { kind: "arc", cx, cy, r, startAngle, endAngle } : { kind: "arc", layer, cx, cy, r, startAngle, endAngle };
          n += 5;
          break;
        }
        default: {
          const x = numbers[n]!;
          const y = numbers[n + 1]!;
          const height = numbers[n + 2]!;
          const rotation = numbers[n + 3]!;
          const value = texts[t]!;
          entity = layer === undefined ? { kind: "text", x, y, value, height, rotation } : { kind: "text", layer, x, y, value, height, rotation };
          n += 4;
          t += 1;
          break;
        }
      }
      out[i] = entity;
    }
    this.index = i;
    this.n = n;
    this.p = p;
    this.t = t;
    this.o = o;
    return this.done;
  }
}

/** All at once: for workers, tests and small lists. */
export function unpackEntities(packed: PackedEntities): VectorEntity[] {
  const unpacker = new EntityUnpacker(packed);
  unpacker.step(packed.count);
  return unpacker.entities;
}

/** Hands the thread back to the page for a moment: one message-channel round trip (timers are clamped, frames stall in hidden tabs). */
export function nextTurn(): Promise<void> {
  if (typeof MessageChannel !== "function") return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

export interface SliceOptions {
  /** Longest stretch of work between two turns of the page, in milliseconds. */
  sliceMs?: number;
  /** Checked between stretches; an aborted signal ends the work with its reason. */
  signal?: AbortSignal;
  now?: () => number;
  yieldTurn?: () => Promise<void>;
}

const CHECK_EVERY = 2048;

/** The records of a packed list, made on the page in short stretches so frames keep coming. */
export async function unpackEntitiesInSlices(packed: PackedEntities, options: SliceOptions = {}): Promise<VectorEntity[]> {
  const sliceMs = options.sliceMs ?? 6;
  const now = options.now ?? (() => performance.now());
  const yieldTurn = options.yieldTurn ?? nextTurn;
  const unpacker = new EntityUnpacker(packed);
  for (;;) {
    options.signal?.throwIfAborted();
    const started = now();
    while (!unpacker.step(CHECK_EVERY)) {
      if (now() - started >= sliceMs) break;
    }
    if (unpacker.done) break;
    await yieldTurn();
  }
  rememberPackedForm(unpacker.entities, packed);
  return unpacker.entities;
}

// The packed form a list was made from, so whoever keeps the list can keep the packed form
// instead of packing it again (the local project store does).
const packedForms = new WeakMap<readonly VectorEntity[], PackedEntities>();

export function rememberPackedForm(entities: readonly VectorEntity[], packed: PackedEntities): void {
  packedForms.set(entities, packed);
}

export function packedFormOf(entities: readonly VectorEntity[]): PackedEntities | undefined {
  return packedForms.get(entities);
}

export function forgetPackedForm(entities: readonly VectorEntity[]): void {
  packedForms.delete(entities);
}
