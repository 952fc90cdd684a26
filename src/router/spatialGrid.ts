// A uniform grid of 256-unit cells over boxes: the neighbours of a box without looking at all.
import type { Box } from "./geometry";

const CELL = 256;

export class SpatialGrid<T> {
  private readonly cells = new Map<number, number[]>();
  private readonly items: T[] = [];
  private readonly seen: number[] = [];
  private stamp = 0;

  private static key(cx: number, cy: number): number {
    // Cells of a schematic stay far inside ±2^20 in each direction.
    return (cx + 0x100000) * 0x200000 + (cy + 0x100000);
  }

  /** Enters an item under every cell its box touches; returns its number. */
  add(box: Box, item: T): number {
    const id = this.items.length;
    this.items.push(item);
    this.seen.push(0);
    const x0 = Math.floor(box.left / CELL);
    const x1 = Math.floor(box.right / CELL);
    const y0 = Math.floor(box.top / CELL);
    const y1 = Math.floor(box.bottom / CELL);
    if (!(x1 - x0 < 4096 && y1 - y0 < 4096)) return id;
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

  /** Every item entered under a cell the box touches, once each, in the order entered. */
  query(box: Box): T[] {
    this.stamp += 1;
    const found: number[] = [];
    const x0 = Math.floor(box.left / CELL);
    const x1 = Math.floor(box.right / CELL);
    const y0 = Math.floor(box.top / CELL);
    const y1 = Math.floor(box.bottom / CELL);
    if (!(x1 - x0 < 4096 && y1 - y0 < 4096)) return [];
    for (let cx = x0; cx <= x1; cx += 1) {
      for (let cy = y0; cy <= y1; cy += 1) {
        const cell = this.cells.get(SpatialGrid.key(cx, cy));
        if (!cell) continue;
        for (const id of cell) {
          if (this.seen[id] === this.stamp) continue;
          this.seen[id] = this.stamp;
          found.push(id);
        }
      }
    }
    found.sort((a, b) => a - b);
    return found.map((id) => this.items[id]!);
  }
}
