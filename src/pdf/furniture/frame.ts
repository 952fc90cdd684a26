// The sheet frame every PDF document page carries: frame, reference grid, header, title block and
// footer.
import { translate } from "../../i18n";
import type { PageInfo } from "../descriptors";
import { sheetGeometry, type SheetGeometry } from "../../sheets/geometry";
import { drawDisplayList, THIN } from "./displayList";
import { box, drawImageFitted, drawText, FAINT, INK, line, SLATE, type Doc, type PdfImage } from "./draw";
import { drawCompactTitleBlock, drawWideTitleBlock, sheetText, stripTitleBlockItems, type TitleBlockData } from "./titleBlock";

export type { PageInfo };

export interface SheetFrameOptions {
  title?: string;
  titleBlock: TitleBlockData;
  pageInfo?: PageInfo | null;
  /** The organisation logo of the title block. */
  logo?: PdfImage | null;
  headerLogo?: PdfImage | null;
  /** Without one: an A3 landscape sheet with `variant`. */
  geometry?: SheetGeometry | null;
  /** A `TitleBlockVariant`; anything else is read as the default. */
  variant?: string;
  footerText?: string | null;
  withTitleBlock?: boolean;
}

/** "Foglio {0} di {1}". */
export function sheetOfText(page: PageInfo): string {
  return translate("Foglio {0} di {1}", [page.current, page.total]);
}

export function drawReferenceGrid(doc: Doc, geometry: SheetGeometry): void {
  const { frame, grid } = geometry;
  const band = 5;
  const font = { pt: 6.1, color: [0, 0, 0] as const, align: "center" as const };
  // Top and bottom: the frame width less the side bands, in equal cells.
  const cellW = (frame.w - 2 * band) / grid.columns.length;
  for (const y of [frame.y, frame.y + frame.h - band]) {
    line(doc, frame.x + band, y === frame.y ? y + band : y, frame.x + frame.w - band, y === frame.y ? y + band : y, THIN);
    grid.columns.forEach((label, i) => {
      const x = frame.x + band + i * cellW;
      if (i > 0) line(doc, x, y, x, y + band, THIN);
      drawText(doc, label, x + cellW / 2, y + band / 2, font);
    });
  }
  // Left and right: the frame height in equal cells.
  const cellH = frame.h / grid.rows.length;
  for (const x of [frame.x, frame.x + frame.w - band]) {
    const inner = x === frame.x ? x + band : x;
    line(doc, inner, frame.y, inner, frame.y + frame.h, THIN);
    grid.rows.forEach((label, i) => {
      const y = frame.y + i * cellH;
      if (i > 0) line(doc, x, y, x + band, y, THIN);
      drawText(doc, label, x + band / 2, y + cellH / 2, font);
    });
  }
}

export function drawTitleBlock(doc: Doc, geometry: SheetGeometry, data: TitleBlockData, logo: PdfImage | null, page: PageInfo | null, footerText: string | null): void {
  if (geometry.variant === "compact") drawCompactTitleBlock(doc, geometry.titleBlock, data, logo);
  else if (geometry.variant === "wide") drawWideTitleBlock(doc, geometry.titleBlock, data, logo);
  else {
    const text = footerText ?? (page ? sheetText(page.current, page.total) : "");
    drawDisplayList(doc, stripTitleBlockItems(geometry.titleBlock.w, data, text), geometry.titleBlock.x, geometry.titleBlock.y, { logo });
  }
}

export function drawSheetFrame(doc: Doc, options: SheetFrameOptions): SheetGeometry {
  const geometry = options.geometry ?? sheetGeometry({ paper: "A3", orientation: "landscape", variant: options.variant });
  const { frame } = geometry;
  box(doc, frame.x, frame.y, frame.w, frame.h, { stroke: [0, 0, 0], width: 0.35 });
  drawReferenceGrid(doc, geometry);
  const page = options.pageInfo ?? null;
  const footerText = options.footerText ?? null;
  if (options.withTitleBlock ?? true) drawTitleBlock(doc, geometry, options.titleBlock, options.logo ?? null, page, footerText);

  // Header in the top margin.
  let titleX = frame.x;
  if (options.headerLogo) {
    drawImageFitted(doc, options.headerLogo, frame.x, 1, 25, frame.y - 2);
    titleX += 27;
  }
  if (options.title) drawText(doc, options.title, titleX, frame.y / 2, { pt: 10.2, bold: true, color: INK, maxWidth: frame.x + frame.w - titleX });

  // The strip's sheet cell replaces the footer.
  if ((page || footerText) && geometry.variant !== "strip") {
    const text = footerText ?? sheetOfText(page!);
    drawText(doc, text, frame.x + frame.w, geometry.pageHeight - 5, { pt: 7.1, color: footerText ? SLATE : FAINT, align: "right" });
  }
  return geometry;
}
