// The knock-out box of a cable code: sized from Inter Bold's advances (the font the schematic draws
// in), so print layouts can reserve room for codes without measuring text.

/** Advance widths in em of Inter Bold (the shipped public/fonts/Inter-Bold.ttf, 2048 units per em). */
export const INTER_BOLD_ADVANCES: Readonly<Record<string, number>> = {
  "0": 0.674, "1": 0.431, "2": 0.63, "3": 0.646, "4": 0.676, "5": 0.622, "6": 0.649, "7": 0.582, "8": 0.651, "9": 0.649,
  A: 0.747, B: 0.662, C: 0.74, D: 0.722, E: 0.607, F: 0.587, G: 0.75, H: 0.747, I: 0.281, J: 0.584, K: 0.719, L: 0.565, M: 0.932,
  N: 0.762, O: 0.771, P: 0.648, Q: 0.777, R: 0.657, S: 0.655, T: 0.667, U: 0.732, V: 0.747, W: 1.038, X: 0.738, Y: 0.731, Z: 0.664,
  a: 0.581, b: 0.63, c: 0.588, d: 0.63, e: 0.596, f: 0.398, g: 0.632, h: 0.623, i: 0.271, j: 0.271, k: 0.58, l: 0.271, m: 0.913,
  n: 0.623, o: 0.613, p: 0.63, q: 0.63, r: 0.407, s: 0.56, t: 0.366, u: 0.623, v: 0.6, w: 0.85, x: 0.58, y: 0.602, z: 0.573,
  "-": 0.468, ".": 0.334, "/": 0.388, ":": 0.334, _: 0.476, " ": 0.237, "(": 0.377, ")": 0.377, "+": 0.679, "#": 0.649,
};
const OTHER_ADVANCE = 0.8;

export const CODE_LABEL_FONT = 8.5;

/** Sum of the advances (em); characters outside the table count 0.8. */
export function codeAdvance(code: string): number {
  let sum = 0;
  for (const char of code) sum += INTER_BOLD_ADVANCES[char] ?? OTHER_ADVANCE;
  return sum;
}

export interface CodeLabelBox {
  width: number;
  height: number;
  radius: number;
  fontSize: number;
}

/** Width = size × advances + 0.7 × size, height = 1.3 × size, corner radius 0.2 × height. */
export function codeLabelBox(code: string, cableTextScale = 1): CodeLabelBox {
  const fontSize = CODE_LABEL_FONT * cableTextScale;
  const height = 1.3 * fontSize;
  return { width: fontSize * codeAdvance(code) + 0.7 * fontSize, height, radius: 0.2 * height, fontSize };
}
