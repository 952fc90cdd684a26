// A uniform grid of 256-unit cells over boxes: the neighbours of a box without looking at all.
import type { Box } from "./geometry";

const CELL = 256;
// Boxes wider than this many cells (far beyond any schematic) are not entered.
const MAX_SPAN = 4096;

export class SpatialGrid<T> {
  private readonly cells = new Map<number, number[]>();
  private readonly items: T[] = [];
  private seen = new Uint32Array(64);
  private passed = new Uint32Array(64);
  private found = new Int32Array(64);
  private stamp = 0;

  private static key(cx: number, cy: number): number {
    // Near the origin (±2^14 cells each way, far beyond a schematic) the key is a small integer,
    // which a Map looks up without boxing; farther cells (up to ±2^20) get negative keys of their own.
    if (cx >= -0x4000 && cx < 0x4000 && cy >= -0x4000 && cy < 0x4000) return ((cx + 0x4000) << 15) | (cy + 0x4000);
    return -1 - ((cx + 0x100000) * 0x200000 + (cy + 0x100000));
  }

  /** Enters an item under every cell its box touches; returns its number. */
  add(box: Box, item: T): number {
    const id = this.items.length;
    this.items.push(item);
    if (id >= this.seen.length) {
      const seen = new Uint32Array(this.seen.length * 2);
      seen.set(this.seen);
      this.seen = seen;
      const passed = new Uint32Array(this.passed.length * 2);
      passed.set(this.passed);
      this.passed = passed;
    }
    const x0 = Math.floor(box.left / CELL);
    const x1 = Math.floor(box.right / CELL);
    const y0 = Math.floor(box.top / CELL);
    const y1 = Math.floor(box.bottom / CELL);
    if (!(x1 - x0 < MAX_SPAN && y1 - y0 < MAX_SPAN)) return id;
    for (let cx = x0; cx <= x1; cx += 1) {
      for (let cy = y0; cy <= y1; cy += 1) {
        const key = SpatialGrid.key(cx, cy);
        const cell = this.cells.get(key);
        if (cell) cell.push(id);
        else this.cells.set(key, [id]);
      }
    }
    return id;
  }

  // The numbers of the items under the box's cells that pass the test, once each, unordered;
  // `count` of them in `found`.
  private collect(box: Box, test?: (item: T) => boolean): number {
    this.stamp += 1;
    if (this.stamp === 0xffffffff) {
      this.stamp = 1;
      this.seen.fill(0);
      this.passed.fill(0);
    }
    let count = 0;
    const x0 = Math.floor(box.left / CELL);
    const x1 = Math.floor(box.right / CELL);
    const y0 = Math.floor(box.top / CELL);
    const y1 = Math.floor(box.bottom / CELL);
    if (!(x1 - x0 < MAX_SPAN && y1 - y0 < MAX_SPAN)) return 0;
    for (let cx = x0; cx <= x1; cx += 1) {
      for (let cy = y0; cy <= y1; cy += 1) {
        const cell = this.cells.get(SpatialGrid.key(cx, cy));
        if (!cell) continue;
        for (const id of cell) {
          if (this.seen[id] === this.stamp) continue;
          this.seen[id] = this.stamp;
          if (test && !test(this.items[id]!)) continue;
          this.passed[id] = this.stamp;
          if (count === this.found.length) {
            const found = new Int32Array(count * 2);
            found.set(this.found);
            this.found = found;
          }
          this.found[count++] = id;
        }
      }
    }
    return count;
  }

  /** Every item entered under a cell the box touches (and passing the test), once each, in the order entered. */
  query(box: Box, test?: (item: T) => boolean): T[] {
    const count = this.collect(box, test);
    const out = new Array<T>(count);
    if (count === 0) return out;
    const found = this.found;
    if (count * 16 < this.items.length) {
      const ids = found.subarray(0, count).sort();
      for (let i = 0; i < count; i += 1) out[i] = this.items[ids[i]!]!;
      return out;
    }
    // Many found: walk the numbers between the least and the greatest found instead of sorting,
    // taking those marked found (and not failed) by this query.
    let least = found[0]!;
    let greatest = least;
    for (let i = 1; i < count; i += 1) {
      const id = found[i]!;
      if (id < least) least = id;
      else if (id > greatest) greatest = id;
    }
    const passed = this.passed;
    let k = 0;
    for (let id = least; id <= greatest; id += 1) if (passed[id] === this.stamp) out[k++] = this.items[id]!;
    return out;
  }

  /** Calls `visit` for every item under the box's cells, once each, in no set order; stops when it answers true. */
  visit(box: Box, visit: (item: T) => boolean | void): void {
    const count = this.collect(box);
    const found = this.found;
    for (let i = 0; i < count; i += 1) if (visit(this.items[found[i]!]!) === true) return;
  }
}
