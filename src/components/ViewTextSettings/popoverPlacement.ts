// Where the "Testi" popover stands: below a toolbar button, to the left of a rail button, kept
// inside the window. Fixed coordinates, so a rail or toolbar that clips its content cannot cut it.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const GAP = 6;
const MARGIN = 8;

export function popoverPlacement(
  anchor: Box,
  popover: { width: number; height: number },
  viewport: { width: number; height: number },
  side: "below" | "left",
): { left: number; top: number } {
  const left = side === "below" ? anchor.left : anchor.left - GAP - popover.width;
  const top = side === "below" ? anchor.top + anchor.height + GAP : anchor.top;
  const clamp = (value: number, size: number, room: number) => Math.max(MARGIN, Math.min(value, room - MARGIN - size));
  return { left: clamp(left, popover.width, viewport.width), top: clamp(top, popover.height, viewport.height) };
}
