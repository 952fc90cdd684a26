// Aligning, distributing and mirroring the selected blocks of the schematic, at their positions in
// the current view. The answer is one batch of position moves; a guest keeps its zone.
import { alignShifts, distributeShifts, type AlignBox, type AlignMode, type BoxShift, type DistributeAxis } from "../utils/alignDistribute";
import { blockRect } from "./gestures";
import type { PlacedDevice } from "./view";

/** One block's new corner; `zone` is the view's zone for a guest (its placement there). */
export interface PositionMove {
  deviceId: string;
  x: number;
  y: number;
  zone: string | null;
}

export type ArrangeCommand = { kind: "align"; mode: AlignMode } | { kind: "distribute"; axis: DistributeAxis } | { kind: "mirror"; axis: DistributeAxis };

export interface ArrangeInput {
  /** The selected devices as they are placed in view. */
  selected: readonly PlacedDevice[];
  sizeOf(entry: PlacedDevice): { width: number; height: number };
  /** The zone of a one-zone view (a guest's position belongs to it), else null. */
  oneZone: string | null;
}

/** Distributing needs three blocks, the rest two. */
export function arrangeAvailable(command: ArrangeCommand, count: number): boolean {
  return count >= (command.kind === "distribute" ? 3 : 2);
}

function boxOf(entry: PlacedDevice, size: { width: number; height: number }): AlignBox {
  const rect = blockRect({ ...entry.placed, ...size });
  return { minX: rect.x1, minY: rect.y1, maxX: rect.x2, maxY: rect.y2 };
}

/** Each centre reflected about the centre of the selection's bounding box; rotations stay. */
export function mirrorShifts(boxes: readonly AlignBox[], axis: DistributeAxis): BoxShift[] {
  if (boxes.length === 0) return [];
  const low = Math.min(...boxes.map((box) => (axis === "x" ? box.minX : box.minY)));
  const high = Math.max(...boxes.map((box) => (axis === "x" ? box.maxX : box.maxY)));
  const middle = (low + high) / 2;
  return boxes.map((box) => {
    const centre = axis === "x" ? (box.minX + box.maxX) / 2 : (box.minY + box.maxY) / 2;
    const shift = 2 * middle - 2 * centre;
    return axis === "x" ? { dx: shift, dy: 0 } : { dx: 0, dy: shift };
  });
}

/** The moves of one command, only for blocks that move; empty when refused or nothing moves. */
export function arrangeMoves(command: ArrangeCommand, { selected, sizeOf, oneZone }: ArrangeInput): PositionMove[] {
  if (!arrangeAvailable(command, selected.length)) return [];
  const boxes = selected.map((entry) => boxOf(entry, sizeOf(entry)));
  const shifts =
    command.kind === "align" ? alignShifts(boxes, command.mode) : command.kind === "distribute" ? distributeShifts(boxes, command.axis) : mirrorShifts(boxes, command.axis);
  const moves: PositionMove[] = [];
  selected.forEach((entry, i) => {
    const { dx, dy } = shifts[i]!;
    if (Math.abs(dx) < 1e-9 && Math.abs(dy) < 1e-9) return;
    moves.push({ deviceId: entry.device.id, x: entry.placed.x + dx, y: entry.placed.y + dy, zone: entry.guest ? oneZone : null });
  });
  return moves;
}
