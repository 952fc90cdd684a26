import { describe, expect, it } from "vitest";
import type { Box } from "./geometry";
import { SpatialGrid } from "./spatialGrid";

const CELL = 256;

// What the grid must answer, worked out cell by cell: the items sharing a cell with the box, in
// the order entered; nothing for a box (or item) wider than 4096 cells or without a position.
function expected(items: readonly Box[], box: Box): number[] {
  const cells = (b: Box) => {
    const x0 = Math.floor(b.left / CELL);
    const x1 = Math.floor(b.right / CELL);
    const y0 = Math.floor(b.top / CELL);
    const y1 = Math.floor(b.bottom / CELL);
    return x1 - x0 < 4096 && y1 - y0 < 4096 ? { x0, x1, y0, y1 } : null;
  };
  const q = cells(box);
  if (!q) return [];
  return items.flatMap((item, id) => {
    const c = cells(item);
    return c && c.x0 <= q.x1 && c.x1 >= q.x0 && c.y0 <= q.y1 && c.y1 >= q.y0 ? [id] : [];
  });
}

const at = (x: number, y: number, w = 10, h = 10): Box => ({ left: x, top: y, right: x + w, bottom: y + h });

describe("the spatial grid", () => {
  // Near the origin, on both sides of zero, at the edge of the near cells (±2^14 cells, where the
  // cell keys change form), far beyond it, and boxes spanning that edge.
  const EDGE = 0x4000 * CELL;
  const items: Box[] = [
    at(0, 0),
    at(-5, -5),
    at(-0, 300),
    at(EDGE - 20, 0, 40),
    at(EDGE + 5, 0),
    at(-EDGE - 20, 0, 40),
    at(-EDGE - 300, 0),
    at(0, EDGE - 20, 10, 40),
    at(0, -EDGE - 5),
    at(0x100000 * CELL - 600, -0x100000 * CELL + 10),
    at(0x80000 * CELL, 0x80000 * CELL),
    at(EDGE - 300, EDGE - 300, 600, 600),
    at(NaN, 0),
    at(0, 0, 4096 * CELL),
    // A near cell and a far one whose keys would meet if the two forms shared their numbers.
    at(-0x4000 * CELL + 1, (-0x4000 + 5) * CELL + 1),
    at(-0x100000 * CELL + 1, (-0x100000 + 5) * CELL + 1),
  ];
  const grid = new SpatialGrid<number>();
  items.forEach((box, id) => grid.add(box, id));

  it.each([
    ["the origin", at(1, 1, 2, 2)],
    ["left of the origin", at(-3, -3, 1, 1)],
    ["across zero", at(-300, -300, 600, 900)],
    ["the last near cell", at(EDGE - 10, 5, 2, 2)],
    ["the first far cell", at(EDGE + 1, 5, 2, 2)],
    ["the first far cell on the left", at(-EDGE - 250, 5, 2, 2)],
    ["far below", at(0, -EDGE - 2, 1, 1)],
    ["the far corner", at(0x100000 * CELL - 590, -0x100000 * CELL + 20, 1, 1)],
    ["half-way out", at(0x80000 * CELL + 1, 0x80000 * CELL + 1, 1, 1)],
    ["both near and far", at(EDGE - 600, EDGE - 600, 1200, 1200)],
    ["the lowest near cell", at(-0x4000 * CELL + 2, (-0x4000 + 5) * CELL + 2, 1, 1)],
    ["the lowest far cell", at(-0x100000 * CELL + 2, (-0x100000 + 5) * CELL + 2, 1, 1)],
    ["a box wider than the grid takes", at(0, 0, 4096 * CELL)],
    ["a box without a position", at(NaN, NaN)],
  ])("finds what shares a cell with %s, in the order entered", (_name, box) => {
    expect(grid.query(box)).toEqual(expected(items, box));
    const visited: number[] = [];
    grid.visit(box, (id) => {
      visited.push(id);
    });
    expect(visited.sort((a, b) => a - b)).toEqual(expected(items, box));
  });
});
