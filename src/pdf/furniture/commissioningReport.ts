// One page of the printed commissioning report, drawn as vector text on an A3 landscape table
// page: the header, on the first page the counts and chip rows, then the device table.
import { translate } from "../../i18n";
import type { CommissioningReport } from "../../utils/commissioning/report";
import type { PageInfo } from "../descriptors";
import { drawText, MUTED, type Doc, type PdfImage } from "./draw";
import { drawTable, drawTablePageHeader } from "./table";

export interface ReportHeader {
  subtitle: string;
  organizationLogo: PdfImage | null;
  clientLogo: PdfImage | null;
}

export function drawCommissioningReportPage(doc: Doc, report: CommissioningReport, index: number, header: ReportHeader, page: PageInfo): void {
  drawTablePageHeader(doc, { title: "Commissioning", subtitle: header.subtitle || null, organizationLogo: header.organizationLogo, clientLogo: header.clientLogo, pageInfo: page });
  let y = 18;
  if (index === 0) {
    drawText(doc, report.summary, 10, y, { pt: 8, bold: true });
    y += 5;
    for (const row of report.chipRows) {
      drawText(doc, row.label, 10, y, { pt: 7, bold: true, color: MUTED });
      drawText(doc, row.chips.join("   ·   "), 42, y, { pt: 7, maxWidth: 368 });
      y += 4.5;
    }
    y += 1;
  }
  drawTable(doc, {
    columns: [
      { header: translate("Dispositivo"), weight: 34 },
      { header: translate("Categoria"), weight: 22 },
      { header: translate("Zona"), weight: 22 },
      { header: translate("Stato commissioning"), weight: 22 },
    ],
    rows: report.pages[index] ?? [],
    startY: y,
  });
}
