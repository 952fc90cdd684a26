// The grid search as first written, plainly: arrays per search, a heap of its own. The tests hold
// the search the router uses to this one path for path, so that speed work never changes which of
// several equally cheap paths a cable takes.
import type { Point } from "../model/records";
import type { Box } from "./geometry";
import type { Run } from "./polyline";

const TURN_COST = 60;
const OVERLAP_FACTOR = 1.5;
const CROSSING_COST = 70;
const AXIS_NONE = 0;
const AXIS_H = 1;
const AXIS_V = 2;

// The heap of (cost, state), kept between searches: an entry moves up while its parent costs more
// and down towards the cheaper child (the left one on equal costs).
let heapCost = new Float64Array(1024);
let heapState = new Int32Array(1024);

// Per search, a state or a blocked edge counts only when its stamp is the search's own, so they
// are never cleared between searches.
let epoch = 0;
let costs = new Float64Array(0);
let previous = new Int32Array(0);
let stateStamp = new Uint32Array(0);
let closedStamp = new Uint32Array(0);
let hBlocked = new Uint32Array(0);
let vBlocked = new Uint32Array(0);
let hPenalty = new Float64Array(0);
let vPenalty = new Float64Array(0);

function nextEpoch(): void {
  epoch += 1;
  if (epoch === 0xffffffff) {
    epoch = 1;
    for (const stamps of [stateStamp, closedStamp, hBlocked, vBlocked]) stamps.fill(0);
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
  }
  if (vBlocked.length < vEdges) {
    const size = Math.max(vEdges, vBlocked.length * 2);
    vBlocked = new Uint32Array(size);
    vPenalty = new Float64Array(size);
  }
}

function sortedDistinct(values: Float64Array): Float64Array {
  values.sort();
  let n = 0;
  for (let i = 0; i < values.length; i += 1) if (n === 0 || values[n - 1] !== values[i]) values[n++] = values[i]!;
  return values.subarray(0, n);
}

// The first index whose value is not below `value`.
function lowerBound(sorted: Float64Array, value: number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid]! < value) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * The penalty of every edge against the runs already drawn: 1.5 per unit shared with a run on the
 * same line, 70 per perpendicular run crossing it strictly inside both.
 */
function addPenalties(runs: readonly Run[], xs: Float64Array, ys: Float64Array): void {
  const nx = xs.length;
  const ny = ys.length;
  hPenalty.fill(0, 0, (nx - 1) * ny);
  vPenalty.fill(0, 0, nx * (ny - 1));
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
 * reached. The search is Dijkstra's, ordered by cost plus a lower bound of the cost still to come
 * (the distance to G and the turn it needs), so it reaches the same cost while looking at far
 * fewer states; ties are settled by the fixed order of the heap and of the neighbours (-x, +x,
 * -y, +y).
 */
export function referenceGridSearch(start: Point, goal: Point, obstacles: readonly Box[], runs: readonly Run[]): Point[] {
  const xValues = new Float64Array(2 + obstacles.length * 2);
  const yValues = new Float64Array(2 + obstacles.length * 2);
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
  const hEdges = (nx - 1) * ny;
  ensureCapacity(nx * ny * 3, hEdges, nx * (ny - 1));
  nextEpoch();
  const stamp = epoch;

  for (const o of obstacles) {
    const i0 = lowerBound(xs, o.left);
    const i1 = lowerBound(xs, o.right);
    const j0 = lowerBound(ys, o.top);
    const j1 = lowerBound(ys, o.bottom);
    // Rows strictly inside the obstacle cannot cross it; its border rows stay open.
    for (let j = j0 + 1; j < j1; j += 1) for (let i = i0; i < i1; i += 1) hBlocked[j * (nx - 1) + i] = stamp;
    for (let i = i0 + 1; i < i1; i += 1) for (let j = j0; j < j1; j += 1) vBlocked[j * nx + i] = stamp;
  }
  const penalised = runs.length > 0;
  if (penalised) addPenalties(runs, xs, ys);

  // The hot loop reads only locals: the module's buffers do not change while it runs.
  const cost3 = costs;
  const prev3 = previous;
  const seen3 = stateStamp;
  const closed3 = closedStamp;
  const hBlock = hBlocked;
  const vBlock = vBlocked;
  const hPen = hPenalty;
  const vPen = vPenalty;
  let hc = heapCost;
  let hs = heapState;
  let size = 0;
  const hEdgeRow = nx - 1;

  const gx = goal.x;
  const gy = goal.y;
  const startI = lowerBound(xs, start.x);
  const startJ = lowerBound(ys, start.y);
  const goalVertex = lowerBound(ys, gy) * nx + lowerBound(xs, gx);

  // Every state is entered with a lower bound of what is left: the distance to G, and a turn when
  // G is off both lines or off the line the state runs along.
  const push = (priority: number, state: number) => {
    if (size === hc.length) {
      const grownCost = new Float64Array(size * 2);
      grownCost.set(hc);
      const grownState = new Int32Array(size * 2);
      grownState.set(hs);
      hc = heapCost = grownCost;
      hs = heapState = grownState;
    }
    let i = size;
    size += 1;
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if (hc[parent]! <= priority) break;
      hc[i] = hc[parent]!;
      hs[i] = hs[parent]!;
      i = parent;
    }
    hc[i] = priority;
    hs[i] = state;
  };
  const enter = (from: number, cost: number, vertex: number, i: number, j: number, axis: number) => {
    const state = vertex * 3 + axis;
    if (seen3[state] === stamp && cost >= cost3[state]!) return;
    seen3[state] = stamp;
    cost3[state] = cost;
    prev3[state] = from;
    const dx = Math.abs(gx - xs[i]!);
    const dy = Math.abs(gy - ys[j]!);
    const turn = dx > 0 ? (dy > 0 || axis === AXIS_V ? TURN_COST : 0) : dy > 0 && axis === AXIS_H ? TURN_COST : 0;
    push(cost + dx + dy + turn, state);
  };

  const first = (startJ * nx + startI) * 3 + AXIS_NONE;
  cost3[first] = 0;
  prev3[first] = -1;
  seen3[first] = stamp;
  const firstDx = Math.abs(gx - start.x);
  const firstDy = Math.abs(gy - start.y);
  push(firstDx + firstDy + (firstDx > 0 && firstDy > 0 ? TURN_COST : 0), first);

  let reached = -1;
  while (size > 0) {
    // Take the root; the last entry sinks from the top towards the cheaper child.
    const state = hs[0]!;
    size -= 1;
    if (size > 0) {
      const lastCost = hc[size]!;
      const lastState = hs[size]!;
      let i = 0;
      for (;;) {
        const left = 2 * i + 1;
        if (left >= size) break;
        const right = left + 1;
        const child = right < size && hc[right]! < hc[left]! ? right : left;
        if (hc[child]! >= lastCost) break;
        hc[i] = hc[child]!;
        hs[i] = hs[child]!;
        i = child;
      }
      hc[i] = lastCost;
      hs[i] = lastState;
    }
    if (closed3[state] === stamp) continue;
    closed3[state] = stamp;
    const vertex = (state / 3) | 0;
    if (vertex === goalVertex) {
      reached = state;
      break;
    }
    const cost = cost3[state]!;
    const axis = state - vertex * 3;
    const i = vertex % nx;
    const j = (vertex - i) / nx;
    const turnH = axis === AXIS_V ? TURN_COST : 0;
    const turnV = axis === AXIS_H ? TURN_COST : 0;
    if (i > 0) {
      const edge = j * hEdgeRow + i - 1;
      if (hBlock[edge] !== stamp) enter(state, cost + (xs[i]! - xs[i - 1]!) + turnH + (penalised ? hPen[edge]! : 0), vertex - 1, i - 1, j, AXIS_H);
    }
    if (i + 1 < nx) {
      const edge = j * hEdgeRow + i;
      if (hBlock[edge] !== stamp) enter(state, cost + (xs[i + 1]! - xs[i]!) + turnH + (penalised ? hPen[edge]! : 0), vertex + 1, i + 1, j, AXIS_H);
    }
    if (j > 0) {
      const edge = (j - 1) * nx + i;
      if (vBlock[edge] !== stamp) enter(state, cost + (ys[j]! - ys[j - 1]!) + turnV + (penalised ? vPen[edge]! : 0), vertex - nx, i, j - 1, AXIS_V);
    }
    if (j + 1 < ny) {
      const edge = j * nx + i;
      if (vBlock[edge] !== stamp) enter(state, cost + (ys[j + 1]! - ys[j]!) + turnV + (penalised ? vPen[edge]! : 0), vertex + nx, i, j + 1, AXIS_V);
    }
  }

  if (reached < 0) return [start, { x: goal.x, y: start.y }, goal];
  const path: Point[] = [];
  for (let state = reached; state >= 0; state = prev3[state]!) {
    // Not in the first version, which went round for ever on a circle of predecessors.
    if (path.length === nx * ny * 3) return [start, { x: goal.x, y: start.y }, goal];
    const vertex = (state / 3) | 0;
    const i = vertex % nx;
    path.push({ x: xs[i]!, y: ys[(vertex - i) / nx]! });
  }
  return path.reverse();
}
