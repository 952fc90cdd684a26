// The printed cable schedule: the `cableList` page builder of the PDF jobs, registered while the
// view is shown. The export dialog's rows, columns, grouping, sorting and colour rules travel in the
// scope; the rows are built again from the job's snapshot, so the PDF shows the project as saved.
import { useEffect } from "react";
import { downloadProjectFileAsDataUrl } from "../../cloud/projectFiles";
import { registerPageBuilder, type PageBuilder, type PdfScope } from "../../exports/pageBuilders";
import { getPortTypes } from "../../library/signalTypes";
import type { ProjectBundle } from "../../model/bundle";
import { readTitleBlock } from "../../model/titleBlock";
import type { VectorPage } from "../../pdf/descriptors";
import type { PdfImage } from "../../pdf/furniture/draw";
import type { RowDecoration } from "../../pdf/furniture/table";
import { loadLogoFile } from "../../print/logos";
import { buildCableRows, CABLE_COLUMNS, cellText, columnLabel, matchingRule, NUMBER_COLUMNS, orderedRows, type CableColumn, type CableRow, type GroupBy, type RowRule, type SortDir } from "./cableColumns";
import { GROUP_OPTIONS, parseRules, type StoredRowRule } from "./cableSchedule";
import { countLine, groupHeaderText, pageZones, schedulePages, type PrintItem } from "./schedulePages";

/** What the export dialog asks to print. */
export interface CableListPrint {
  documentType: string;
  /** Row ids in no particular order; rows no longer in the project are left out. */
  rowIds: readonly string[];
  columnKeys: readonly string[];
  groupBy: GroupBy;
  sortKey: string;
  sortDir: SortDir;
  rules: readonly StoredRowRule[];
}

export function cableListScope(print: CableListPrint): PdfScope {
  return { kind: "cableList", ...print };
}

const columnByKey = new Map(CABLE_COLUMNS.map((column) => [column.key, column]));
const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : []);

/** The scope read back leniently: unknown columns and groupings are dropped. */
export function readCableListScope(scope: PdfScope): CableListPrint {
  const groupBy = GROUP_OPTIONS.some((option) => option.value === scope.groupBy) ? (scope.groupBy as GroupBy) : "none";
  return {
    documentType: typeof scope.documentType === "string" ? scope.documentType : "Cable Schedule",
    rowIds: texts(scope.rowIds),
    columnKeys: texts(scope.columnKeys).filter((key) => columnByKey.has(key)),
    groupBy,
    sortKey: typeof scope.sortKey === "string" ? scope.sortKey : "codeNumber",
    sortDir: scope.sortDir === "desc" ? "desc" : "asc",
    rules: parseRules(Array.isArray(scope.rules) ? scope.rules : []),
  };
}

export interface PrintedSchedule {
  title: string;
  subtitle: string;
  columns: CableColumn[];
  rows: number;
  pages: PrintItem[][];
  rules: readonly RowRule[];
}

/** The pages of a print request over a saved project: the same for the PDF and the browser's print. */
export function printedSchedule(snapshot: ProjectBundle, print: CableListPrint): PrintedSchedule {
  const wanted = new Set(print.rowIds);
  const rows = buildCableRows({
    devices: snapshot.devices ?? [],
    connections: snapshot.connections ?? [],
    zones: snapshot.zones ?? [],
    racks: snapshot.racks ?? [],
    floors: snapshot.floors ?? [],
    physicalCableTypes: snapshot.physicalCableTypes ?? [],
    signalTypes: getPortTypes(),
    drawings: snapshot.drawings ?? [],
    layoutRoutes: snapshot.deviceLayoutRoutes ?? [],
    layoutFloors: snapshot.deviceLayoutFloors ?? [],
    junctions: snapshot.deviceLayoutJunctions ?? [],
  }).filter((row) => wanted.has(row.id));
  const block = readTitleBlock(snapshot.titleBlock);
  return {
    title: print.documentType.trim() || "Cable Schedule",
    subtitle: [block.projectName, block.client].map((part) => part.trim()).filter((part) => part !== "").join(" — "),
    columns: print.columnKeys.map((key) => columnByKey.get(key)!),
    rows: rows.length,
    pages: schedulePages(orderedRows(rows, print.groupBy, print.sortKey, print.sortDir)),
    rules: print.rules,
  };
}

export function hexColor(hex: string): [number, number, number] | null {
  const match = /^#([0-9a-f]{6})$/i.exec(hex.trim());
  if (!match) return null;
  const value = Number.parseInt(match[1]!, 16);
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
}

/** A matching rule's look on paper: the fill a quarter strong over white, as on screen. */
export function ruleDecoration(row: CableRow, rules: readonly RowRule[]): RowDecoration | null {
  const rule = matchingRule(row, rules);
  const color = rule ? hexColor(rule.color) : null;
  if (!rule || !color) return null;
  if (rule.effect === "fill") return { fill: color.map((channel) => Math.round(255 - (255 - channel) * 0.25)) as [number, number, number] };
  if (rule.effect === "text") return { text: color };
  return { underline: color };
}

async function logo(dataUrl: string | null, fileId: string | null): Promise<PdfImage | null> {
  const url = dataUrl ?? (fileId ? await loadLogoFile(fileId, downloadProjectFileAsDataUrl) : null);
  if (!url) return null;
  const { preparePdfImageOrNull } = await import("../../pdf/export/images");
  return preparePdfImageOrNull(url);
}

export const printCableSchedulePages: PageBuilder = async (scope, { snapshot }) => {
  const schedule = printedSchedule(snapshot, readCableListScope(scope));
  const { columns, pages } = schedule;
  const block = readTitleBlock(snapshot.titleBlock);
  const [organizationLogo, clientLogo] = await Promise.all([logo(block.logoDataUrl, block.logoFileId), logo(block.customerLogoDataUrl, block.customerLogoFileId)]);
  const tableColumns = columns.map((column) => ({ header: columnLabel(column), weight: column.width, ...(NUMBER_COLUMNS.has(column.key) ? { align: "right" as const } : {}) }));
  const sheets = pages.map(
    (items, index): VectorPage => ({
      id: `cableList-page-${index + 1}`,
      kind: "table",
      paper: "A3",
      orientation: "landscape",
      async drawVector(doc, page) {
        const [table, draw] = await Promise.all([import("../../pdf/furniture/table"), import("../../pdf/furniture/draw")]);
        table.drawTablePageHeader(doc, { title: schedule.title, subtitle: schedule.subtitle || null, organizationLogo, clientLogo, pageInfo: page });
        if (index === 0) draw.drawText(doc, countLine(schedule.rows, columns.length, page.current, page.total), 10, 18, { pt: 6.4, color: [100, 116, 139] });
        table.drawTable(doc, {
          columns: tableColumns,
          rows: items.map((item) =>
            item.kind === "group"
              ? [{ content: groupHeaderText(item), colSpan: Math.max(1, columns.length), styles: { fontStyle: "bold", fillColor: [226, 232, 240] } }]
              : columns.map((column) => cellText(item.row, column)),
          ),
          decorations: items.map((item) => (item.kind === "row" ? ruleDecoration(item.row, schedule.rules) : null)),
          startY: index === 0 ? 22 : 18,
        });
      },
    }),
  );
  if (sheets.length <= 1) return sheets;
  const { coverAndIndexPages } = await import("../../pdf/furniture/coverIndex");
  const { titleBlockData } = await import("../../pdf/furniture/titleBlock");
  const front = coverAndIndexPages({
    prefix: "cableList",
    sectionTitle: schedule.title,
    coverVariant: block.coverVariant,
    indexVariant: block.indexVariant,
    titleBlock: titleBlockData(snapshot.titleBlock),
    sheets: pages.map((items) => ({ label: pageZones(items), paper: "A3", orientation: "landscape" })),
    organizationLogo,
    clientLogo,
  });
  return [...front.pages, ...sheets];
};

/** Offers the schedule's print and PDF while the view is mounted. */
export function usePrintCableSchedule(): void {
  useEffect(() => registerPageBuilder("cableList", printCableSchedulePages), []);
}
