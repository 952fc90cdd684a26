// The layer statistics of a drawing for the tools panel: every layer with its live entity count
// and bounds, the dominant layer, and which layers are empty or lie far from the rest (the
// automatic clean-up hides both). Plain and allocation-light: it runs over whole DWG sheets.
import { entityLayerName } from "../drawing/drawingRecord";
import { writeEntityBounds } from "../drawing/entityGeometry";
import type { Bounds, DrawingLayer, VectorEntity } from "../drawing/types";

/** Beyond this many times the dominant layer's diagonal a layer counts as an outlier. */
export const OUTLIER_FACTOR = 2.5;

export interface LayerStat {
  name: string;
  visible: boolean;
  /** The layer's cycle colour; "" for a layer only the entities name. */
  color: string;
  colorOverride: string | null;
  obstacle: boolean;
  count: number;
  bounds: Bounds | null;
  empty: boolean;
  outlier: boolean;
}

export interface LayerStats {
  layers: LayerStat[];
  /** The first layer with the most entities among those with bounds. */
  dominant: string | null;
  /** Empty and outlier layers, in list order. */
  cleanup: string[];
  /** The entities are not known yet (a geometry file still loading or offline): nothing is counted. */
  pending?: true;
}

const diagonal = (minX: number, minY: number, maxX: number, maxY: number) => Math.hypot(maxX - minX, maxY - minY);

/** `deleted` holds the indices that no longer count (the drawing's CAD deletions that apply). */
export function layerStatistics(layers: readonly DrawingLayer[], entities: readonly VectorEntity[], deleted: ReadonlySet<number> = new Set()): LayerStats {
  const index = new Map<string, number>();
  const names: string[] = [];
  const listed: (DrawingLayer | null)[] = [];
  for (const layer of layers) {
    if (index.has(layer.name)) continue;
    index.set(layer.name, names.length);
    names.push(layer.name);
    listed.push(layer);
  }
  // Counts and bounds in flat arrays, grown as entity-only layers turn up.
  let counts = new Float64Array(Math.max(8, names.length));
  let boxes = new Float64Array(counts.length * 4).fill(NaN);
  const scratch = new Float64Array(4);
  const skip = deleted.size > 0;
  for (let i = 0; i < entities.length; i++) {
    if (skip && deleted.has(i)) continue;
    const entity = entities[i]!;
    const name = entityLayerName(entity.layer);
    let slot = index.get(name);
    if (slot === undefined) {
      slot = names.length;
      index.set(name, slot);
      names.push(name);
      listed.push(null);
      if (slot >= counts.length) {
        const grownCounts = new Float64Array(counts.length * 2);
        grownCounts.set(counts);
        const grownBoxes = new Float64Array(grownCounts.length * 4).fill(NaN);
        grownBoxes.set(boxes);
        counts = grownCounts;
        boxes = grownBoxes;
      }
    }
    counts[slot]! += 1;
    // A text counts where it is inserted: its drawn extent depends on fonts the sheet may not have.
    if (entity.kind === "text") {
      scratch[0] = scratch[2] = entity.x;
      scratch[1] = scratch[3] = entity.y;
    } else if (!writeEntityBounds(entity, scratch, 0)) continue;
    if (!(Number.isFinite(scratch[0]) && Number.isFinite(scratch[1]) && Number.isFinite(scratch[2]) && Number.isFinite(scratch[3]))) continue;
    const at = slot * 4;
    if (Number.isNaN(boxes[at]!)) {
      boxes.set(scratch, at);
    } else {
      if (scratch[0]! < boxes[at]!) boxes[at] = scratch[0]!;
      if (scratch[1]! < boxes[at + 1]!) boxes[at + 1] = scratch[1]!;
      if (scratch[2]! > boxes[at + 2]!) boxes[at + 2] = scratch[2]!;
      if (scratch[3]! > boxes[at + 3]!) boxes[at + 3] = scratch[3]!;
    }
  }

  let dominant = -1;
  for (let slot = 0; slot < names.length; slot++) {
    if (Number.isNaN(boxes[slot * 4]!)) continue;
    if (dominant < 0 || counts[slot]! > counts[dominant]!) dominant = slot;
  }
  const d = dominant < 0 ? 0 : diagonal(boxes[dominant * 4]!, boxes[dominant * 4 + 1]!, boxes[dominant * 4 + 2]!, boxes[dominant * 4 + 3]!);

  const result: LayerStat[] = [];
  const cleanup: string[] = [];
  for (let slot = 0; slot < names.length; slot++) {
    const layer = listed[slot];
    const at = slot * 4;
    const bounds = Number.isNaN(boxes[at]!) ? null : { minX: boxes[at]!, minY: boxes[at + 1]!, maxX: boxes[at + 2]!, maxY: boxes[at + 3]! };
    const count = counts[slot]!;
    const empty = count === 0;
    let outlier = false;
    if (!empty && slot !== dominant && d > 0 && bounds) {
      const b = dominant * 4;
      const union = diagonal(Math.min(bounds.minX, boxes[b]!), Math.min(bounds.minY, boxes[b + 1]!), Math.max(bounds.maxX, boxes[b + 2]!), Math.max(bounds.maxY, boxes[b + 3]!));
      outlier = union > OUTLIER_FACTOR * d;
    }
    if (empty || outlier) cleanup.push(names[slot]!);
    result.push({
      name: names[slot]!,
      visible: layer ? layer.visible !== false : true,
      color: layer?.color ?? "",
      colorOverride: layer?.colorOverride ?? null,
      obstacle: layer?.obstacle === true,
      count,
      bounds,
      empty,
      outlier,
    });
  }
  return { layers: result, dominant: dominant < 0 ? null : names[dominant]!, cleanup };
}

/**
 * The drawing's own layers while its entities are not known: listed, uncounted, and neither empty
 * nor outliers, so the clean-up cannot hide layers whose entities have not arrived.
 */
export function pendingLayerStatistics(layers: readonly DrawingLayer[]): LayerStats {
  const seen = new Set<string>();
  const result: LayerStat[] = [];
  for (const layer of layers) {
    if (seen.has(layer.name)) continue;
    seen.add(layer.name);
    result.push({ name: layer.name, visible: layer.visible !== false, color: layer.color ?? "", colorOverride: layer.colorOverride ?? null, obstacle: layer.obstacle === true, count: 0, bounds: null, empty: false, outlier: false });
  }
  return { layers: result, dominant: null, cleanup: [], pending: true };
}

/** The common layer of the selected entities ("0" for an entity without one); null when they differ or none is selected. */
export function selectedEntityLayer(entities: readonly VectorEntity[], selected: ReadonlySet<number>): string | null {
  let common: string | null = null;
  for (const i of selected) {
    const entity = entities[i];
    if (!entity) continue;
    const name = entityLayerName(entity.layer);
    if (common === null) common = name;
    else if (common !== name) return null;
  }
  return common;
}
