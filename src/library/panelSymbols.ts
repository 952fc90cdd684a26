// The three front-panel symbols (ventilation grille, ventilation slots, power key) inside their
// box, in drawn units.
import type { Point } from "../model/records";
import type { PowerSymbolElement, VentGrilleElement, VentSlotsElement } from "./deviceDrawing";

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));
const count = (value: unknown, fallback: number) => Math.max(1, Math.round(typeof value === "number" && Number.isFinite(value) ? value : fallback));
const ratio = (value: unknown, fallback: number, min: number, max: number) => clamp(typeof value === "number" && Number.isFinite(value) ? value : fallback, min, max);

/** Hole centres and radius; staggered odd rows shift half a cell right and hold one hole fewer. */
export function ventGrilleHoles(box: Box, element: Pick<VentGrilleElement, "rows" | "cols" | "holeRatio" | "stagger">): { cx: number; cy: number; r: number }[] {
  const rows = count(element.rows, 4);
  const cols = count(element.cols, 12);
  const cellW = box.w / cols;
  const cellH = box.h / rows;
  const r = (Math.min(cellW, cellH) * ratio(element.holeRatio, 0.6, 0.05, 1)) / 2;
  const holes: { cx: number; cy: number; r: number }[] = [];
  for (let i = 0; i < rows; i++) {
    const shifted = element.stagger === true && i % 2 === 1;
    const shift = shifted ? cellW / 2 : 0;
    for (let j = 0; j < (shifted ? cols - 1 : cols); j++) holes.push({ cx: box.x + shift + (j + 0.5) * cellW, cy: box.y + (i + 0.5) * cellH, r });
  }
  return holes;
}

/** Full-length rounded slots, each centred in its share of the box. */
export function ventSlotRects(box: Box, element: Pick<VentSlotsElement, "count" | "orientation" | "slotRatio">): { x: number; y: number; w: number; h: number; rx: number }[] {
  const slots = count(element.count, 8);
  const part = ratio(element.slotRatio, 0.45, 0.05, 0.95);
  const horizontal = element.orientation === "horizontal";
  const pitch = (horizontal ? box.h : box.w) / slots;
  const thickness = pitch * part;
  return Array.from({ length: slots }, (_, i) => {
    const start = i * pitch + (pitch - thickness) / 2;
    return horizontal
      ? { x: box.x, y: box.y + start, w: box.w, h: thickness, rx: thickness / 2 }
      : { x: box.x + start, y: box.y, w: thickness, h: box.h, rx: thickness / 2 };
  });
}

export interface PowerSymbolGeometry {
  centre: Point;
  ringRadius: number;
  /** Ends of the ring's opening, ±40° from the top. */
  ringStart: Point;
  ringEnd: Point;
  barTop: Point;
  barBottom: Point;
  strokeWidth: number;
  /** The key face under the symbol, when it has a colour. */
  discRadius: number | null;
}

export function powerSymbolGeometry(box: Box, element: Pick<PowerSymbolElement, "color">): PowerSymbolGeometry {
  const side = Math.min(box.w, box.h);
  const centre = { x: box.x + box.w / 2, y: box.y + box.h / 2 };
  const ringRadius = 0.36 * side;
  const at = (degrees: number) => {
    const a = (degrees * Math.PI) / 180;
    return { x: centre.x + ringRadius * Math.sin(a), y: centre.y - ringRadius * Math.cos(a) };
  };
  const keyed = typeof element.color === "string" && element.color !== "" && element.color !== "none";
  return {
    centre,
    ringRadius,
    ringStart: at(40),
    ringEnd: at(-40),
    barTop: { x: centre.x, y: centre.y - 0.46 * side },
    barBottom: { x: centre.x, y: centre.y - 0.02 * side },
    strokeWidth: Math.max(0.5, 0.09 * side),
    discRadius: keyed ? side / 2 : null,
  };
}
