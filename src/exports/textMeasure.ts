// Text widths for fitting exported texts: the canvas's measure where the page has a canvas,
// else an estimate (workers without OffscreenCanvas, Node).

/** The width of `text` in the CSS font `font` ("600 4.2px system-ui, sans-serif"), in its own units. */
export type TextMeasure = (text: string, font: string) => number;

const fontSize = (font: string) => {
  const match = /([\d.]+)px/.exec(font);
  return match ? Number(match[1]) : 10;
};

/** 0.6 of the font size per character: used only where no canvas measures. */
export const estimatedTextMeasure: TextMeasure = (text, font) => [...text].length * fontSize(font) * 0.6;

interface Measurer {
  font: string;
  measureText(text: string): { width: number };
}

let context: Measurer | null | undefined;

function canvasContext(): Measurer | null {
  if (context !== undefined) return context;
  context = null;
  try {
    if (typeof OffscreenCanvas === "function") context = new OffscreenCanvas(1, 1).getContext("2d");
    else if (typeof document !== "undefined") context = document.createElement("canvas").getContext("2d");
  } catch {
    context = null;
  }
  return context;
}

/** The canvas's measure, or the estimate where there is no canvas. */
export function canvasTextMeasure(): TextMeasure {
  const measurer = canvasContext();
  if (!measurer) return estimatedTextMeasure;
  return (text, font) => {
    measurer.font = font;
    return measurer.measureText(text).width;
  };
}

/** The text as it is when it fits, else cut and ended with "…" so that it does. */
export function shortenToWidth(text: string, maxWidth: number, font: string, measure: TextMeasure): string {
  if (measure(text, font) <= maxWidth) return text;
  const chars = [...text];
  let low = 0;
  let high = chars.length;
  // The longest prefix whose shortened form fits.
  while (low < high) {
    const mid = Math.ceil((low + high) / 2);
    if (measure(chars.slice(0, mid).join("").trimEnd() + "…", font) <= maxWidth) low = mid;
    else high = mid - 1;
  }
  return chars.slice(0, low).join("").trimEnd() + "…";
}
