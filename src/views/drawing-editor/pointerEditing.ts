// Pointer editing on the drawing editor's canvas, as plain functions of the state at the start of a
// gesture: a drag is always recomputed from there, so pressing or releasing Shift mid-drag simply
// applies the rule again with the last pointer position.
import { BOX_KINDS, type DrawingElement } from "../../library/deviceDrawing";
import { syncMirrorPartner } from "../../library/drawingGeometry";
import type { Point } from "../../model/records";
import type { Rect, Size } from "./viewBox";

const THRESHOLDS: Readonly<Record<string, number>> = { mouse: 3, pen: 4, touch: 8 };

/** Whether a press has moved far enough (screen pixels) to become a drag. */
export function dragStarted(pointerType: string, dx: number, dy: number): boolean {
  return Math.hypot(dx, dy) > (THRESHOLDS[pointerType] ?? THRESHOLDS.mouse!);
}

/** On-screen sizes in pixels; the view converts them with its scale. */
export function screenSizes(coarse: boolean) {
  return {
    handleDot: 3.5,
    handleSquare: 7,
    handleHit: coarse ? 14 : 8,
    lineHit: coarse ? 22 : 12,
    portLabelFont: 10,
    labelGapAbove: 6,
    labelGapBelow: 14,
    draftPoint: 3,
    closingRing: 9,
  };
}

export type HandleId = "size" | "corner" | "end1" | "end2" | `point-${number}`;

export interface Handle {
  id: HandleId;
  /** Drawing units. */
  x: number;
  y: number;
  shape: "round" | "square";
}

export interface EditContext {
  body: Size;
  workspace: Rect;
  textScale: number;
}

const TEXT_HANDLE = 0.9;

/** The handles of the one selected element, in drawing units. */
export function handlesOf(element: DrawingElement, ctx: Pick<EditContext, "body" | "textScale">): Handle[] {
  const { w: W, h: H } = ctx.body;
  if (BOX_KINDS.has(element.kind)) {
    const e = element as DrawingElement & { x: number; y: number; w: number; h: number };
    return [{ id: "corner", x: (e.x + e.w) * W, y: (e.y + e.h) * H, shape: "square" }];
  }
  switch (element.kind) {
    case "led":
      return [{ id: "size", x: element.x * W + element.size * H, y: element.y * H, shape: "round" }];
    case "circle": {
      const d = (element.r * H) / Math.SQRT2;
      return [{ id: "size", x: element.x * W + d, y: element.y * H + d, shape: "round" }];
    }
    case "text": {
      const d = TEXT_HANDLE * element.size * H * ctx.textScale;
      return [{ id: "size", x: element.x * W + d, y: element.y * H + d, shape: "square" }];
    }
    case "line":
      return [
        { id: "end1", x: element.x1 * W, y: element.y1 * H, shape: "round" },
        { id: "end2", x: element.x2 * W, y: element.y2 * H, shape: "round" },
      ];
    case "polyline":
      return element.points.map((p, i) => ({ id: `point-${i}` as HandleId, x: p.x * W, y: p.y * H, shape: "round" as const }));
    default:
      return [];
  }
}

export type Drag =
  | { kind: "move"; ids: readonly string[]; start: Point }
  | { kind: "handle"; id: string; handle: HandleId };

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** Lines and polylines are moved by their point handles, never as a whole. */
export const movesAsWhole = (element: DrawingElement) => element.kind !== "line" && element.kind !== "polyline";

function moveSelection(start: readonly DrawingElement[], drag: Extract<Drag, { kind: "move" }>, pointer: Point, ctx: EditContext): DrawingElement[] {
  const { w: W, h: H } = ctx.body;
  const ws = ctx.workspace;
  const p = { x: clamp(pointer.x, ws.x, ws.x + ws.w), y: clamp(pointer.y, ws.y, ws.y + ws.h) };
  let dx = (p.x - drag.start.x) / W;
  let dy = (p.y - drag.start.y) / H;
  const moved = new Set(drag.ids);
  const moving = start.filter((element) => moved.has(element.id) && movesAsWhole(element));
  // One shift for the whole group, limited so that every box kind stays inside the body.
  for (const element of moving) {
    if (!BOX_KINDS.has(element.kind)) continue;
    const e = element as DrawingElement & { x: number; y: number; w: number; h: number };
    dx = clamp(dx, -e.x, 1 - e.w - e.x);
    dy = clamp(dy, -e.y, 1 - e.h - e.y);
  }
  for (const element of moving) {
    if (BOX_KINDS.has(element.kind)) continue;
    const e = element as DrawingElement & { x: number; y: number };
    dx = clamp(dx, ws.x / W - e.x, (ws.x + ws.w) / W - e.x);
    dy = clamp(dy, ws.y / H - e.y, (ws.y + ws.h) / H - e.y);
  }
  const ids = new Set(moving.map((element) => element.id));
  let next = start.map((element) => {
    if (!ids.has(element.id)) return element;
    const e = element as DrawingElement & { x: number; y: number; w?: number; h?: number };
    const x = e.x + dx;
    const y = e.y + dy;
    // Kept exactly inside: rounding must not let a box poke out of the body.
    if (BOX_KINDS.has(e.kind)) return { ...e, x: clamp(x, 0, 1 - e.w!), y: clamp(y, 0, 1 - e.h!) } as DrawingElement;
    return { ...e, x, y } as DrawingElement;
  });
  for (const id of ids) next = syncMirrorPartner(next, id);
  return next;
}

function resize(element: DrawingElement, handle: HandleId, pointer: Point, shift: boolean, ctx: EditContext): DrawingElement {
  const { w: W, h: H } = ctx.body;
  if (BOX_KINDS.has(element.kind)) {
    const e = element as DrawingElement & { x: number; y: number; w: number; h: number };
    let w = clamp(pointer.x / W - e.x, 0.005, 1 - e.x);
    let h = clamp(pointer.y / H - e.y, 0.005, 1 - e.y);
    if (shift) {
      const side = Math.min(Math.max(w * W, h * H), (1 - e.x) * W, (1 - e.y) * H);
      w = Math.max(0.005, side / W);
      h = Math.max(0.005, side / H);
    }
    return { ...e, w, h } as DrawingElement;
  }
  switch (element.kind) {
    case "led":
    case "circle":
    case "text": {
      const distance = Math.hypot(pointer.x - element.x * W, pointer.y - element.y * H) / H;
      if (element.kind === "led") return { ...element, size: clamp(distance, 0.02, 0.3) };
      if (element.kind === "circle") return { ...element, r: clamp(distance, 0.02, 0.4) };
      return { ...element, size: clamp(distance / ctx.textScale / (TEXT_HANDLE * Math.SQRT2), 0.03, 0.3) };
    }
    case "line": {
      const end = handle === "end1" ? "1" : "2";
      const other = end === "1" ? { x: element.x2 * W, y: element.y2 * H } : { x: element.x1 * W, y: element.y1 * H };
      let p = pointer;
      if (shift) p = Math.abs(pointer.x - other.x) >= Math.abs(pointer.y - other.y) ? { x: pointer.x, y: other.y } : { x: other.x, y: pointer.y };
      return { ...element, [`x${end}`]: p.x / W, [`y${end}`]: p.y / H };
    }
    case "polyline": {
      const index = Number(handle.slice("point-".length));
      return { ...element, points: element.points.map((q, i) => (i === index ? { x: pointer.x / W, y: pointer.y / H } : q)) };
    }
    default:
      return element;
  }
}

/** The elements after a drag from `start` to `pointer` (drawing units), mirror partners following. */
export function applyDrag(start: readonly DrawingElement[], drag: Drag, pointer: Point, shift: boolean, ctx: EditContext): DrawingElement[] {
  if (drag.kind === "move") return moveSelection(start, drag, pointer, ctx);
  const next = start.map((element) => (element.id === drag.id ? resize(element, drag.handle, pointer, shift, ctx) : element));
  return syncMirrorPartner(next, drag.id);
}

/** Click selection: alone, or with Shift added or removed. */
export function clickSelect(selection: readonly string[], id: string, shift: boolean): string[] {
  if (!shift) return [id];
  return selection.includes(id) ? selection.filter((other) => other !== id) : [...selection, id];
}

/** Keeps a drag's moves on the canvas; a pointer that is no longer down (or was never active) is left alone. */
export function capturePointer(target: Element | null, pointerId: number): void {
  try {
    target?.setPointerCapture(pointerId);
  } catch {
    // Not an active pointer: the moves still reach the canvas while over it.
  }
}
