// The grid search between two stub ends: Dijkstra over the sparse grid made of the obstacles'
// edges, with a turn cost and penalties for running along or across the cables already drawn.
// Everything lives in flat typed arrays kept between searches; only their used part is reset.
import type { Point } from "../model/records";
import type { Box } from "./geometry";
import type { Run } from "./polyline";

const TURN_COST = 60;
const OVERLAP_FACTOR = 1.5;
const CROSSING_COST = 70;
// A state is a vertex and the axis it was reached along: 2v along x, 2v + 1 along y. The start,
// reached along neither, is the one state past them (2 × vertices), so a vertex takes 32 bytes of
// records and two share a cache line.

// Each state's record, kept between searches: its cost (a 64-bit float at [2s] of `recordCost`),
// its mark (32-bit, at [4s + 2] of `recordInt`) and its predecessor (at [4s + 3]). One record is
// 16 bytes, so a state's cost, mark and predecessor come in one memory fetch. A mark is the
// search's `seenMark` once the state has a cost and `seenMark + 1` once it is closed; older
// searches' marks are lower, so nothing is cleared between searches.
let records = new ArrayBuffer(0);
let recordCost = new Float64Array(records);
let recordInt = new Int32Array(records);
let seenMark = 0;
const LAST_MARK = 0x7ffffffc;

// The heap of (priority, state), 1-based, the pair of entry k at [2k] and [2k + 1]: the two
// children of an entry share one cache line. An entry moves up while its parent costs more and
// down towards the cheaper child (the left one on equal costs).
let heap = new Float64Array(2 * 1024);

// Per edge: the penalty of taking it, or BLOCKED. Horizontal edge (i, j)-(i + 1, j) at
// j * (nx - 1) + i, vertical edge (i, j)-(i, j + 1) at j * nx + i.
const BLOCKED = -1;
let hEdge = new Float64Array(0);
let vEdge = new Float64Array(0);
// The grid's x and y values before sorting, and after (the sorted ones are their beginnings).
let xScratch = new Float64Array(256);
let yScratch = new Float64Array(256);
// The distance to G's column per grid column, to its row per grid row.
let toGoalX = new Float64Array(0);
let toGoalY = new Float64Array(0);

function nextMark(): number {
  seenMark += 2;
  if (seenMark > LAST_MARK) {
    recordInt.fill(0);
    seenMark = 2;
  }
  return seenMark;
}

function ensureCapacity(states: number, nx: number, ny: number): void {
  if (recordCost.length < 2 * states) {
    // Twice the states held so far: 16 bytes each, 2 cost slots each.
    records = new ArrayBuffer(16 * Math.max(states, recordCost.length));
    recordCost = new Float64Array(records);
    recordInt = new Int32Array(records);
  }
  const hEdges = (nx - 1) * ny;
  const vEdges = nx * (ny - 1);
  if (hEdge.length < hEdges) hEdge = new Float64Array(Math.max(hEdges, hEdge.length * 2));
  if (vEdge.length < vEdges) vEdge = new Float64Array(Math.max(vEdges, vEdge.length * 2));
  if (toGoalX.length < nx) toGoalX = new Float64Array(Math.max(nx, toGoalX.length * 2));
  if (toGoalY.length < ny) toGoalY = new Float64Array(Math.max(ny, toGoalY.length * 2));
}

function sortedDistinct(values: Float64Array): Float64Array {
  values.sort();
  let n = 0;
  for (let i = 0; i < values.length; i += 1) if (n === 0 || values[n - 1] !== values[i]) values[n++] = values[i]!;
  return values.subarray(0, n);
}

// The first index whose value is not below `value`. The halving does not branch on the values
// (a window's runs and blocks call this thousands of times, in no order a predictor could learn).
function lowerBound(sorted: Float64Array, value: number): number {
  let n = sorted.length;
  if (n === 0) return 0;
  let base = 0;
  while (n > 1) {
    const half = n >> 1;
    base += half & -((sorted[base + half - 1]! < value) as unknown as number);
    n -= half;
  }
  return base + ((sorted[base]! < value) as unknown as number);
}

/**
 * The penalty of every edge against the runs already drawn: 1.5 per unit shared with a run on the
 * same line, 70 per perpendicular run crossing it strictly inside both.
 */
function addPenalties(runs: readonly Run[], xs: Float64Array, ys: Float64Array): void {
  const nx = xs.length;
  const hPenalty = hEdge;
  const vPenalty = vEdge;
  for (const run of runs) {
    const horizontal = run.axis === "h";
    // Along: the grid values the run runs along; across: those it crosses.
    const along = horizontal ? xs : ys;
    const across = horizontal ? ys : xs;
    const alongCount = along.length;
    const k = lowerBound(across, run.line);
    if (k < across.length && across[k] === run.line) {
      // On a grid line: it shares length with the edges of that line.
      for (let i = Math.max(0, lowerBound(along, run.lo) - 1); i + 1 < alongCount && along[i]! < run.hi; i += 1) {
        const shared = Math.min(along[i + 1]!, run.hi) - Math.max(along[i]!, run.lo);
        if (shared > 0) {
          if (horizontal) hPenalty[k * (nx - 1) + i]! += OVERLAP_FACTOR * shared;
          else vPenalty[i * nx + k]! += OVERLAP_FACTOR * shared;
        }
      }
    } else if (k > 0 && k < across.length) {
      // Between lines k - 1 and k: it crosses the perpendicular edges there whose line it strictly spans.
      for (let i = lowerBound(along, run.lo); i < alongCount && along[i]! < run.hi; i += 1) {
        if (along[i]! <= run.lo) continue;
        if (horizontal) vPenalty[(k - 1) * nx + i]! += CROSSING_COST;
        else hPenalty[i * (nx - 1) + (k - 1)]! += CROSSING_COST;
      }
    }
  }
}

/**
 * Cheapest grid path from S to G: every vertex from S to G, or S, (G.x, S.y), G when G cannot be
 * reached; always points of its own. The search is Dijkstra's, ordered by cost plus a lower bound
 * of the cost still to come (the distance to G and the turn it needs), so it reaches the same cost
 * while looking at far fewer states; ties are settled by the fixed order of the heap and of the
 * neighbours (-x, +x, -y, +y).
 */
export function gridSearch(start: Point, goal: Point, obstacles: readonly Box[], runs: readonly Run[]): Point[] {
  const count = 2 + obstacles.length * 2;
  if (xScratch.length < count) {
    xScratch = new Float64Array(Math.max(count, xScratch.length * 2));
    yScratch = new Float64Array(xScratch.length);
  }
  const xValues = xScratch.subarray(0, count);
  const yValues = yScratch.subarray(0, count);
  xValues[0] = start.x;
  xValues[1] = goal.x;
  yValues[0] = start.y;
  yValues[1] = goal.y;
  let k = 2;
  for (const o of obstacles) {
    xValues[k] = o.left;
    yValues[k++] = o.top;
    xValues[k] = o.right;
    yValues[k++] = o.bottom;
  }
  const xs = sortedDistinct(xValues);
  const ys = sortedDistinct(yValues);
  const nx = xs.length;
  const ny = ys.length;
  const startState = 2 * nx * ny;
  ensureCapacity(startState + 1, nx, ny);
  const seen = nextMark();
  const closed = seen + 1;

  // Penalties first, then the blocked edges over them: a blocked edge's penalty does not matter.
  hEdge.fill(0, 0, (nx - 1) * ny);
  vEdge.fill(0, 0, nx * (ny - 1));
  if (runs.length > 0) addPenalties(runs, xs, ys);
  for (const o of obstacles) {
    const i0 = lowerBound(xs, o.left);
    const i1 = lowerBound(xs, o.right);
    const j0 = lowerBound(ys, o.top);
    const j1 = lowerBound(ys, o.bottom);
    // Rows strictly inside the obstacle cannot cross it; its border rows stay open.
    for (let j = j0 + 1; j < j1; j += 1) for (let e = j * (nx - 1) + i0, end = j * (nx - 1) + i1; e < end; e += 1) hEdge[e] = BLOCKED;
    for (let j = j0; j < j1; j += 1) for (let e = j * nx + i0 + 1, end = j * nx + i1; e < end; e += 1) vEdge[e] = BLOCKED;
  }

  const gx = goal.x;
  const gy = goal.y;
  for (let i = 0; i < nx; i += 1) toGoalX[i] = Math.abs(gx - xs[i]!);
  for (let j = 0; j < ny; j += 1) toGoalY[j] = Math.abs(gy - ys[j]!);

  // The hot loop reads only locals: the module's buffers do not change while it runs (but the heap,
  // which may grow).
  const cost = recordCost;
  const int = recordInt;
  const hE = hEdge;
  const vE = vEdge;
  const dxs = toGoalX;
  const dys = toGoalY;
  let h = heap;
  let size = 0;
  const hRow = nx - 1;
  const startI = lowerBound(xs, start.x);
  const startJ = lowerBound(ys, start.y);
  const goalVertex = lowerBound(ys, gy) * nx + lowerBound(xs, gx);

  // Every state is entered with a lower bound of what is left: the distance to G, and a turn when
  // G is off both lines or off the line the state runs along (so a state reached along x needs
  // one when G is off its row, one reached along y when G is off its column).
  const startVertex = startJ * nx + startI;
  const first = startState;
  cost[2 * first] = 0;
  int[4 * first + 3] = -1;
  int[4 * first + 2] = seen;
  const firstDx = Math.abs(gx - start.x);
  const firstDy = Math.abs(gy - start.y);
  h[2] = firstDx + firstDy + (firstDx > 0 && firstDy > 0 ? TURN_COST : 0);
  h[3] = first;
  size = 1;

  let reached = -1;
  while (size > 0) {
    // Take the root; the last entry sinks from the top towards the cheaper child.
    const state = h[3]! | 0;
    const lastCost = h[2 * size]!;
    const lastState = h[2 * size + 1]!;
    size -= 1;
    if (size > 0) {
      // The freed slot past the end stands for a missing right child: it never costs less.
      h[2 * size + 2] = Infinity;
      let i = 1;
      for (;;) {
        let child = 2 * i;
        if (child > size) break;
        child += (h[2 * child + 2]! < h[2 * child]!) as unknown as number;
        const childCost = h[2 * child]!;
        if (childCost >= lastCost) break;
        h[2 * i] = childCost;
        h[2 * i + 1] = h[2 * child + 1]!;
        i = child;
      }
      h[2 * i] = lastCost;
      h[2 * i + 1] = lastState;
    }
    if (int[4 * state + 2] === closed) continue;
    int[4 * state + 2] = closed;
    const vertex = state === startState ? startVertex : state >> 1;
    if (vertex === goalVertex) {
      reached = state;
      break;
    }
    // Room for the four entries this state may add.
    if (2 * size + 9 >= h.length) {
      const grown = new Float64Array(h.length * 2);
      grown.set(h);
      h = heap = grown;
    }
    const here = cost[2 * state]!;
    const j = (vertex / nx) | 0;
    const i = vertex - j * nx;
    // Reached along y: a move along x turns; along x: a move along y does; the start turns neither way.
    const alongY = state & 1;
    const turnH = alongY * TURN_COST;
    const turnV = state === startState || alongY === 1 ? 0 : TURN_COST;
    const dy = dys[j]!;
    const dx = dxs[i]!;
    // Along x: the bound's turn is owed when G is off this row.
    const rowTurn = dy > 0 ? TURN_COST : 0;
    const columnTurn = dx > 0 ? TURN_COST : 0;
    // The neighbours in the order -x, +x, -y, +y.
    if (i > 0) {
      const penalty = hE[j * hRow + i - 1]!;
      if (penalty !== BLOCKED) {
        const next = 2 * (vertex - 1);
        const total = here + (xs[i]! - xs[i - 1]!) + turnH + penalty;
        const mark = int[4 * next + 2]!;
        if (mark < seen || !(total >= cost[2 * next]!)) {
          if (mark < seen) int[4 * next + 2] = seen;
          cost[2 * next] = total;
          int[4 * next + 3] = state;
          const priority = total + dxs[i - 1]! + dy + rowTurn;
          let at = ++size;
          while (at > 1) {
            const parent = at >> 1;
            const parentCost = h[2 * parent]!;
            if (parentCost <= priority) break;
            h[2 * at] = parentCost;
            h[2 * at + 1] = h[2 * parent + 1]!;
            at = parent;
          }
          h[2 * at] = priority;
          h[2 * at + 1] = next;
        }
      }
    }
    if (i + 1 < nx) {
      const penalty = hE[j * hRow + i]!;
      if (penalty !== BLOCKED) {
        const next = 2 * (vertex + 1);
        const total = here + (xs[i + 1]! - xs[i]!) + turnH + penalty;
        const mark = int[4 * next + 2]!;
        if (mark < seen || !(total >= cost[2 * next]!)) {
          if (mark < seen) int[4 * next + 2] = seen;
          cost[2 * next] = total;
          int[4 * next + 3] = state;
          const priority = total + dxs[i + 1]! + dy + rowTurn;
          let at = ++size;
          while (at > 1) {
            const parent = at >> 1;
            const parentCost = h[2 * parent]!;
            if (parentCost <= priority) break;
            h[2 * at] = parentCost;
            h[2 * at + 1] = h[2 * parent + 1]!;
            at = parent;
          }
          h[2 * at] = priority;
          h[2 * at + 1] = next;
        }
      }
    }
    if (j > 0) {
      const penalty = vE[(j - 1) * nx + i]!;
      if (penalty !== BLOCKED) {
        const next = 2 * (vertex - nx) + 1;
        const total = here + (ys[j]! - ys[j - 1]!) + turnV + penalty;
        const mark = int[4 * next + 2]!;
        if (mark < seen || !(total >= cost[2 * next]!)) {
          if (mark < seen) int[4 * next + 2] = seen;
          cost[2 * next] = total;
          int[4 * next + 3] = state;
          const priority = total + dx + dys[j - 1]! + columnTurn;
          let at = ++size;
          while (at > 1) {
            const parent = at >> 1;
            const parentCost = h[2 * parent]!;
            if (parentCost <= priority) break;
            h[2 * at] = parentCost;
            h[2 * at + 1] = h[2 * parent + 1]!;
            at = parent;
          }
          h[2 * at] = priority;
          h[2 * at + 1] = next;
        }
      }
    }
    if (j + 1 < ny) {
      const penalty = vE[j * nx + i]!;
      if (penalty !== BLOCKED) {
        const next = 2 * (vertex + nx) + 1;
        const total = here + (ys[j + 1]! - ys[j]!) + turnV + penalty;
        const mark = int[4 * next + 2]!;
        if (mark < seen || !(total >= cost[2 * next]!)) {
          if (mark < seen) int[4 * next + 2] = seen;
          cost[2 * next] = total;
          int[4 * next + 3] = state;
          const priority = total + dx + dys[j + 1]! + columnTurn;
          let at = ++size;
          while (at > 1) {
            const parent = at >> 1;
            const parentCost = h[2 * parent]!;
            if (parentCost <= priority) break;
            h[2 * at] = parentCost;
            h[2 * at + 1] = h[2 * parent + 1]!;
            at = parent;
          }
          h[2 * at] = priority;
          h[2 * at + 1] = next;
        }
      }
    }
  }

  const fallback = [{ x: start.x, y: start.y }, { x: goal.x, y: start.y }, { x: goal.x, y: goal.y }];
  if (reached < 0) return fallback;
  const path: Point[] = [];
  for (let state = reached; state >= 0; state = int[4 * state + 3]!) {
    // A coordinate that is not a number (a block without a position) makes costs that never
    // compare, and the predecessors may then go round in a circle: no path is longer than the
    // states there are.
    if (path.length > startState) return fallback;
    const vertex = state === startState ? startVertex : state >> 1;
    const j = (vertex / nx) | 0;
    path.push({ x: xs[vertex - j * nx]!, y: ys[j]! });
  }
  return path.reverse();
}
