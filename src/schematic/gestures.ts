// Pure rules of the canvas's gestures that print and the command rail share or that deserve
// their own tests: segment boundary picks, distributing overlapping blocks, the marquee.
import { translate } from "../i18n";
import type { Point } from "../model/records";
import { pointOnPath } from "../router/cableLayoutCore";
import { touchingGroups } from "../symbols/zoneFrames";
import type { Rect } from "../symbols/placement";

export const PICK_DISTANCE = 14;
const SNAP = 6;
const END_LIMIT = 0.995;

export type BoundaryPick = { ok: true; fraction: number } | { ok: false; message: string };

/**
 * A click on the selected cable (or branch) turned into the fraction of a new segment boundary:
 * near enough, snapped to an existing bound within 6 units of route length, not at the end.
 */
export function pickBoundary(points: readonly Point[], click: Point, bounds: readonly number[], branch: boolean): BoundaryPick {
  const on = pointOnPath(points, click);
  if (on.distancePx > PICK_DISTANCE) {
    return { ok: false, message: branch ? translate("Clic troppo lontano dalla diramazione selezionata.") : translate("Clic troppo lontano dal cavo selezionato.") };
  }
  let fraction = on.fraction;
  let nearest: number | null = null;
  for (const bound of bounds) {
    const gap = Math.abs(bound - on.fraction) * on.totalLength;
    if (gap <= SNAP && (nearest === null || gap < Math.abs(nearest - on.fraction) * on.totalLength)) nearest = bound;
  }
  if (nearest !== null) fraction = nearest;
  if (fraction >= END_LIMIT) {
    return { ok: false, message: branch ? translate("Punto troppo vicino alla fine della diramazione.") : translate("Punto troppo vicino alla fine del cavo.") };
  }
  return { ok: true, fraction };
}

/** The distinct bounds of a list of segments. */
export function segmentBounds(segments: unknown): number[] {
  if (!Array.isArray(segments)) return [];
  const bounds = new Set<number>();
  for (const segment of segments as { startFraction?: unknown; endFraction?: unknown }[]) {
    if (typeof segment?.startFraction === "number") bounds.add(segment.startFraction);
    if (typeof segment?.endFraction === "number") bounds.add(segment.endFraction);
  }
  return [...bounds];
}

export interface BlockBox {
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
  rotation?: number;
}

/** The block's rectangle as drawn: width and height exchanged at 90 and 270 degrees. */
export function blockRect(block: BlockBox): Rect {
  const quarter = ((Math.round((block.rotation ?? 0) / 90) % 2) + 2) % 2 === 1;
  const w = quarter ? block.height : block.width;
  const h = quarter ? block.width : block.height;
  const cx = block.x + block.width / 2;
  const cy = block.y + block.height / 2;
  return { x1: cx - w / 2, y1: cy - h / 2, x2: cx + w / 2, y2: cy + h / 2 };
}

const overlap = (a: Rect, b: Rect) => Math.min(a.x2, b.x2) > Math.max(a.x1, b.x1) && Math.min(a.y2, b.y2) > Math.max(a.y1, b.y1);

/**
 * Overlapping blocks laid out in a grid per group (ceil(√n) columns, cells of the largest block
 * plus 24), centred on the group's mean centre, in their previous order row by row.
 */
export function distributeOverlapping(blocks: readonly BlockBox[]): { id: string; x: number; y: number }[] {
  const rects = new Map(blocks.map((block) => [block, blockRect(block)]));
  const moves: { id: string; x: number; y: number }[] = [];
  for (const group of touchingGroups(blocks, (a, b) => overlap(rects.get(a)!, rects.get(b)!))) {
    if (group.length < 2) continue;
    const columns = Math.ceil(Math.sqrt(group.length));
    const rows = Math.ceil(group.length / columns);
    const boxes = group.map((block) => rects.get(block)!);
    const cellW = Math.max(...boxes.map((r) => r.x2 - r.x1)) + 24;
    const cellH = Math.max(...boxes.map((r) => r.y2 - r.y1)) + 24;
    const mx = boxes.reduce((sum, r) => sum + (r.x1 + r.x2) / 2, 0) / boxes.length;
    const my = boxes.reduce((sum, r) => sum + (r.y1 + r.y2) / 2, 0) / boxes.length;
    group.forEach((block, i) => {
      const cx = mx + ((i % columns) - (columns - 1) / 2) * cellW;
      const cy = my + (Math.floor(i / columns) - (rows - 1) / 2) * cellH;
      moves.push({ id: block.id, x: cx - block.width / 2, y: cy - block.height / 2 });
    });
  }
  return moves;
}

/**
 * The blocks a marquee selects: dragged left to right those wholly inside, right to left those
 * it touches. A drag of 4 units or less selects nothing.
 */
export function marqueeSelection(blocks: readonly BlockBox[], start: Point, end: Point): string[] | null {
  if (Math.abs(end.x - start.x) <= 4 && Math.abs(end.y - start.y) <= 4) return null;
  const area = { x1: Math.min(start.x, end.x), y1: Math.min(start.y, end.y), x2: Math.max(start.x, end.x), y2: Math.max(start.y, end.y) };
  const touching = end.x < start.x;
  return blocks
    .filter((block) => {
      const r = blockRect(block);
      return touching ? r.x1 <= area.x2 && area.x1 <= r.x2 && r.y1 <= area.y2 && area.y1 <= r.y2 : r.x1 >= area.x1 && r.x2 <= area.x2 && r.y1 >= area.y1 && r.y2 <= area.y2;
    })
    .map((block) => block.id);
}
