// The vector drawing of one printed schematic sheet: frame and title block, the sheet's SVG clipped
// to the drawing rectangle, the key plan tiles of an overview, the continuation lines and markers
// of a detail sheet, the legend strip and the information strip (or box).
import type { PageInfo } from "../pdf/descriptors";
import type { Doc, PdfImage } from "../pdf/furniture/draw";
import { drawSheetFrame } from "../pdf/furniture/frame";
import { drawLegendStrip } from "../pdf/furniture/legend";
import {
  drawContinuationLines,
  drawContinuationMarkers,
  drawInformationStrip,
  drawKeyPlanBox,
  drawKeyPlanTiles,
  keyPlanBoxRect,
  rectToPaper,
  scaleText,
} from "../pdf/furniture/tiles";
import type { TitleBlockData } from "../pdf/furniture/titleBlock";
import { translate } from "../i18n";
import type { Sheet } from "../sheets/planner";
import type { Rect } from "../sheets/types";
import type { PreparedSheet } from "./printSheets";

/** "S-003 · Foglio 5 di 9 · Scala … · A3": the document's page number, not the plan's. */
export function sheetFooterText(sheet: Sheet, page: PageInfo): string {
  return translate("{0} · Foglio {1} di {2} · {3} · {4}", [sheet.id, page.current, page.total, scaleText(sheet), sheet.paper]);
}

export interface SheetVectorOptions {
  titleBlock: TitleBlockData;
  logo: PdfImage | null;
  /** Draws the sheet's SVG into the rectangle (svg2pdf over the mounted element). */
  drawSvg: (rect: Rect) => void | Promise<void>;
}

export async function drawSchematicSheet(doc: Doc, prepared: PreparedSheet, page: PageInfo, options: SheetVectorOptions): Promise<void> {
  const { sheet } = prepared;
  const geometry = sheet.geometry;
  drawSheetFrame(doc, { title: sheet.title, titleBlock: options.titleBlock, pageInfo: page, logo: options.logo, geometry, footerText: sheetFooterText(sheet, page) });

  const rect = sheet.drawingRect;
  doc.saveGraphicsState();
  doc.rect(rect.x, rect.y, rect.w, rect.h, null);
  doc.clip();
  doc.discardPath();
  await options.drawSvg(rect);
  doc.restoreGraphicsState();

  if (sheet.kind === "overview") drawKeyPlanTiles(doc, sheet);
  // Without an information strip the small key plan sits in a box over the drawing.
  const infoBox = !geometry.infoStrip && sheet.keyPlan ? keyPlanBoxRect(sheet) : null;
  if (sheet.kind === "detail") {
    const texts = drawContinuationLines(doc, sheet, infoBox ? [infoBox] : []);
    drawContinuationMarkers(doc, sheet, prepared.markers, {
      devices: [...prepared.deviceRects.values()].map((r) => rectToPaper(sheet, r)),
      keepClear: prepared.tile.obstacles.map((r) => rectToPaper(sheet, r)),
      others: infoBox ? [...texts, infoBox] : texts,
    });
  }
  if (geometry.legend) drawLegendStrip(doc, geometry.legend.rect, geometry.legend.layout, geometry.variant === "compact");
  if (geometry.infoStrip) drawInformationStrip(doc, geometry.infoStrip, sheet, page);
  else drawKeyPlanBox(doc, sheet);
}
