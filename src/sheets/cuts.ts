// Where to cut a region into tiles along one axis: equal divisions, or, with intervals to avoid
// (devices), cuts moved by dynamic programming to cross as few of them as the tile size allows.

const CANDIDATES = 161;
const CROSSING_COST = 1e9;
const MIN_SHARE = 0.4;
const EPS = 1e-9;

export function equalCuts(start: number, length: number, cells: number): number[] {
  return Array.from({ length: cells + 1 }, (_, i) => (i === cells ? start + length : start + (length * i) / cells));
}

/** Avoid intervals [a, b] that strictly contain the position. */
export function crossings(position: number, avoid: readonly (readonly [number, number])[]): number {
  let count = 0;
  for (const [a, b] of avoid) if (a < position && position < b) count += 1;
  return count;
}

/**
 * Cut positions (both ends included) for `cells` cells over [start, start + length]; a cell may be
 * at most `maxCell` long. With intervals to avoid and at least two cells below the maximum, each
 * inner cut moves within the range that keeps every cell between 40 % of the equal size and
 * `maxCell`, choosing among 161 even positions, the interval ends and the equal position the path
 * of least cost (10^9 per interval crossed plus the distance from the equal position).
 */
export function chooseCuts(start: number, length: number, cells: number, maxCell: number, avoid: readonly (readonly [number, number])[]): number[] {
  const equal = equalCuts(start, length, cells);
  const size = length / cells;
  if (avoid.length === 0 || cells < 2 || !(size < maxCell)) return equal;
  const end = start + length;
  const minCell = MIN_SHARE * size;

  // Candidates of each inner cut k (1 … cells − 1).
  const options: number[][] = [];
  for (let k = 1; k < cells; k += 1) {
    const lo = Math.max(start + k * minCell, end - (cells - k) * maxCell);
    const hi = Math.min(start + k * maxCell, end - (cells - k) * minCell);
    if (hi < lo - EPS) return equal;
    const set = new Set<number>();
    for (let i = 0; i < CANDIDATES; i += 1) set.add(lo + ((hi - lo) * i) / (CANDIDATES - 1));
    for (const [a, b] of avoid) {
      if (a >= lo && a <= hi) set.add(a);
      if (b >= lo && b <= hi) set.add(b);
    }
    if (equal[k]! >= lo && equal[k]! <= hi) set.add(equal[k]!);
    options.push([...set].sort((p, q) => p - q));
  }

  const cost = (k: number, position: number) => CROSSING_COST * crossings(position, avoid) + Math.abs(position - equal[k]!);
  const fits = (from: number, to: number) => to - from >= minCell - EPS && to - from <= maxCell + EPS;

  // best[k][i]: the least cost of cuts 1…k+1 ending with candidate i of cut k+1.
  const best: number[][] = [];
  const back: number[][] = [];
  for (let k = 0; k < options.length; k += 1) {
    const row = options[k]!;
    best.push(row.map(() => Infinity));
    back.push(row.map(() => -1));
    for (let i = 0; i < row.length; i += 1) {
      const position = row[i]!;
      const own = cost(k + 1, position);
      if (k === 0) {
        if (fits(start, position)) best[0]![i] = own;
        continue;
      }
      const previous = options[k - 1]!;
      for (let j = 0; j < previous.length; j += 1) {
        const before = best[k - 1]![j]!;
        if (before === Infinity || !fits(previous[j]!, position)) continue;
        if (before + own < best[k]![i]!) {
          best[k]![i] = before + own;
          back[k]![i] = j;
        }
      }
    }
  }

  const lastRow = options[options.length - 1]!;
  let at = -1;
  for (let i = 0; i < lastRow.length; i += 1) {
    if (best[options.length - 1]![i] === Infinity || !fits(lastRow[i]!, end)) continue;
    if (at < 0 || best[options.length - 1]![i]! < best[options.length - 1]![at]!) at = i;
  }
  if (at < 0) return equal;
  const inner: number[] = [];
  for (let k = options.length - 1; k >= 0; k -= 1) {
    inner.unshift(options[k]![at]!);
    at = back[k]![at]!;
  }
  return [start, ...inner, end];
}
