// The frame and the compact title block of the fixed A3 sheet, drawn into a DXF drawing.
import { translate, translatePlural } from "../../i18n";
import { readTitleBlock, type TitleBlock } from "../../model/titleBlock";
import { fixedA3Geometry, type FixedA3Geometry } from "../../sheets/geometry";
import { COMPACT_TITLE_BLOCK } from "../../sheets/geometry";
import { titleBlockDate } from "../../utils/dateFormat";
import { shortenToWidth, type TextMeasure } from "../textMeasure";
import { roundedRect } from "./shapes";
import type { DxfSink } from "./writer";

export const TITLE_LINES_LAYER = "0_CARTIGLIO_LINEE";
export const TITLE_TEXTS_LAYER = "0_CARTIGLIO_TESTI";

const FONT_TITLE = "600 4.2px system-ui, sans-serif";
const FONT_TEXT = "400 3.2px system-ui, sans-serif";
const FONT_VALUE = "500 3.2px system-ui, sans-serif";

export interface PageInfo {
  sheet: number;
  sheets: number;
}

export interface TitleBlockInput {
  titleBlock: TitleBlock | null | undefined;
  /** The zone line's value: one zone's label, or "{n} zone". */
  zoneText: string;
  page?: PageInfo | null;
  measure: TextMeasure;
}

/** The landscape A3 sheet every DXF drawing sits on. */
export function dxfSheet(): FixedA3Geometry {
  return fixedA3Geometry("landscape", "compact");
}

/** Draws the frame, the compact title block and the sheet text of the fixed A3 sheet. */
export function drawTitleBlock(sink: DxfSink, input: TitleBlockInput): void {
  const { frame } = dxfSheet();
  const lines = sink.layer(TITLE_LINES_LAYER, "#ffffff");
  const texts = sink.layer(TITLE_TEXTS_LAYER, "#ffffff");
  const block = readTitleBlock(input.titleBlock);
  const { measure } = input;
  const right = frame.x + frame.w;
  const bottom = frame.y + frame.h;
  const left = right - COMPACT_TITLE_BLOCK.w;
  const top = bottom - COMPACT_TITLE_BLOCK.h;
  const bandBottom = top + COMPACT_TITLE_BLOCK.titleBand;

  sink.polyline(lines, roundedRect(frame.x, frame.y, frame.w, frame.h, 0), true);
  sink.polyline(lines, roundedRect(left, top, COMPACT_TITLE_BLOCK.w, COMPACT_TITLE_BLOCK.h, 0), true);
  sink.line(lines, left, bandBottom, right, bandBottom);
  sink.line(lines, left + 40, top, left + 40, bandBottom);
  sink.line(lines, right - 26, top, right - 26, bandBottom);

  // Each text's (x, top): its baseline sits at top + 0.8 × its height.
  const put = (x: number, textTop: number, height: number, text: string) => sink.text(texts, x, textTop + 0.8 * height, height, text);
  const projectName = block.projectName.trim() || "-";
  put(left + 42, top + 2, 4.2, shortenToWidth(projectName, 110, FONT_TITLE, measure));
  put(left + 42, top + 2 + 4.2 + 0.8, 3.2, shortenToWidth(translate("Zona: {0}", [input.zoneText]), 110, FONT_TEXT, measure));
  put(right - 26 + 1.5, top + 1.5, 2.2, translate("REVISIONE"));
  put(right - 26 + 1.5, top + 5.5, 3.2, shortenToWidth(block.revision.trim() || "REV 00", 23, FONT_VALUE, measure));

  const cells: [string, string, number][] = [
    [translate("CLIENTE"), block.client, 77],
    [translate("PROGETTISTA"), block.drawnBy, 77],
    [translate("DATA"), titleBlockDate(input.titleBlock), 26],
  ];
  let x = left;
  cells.forEach(([label, value, width], index) => {
    if (index > 0) sink.line(lines, x, bandBottom, x, bottom);
    put(x + 1.5, bandBottom + 1.2, 2.2, label);
    put(x + 1.5, bandBottom + 5.5, 3.2, shortenToWidth(value.trim() || "-", width - 3, FONT_VALUE, measure));
    x += width;
  });

  const page = input.page;
  const sheetText = page ? translate("Foglio {0} di {1}", [page.sheet, page.sheets]) : translate("Foglio {0} di {1}", [1, 1]);
  sink.text(texts, right - 30, bottom + 3 + 0.8 * 3.2, 3.2, sheetText);
}

/** The zone line of several zones: "{n} zona" / "{n} zone". */
export function zoneCountText(count: number): string {
  return translatePlural(count, "{n} zona", "{n} zone");
}
