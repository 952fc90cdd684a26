// The schematic's text sizes (labels and cable codes): stored rounded to 0.05 within 0.5..2, moved
// in steps of 0.1; also used by print.
export const TEXT_SCALE_MIN = 0.5;
export const TEXT_SCALE_MAX = 2;
const STEP = 0.1;

/** The stored form of a scale: rounded to 0.05 and kept within 0.5..2; anything else is 1. */
export function normalizeTextScale(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return 1;
  const rounded = Math.round(value * 20) / 20;
  return Math.min(TEXT_SCALE_MAX, Math.max(TEXT_SCALE_MIN, rounded));
}

/** One step smaller (-1) or larger (+1). */
export const stepTextScale = (value: unknown, direction: 1 | -1): number => normalizeTextScale(normalizeTextScale(value) + direction * STEP);

export const canStepTextScale = (value: unknown, direction: 1 | -1): boolean => (direction < 0 ? normalizeTextScale(value) > TEXT_SCALE_MIN : normalizeTextScale(value) < TEXT_SCALE_MAX);

export const textScalePercent = (value: unknown): number => Math.round(normalizeTextScale(value) * 100);
