// Stored drawing records made safe to work on: older documents and copies from other devices may
// lack lists the drawing operations walk, and a damaged deletion range must never make a reader
// walk billions of indices. A valid record comes back as itself.
import { isRecord, type AnyRecord } from "./records";

function recordsOf(value: unknown): readonly unknown[] {
  if (!Array.isArray(value)) return [];
  return value.every(isRecord) ? value : value.filter(isRecord);
}

const isIndex = (value: unknown): value is number => typeof value === "number" && Number.isSafeInteger(value) && value >= 0;

/**
 * The ranges that are [a] or [a, b] of whole numbers with a ≤ b, ascending and apart from the one
 * before, and below `count` when the entity count is known; the same list when all of them are.
 */
export function validEntityRanges(value: unknown, count: number | null): readonly (readonly number[])[] {
  if (!Array.isArray(value)) return [];
  const ranges = value as unknown[];
  let kept: (readonly number[])[] | null = null;
  let after = -1;
  for (let i = 0; i < ranges.length; i += 1) {
    const range = ranges[i];
    const first = Array.isArray(range) ? (range[0] as unknown) : undefined;
    const last = Array.isArray(range) ? (range[1] ?? range[0]) as unknown : undefined;
    const valid =
      Array.isArray(range) &&
      (range.length === 1 || range.length === 2) &&
      isIndex(first) &&
      isIndex(last) &&
      first <= last &&
      first > after &&
      (count === null || last < count);
    if (valid) {
      after = last;
      kept?.push(range as readonly number[]);
    } else {
      kept ??= ranges.slice(0, i) as (readonly number[])[];
    }
  }
  return kept ?? (ranges as (readonly number[])[]);
}

function normalizeCadEdits(edits: unknown, drawing: AnyRecord, entities: readonly unknown[]): unknown {
  if (edits === null || edits === undefined) return edits;
  if (!isRecord(edits)) return null;
  const fileId = edits.geometryFileId ?? null;
  // Inline entities are counted here; a geometry file's are counted by whoever reads it.
  const inline = fileId === null && (drawing.geometryFileId ?? null) === null;
  const ranges = validEntityRanges(edits.deletedEntityRanges, inline ? entities.length : null);
  return ranges === edits.deletedEntityRanges ? edits : { ...edits, deletedEntityRanges: ranges };
}

/** The drawing with its lists present (entries that are not records dropped) and its deletion ranges sound. */
export function normalizeDrawingRecord(drawing: AnyRecord): AnyRecord {
  const layers = recordsOf(drawing.layers);
  const vectorEntities = recordsOf(drawing.vectorEntities);
  const cadEdits = normalizeCadEdits(drawing.cadEdits, drawing, vectorEntities);
  if (layers === drawing.layers && vectorEntities === drawing.vectorEntities && cadEdits === drawing.cadEdits) return drawing;
  const next: AnyRecord = { ...drawing, layers, vectorEntities };
  if (cadEdits !== undefined) next.cadEdits = cadEdits;
  return next;
}
