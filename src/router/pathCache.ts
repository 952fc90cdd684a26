// Grid paths remembered across jobs for as long as the page or the worker lives. The key is the
// search's whole input: its stub ends, every window obstacle and every window run with its axis,
// as numbers. Two keys are equal exactly when their texts (shortest decimal form, negative zero
// with its sign) would be; a hash picks the bucket and a hit compares the whole key, so no search
// ever gets another's path.
import type { Point } from "../model/records";
import type { Box } from "./geometry";
import type { Run } from "./polyline";

export const PATH_CACHE_GENERATION = 8000;

// Keys are written into this buffer, reused from search to search; only a stored key is copied.
let keyBuffer = new Float64Array(1024);

// Every NaN is one value, as its text is; other numbers keep their bits, negative zero its sign.
const canonical = (value: number) => (value === value ? value : NaN);

/** The key of a search, in the order its obstacles and runs are given; valid until the next call. */
export function pathKey(start: Point, goal: Point, obstacles: readonly Box[], runs: readonly Run[]): Float64Array {
  const length = 6 + obstacles.length * 4 + runs.length * 4;
  if (keyBuffer.length < length) keyBuffer = new Float64Array(Math.max(length, keyBuffer.length * 2));
  const key = keyBuffer;
  key[0] = canonical(start.x);
  key[1] = canonical(start.y);
  key[2] = canonical(goal.x);
  key[3] = canonical(goal.y);
  key[4] = obstacles.length;
  let k = 5;
  for (const o of obstacles) {
    key[k++] = canonical(o.left);
    key[k++] = canonical(o.top);
    key[k++] = canonical(o.right);
    key[k++] = canonical(o.bottom);
  }
  key[k++] = runs.length;
  for (const run of runs) {
    key[k++] = run.axis === "h" ? 0 : 1;
    key[k++] = canonical(run.line);
    key[k++] = canonical(run.lo);
    key[k++] = canonical(run.hi);
  }
  return key.subarray(0, length);
}

const words = (key: Float64Array) => new Uint32Array(key.buffer, key.byteOffset, key.length * 2);

/** Equal as their texts would be: the same numbers bit for bit (so -0 is not 0). */
export function sameKey(a: Float64Array, b: Float64Array): boolean {
  if (a.length !== b.length) return false;
  const x = words(a);
  const y = words(b);
  for (let i = 0; i < x.length; i += 1) if (x[i] !== y[i]) return false;
  return true;
}

function hashKey(key: Float64Array): number {
  const w = words(key);
  let hash = 0x811c9dc5;
  for (let i = 0; i < w.length; i += 1) hash = Math.imul(hash ^ w[i]!, 0x01000193);
  return hash >>> 0;
}

interface Entry {
  key: Float64Array;
  path: readonly Point[];
}

class Generation {
  private readonly buckets = new Map<number, Entry[]>();
  size = 0;

  get(key: Float64Array, hash: number): readonly Point[] | undefined {
    const bucket = this.buckets.get(hash);
    if (bucket) for (const entry of bucket) if (sameKey(entry.key, key)) return entry.path;
    return undefined;
  }

  set(key: Float64Array, hash: number, path: readonly Point[]): void {
    const bucket = this.buckets.get(hash);
    if (bucket) bucket.push({ key, path });
    else this.buckets.set(hash, [{ key, path }]);
    this.size += 1;
  }

  *entries(): Iterable<Entry> {
    for (const bucket of this.buckets.values()) yield* bucket;
  }
}

function copy(points: readonly Point[]): Point[] {
  return points.map((p) => ({ x: p.x, y: p.y }));
}

/** Two generations: a full young one becomes the old one, and the previous old one is dropped. */
export class PathCache {
  private young = new Generation();
  private old = new Generation();
  hits = 0;
  misses = 0;

  constructor(
    readonly generationSize = PATH_CACHE_GENERATION,
    private readonly hash: (key: Float64Array) => number = hashKey,
  ) {}

  /** The path for this key, searching (and remembering) it when neither generation has it. */
  lookup(key: Float64Array, search: () => Point[]): Point[] {
    const hash = this.hash(key);
    const young = this.young.get(key, hash);
    if (young) {
      this.hits += 1;
      return copy(young);
    }
    let path = this.old.get(key, hash);
    if (path) this.hits += 1;
    else {
      this.misses += 1;
      path = copy(search());
    }
    if (this.young.size >= this.generationSize) {
      this.old = this.young;
      this.young = new Generation();
    }
    this.young.set(key.slice(), hash, path);
    return copy(path);
  }

  has(key: Float64Array): boolean {
    const hash = this.hash(key);
    return this.young.get(key, hash) !== undefined || this.old.get(key, hash) !== undefined;
  }

  get size(): { young: number; old: number } {
    return { young: this.young.size, old: this.old.size };
  }

  /** What the cache holds, for the benchmark's memory figure. */
  contents(): { entries: number; keyNumbers: number; points: number } {
    let entries = 0;
    let keyNumbers = 0;
    let points = 0;
    for (const generation of [this.young, this.old]) {
      for (const entry of generation.entries()) {
        entries += 1;
        keyNumbers += entry.key.length;
        points += entry.path.length;
      }
    }
    return { entries, keyNumbers, points };
  }

  clear(): void {
    this.young = new Generation();
    this.old = new Generation();
    this.hits = 0;
    this.misses = 0;
  }
}

/** The cache of this page or worker. */
export const pathCache = new PathCache();
