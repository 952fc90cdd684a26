import { describe, expect, it } from "vitest";
import type { Point } from "../model/records";
import type { Box } from "./geometry";
import { gridSearch } from "./gridSearch";
import { referenceGridSearch } from "./gridSearch.reference.fixture";
import type { Run } from "./polyline";

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 0x1_0000_0000;
  };
}

interface Case {
  start: Point;
  goal: Point;
  obstacles: Box[];
  runs: Run[];
}

// Windows of the kinds that make equally cheap paths: coordinates on a coarse lattice (ties
// everywhere), in thirds (sums that round), touching and overlapping blocks, runs along the grid
// lines and across them, ends inside blocks, negative zero; and, for a broken drawing, numbers
// that are not finite.
function randomCase(random: () => number, lattice: boolean, odd = false): Case {
  const ODD = [NaN, Infinity, -Infinity];
  const coordinate = () =>
    odd && random() < 0.05 ? ODD[Math.floor(random() * 3)]! : lattice ? 10 * Math.floor(random() * 30) : Math.floor(random() * 900) / 3;
  const point = () => ({ x: coordinate(), y: coordinate() });
  const obstacles: Box[] = Array.from({ length: Math.floor(random() * 24) }, () => {
    const left = coordinate();
    const top = coordinate();
    return { left, top, right: left + (lattice ? 10 : 1) * Math.floor(random() * 8), bottom: top + (lattice ? 10 : 1) * Math.floor(random() * 8) };
  });
  const lines = obstacles.flatMap((o) => [o.left, o.top, o.right, o.bottom]);
  const runs: Run[] = Array.from({ length: Math.floor(random() * 30) }, () => {
    const line = random() < 0.6 && lines.length > 0 ? lines[Math.floor(random() * lines.length)]! : coordinate();
    const a = coordinate();
    const b = coordinate();
    return { axis: random() < 0.5 ? "h" : "v", line, lo: Math.min(a, b), hi: Math.max(a, b) };
  });
  const start = point();
  const goal = random() < 0.1 ? { x: start.x, y: coordinate() } : point();
  if (random() < 0.05) start.x = -0;
  return { start, goal, obstacles, runs };
}

describe("the grid search", () => {
  it("takes the same path as the plain search on every window, ties included", () => {
    const random = seeded(20240611);
    for (let n = 0; n < 800; n += 1) {
      const { start, goal, obstacles, runs } = randomCase(random, n % 2 === 0, n >= 600);
      const expected = referenceGridSearch(start, goal, obstacles, runs);
      expect(gridSearch(start, goal, obstacles, runs), `case ${n}`).toStrictEqual(expected);
    }
  }, 30_000);

  it("takes the same path when the goal is walled in, or the window holds odd numbers", () => {
    const walled: Case = {
      start: { x: 0, y: 0 },
      goal: { x: 50, y: 50 },
      obstacles: [
        { left: 40, top: 30, right: 60, bottom: 40 },
        { left: 40, top: 60, right: 60, bottom: 70 },
        { left: 30, top: 30, right: 40, bottom: 70 },
        { left: 60, top: 30, right: 70, bottom: 70 },
        { left: 20, top: 20, right: 80, bottom: 80 },
      ],
      runs: [],
    };
    const odd: Case = {
      start: { x: 0, y: 0 },
      goal: { x: 90, y: 40 },
      obstacles: [
        { left: 10, top: -10, right: Infinity, bottom: 10 },
        { left: NaN, top: 20, right: 50, bottom: 30 },
        { left: -0, top: 0, right: 0, bottom: 5 },
      ],
      runs: [{ axis: "h", line: 20, lo: -Infinity, hi: 60 }],
    };
    for (const { start, goal, obstacles, runs } of [walled, odd]) {
      expect(gridSearch(start, goal, obstacles, runs)).toStrictEqual(referenceGridSearch(start, goal, obstacles, runs));
    }
  });
});
