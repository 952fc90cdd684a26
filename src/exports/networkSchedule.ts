// The network schedule as CSV and as an XLSX workbook: the rows with an interface, grouped as on
// screen. ExcelJS is loaded with the first workbook, never with the page.
import { translate } from "../i18n";
import { scheduleGroups, SCHEDULE_COLUMNS, type NetworkRow, type ScheduleGrouping } from "../utils/networkSchedule";
import { csvLine } from "./csv";

export const XLSX_MIME = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// i18n-marked: the headers of SCHEDULE_COLUMNS
const headers = () => SCHEDULE_COLUMNS.map(([, label]) => translate(label));
const cells = (row: NetworkRow) => SCHEDULE_COLUMNS.map(([key]) => String(row[key] ?? ""));

/** The header line, then per labelled group "— label —", then its rows. */
export function networkScheduleCsv(rows: readonly NetworkRow[], grouping: ScheduleGrouping): string {
  let text = "\uFEFF" + csvLine(headers());
  for (const group of scheduleGroups(rows, grouping)) {
    if (group.label !== null) text += csvLine([`— ${group.label} —`]);
    for (const row of group.rows) text += csvLine(cells(row));
  }
  return text;
}

const WIDTHS = [22, 14, 16, 16, 14, 10, 19, 18, 12, 15, 15, 18, 18, 16, 18, 10];

export async function networkScheduleXlsxBytes(rows: readonly NetworkRow[], grouping: ScheduleGrouping, projectName: string): Promise<ArrayBuffer> {
  const { default: ExcelJS } = await import("exceljs");
  const workbook = new ExcelJS.Workbook();
  workbook.creator = "Zunta";
  workbook.created = new Date();
  const sheet = workbook.addWorksheet("Network Schedule", { views: [{ state: "frozen", ySplit: 3 }] });
  const title = sheet.getCell(1, 1);
  title.value = `Network Schedule — ${projectName}`;
  title.font = { bold: true, size: 14 };
  const header = sheet.getRow(3);
  headers().forEach((label, i) => {
    const cell = header.getCell(i + 1);
    cell.value = label;
    cell.font = { bold: true, color: { argb: "FFFFFFFF" } };
    cell.fill = { type: "pattern", pattern: "solid", fgColor: { argb: "FF1D4ED8" } };
  });
  const groupFill = { type: "pattern" as const, pattern: "solid" as const, fgColor: { argb: "FFCBD5E1" } };
  let index = 4;
  for (const group of scheduleGroups(rows, grouping)) {
    if (group.label !== null) {
      const cell = sheet.getCell(index, 1);
      cell.value = group.label;
      cell.font = { bold: true };
      cell.fill = groupFill;
      index += 1;
    }
    for (const row of group.rows) {
      sheet.getRow(index).values = cells(row);
      index += 1;
    }
  }
  SCHEDULE_COLUMNS.forEach((_, i) => {
    sheet.getColumn(i + 1).width = WIDTHS[i] ?? 14;
  });
  return workbook.xlsx.writeBuffer();
}

export async function networkScheduleXlsx(rows: readonly NetworkRow[], grouping: ScheduleGrouping, projectName: string): Promise<Blob> {
  return new Blob([await networkScheduleXlsxBytes(rows, grouping, projectName)], { type: XLSX_MIME });
}
