// Fitting a content box into a rectangle, and choosing between a landscape and a portrait
// rectangle (used by layouts that are not planned in tiles).
import type { Orientation } from "./papers";
import type { Rect } from "./types";

export interface Fitted {
  scale: number;
  /** Where the content's top-left corner lands. */
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Scale = the smaller axis ratio (content sides at least 1), content centred inside the padding. */
export function fitContent(content: { w: number; h: number }, rect: Rect, padding = 5): Fitted {
  const cw = Math.max(1, content.w);
  const ch = Math.max(1, content.h);
  const scale = Math.min((rect.w - 2 * padding) / cw, (rect.h - 2 * padding) / ch);
  const w = cw * scale;
  const h = ch * scale;
  return { scale, x: rect.x + (rect.w - w) / 2, y: rect.y + (rect.h - h) / 2, w, h };
}

export interface OrientationChoice {
  orientation: Orientation;
  /** The content turned a quarter when that fits more than 3 % larger. */
  rotated: boolean;
  fitted: Fitted;
}

/** Straight or turned a quarter (when that fits more than 3 % larger) in one rectangle. */
export function chooseContentTurn(content: { w: number; h: number }, rect: Rect, padding = 5): { rotated: boolean; fitted: Fitted } {
  const straight = fitContent(content, rect, padding);
  const turned = fitContent({ w: content.h, h: content.w }, rect, padding);
  return turned.scale > straight.scale * 1.03 ? { rotated: true, fitted: turned } : { rotated: false, fitted: straight };
}

/** The orientation with the larger fit, unless the two are within 3 % (then the default). */
export function chooseFitOrientation(
  content: { w: number; h: number },
  landscape: Rect,
  portrait: Rect,
  fallback: Orientation = "landscape",
  padding = 5,
): OrientationChoice {
  const l = chooseContentTurn(content, landscape, padding);
  const p = chooseContentTurn(content, portrait, padding);
  const ratio = Math.max(l.fitted.scale, p.fitted.scale) / Math.min(l.fitted.scale, p.fitted.scale);
  const orientation: Orientation = ratio <= 1.03 ? fallback : l.fitted.scale > p.fitted.scale ? "landscape" : "portrait";
  const chosen = orientation === "landscape" ? l : p;
  return { orientation, ...chosen };
}
