// The CAD grid over an area: the base step grows (× 2, 2.5, 2, 2, 2.5, 2, …) until neither axis
// shows more than 120 lines; a line is major on every tenth base step.
import type { Bounds } from "./geometry";

export const MAX_GRID_LINES = 120;
const GROWTH = [2, 2.5, 2] as const;

export interface GridLine {
  value: number;
  major: boolean;
}

export interface Grid {
  step: number;
  xs: GridLine[];
  ys: GridLine[];
}

const lineCount = (low: number, high: number, step: number) => Math.max(0, Math.floor(high / step) - Math.ceil(low / step) + 1);

function isMultiple(value: number, of: number): boolean {
  const ratio = value / of;
  return Math.abs(ratio - Math.round(ratio)) < 1e-9;
}

/** Null when the base step is not above 0. */
export function gridLines(area: Bounds, baseStep: number): Grid | null {
  if (!(baseStep > 0) || !Number.isFinite(baseStep)) return null;
  let step = baseStep;
  for (let i = 0; lineCount(area.minX, area.maxX, step) > MAX_GRID_LINES || lineCount(area.minY, area.maxY, step) > MAX_GRID_LINES; i += 1) {
    step *= GROWTH[i % GROWTH.length]!;
  }
  const major = baseStep * 10;
  const lines = (low: number, high: number) => {
    const out: GridLine[] = [];
    for (let k = Math.ceil(low / step); k * step <= high; k += 1) {
      const value = k * step;
      out.push({ value, major: isMultiple(value, major) });
    }
    return out;
  };
  return { step, xs: lines(area.minX, area.maxX), ys: lines(area.minY, area.maxY) };
}
