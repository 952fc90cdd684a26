// Grid paths remembered across jobs for as long as the page or the worker lives. The key is the
// whole text of the search's input; a Map compares it in full on every hit, so two searches never
// share a path unless they are the same search.
import type { Point } from "../model/records";
import type { Box } from "./geometry";
import { numberText, type Run } from "./polyline";

export const PATH_CACHE_GENERATION = 8000;

/** The key text of a search: its stub ends, obstacles and runs, in the order given. */
export function pathKey(start: Point, goal: Point, obstacles: readonly Box[], runs: readonly Run[]): string {
  const parts: string[] = [numberText(start.x), numberText(start.y), numberText(goal.x), numberText(goal.y), "|"];
  for (const o of obstacles) parts.push(numberText(o.left), numberText(o.top), numberText(o.right), numberText(o.bottom));
  parts.push("|");
  for (const run of runs) parts.push(run.axis, numberText(run.line), numberText(run.lo), numberText(run.hi));
  return parts.join(",");
}

function copy(points: readonly Point[]): Point[] {
  return points.map((p) => ({ x: p.x, y: p.y }));
}

/** Two generations: a full young one becomes the old one, and the previous old one is dropped. */
export class PathCache {
  private young = new Map<string, readonly Point[]>();
  private old = new Map<string, readonly Point[]>();
  hits = 0;
  misses = 0;

  constructor(readonly generationSize = PATH_CACHE_GENERATION) {}

  /** The path for this key, searching (and remembering) it when neither generation has it. */
  lookup(key: string, search: () => Point[]): Point[] {
    const young = this.young.get(key);
    if (young) {
      this.hits += 1;
      return copy(young);
    }
    let path = this.old.get(key);
    if (path) this.hits += 1;
    else {
      this.misses += 1;
      path = copy(search());
    }
    this.remember(key, path);
    return copy(path);
  }

  private remember(key: string, path: readonly Point[]): void {
    if (this.young.size >= this.generationSize) {
      this.old = this.young;
      this.young = new Map();
    }
    this.young.set(key, path);
  }

  has(key: string): boolean {
    return this.young.has(key) || this.old.has(key);
  }

  get size(): { young: number; old: number } {
    return { young: this.young.size, old: this.old.size };
  }

  /** Characters of the keys and points held, for the benchmark's memory figure. */
  contents(): { keyChars: number; points: number; entries: number } {
    let keyChars = 0;
    let points = 0;
    let entries = 0;
    for (const generation of [this.young, this.old]) {
      for (const [key, path] of generation) {
        keyChars += key.length;
        points += path.length;
        entries += 1;
      }
    }
    return { keyChars, points, entries };
  }

  clear(): void {
    this.young = new Map();
    this.old = new Map();
    this.hits = 0;
    this.misses = 0;
  }
}

/** The cache of this page or worker. */
export const pathCache = new PathCache();
