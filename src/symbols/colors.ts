// Block colours for the screen (dark and light) and print, and monochrome print.
import { blockColors, PALETTES } from "../deviceRenderer/palette";

export type Medium = "screen" | "print";
export type Theme = "dark" | "light";

export interface ColorContext {
  medium: Medium;
  /** Screen only; print ignores it. */
  theme: Theme;
  /** Print with black text and border on white (the title block's option). */
  monochrome?: boolean;
}

export interface BlockStyleInput {
  color?: string;
  textColor?: string;
  borderColor?: string;
  borderWidth?: number;
}

export interface BlockStyle {
  fill: string;
  text: string;
  border: string;
  borderWidth: number;
}

export const DEFAULT_BORDER = "rgba(255,255,255,0.35)";
const FALLBACK_COLOR = "#334155";

/** The canvas (or paper) behind blocks: code label boxes are knocked out in it. */
export function canvasBackground(context: ColorContext): string {
  if (context.medium === "print") return "#ffffff";
  return PALETTES[context.theme].background;
}

export function blockStyle(type: BlockStyleInput, context: ColorContext): BlockStyle {
  const width = typeof type.borderWidth === "number" && type.borderWidth >= 0 ? type.borderWidth : 1;
  if (context.medium === "print" && context.monochrome) return { fill: "#ffffff", text: "#000000", border: "#000000", borderWidth: width };
  const palette = PALETTES[context.medium === "print" ? "print" : context.theme];
  const { fill, outline, text } = blockColors(type.color?.trim() || FALLBACK_COLOR, palette, type.textColor);
  const ownBorder = type.borderColor?.replace(/\s+/g, "");
  const border = !ownBorder || ownBorder === DEFAULT_BORDER ? (outline ?? "none") : type.borderColor!;
  return { fill, text, border, borderWidth: width };
}
