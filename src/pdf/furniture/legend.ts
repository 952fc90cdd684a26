// The signal legend strip above the title block (its layout comes from the sheet planner).
import { legendRowCentre, type LegendStripLayout } from "../../sheets/legendStrip";
import type { Rect } from "../../sheets/types";
import { THIN } from "./displayList";
import { box, drawText, fillColor, line, MUTED, applyFont, WHITE, type Doc } from "./draw";

export function drawLegendStrip(doc: Doc, rect: Rect, layout: LegendStripLayout, compact: boolean): void {
  box(doc, rect.x, rect.y, rect.w, rect.h, { fill: WHITE, stroke: null });
  line(doc, rect.x, rect.y, rect.x + rect.w, rect.y, 0.35);
  if (compact) line(doc, rect.x, rect.y, rect.x, rect.y + rect.h, 0.35);
  const centre = (row: number) => rect.y + legendRowCentre(row);
  drawText(doc, layout.title.text, rect.x + layout.title.x, centre(0), { size: 2.2, bold: true, maxWidth: layout.title.w });
  const titleEnd = rect.x + layout.title.x + layout.title.w + 2;
  line(doc, titleEnd, rect.y + 0.5, titleEnd, rect.y + rect.h - 0.5, THIN, [148, 163, 184]);
  for (const separator of layout.separators) {
    const y = centre(separator.row);
    line(doc, rect.x + separator.x, y - 1.1, rect.x + separator.x, y + 1.1, THIN, [203, 213, 225]);
  }
  for (const item of layout.items) {
    const y = centre(item.row);
    fillColor(doc, item.color);
    doc.circle(rect.x + item.x + 1, y, 1, "F");
    applyFont(doc, { size: 2.2 });
    const label = (doc.splitTextToSize(item.label, Math.max(1, item.textW)) as string[])[0] ?? "";
    drawText(doc, label, rect.x + item.x + 3, y, { size: 2.2, maxWidth: item.textW });
  }
  if (layout.more) drawText(doc, layout.more.text, rect.x + layout.more.x, centre(layout.more.row), { size: 2, color: MUTED });
}
