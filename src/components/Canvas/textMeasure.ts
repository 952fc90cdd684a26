// The page's text measurer for label fitting: a canvas context on "system-ui, sans-serif", as the
// symbols module asks; widths are remembered per font and text.
import { fontShorthand, type FontSpec, type TextMeasurer } from "../../symbols/textFit";

let context: CanvasRenderingContext2D | null | undefined;
const widths = new Map<string, number>();
const LIMIT = 50000;

function measuringContext(): CanvasRenderingContext2D | null {
  if (context === undefined) {
    try {
      context = typeof document === "undefined" ? null : document.createElement("canvas").getContext("2d");
    } catch {
      context = null;
    }
  }
  return context;
}

/** Without a canvas (tests, server rendering) every character counts 0.6 em. */
export const pageTextMeasure: TextMeasurer = (text: string, font: FontSpec) => {
  const shorthand = fontShorthand(font);
  const key = `${shorthand}\u0000${text}`;
  const known = widths.get(key);
  if (known !== undefined) return known;
  const ctx = measuringContext();
  let width: number;
  if (ctx) {
    ctx.font = shorthand;
    width = ctx.measureText(text).width;
  } else {
    width = [...text].length * font.size * 0.6;
  }
  if (widths.size >= LIMIT) widths.clear();
  widths.set(key, width);
  return width;
};
