// The grid search between two stub ends: Dijkstra over the sparse grid made of the obstacles'
// edges, with a turn cost and penalties for running along or across the cables already drawn.
// Everything lives in flat typed arrays kept between searches; only their used part is reset.
import type { Point } from "../model/records";
import type { Box } from "./geometry";
import type { Run } from "./polyline";

const TURN_COST = 60;
const OVERLAP_FACTOR = 1.5;
const CROSSING_COST = 70;
const AXIS_NONE = 0;
const AXIS_H = 1;
const AXIS_V = 2;

// The heap of (cost, state): an entry moves up while its parent costs more and down towards the
// cheaper child (the left one on equal costs).
let heapCost = new Float64Array(1024);
let heapState = new Int32Array(1024);
let heapSize = 0;

function heapPush(cost: number, state: number): void {
  if (heapSize === heapCost.length) {
    const costs = new Float64Array(heapSize * 2);
    costs.set(heapCost);
    heapCost = costs;
    const states = new Int32Array(heapSize * 2);
    states.set(heapState);
    heapState = states;
  }
  let i = heapSize;
  heapSize += 1;
  while (i > 0) {
    const parent = (i - 1) >> 1;
    if (heapCost[parent]! <= cost) break;
    heapCost[i] = heapCost[parent]!;
    heapState[i] = heapState[parent]!;
    i = parent;
  }
  heapCost[i] = cost;
  heapState[i] = state;
}

// Takes the root.
function heapPop(): number {
  const top = heapState[0]!;
  heapSize -= 1;
  if (heapSize > 0) {
    const cost = heapCost[heapSize]!;
    const state = heapState[heapSize]!;
    let i = 0;
    for (;;) {
      const left = 2 * i + 1;
      if (left >= heapSize) break;
      const right = left + 1;
      const child = right < heapSize && heapCost[right]! < heapCost[left]! ? right : left;
      if (heapCost[child]! >= cost) break;
      heapCost[i] = heapCost[child]!;
      heapState[i] = heapState[child]!;
      i = child;
    }
    heapCost[i] = cost;
    heapState[i] = state;
  }
  return top;
}

// Per search, a state, edge or memo counts only when its stamp is the search's own, so nothing
// is cleared between searches.
let epoch = 0;
let costs = new Float64Array(0);
let previous = new Int32Array(0);
let stateStamp = new Uint32Array(0);
let closedStamp = new Uint32Array(0);
let hBlocked = new Uint32Array(0);
let vBlocked = new Uint32Array(0);
let hPenalty = new Float64Array(0);
let vPenalty = new Float64Array(0);
let hPenaltyStamp = new Uint32Array(0);
let vPenaltyStamp = new Uint32Array(0);

function nextEpoch(): void {
  epoch += 1;
  if (epoch === 0xffffffff) {
    epoch = 1;
    for (const stamps of [stateStamp, closedStamp, hBlocked, vBlocked, hPenaltyStamp, vPenaltyStamp]) stamps.fill(0);
  }
}

function ensureCapacity(states: number, hEdges: number, vEdges: number): void {
  if (costs.length < states) {
    const size = Math.max(states, costs.length * 2);
    costs = new Float64Array(size);
    previous = new Int32Array(size);
    stateStamp = new Uint32Array(size);
    closedStamp = new Uint32Array(size);
  }
  if (hBlocked.length < hEdges) {
    const size = Math.max(hEdges, hBlocked.length * 2);
    hBlocked = new Uint32Array(size);
    hPenalty = new Float64Array(size);
    hPenaltyStamp = new Uint32Array(size);
  }
  if (vBlocked.length < vEdges) {
    const size = Math.max(vEdges, vBlocked.length * 2);
    vBlocked = new Uint32Array(size);
    vPenalty = new Float64Array(size);
    vPenaltyStamp = new Uint32Array(size);
  }
}

function sortedDistinct(values: number[]): number[] {
  values.sort((a, b) => a - b);
  const out: number[] = [];
  for (const value of values) if (out.length === 0 || out[out.length - 1] !== value) out.push(value);
  return out;
}

// Index of a value known to be in the sorted list.
function indexOf(sorted: readonly number[], value: number): number {
  let lo = 0;
  let hi = sorted.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid]! < value) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The existing runs of the window, arranged for the penalty of one edge.
class RunLookup {
  private readonly hByLine = new Map<number, Run[]>();
  private readonly vByLine = new Map<number, Run[]>();
  private readonly hCross: Run[];
  private readonly vCross: Run[];

  constructor(runs: readonly Run[]) {
    const horizontal: Run[] = [];
    const vertical: Run[] = [];
    for (const run of runs) {
      const byLine = run.axis === "h" ? this.hByLine : this.vByLine;
      const list = byLine.get(run.line);
      if (list) list.push(run);
      else byLine.set(run.line, [run]);
      (run.axis === "h" ? horizontal : vertical).push(run);
    }
    const byLine = (a: Run, b: Run) => a.line - b.line;
    this.hCross = horizontal.sort(byLine);
    this.vCross = vertical.sort(byLine);
  }

  /** Penalty of a move along `line` from `lo` to `hi` on the given axis. */
  penalty(axis: "h" | "v", line: number, lo: number, hi: number): number {
    let total = 0;
    const same = (axis === "h" ? this.hByLine : this.vByLine).get(line);
    if (same) {
      for (const run of same) {
        const shared = Math.min(hi, run.hi) - Math.max(lo, run.lo);
        if (shared > 0) total += OVERLAP_FACTOR * shared;
      }
    }
    // Perpendicular runs whose line lies strictly inside the move and whose extent strictly holds its line.
    const across = axis === "h" ? this.vCross : this.hCross;
    let i = 0;
    let j = across.length;
    while (i < j) {
      const mid = (i + j) >> 1;
      if (across[mid]!.line <= lo) i = mid + 1;
      else j = mid;
    }
    for (; i < across.length && across[i]!.line < hi; i += 1) {
      const run = across[i]!;
      if (run.lo < line && line < run.hi) total += CROSSING_COST;
    }
    return total;
  }
}

/**
 * Cheapest grid path from S to G: every vertex from S to G, or S, (G.x, S.y), G when G cannot be
 * reached. The search is Dijkstra's, ordered by cost plus a lower bound of the cost still to come
 * (the distance to G and the turn it needs), so it reaches the same cost while looking at far
 * fewer states; ties are settled by the fixed order of the heap and of the neighbours (-x, +x,
 * -y, +y).
 */
export function gridSearch(start: Point, goal: Point, obstacles: readonly Box[], runs: readonly Run[]): Point[] {
  const xValues = [start.x, goal.x];
  const yValues = [start.y, goal.y];
  for (const o of obstacles) {
    xValues.push(o.left, o.right);
    yValues.push(o.top, o.bottom);
  }
  const xs = sortedDistinct(xValues);
  const ys = sortedDistinct(yValues);
  const nx = xs.length;
  const ny = ys.length;
  const vertices = nx * ny;
  ensureCapacity(vertices * 3, (nx - 1) * ny, nx * (ny - 1));
  nextEpoch();
  const stamp = epoch;

  for (const o of obstacles) {
    const i0 = indexOf(xs, o.left);
    const i1 = indexOf(xs, o.right);
    const j0 = indexOf(ys, o.top);
    const j1 = indexOf(ys, o.bottom);
    // Rows strictly inside the obstacle cannot cross it; its border rows stay open.
    for (let j = j0 + 1; j < j1; j += 1) for (let i = i0; i < i1; i += 1) hBlocked[j * (nx - 1) + i] = stamp;
    for (let i = i0 + 1; i < i1; i += 1) for (let j = j0; j < j1; j += 1) vBlocked[j * nx + i] = stamp;
  }

  const lookup = runs.length > 0 ? new RunLookup(runs) : null;
  const hEdgePenalty = (edge: number, i: number, j: number): number => {
    if (!lookup) return 0;
    if (hPenaltyStamp[edge] === stamp) return hPenalty[edge]!;
    const value = lookup.penalty("h", ys[j]!, xs[i]!, xs[i + 1]!);
    hPenalty[edge] = value;
    hPenaltyStamp[edge] = stamp;
    return value;
  };
  const vEdgePenalty = (edge: number, i: number, j: number): number => {
    if (!lookup) return 0;
    if (vPenaltyStamp[edge] === stamp) return vPenalty[edge]!;
    const value = lookup.penalty("v", xs[i]!, ys[j]!, ys[j + 1]!);
    vPenalty[edge] = value;
    vPenaltyStamp[edge] = stamp;
    return value;
  };

  const gx = goal.x;
  const gy = goal.y;
  // Never more than what is left: the distance, and a turn when the way on needs one.
  const bound = (i: number, j: number, axis: number): number => {
    const dx = Math.abs(gx - xs[i]!);
    const dy = Math.abs(gy - ys[j]!);
    const turn = dx > 0 && dy > 0 ? TURN_COST : dx > 0 ? (axis === AXIS_V ? TURN_COST : 0) : dy > 0 && axis === AXIS_H ? TURN_COST : 0;
    return dx + dy + turn;
  };

  const startI = indexOf(xs, start.x);
  const startJ = indexOf(ys, start.y);
  const startVertex = startJ * nx + startI;
  const goalVertex = indexOf(ys, goal.y) * nx + indexOf(xs, goal.x);
  heapSize = 0;
  const first = startVertex * 3 + AXIS_NONE;
  costs[first] = 0;
  previous[first] = -1;
  stateStamp[first] = stamp;
  heapPush(bound(startI, startJ, AXIS_NONE), first);

  const relax = (from: number, cost: number, vertex: number, i: number, j: number, axis: number) => {
    const state = vertex * 3 + axis;
    if (stateStamp[state] !== stamp || cost < costs[state]!) {
      stateStamp[state] = stamp;
      costs[state] = cost;
      previous[state] = from;
      heapPush(cost + bound(i, j, axis), state);
    }
  };

  let reached = -1;
  while (heapSize > 0) {
    const state = heapPop();
    if (closedStamp[state] === stamp) continue;
    closedStamp[state] = stamp;
    const vertex = (state / 3) | 0;
    if (vertex === goalVertex) {
      reached = state;
      break;
    }
    const cost = costs[state]!;
    const axis = state - vertex * 3;
    const i = vertex % nx;
    const j = (vertex - i) / nx;
    const turnH = axis === AXIS_V ? TURN_COST : 0;
    const turnV = axis === AXIS_H ? TURN_COST : 0;
    if (i > 0) {
      const edge = j * (nx - 1) + i - 1;
      if (hBlocked[edge] !== stamp) relax(state, cost + (xs[i]! - xs[i - 1]!) + turnH + hEdgePenalty(edge, i - 1, j), vertex - 1, i - 1, j, AXIS_H);
    }
    if (i + 1 < nx) {
      const edge = j * (nx - 1) + i;
      if (hBlocked[edge] !== stamp) relax(state, cost + (xs[i + 1]! - xs[i]!) + turnH + hEdgePenalty(edge, i, j), vertex + 1, i + 1, j, AXIS_H);
    }
    if (j > 0) {
      const edge = (j - 1) * nx + i;
      if (vBlocked[edge] !== stamp) relax(state, cost + (ys[j]! - ys[j - 1]!) + turnV + vEdgePenalty(edge, i, j - 1), vertex - nx, i, j - 1, AXIS_V);
    }
    if (j + 1 < ny) {
      const edge = j * nx + i;
      if (vBlocked[edge] !== stamp) relax(state, cost + (ys[j + 1]! - ys[j]!) + turnV + vEdgePenalty(edge, i, j), vertex + nx, i, j + 1, AXIS_V);
    }
  }

  if (reached < 0) return [start, { x: goal.x, y: start.y }, goal];
  const path: Point[] = [];
  for (let state = reached; state >= 0; state = previous[state]!) {
    const vertex = (state / 3) | 0;
    const i = vertex % nx;
    path.push({ x: xs[i]!, y: ys[(vertex - i) / nx]! });
  }
  return path.reverse();
}
