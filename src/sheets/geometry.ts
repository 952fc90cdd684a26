// Sheet geometry: page, frame with its reference grid, title block in one of three variants, the
// drawing area, the information strip and the optional legend strip. Millimetres on paper.
import { layoutLegendStrip, type LegendEntry, type LegendStripLayout } from "./legendStrip";
import { normalizeOrientation, normalizePaper, pageSize, type Orientation, type Paper } from "./papers";
import type { Rect } from "./types";

export const TITLE_BLOCK_VARIANTS = ["compact", "wide", "strip"] as const;
export type TitleBlockVariant = (typeof TITLE_BLOCK_VARIANTS)[number];

export const FRAME_MARGIN = { left: 20, top: 10, right: 10, bottom: 10 } as const;
export const INNER_INSET = 5;
export const GRID_BAND = 5;
export const COMPACT_TITLE_BLOCK = { w: 180, h: 25, titleBand: 12 } as const;
export const BAND_HEIGHT: Readonly<Record<"wide" | "strip", number>> = { wide: 13, strip: 20 };

/** The 21 letters of the reference grid's columns (no J, K, W, X, Y). */
export const GRID_LETTERS = "ABCDEFGHILMNOPQRSTUVZ";

export interface SheetGeometry {
  paper: Paper;
  orientation: Orientation;
  pageWidth: number;
  pageHeight: number;
  frame: Rect;
  inner: Rect;
  variant: TitleBlockVariant;
  titleBlock: Rect;
  /** `compact` only: the title band over the metadata band. */
  titleBand: Rect | null;
  metaBand: Rect | null;
  drawingArea: Rect;
  /** `compact` only, when at least 60 wide: left of the title block, under the drawing area. */
  infoStrip: Rect | null;
  grid: { columns: string[]; rows: string[] };
  legend: { rect: Rect; layout: LegendStripLayout } | null;
}

export interface GeometryOptions {
  paper?: unknown;
  orientation?: unknown;
  variant?: unknown;
  /** Entries of the legend strip; none, or an empty list, makes no strip. */
  legend?: readonly LegendEntry[] | null;
}

/** `wide` needs a frame at least 290 wide and `strip` 340; anything else is `compact`. */
export function resolveTitleBlockVariant(variant: unknown, frameWidth: number): TitleBlockVariant {
  if (variant === "wide" && frameWidth >= 290) return "wide";
  if (variant === "strip" && frameWidth >= 340) return "strip";
  return "compact";
}

export function gridColumnLabel(index: number): string {
  const n = GRID_LETTERS.length;
  if (index < n) return GRID_LETTERS[index]!;
  return GRID_LETTERS[Math.floor(index / n) - 1]! + GRID_LETTERS[index % n]!;
}

export function referenceGrid(frame: Rect): { columns: string[]; rows: string[] } {
  const columns = Math.max(4, Math.round(frame.w / 39));
  const rows = Math.max(4, Math.round(frame.h / 46));
  return {
    columns: Array.from({ length: columns }, (_, i) => gridColumnLabel(i)),
    rows: Array.from({ length: rows }, (_, i) => String(i + 1)),
  };
}

export function sheetGeometry(options: GeometryOptions = {}): SheetGeometry {
  const paper = normalizePaper(options.paper ?? "A3");
  const orientation = normalizeOrientation(options.orientation ?? "landscape");
  const { width: pageWidth, height: pageHeight } = pageSize(paper, orientation);
  const frame: Rect = {
    x: FRAME_MARGIN.left,
    y: FRAME_MARGIN.top,
    w: pageWidth - FRAME_MARGIN.left - FRAME_MARGIN.right,
    h: pageHeight - FRAME_MARGIN.top - FRAME_MARGIN.bottom,
  };
  const inner: Rect = { x: frame.x + INNER_INSET, y: frame.y + INNER_INSET, w: frame.w - 2 * INNER_INSET, h: frame.h - 2 * INNER_INSET };
  const variant = resolveTitleBlockVariant(options.variant ?? "compact", frame.w);
  const bottom = frame.y + frame.h;

  let titleBlock: Rect;
  let titleBand: Rect | null = null;
  let metaBand: Rect | null = null;
  if (variant === "compact") {
    titleBlock = { x: frame.x + frame.w - COMPACT_TITLE_BLOCK.w, y: bottom - COMPACT_TITLE_BLOCK.h, w: COMPACT_TITLE_BLOCK.w, h: COMPACT_TITLE_BLOCK.h };
    titleBand = { ...titleBlock, h: COMPACT_TITLE_BLOCK.titleBand };
    metaBand = { x: titleBlock.x, y: titleBlock.y + COMPACT_TITLE_BLOCK.titleBand, w: titleBlock.w, h: COMPACT_TITLE_BLOCK.h - COMPACT_TITLE_BLOCK.titleBand };
  } else {
    const h = BAND_HEIGHT[variant];
    titleBlock = { x: frame.x, y: bottom - h, w: frame.w, h };
  }

  let drawingBottom = titleBlock.y;
  let legend: SheetGeometry["legend"] = null;
  const layout = options.legend && options.legend.length > 0 ? layoutLegendStrip(options.legend, titleBlock.w) : null;
  if (layout) {
    legend = { rect: { x: titleBlock.x, y: titleBlock.y - layout.height, w: titleBlock.w, h: layout.height }, layout };
    drawingBottom -= layout.height;
  }
  const drawingArea: Rect = { x: inner.x, y: inner.y, w: inner.w, h: drawingBottom - inner.y };

  let infoStrip: Rect | null = null;
  if (variant === "compact") {
    const right = titleBlock.x - 2;
    const innerBottom = inner.y + inner.h;
    if (right - inner.x >= 60) infoStrip = { x: inner.x, y: titleBlock.y, w: right - inner.x, h: innerBottom - titleBlock.y };
  }

  return {
    paper,
    orientation,
    pageWidth,
    pageHeight,
    frame,
    inner,
    variant,
    titleBlock,
    titleBand,
    metaBand,
    drawingArea,
    infoStrip,
    grid: referenceGrid(frame),
    legend,
  };
}

export interface FixedA3Geometry {
  pageWidth: number;
  pageHeight: number;
  frame: Rect;
  inner: Rect;
  /** Where content is fitted: the inner frame inset by 5 more. */
  safe: Rect;
  /** Content is clipped here: the inner frame inset by 2. */
  clip: Rect;
  /** Ends at the top of the title block. */
  drawingFrame: Rect;
}

/** The fixed A3 sheet of the DXF frame and the older HTML pages. */
export function fixedA3Geometry(orientation: unknown = "landscape", variant: unknown = "compact"): FixedA3Geometry {
  const portrait = normalizeOrientation(orientation) === "portrait";
  const pageWidth = portrait ? 297 : 420;
  const pageHeight = portrait ? 420 : 297;
  const frame: Rect = { x: 20, y: 10, w: pageWidth - 30, h: pageHeight - 20 };
  const inner: Rect = { x: frame.x + 5, y: frame.y + 5, w: frame.w - 10, h: frame.h - 10 };
  const safe: Rect = { x: inner.x + 5, y: inner.y + 5, w: inner.w - 10, h: inner.h - 10 };
  const clip: Rect = { x: inner.x + 2, y: inner.y + 2, w: inner.w - 4, h: inner.h - 4 };
  const resolved = resolveTitleBlockVariant(variant, frame.w);
  const reserved = resolved === "compact" ? COMPACT_TITLE_BLOCK.h : BAND_HEIGHT[resolved];
  const drawingBottom = frame.y + frame.h - reserved;
  const drawingFrame: Rect = { x: inner.x, y: inner.y, w: inner.w, h: drawingBottom - inner.y };
  return { pageWidth, pageHeight, frame, inner, safe, clip, drawingFrame };
}
