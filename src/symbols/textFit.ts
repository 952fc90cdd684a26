// Text fitting for device blocks: greedy wrapping, the name-and-code fit inside the text corridor,
// and the growth of printed blocks whose labels would be cut. Widths come from a measurer the
// caller passes (the page's canvas text measure, a fixed one in tests, the DXF writer's own), so
// the same fit runs in Node, in print and on the page.

export interface FontSpec {
  weight: "normal" | "bold";
  /** Size in pixels (schematic units). */
  size: number;
}

/** Width of a text in the given font. */
export type TextMeasurer = (text: string, font: FontSpec) => number;

/** The family the page measures fitting widths with. */
export const FITTING_FAMILY = "system-ui, sans-serif";

export const fontShorthand = (font: FontSpec, family = FITTING_FAMILY): string => `${font.weight} ${font.size}px ${family}`;

export const NAME_FONT = 13;
export const NAME_LINE = 15;
export const CODE_FONT = 10;
export const CODE_LINE = 12;
export const NAME_CODE_GAP = 4;
export const PORT_NUMBER_FONT = 6.5;
const MAX_NAME_LINES = 4;
const MAX_CODE_LINES = 3;
const ELLIPSIS = "…";

/** Pieces of a word too wide for the width: cut after its hyphens, then between characters. */
function breakWord(word: string, width: number, font: FontSpec, measure: TextMeasurer): string[] {
  const parts = word.split(/(?<=-)/);
  const pieces: string[] = [];
  let current = "";
  const pushChars = (part: string) => {
    for (const char of part) {
      if (current !== "" && measure(current + char, font) > width) {
        pieces.push(current);
        current = "";
      }
      current += char;
    }
  };
  for (const part of parts) {
    if (measure(current + part, font) <= width) {
      current += part;
      continue;
    }
    if (current !== "") pieces.push(current);
    current = "";
    if (measure(part, font) <= width) current = part;
    else pushChars(part);
  }
  if (current !== "") pieces.push(current);
  return pieces;
}

/** Words wrapped greedily to the width; a word wider than the width is broken. */
export function wrapText(text: string, width: number, font: FontSpec, measure: TextMeasurer): string[] {
  const words = text.trim().split(/\s+/).filter((word) => word !== "");
  const lines: string[] = [];
  let line = "";
  for (const word of words) {
    const joined = line === "" ? word : `${line} ${word}`;
    if (measure(joined, font) <= width) {
      line = joined;
      continue;
    }
    if (line !== "") lines.push(line);
    line = "";
    if (measure(word, font) <= width) {
      line = word;
      continue;
    }
    const pieces = breakWord(word, width, font, measure);
    lines.push(...pieces.slice(0, -1));
    line = pieces[pieces.length - 1] ?? "";
  }
  if (line !== "") lines.push(line);
  return lines;
}

/** The first `count` lines of the wrap, the last holding every remaining word, cut with "…". */
function cutLines(text: string, count: number, width: number, font: FontSpec, measure: TextMeasurer): { lines: string[]; cut: boolean } {
  const lines = wrapText(text, width, font, measure);
  if (lines.length <= count) return { lines, cut: false };
  const kept = lines.slice(0, count - 1);
  let last = lines.slice(count - 1).join(" ");
  while (last.length > 0 && measure(last + ELLIPSIS, font) > width) last = [...last].slice(0, -1).join("");
  kept.push(last.trimEnd() + ELLIPSIS);
  return { lines: kept, cut: true };
}

export interface LabelFitInput {
  name: string;
  code: string;
  /** Room for the text across: the corridor's width. */
  width: number;
  /** The corridor's height, at least one name line and one code line. */
  corridor: number;
  /** The height the text may take by borrowing from the bands (corridor + 14 where allowed). */
  relaxed: number;
  labelScale: number;
  /** Sizes of a drawing of its own (the DXF's), in place of the screen's scaled by `labelScale`. */
  sizes?: LabelSizes;
}

export interface LabelSizes {
  nameFont: number;
  nameLine: number;
  codeFont: number;
  codeLine: number;
  gap: number;
}

export interface LabelFit {
  nameLines: string[];
  codeLines: string[];
  nameFont: FontSpec;
  codeFont: FontSpec;
  nameLineHeight: number;
  codeLineHeight: number;
  gap: number;
  height: number;
  truncated: boolean;
}

function fitHeight(nameLines: number, codeLines: number, nameLine: number, codeLine: number, gap: number): number {
  return nameLines * nameLine + (nameLines > 0 && codeLines > 0 ? gap : 0) + codeLines * codeLine;
}

/**
 * The cheapest trial over gap factors 1, 0.5, 0 and code scales 1, 0.9, 0.8 that keeps the name
 * to 4 lines, the code to 3 and the height within the relaxed height; else the last resort, cut
 * with "…" and marked truncated.
 */
export function fitLabel(input: LabelFitInput, measure: TextMeasurer): LabelFit {
  const s = input.labelScale;
  const sizes = input.sizes ?? { nameFont: NAME_FONT * s, nameLine: NAME_LINE * s, codeFont: CODE_FONT * s, codeLine: CODE_LINE * s, gap: NAME_CODE_GAP * s };
  const nameFont: FontSpec = { weight: "bold", size: sizes.nameFont };
  const nameLineHeight = sizes.nameLine;
  const nameLines = input.name.trim() === "" ? [] : wrapText(input.name, input.width, nameFont, measure);
  const borrowable = Math.max(0, input.relaxed - input.corridor);
  let best: { fit: LabelFit; cost: number } | null = null;
  for (const gapFactor of [1, 0.5, 0]) {
    for (const codeScale of [1, 0.9, 0.8]) {
      const codeFont: FontSpec = { weight: "normal", size: sizes.codeFont * codeScale };
      const codeLineHeight = sizes.codeLine * codeScale;
      const codeLines = input.code.trim() === "" ? [] : wrapText(input.code, input.width, codeFont, measure);
      if (nameLines.length > MAX_NAME_LINES || codeLines.length > MAX_CODE_LINES) continue;
      const gap = sizes.gap * gapFactor;
      const height = fitHeight(nameLines.length, codeLines.length, nameLineHeight, codeLineHeight, gap);
      if (height > input.relaxed + 1e-9) continue;
      const borrowed = Math.max(0, height - input.corridor);
      const cost = (1 - gapFactor) * 3 + (1 - codeScale) * 100 + (borrowable > 0 ? (borrowed / borrowable) * 30 : 0);
      if (!best || cost < best.cost - 1e-9) {
        best = { cost, fit: { nameLines, codeLines, nameFont, codeFont, nameLineHeight, codeLineHeight, gap, height, truncated: false } };
      }
    }
  }
  if (best) return best.fit;
  const codeFont: FontSpec = { weight: "normal", size: sizes.codeFont * 0.8 };
  const codeLineHeight = sizes.codeLine * 0.8;
  const hasCode = input.code.trim() !== "";
  const nameRoom = Math.floor((input.relaxed - (hasCode ? codeLineHeight : 0)) / nameLineHeight);
  const name = cutLines(input.name, Math.min(MAX_NAME_LINES, Math.max(1, nameRoom)), input.width, nameFont, measure);
  const codeRoom = Math.floor((input.relaxed - name.lines.length * nameLineHeight) / codeLineHeight);
  const code = hasCode ? cutLines(input.code, Math.min(MAX_CODE_LINES, Math.max(1, codeRoom)), input.width, codeFont, measure) : { lines: [], cut: false };
  const height = fitHeight(name.lines.length, code.lines.length, nameLineHeight, codeLineHeight, 0);
  return { nameLines: name.lines, codeLines: code.lines, nameFont, codeFont, nameLineHeight, codeLineHeight, gap: 0, height, truncated: true };
}

/** A port caption's width: 8 + min(12, label length) × 6.5 × scale × 0.6 + 4 + 7. */
export function portCaptionWidth(label: string, labelScale: number): number {
  return 8 + Math.min(12, [...label].length) * PORT_NUMBER_FONT * labelScale * 0.6 + 4 + 7;
}
