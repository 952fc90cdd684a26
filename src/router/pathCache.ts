// Grid paths remembered across jobs for as long as the page or the worker lives. The key is the
// search's whole input: its stub ends, every window obstacle and every window run with its axis.
// Two keys are equal exactly when their texts (shortest decimal form, negative zero with its sign)
// would be; a hash of their numbers, taken as they are read, picks the bucket and a hit compares
// the whole key, so no search ever gets another's path. A key holds the window's own lists, not a
// copy of their numbers.
import type { Point } from "../model/records";
import type { Box } from "./geometry";
import type { Run } from "./polyline";

export const PATH_CACHE_GENERATION = 8000;

/**
 * The input of one search, as the caller built it: the window's obstacles and runs are kept as
 * the lists they are (nothing changes them once a window is made), so a key costs no copy.
 */
export interface PathKey {
  readonly sx: number;
  readonly sy: number;
  readonly gx: number;
  readonly gy: number;
  readonly obstacles: readonly Box[];
  readonly runs: readonly Run[];
  readonly hash: number;
}

// A number's bits, through a scratch pair of views.
const scratch = new Float64Array(1);
const scratchWords = new Uint32Array(scratch.buffer);

function mix(hash: number, value: number): number {
  // Every NaN is one value, as its text is; other numbers keep their bits, negative zero its sign.
  scratch[0] = value === value ? value : NaN;
  hash = Math.imul(hash ^ scratchWords[0]!, 0x01000193);
  return Math.imul(hash ^ scratchWords[1]!, 0x01000193);
}

/** The key of a search, in the order its obstacles and runs are given. */
export function pathKey(start: Point, goal: Point, obstacles: readonly Box[], runs: readonly Run[]): PathKey {
  let hash = 0x811c9dc5;
  hash = mix(hash, start.x);
  hash = mix(hash, start.y);
  hash = mix(hash, goal.x);
  hash = mix(hash, goal.y);
  hash = Math.imul(hash ^ obstacles.length, 0x01000193);
  for (const o of obstacles) {
    hash = mix(hash, o.left);
    hash = mix(hash, o.top);
    hash = mix(hash, o.right);
    hash = mix(hash, o.bottom);
  }
  hash = Math.imul(hash ^ runs.length, 0x01000193);
  for (const run of runs) {
    hash = Math.imul(hash ^ (run.axis === "h" ? 0 : 1), 0x01000193);
    hash = mix(hash, run.line);
    hash = mix(hash, run.lo);
    hash = mix(hash, run.hi);
  }
  return { sx: start.x, sy: start.y, gx: goal.x, gy: goal.y, obstacles, runs, hash: hash >>> 0 };
}

/** Equal as their texts would be: the same numbers, negative zero apart from zero, NaN equal to NaN. */
export function sameKey(a: PathKey, b: PathKey): boolean {
  if (a === b) return true;
  if (!(Object.is(a.sx, b.sx) && Object.is(a.sy, b.sy) && Object.is(a.gx, b.gx) && Object.is(a.gy, b.gy))) return false;
  const ao = a.obstacles;
  const bo = b.obstacles;
  if (ao.length !== bo.length) return false;
  for (let i = 0; i < ao.length; i += 1) {
    const p = ao[i]!;
    const q = bo[i]!;
    if (p !== q && !(Object.is(p.left, q.left) && Object.is(p.top, q.top) && Object.is(p.right, q.right) && Object.is(p.bottom, q.bottom))) return false;
  }
  const ar = a.runs;
  const br = b.runs;
  if (ar.length !== br.length) return false;
  for (let i = 0; i < ar.length; i += 1) {
    const p = ar[i]!;
    const q = br[i]!;
    if (p !== q && !(p.axis === q.axis && Object.is(p.line, q.line) && Object.is(p.lo, q.lo) && Object.is(p.hi, q.hi))) return false;
  }
  return true;
}

/** How many numbers a key stands for, as text: both ends, the counts, four per obstacle and run. */
export function keyNumberCount(key: PathKey): number {
  return 6 + 4 * (key.obstacles.length + key.runs.length);
}

interface Entry {
  key: PathKey;
  path: readonly Point[];
}

class Generation {
  private readonly buckets = new Map<number, Entry[]>();
  size = 0;

  get(key: PathKey, hash: number): readonly Point[] | undefined {
    const bucket = this.buckets.get(hash);
    if (bucket) for (const entry of bucket) if (sameKey(entry.key, key)) return entry.path;
    return undefined;
  }

  set(key: PathKey, hash: number, path: readonly Point[]): void {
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
    private readonly hash: (key: PathKey) => number = (key) => key.hash,
  ) {}

  /**
   * The path for this key, searching (and remembering) it when neither generation has it. The
   * search gives points of its own, which the cache keeps; callers always get copies.
   */
  lookup(key: PathKey, search: () => Point[]): Point[] {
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
      // The search's points are its own: kept as they are, handed out as copies.
      path = search();
    }
    if (this.young.size >= this.generationSize) {
      this.old = this.young;
      this.young = new Generation();
    }
    this.young.set(key, hash, path);
    return copy(path);
  }

  has(key: PathKey): boolean {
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
        keyNumbers += keyNumberCount(entry.key);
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
