// The cable schedule as CSV and as an XLSX workbook, and the export menu's cable list CSV. ExcelJS
// is loaded with the first workbook, never with the page.
import type { Borders, Fill, Font } from "exceljs";

import type { PortTypeTable } from "../../library/signalTypes";
import type { Floor, PhysicalCableType, Rack, Zone } from "../../model/catalogRecords";
import type { Connection, Device } from "../../model/records";
import { csvLine } from "../../exports/csv";
import { isVisibleInZoneFilter, type ZoneFilter } from "../../utils/zones";
import {
  buildCableRows,
  CABLE_COLUMNS,
  cellText,
  columnLabel,
  matchingRule,
  NUMBER_COLUMNS,
  orderedRows,
  type CableColumn,
  type CableRow,
  type DeviceTypeOf,
  type GroupBy,
  type RowRule,
  type SortDir,
} from "./cableColumns";

export const XLSX_MIME = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

export interface OrderOptions {
  groupBy?: GroupBy;
  sortKey?: string;
  sortDir?: SortDir;
}

/** The schedule as CSV: the labels, then per entry a group header ("— label —") or the cells. */
export function cableScheduleCsv(rows: readonly CableRow[], columns: readonly CableColumn[], order: OrderOptions = {}): string {
  // Line by line: a large schedule never holds its cells twice.
  let text = "\uFEFF" + csvLine(columns.map(columnLabel));
  for (const entry of orderedRows(rows, order.groupBy, order.sortKey, order.sortDir)) {
    text += csvLine(entry.kind === "group" ? [`— ${entry.label} —`] : columns.map((column) => cellText(entry.row, column)));
  }
  return text;
}

const LIST_EXTRA_COLUMNS: ReadonlySet<string> = new Set(["fromConnector", "toConnector", "fromPartNumber", "toPartNumber", "maxLengthMeters"]);

/** The cable list's columns: those shown by default and the connectors, part numbers and maximum length. */
export function cableListColumns(): CableColumn[] {
  return CABLE_COLUMNS.filter((column) => column.shownByDefault || LIST_EXTRA_COLUMNS.has(column.key));
}

export interface CableListInput {
  devices: readonly Device[];
  connections: readonly Connection[];
  zoneFilter: ZoneFilter;
  zones: readonly Zone[];
  racks: readonly Rack[];
  floors: readonly Floor[];
  physicalCableTypes: readonly PhysicalCableType[];
  signalTypes: PortTypeTable;
  typeOf?: DeviceTypeOf;
}

/** The export menu's cable list: the cables between devices in view, by code number, no floor-plan data. */
export function cableListCsv(input: CableListInput): string {
  const shown = new Set(input.devices.filter((device) => isVisibleInZoneFilter(device, input.zoneFilter)).map((device) => device.id));
  const connections = input.connections.filter(
    (connection) => connection.fromDeviceId !== null && connection.toDeviceId !== null && shown.has(connection.fromDeviceId) && shown.has(connection.toDeviceId),
  );
  const rows = buildCableRows({ ...input, connections });
  return cableScheduleCsv(rows, cableListColumns(), { groupBy: "none", sortKey: "codeNumber", sortDir: "asc" });
}

// XLSX.

export interface XlsxTitle {
  documentType?: string | null;
  projectName?: string | null;
  client?: string | null;
  logoDataUrl?: string | null;
}

const argb = (hex: string) => `FF${hex.replace(/^#/, "").toUpperCase()}`;
const BORDER = { style: "thin" as const, color: { argb: "FFCBD5E1" } };
const THIN_BORDERS = { top: BORDER, left: BORDER, bottom: BORDER, right: BORDER };

function logoOf(dataUrl: string | null | undefined): { base64: string; extension: "png" | "jpeg" } | null {
  const match = typeof dataUrl === "string" ? /^data:image\/(png|jpeg|jpg);base64,(.+)$/i.exec(dataUrl) : null;
  if (!match) return null;
  return { base64: match[2]!, extension: match[1]!.toLowerCase() === "png" ? "png" : "jpeg" };
}

function cellValue(row: CableRow, column: CableColumn): string | number | null {
  if (NUMBER_COLUMNS.has(column.key)) {
    const value = (row as unknown as Record<string, unknown>)[column.key];
    return typeof value === "number" && Number.isFinite(value) ? value : null;
  }
  return cellText(row, column);
}

/** The schedule as a workbook of one styled sheet "Cable Schedule". */
export async function cableScheduleXlsx(
  rows: readonly CableRow[],
  columns: readonly CableColumn[],
  title: XlsxTitle,
  rules: readonly RowRule[] = [],
  order: OrderOptions = {},
): Promise<Blob> {
  const buffer = await cableScheduleXlsxBytes(rows, columns, title, rules, order);
  return new Blob([buffer], { type: XLSX_MIME });
}

export async function cableScheduleXlsxBytes(
  rows: readonly CableRow[],
  columns: readonly CableColumn[],
  title: XlsxTitle,
  rules: readonly RowRule[] = [],
  order: OrderOptions = {},
): Promise<ArrayBuffer> {
  const { default: ExcelJS } = await import("exceljs");
  const workbook = new ExcelJS.Workbook();
  workbook.creator = "Zunta";
  workbook.created = new Date();
  const sheet = workbook.addWorksheet("Cable Schedule", { views: [{ state: "frozen", ySplit: 4 }] });
  const count = Math.max(1, columns.length);

  const logo = logoOf(title.logoDataUrl);
  const textColumn = logo ? 3 : 1;
  if (logo) {
    const image = workbook.addImage({ base64: logo.base64, extension: logo.extension });
    sheet.addImage(image, { tl: { col: 0, row: 0 }, ext: { width: 120, height: 48 } });
  }
  const heading = sheet.getCell(1, textColumn);
  heading.value = (title.documentType ?? "").trim() || "Cable Schedule";
  heading.font = { bold: true, size: 16, color: { argb: "FF0F172A" } };
  sheet.getRow(1).height = 22;
  const subtitle = sheet.getCell(2, textColumn);
  subtitle.value = [title.projectName, title.client].map((part) => (part ?? "").trim()).filter((part) => part !== "").join(" — ");
  subtitle.font = { italic: true, size: 11, color: { argb: "FF64748B" } };
  sheet.getRow(3).height = 6;

  const labels = columns.map(columnLabel);
  const header = sheet.getRow(4);
  header.height = 20;
  labels.forEach((label, i) => {
    const cell = header.getCell(i + 1);
    cell.value = label;
    cell.font = { bold: true, size: 10, color: { argb: "FFFFFFFF" } };
    cell.fill = { type: "pattern", pattern: "solid", fgColor: { argb: "FF1D4ED8" } };
    cell.alignment = { horizontal: "left", vertical: "middle" };
    cell.border = THIN_BORDERS;
  });
  sheet.autoFilter = { from: { row: 4, column: 1 }, to: { row: 4, column: count } };

  const widths = labels.map((label) => label.length);
  // Shared style objects: one per kind of cell, not one per cell.
  const STRIPE = { type: "pattern" as const, pattern: "solid" as const, fgColor: { argb: "FFF1F5F9" } };
  const alignments = columns.map((column) => {
    const wrapText = column.key === "notes" || column.key === "route";
    return { number: { horizontal: "right" as const, vertical: "middle" as const, wrapText }, text: { horizontal: "left" as const, vertical: "middle" as const, wrapText } };
  });
  const ruleStyles = new Map<string, { border: Partial<Borders>; fill: Fill; font: Partial<Font> }>();
  const ruleStyle = (color: string) => {
    const style = ruleStyles.get(color);
    if (!style) {
      const colour = { argb: argb(color) };
      const made = { border: { ...THIN_BORDERS, bottom: { style: "medium" as const, color: colour } }, fill: { ...STRIPE, fgColor: colour }, font: { color: colour } };
      ruleStyles.set(color, made);
      return made;
    }
    return style;
  };
  let rowIndex = 5;
  let dataRows = 0;
  for (const entry of orderedRows(rows, order.groupBy, order.sortKey, order.sortDir)) {
    const row = sheet.getRow(rowIndex);
    if (entry.kind === "group") {
      sheet.mergeCells(rowIndex, 1, rowIndex, count);
      const cell = row.getCell(1);
      cell.value = entry.label;
      cell.font = { bold: true, size: 10, color: { argb: "FF0F172A" } };
      cell.fill = { type: "pattern", pattern: "solid", fgColor: { argb: "FFCBD5E1" } };
    } else {
      dataRows += 1;
      const rule = rules.length > 0 ? matchingRule(entry.row, rules) : null;
      const effect = rule?.effect ?? "underline";
      const styled = rule ? ruleStyle(rule.color) : null;
      const striped = dataRows % 2 === 0;
      columns.forEach((column, i) => {
        const cell = row.getCell(i + 1);
        const value = cellValue(entry.row, column);
        cell.value = value;
        const length = value === null ? 0 : typeof value === "number" ? String(value).length : value.length;
        if (length > widths[i]!) widths[i] = length;
        cell.alignment = typeof value === "number" ? alignments[i]!.number : alignments[i]!.text;
        cell.border = styled && effect === "underline" ? styled.border : THIN_BORDERS;
        if (styled && effect === "fill") cell.fill = styled.fill;
        else if (striped) cell.fill = STRIPE;
        if (styled && effect === "text") cell.font = styled.font;
      });
    }
    rowIndex += 1;
  }
  widths.forEach((width, i) => {
    sheet.getColumn(i + 1).width = Math.min(60, Math.max(10, width + 3));
  });
  return (await workbook.xlsx.writeBuffer());
}

