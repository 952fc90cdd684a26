// The standard Excel import: a one-sheet workbook ("Dispositivi", one row per device) turned into a
// new project's zones, devices and the device types its product codes need. A workbook is outside
// input: its archive is measured before ExcelJS (loaded on first use) sees it, cell values are read
// by kind, and product codes index `Map`s, never plain objects.
import type { Cell, CellValue, Workbook, Worksheet } from "exceljs";
import { Unzip, UnzipInflate } from "fflate";
import { IMPORT_LIST_LIMIT } from "../backup/backupFile";
import { translate } from "../i18n";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import { randomBase36 } from "../model/ids";
import { newDevice } from "../model/newDevice";
import { isRecord, type DeviceType } from "../model/records";
import { saveFileAs } from "../platform/fileBridge";

export const STANDARD_SHEET_NAME = "Dispositivi";

export const STANDARD_COLUMNS = { CODE: 1, ZONE: 2, FLOOR: 3, ZONE_CODE: 4, UNIQUE_CODE: 5, DESC: 6, BRAND: 7 } as const;

const STANDARD_HEADERS = ["Codice prodotto", "Zona", "Piano", "Codice zona", "Codice univoco", "Descrizione", "Marca"] as const;

/**
 * How many bytes a workbook's archive may inflate to. The standard form with 200,000 filled rows
 * inflates to about 84 MB; a zip bomb stops here instead of taking the page down.
 */
export const MAX_INFLATED_BYTES = 256 * 1024 * 1024;

export class ExcelImportError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ExcelImportError";
  }
}

export const unreadableFileMessage = () => translate("Impossibile leggere il file. Verifica che sia un .xlsx valido.");
export const missingSheetMessage = (sheet: string) => translate("Il file non contiene un foglio \"{0}\".", [sheet]);
export const noDevicesMessage = (sheet: string) => translate("Nessun dispositivo trovato nel foglio \"{0}\".", [sheet]);

/**
 * Inflates every entry of the archive without keeping it, counting the bytes that come out (the
 * sizes the archive declares are not trusted). Fails past `limit`, on anything that is not a
 * complete zip archive, and on an archive without a workbook.
 */
export function checkWorkbookArchive(bytes: Uint8Array, limit = MAX_INFLATED_BYTES): void {
  let total = 0;
  let failure = false;
  let workbookSeen = false;
  const open = new Set<string>();
  const unzip = new Unzip();
  unzip.register(UnzipInflate);
  unzip.onfile = (file) => {
    if (file.name === "xl/workbook.xml") workbookSeen = true;
    open.add(file.name);
    file.ondata = (error, chunk, final) => {
      if (failure) return;
      if (error) {
        failure = true;
        return;
      }
      total += chunk.length;
      if (total > limit) {
        failure = true;
        file.terminate();
        return;
      }
      if (final) open.delete(file.name);
    };
    try {
      file.start();
    } catch {
      failure = true;
    }
  };
  try {
    unzip.push(bytes, true);
  } catch {
    failure = true;
  }
  if (failure || !workbookSeen || open.size > 0) throw new ExcelImportError(unreadableFileMessage());
}

/** The workbook of an .xlsx file's bytes, refused before loading when the archive is not sound. */
export async function loadWorkbook(bytes: Uint8Array, limit = MAX_INFLATED_BYTES): Promise<Workbook> {
  checkWorkbookArchive(bytes, limit);
  const { default: ExcelJS } = await import("exceljs");
  const workbook = new ExcelJS.Workbook();
  try {
    await workbook.xlsx.load(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer);
  } catch {
    throw new ExcelImportError(unreadableFileMessage());
  }
  return workbook;
}

function valueText(value: CellValue | undefined, trim: boolean): string {
  if (value === null || value === undefined) return "";
  if (typeof value === "string") return trim ? value.trim() : value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? "" : value.toISOString();
  if (!isRecord(value)) return "";
  if (Array.isArray(value.richText)) {
    return (value.richText as unknown[]).map((run) => (isRecord(run) && typeof run.text === "string" ? run.text : "")).join("");
  }
  if ("formula" in value || "sharedFormula" in value) return valueText(value.result as CellValue | undefined, true).trim();
  if ("hyperlink" in value) return valueText(value.text as CellValue | undefined, true).trim();
  // An error value (its own or a formula's) reads as its code, never as an object.
  if (typeof value.error === "string") return value.error;
  return "";
}

/** A cell's text as the import reads it. */
export function cellText(cell: Pick<Cell, "value"> | undefined): string {
  return valueText(cell?.value, true);
}

export interface ParsedZone {
  name: string;
  floor: string;
  code: string;
}

export interface ParsedItem {
  code: string;
  zone: string;
  floor: string;
  uniqueCode: string;
  description: string;
  brand: string;
}

export interface ParsedWorkbook {
  sheetName: string;
  zones: ParsedZone[];
  items: ParsedItem[];
}

export function requireSheet(workbook: Workbook, name: string): Worksheet {
  const sheet = workbook.getWorksheet(name);
  if (!sheet) throw new ExcelImportError(missingSheetMessage(name));
  return sheet;
}

/** Every row from `first` on, with a reader of its cells by column number. */
export function eachRow(sheet: Worksheet, first: number, visit: (text: (column: number) => string) => void): void {
  sheet.eachRow({ includeEmpty: false }, (row, number) => {
    if (number < first) return;
    visit((column) => cellText(row.getCell(column)));
  });
}

const zoneKey = (name: string, floor: string) => `${name}\u0000${floor}`;

/** Zones and devices of the "Dispositivi" sheet. */
export function readStandardWorkbook(workbook: Workbook): ParsedWorkbook {
  const sheet = requireSheet(workbook, STANDARD_SHEET_NAME);
  const zones = new Map<string, ParsedZone>();
  const items: ParsedItem[] = [];
  const C = STANDARD_COLUMNS;
  eachRow(sheet, 2, (text) => {
    const code = text(C.CODE);
    if (code === "") return;
    const item: ParsedItem = {
      code,
      zone: text(C.ZONE),
      floor: text(C.FLOOR),
      uniqueCode: text(C.UNIQUE_CODE),
      description: text(C.DESC),
      brand: text(C.BRAND),
    };
    items.push(item);
    const key = zoneKey(item.zone, item.floor);
    if (item.zone !== "" && !zones.has(key)) zones.set(key, { name: item.zone, floor: item.floor, code: text(C.ZONE_CODE) });
  });
  return { sheetName: STANDARD_SHEET_NAME, zones: [...zones.values()], items };
}

export interface PriceListRow {
  nameIta: string;
  descrizioneIta: string;
  categoria: string;
  dimensioni: string;
  brand: string;
  btu: string;
  consumo: string;
}

/** Lower-cased product code → the organisation library's type for it. */
export type CodeIndex = ReadonlyMap<string, { typeId: string; name: string }>;

export type LookupSource = "organization" | "library" | "new";

export interface PlannedDevice {
  typeId: string;
  label: string;
  zone: string;
  /** The zone's floor (zones are told apart by name and floor). */
  floor: string;
  uniqueCode: string;
  isNew: boolean;
  source: LookupSource;
}

export interface ImportPlan {
  newZones: ParsedZone[];
  newDeviceTypes: DeviceType[];
  deviceInstances: PlannedDevice[];
  /** Types the devices use that exist already (organisation or library), by id. */
  matchedTypes: DeviceType[];
}

export interface PlanLibrary {
  /** The library's types with their effective part numbers (built-in with overrides, then custom). */
  types: readonly DeviceType[];
  /** The library's type of an id, when it has one. */
  typeById(id: string): DeviceType | null;
}

const codeKey = (code: string) => code.trim().toLowerCase();

/** The numbers of a text, with comma or point decimals. */
function numbersIn(text: string): number[] {
  return [...text.matchAll(/\d+(?:[.,]\d+)?/g)].map((match) => Number(match[0].replace(",", ".")));
}

export function categoryOf(text: string): string {
  const lower = text.toLowerCase();
  if (lower.includes("network")) return "networking";
  if (lower.includes("home automation")) return "home-automation";
  if (lower.includes("security") || lower.includes("cctv")) return "security";
  if (lower.includes("comunicaz") || lower.includes("communication")) return "communications";
  if (lower.includes("audio") || lower.includes("video")) return "av";
  return "custom";
}

function newTypeFor(code: string, price: PriceListRow | undefined, brand: string): DeviceType {
  const size = numbersIn(price?.dimensioni ?? "");
  const power = numbersIn(price?.consumo || price?.btu || "");
  const [width, height] = size.length >= 2 ? size : [100, 60];
  return {
    id: `imp-xls-${code.toLowerCase()}`,
    name: price?.nameIta || code,
    category: categoryOf(price?.categoria ?? ""),
    manufacturer: price?.brand || brand || "",
    partNumber: code,
    width: width!,
    height: height!,
    color: "#475569",
    ru: 0,
    description: price?.descrizioneIta ?? "",
    wattsMax: power[0] ?? 0,
    ports: [],
  };
}

/** Zones to make, types to create and devices to place, in row order. */
export function buildImportPlan(
  parsed: ParsedWorkbook,
  priceList: ReadonlyMap<string, PriceListRow>,
  existingZones: readonly { name: string; floor?: string | null }[],
  codeIndex: CodeIndex | null,
  library: PlanLibrary,
): ImportPlan {
  const existing = new Set(existingZones.map((zone) => zoneKey(zone.name, zone.floor ?? "")));
  const newZones = parsed.zones.filter((zone) => {
    const key = zoneKey(zone.name, zone.floor);
    if (existing.has(key)) return false;
    existing.add(key);
    return true;
  });

  let libraryIndex: Map<string, DeviceType> | null = null;
  const fromLibrary = (key: string): DeviceType | undefined => {
    if (!libraryIndex) {
      libraryIndex = new Map();
      for (const type of library.types) {
        const part = typeof type.partNumber === "string" ? codeKey(type.partNumber) : "";
        if (part !== "" && !libraryIndex.has(part)) libraryIndex.set(part, type);
      }
    }
    return libraryIndex.get(key);
  };

  const resolved = new Map<string, { type: DeviceType; isNew: boolean; source: LookupSource }>();
  const newDeviceTypes: DeviceType[] = [];
  const matched = new Map<string, DeviceType>();
  const deviceInstances: PlannedDevice[] = parsed.items.map((item) => {
    const key = codeKey(item.code);
    let hit = resolved.get(key);
    if (!hit) {
      if (codeIndex) {
        const entry = codeIndex.get(key);
        if (entry) {
          const known = library.typeById(entry.typeId);
          const type = known
            ? { ...known, ...(entry.name ? { name: entry.name } : {}), partNumber: item.code }
            : ({ id: entry.typeId, name: entry.name || item.code, partNumber: item.code } as DeviceType);
          hit = { type, isNew: false, source: "organization" };
        }
      } else {
        const type = fromLibrary(key);
        if (type) hit = { type, isNew: false, source: "library" };
      }
      if (!hit) {
        const type = newTypeFor(item.code, priceList.get(key), item.brand);
        newDeviceTypes.push(type);
        hit = { type, isNew: true, source: "new" };
      } else {
        matched.set(hit.type.id, hit.type);
      }
      resolved.set(key, hit);
    }
    return { typeId: hit.type.id, label: hit.type.name, zone: item.zone, floor: item.floor, uniqueCode: item.uniqueCode, isNew: hit.isNew, source: hit.source };
  });
  return { newZones, newDeviceTypes, deviceInstances, matchedTypes: [...matched.values()] };
}

let importCounter = 0;
const importId = (prefix: string) => {
  importCounter += 1;
  return `${prefix}-xls-${importCounter}-${randomBase36(5)}`;
};

export const IMPORT_ROW_WIDTH = 8;

/** The new project's document: the plan's zones, their floors and the devices in rows of eight. */
export function buildImportedProject(plan: ImportPlan): ProjectBundle {
  const zones = plan.newZones.map((zone) => ({ id: importId("zone"), name: zone.name, floor: zone.floor, code: zone.code }));
  const floorNames = [...new Set(plan.newZones.map((zone) => zone.floor.trim()).filter((name) => name !== ""))];
  const floors = floorNames.map((name) => ({ id: importId("floor"), name, code: "" }));
  // A zone name may stand on several floors: each device also names its own zone's id.
  const zoneIds = new Map(zones.map((zone) => [zoneKey(zone.name, zone.floor), zone.id]));
  const devices = plan.deviceInstances.map((planned, index) => ({
    ...newDevice({
      id: importId("dev"),
      typeId: planned.typeId,
      label: planned.label,
      x: 60 + (index % IMPORT_ROW_WIDTH) * 160,
      y: 60 + Math.floor(index / IMPORT_ROW_WIDTH) * 100,
      zone: planned.zone,
      zoneId: zoneIds.get(zoneKey(planned.zone, planned.floor)) ?? null,
    }),
    uniqueCode: planned.uniqueCode,
    onSchematic: false,
  }));
  return { ...emptyProjectBundle(), zones, floors, devices };
}

/** Refuses more device rows than a project may hold: cutting would lose rows without a word. */
export function checkDeviceCount(parsed: ParsedWorkbook): void {
  if (parsed.items.length > IMPORT_LIST_LIMIT) throw new ExcelImportError(unreadableFileMessage());
  if (parsed.items.length === 0) throw new ExcelImportError(noDevicesMessage(parsed.sheetName));
}

/** The blank standard form, as a workbook and its file name. */
export async function standardWorkbookTemplate(): Promise<{ workbook: Workbook; fileName: string }> {
  const { default: ExcelJS } = await import("exceljs");
  const workbook = new ExcelJS.Workbook();
  const sheet = workbook.addWorksheet(STANDARD_SHEET_NAME);
  sheet.addRow([...STANDARD_HEADERS]).font = { bold: true };
  sheet.addRow(["SW-24P-POE", "Sala Regia", "Piano 1", "SR", "SALA-01-SW-01", "Switch 24 porte PoE", "Generic"]);
  sheet.addRow(["AP-100", "Corridoio", "Piano 1", "COR", "", "Access Point Wi-Fi", "Ubiquiti"]);
  STANDARD_HEADERS.forEach((header, index) => {
    sheet.getColumn(index + 1).width = Math.max(14, header.length + 4);
  });
  return { workbook, fileName: translate("Modello import dispositivi.xlsx") };
}

const XLSX_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

/** Offers the blank standard form for download. */
export async function writeStandardWorkbookTemplate(): Promise<void> {
  const { workbook, fileName } = await standardWorkbookTemplate();
  const buffer = await workbook.xlsx.writeBuffer();
  await saveFileAs(new Blob([buffer], { type: XLSX_TYPE }), fileName, { extensions: ["xlsx"] });
}
