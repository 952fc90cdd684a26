// Align and distribute over axis-parallel boxes: the answer is how far each box moves, so any
// editor (floor-plan items, schematic blocks) applies it to whatever the boxes stand for.

export interface AlignBox {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

export type AlignMode = "left" | "centerX" | "right" | "top" | "centerY" | "bottom";
export type DistributeAxis = "x" | "y";

export interface BoxShift {
  dx: number;
  dy: number;
}

const NONE: BoxShift = { dx: 0, dy: 0 };

/** Needs at least 2 boxes (else every shift is zero): edges to the outermost edge, centres to the mean centre. */
export function alignShifts(boxes: readonly AlignBox[], mode: AlignMode): BoxShift[] {
  if (boxes.length < 2) return boxes.map(() => NONE);
  const horizontal = mode === "left" || mode === "centerX" || mode === "right";
  const low = (box: AlignBox) => (horizontal ? box.minX : box.minY);
  const high = (box: AlignBox) => (horizontal ? box.maxX : box.maxY);
  const centre = (box: AlignBox) => (low(box) + high(box)) / 2;
  let target: number;
  let reference: (box: AlignBox) => number;
  if (mode === "left" || mode === "top") {
    target = Math.min(...boxes.map(low));
    reference = low;
  } else if (mode === "right" || mode === "bottom") {
    target = Math.max(...boxes.map(high));
    reference = high;
  } else {
    target = boxes.reduce((sum, box) => sum + centre(box), 0) / boxes.length;
    reference = centre;
  }
  return boxes.map((box) => {
    const shift = target - reference(box);
    return horizontal ? { dx: shift, dy: 0 } : { dx: 0, dy: shift };
  });
}

/**
 * Needs at least 3 boxes: sorted by centre along the axis, placed one after the other from the
 * start of the first with equal gaps, so the last ends where the last one ended.
 */
export function distributeShifts(boxes: readonly AlignBox[], axis: DistributeAxis): BoxShift[] {
  const shifts = boxes.map(() => NONE);
  if (boxes.length < 3) return shifts;
  const low = (box: AlignBox) => (axis === "x" ? box.minX : box.minY);
  const high = (box: AlignBox) => (axis === "x" ? box.maxX : box.maxY);
  const order = boxes.map((_, index) => index).sort((a, b) => low(boxes[a]!) + high(boxes[a]!) - (low(boxes[b]!) + high(boxes[b]!)) || a - b);
  const first = boxes[order[0]!]!;
  const last = boxes[order[order.length - 1]!]!;
  const sizes = order.reduce((sum, index) => sum + high(boxes[index]!) - low(boxes[index]!), 0);
  const gap = (high(last) - low(first) - sizes) / (order.length - 1);
  let cursor = low(first);
  for (const index of order) {
    const box = boxes[index]!;
    const shift = cursor - low(box);
    shifts[index] = axis === "x" ? { dx: shift, dy: 0 } : { dx: 0, dy: shift };
    cursor += high(box) - low(box) + gap;
  }
  return shifts;
}
