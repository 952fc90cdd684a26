import ExcelJS from "exceljs";
import { zipSync, strToU8 } from "fflate";
import { inflatingArchive } from "./testing/inflatingArchive";
import { describe, expect, it } from "vitest";
import type { DeviceType } from "../model/records";
import {
  buildImportedProject,
  buildImportPlan,
  cellText,
  checkDeviceCount,
  checkWorkbookArchive,
  loadWorkbook,
  MAX_INFLATED_BYTES,
  readStandardWorkbook,
  standardWorkbookTemplate,
  type CodeIndex,
  type ParsedWorkbook,
  type PlanLibrary,
  type PriceListRow,
} from "./standardExcelImport";

const UNREADABLE = "Impossibile leggere il file. Verifica che sia un .xlsx valido.";

async function bytesOf(workbook: ExcelJS.Workbook): Promise<Uint8Array> {
  return new Uint8Array((await workbook.xlsx.writeBuffer()));
}

async function sheetWith(rows: unknown[][], sheetName = "Dispositivi"): Promise<Uint8Array> {
  const workbook = new ExcelJS.Workbook();
  const sheet = workbook.addWorksheet(sheetName);
  sheet.addRow(["Codice prodotto", "Zona", "Piano", "Codice zona", "Codice univoco", "Descrizione", "Marca"]);
  for (const row of rows) sheet.addRow(row);
  return bytesOf(workbook);
}

const readBytes = async (bytes: Uint8Array) => readStandardWorkbook(await loadWorkbook(bytes));

const noLibrary: PlanLibrary = { types: [], typeById: () => null };

describe("cell text", () => {
  it("reads each kind of value as the import needs it", async () => {
    const workbook = new ExcelJS.Workbook();
    const sheet = workbook.addWorksheet("Dispositivi");
    sheet.addRow([
      null,
      { richText: [{ text: " AB" }, { font: { bold: true }, text: "C " }] },
      { formula: "A1&\"X\"", result: "  SW-1 " },
      { formula: "B1" },
      { formula: "1/0", result: { error: "#DIV/0!" } },
      { error: "#N/A" },
      { text: " Link ", hyperlink: "https://example.com" },
      "  padded  ",
      42,
    ]);
    // Through a file, as a user's workbook comes.
    const loaded = await loadWorkbook(await bytesOf(workbook));
    const row = loaded.getWorksheet("Dispositivi")!.getRow(1);
    expect(Array.from({ length: 9 }, (_, index) => cellText(row.getCell(index + 1)))).toEqual([
      "",
      " ABC ",
      "SW-1",
      "",
      "#DIV/0!",
      "#N/A",
      "Link",
      "padded",
      "42",
    ]);
  });
});

describe("reading the standard sheet", () => {
  it("skips the header and rows without a code; one zone name on two floors makes two zones", async () => {
    const parsed = await readBytes(
      await sheetWith([
        ["SW-1", "Sala", "Piano 1", "S1", "U1", "Switch", "Acme"],
        ["", "Sala", "Piano 1", "S1", "U2", "no code", ""],
        ["SW-1", "Sala", "Piano 2", "S2", "U3", "", ""],
        ["AP-1", "Sala", "Piano 1", "other code", "", "", ""],
        ["AP-1", "", "", "", "", "", ""],
      ]),
    );
    expect(parsed.zones).toEqual([
      { name: "Sala", floor: "Piano 1", code: "S1" },
      { name: "Sala", floor: "Piano 2", code: "S2" },
    ]);
    expect(parsed.items.map((item) => [item.code, item.zone, item.floor, item.uniqueCode])).toEqual([
      ["SW-1", "Sala", "Piano 1", "U1"],
      ["SW-1", "Sala", "Piano 2", "U3"],
      ["AP-1", "Sala", "Piano 1", ""],
      ["AP-1", "", "", ""],
    ]);
  });

  it("imports a sheet of codes only as devices without zones", async () => {
    const parsed = await readBytes(await sheetWith([["A"], ["B"]]));
    expect(parsed.zones).toEqual([]);
    const document = buildImportedProject(buildImportPlan(parsed, new Map(), [], null, noLibrary));
    expect(document.devices.map((device) => device.zone)).toEqual(["", ""]);
  });
});

describe("malformed files", () => {
  it.each([
    ["no sheet Dispositivi", async () => readBytes(await sheetWith([["A"]], "Foglio1")), 'Il file non contiene un foglio "Dispositivi".'],
    ["no code column", async () => checkDeviceCount(await readBytes(await sheetWith([["", "Sala", "P1"]]))), 'Nessun dispositivo trovato nel foglio "Dispositivi".'],
    ["a text file", () => loadWorkbook(strToU8("Codice;Zona\nA;B\n")), UNREADABLE],
    ["a truncated file", async () => loadWorkbook((await sheetWith([["A", "Sala"]])).slice(0, 900)), UNREADABLE],
    ["an archive without a workbook", () => loadWorkbook(zipSync({ "a.txt": strToU8("hello") })), UNREADABLE],
  ])("refuses %s", async (_name, read, message) => {
    await expect(read()).rejects.toThrow(message);
  });

  it("stops inflating a small archive past the bound before the workbook is loaded", () => {
    const archive = inflatingArchive();
    expect(archive.length).toBeLessThan(2 * 1024 * 1024);
    expect(() => checkWorkbookArchive(archive)).toThrow(UNREADABLE);
    // The same archive under a higher bound is sound: the bound is what refused it.
    expect(() => checkWorkbookArchive(archive, MAX_INFLATED_BYTES + 2 * 1024 * 1024)).not.toThrow();
  }, 60_000);

  it("refuses 200,001 device rows instead of cutting them", async () => {
    const workbook = new ExcelJS.Workbook();
    const sheet = workbook.addWorksheet("Dispositivi");
    sheet.addRow(["Codice prodotto"]);
    for (let index = 0; index < 200_001; index += 1) sheet.addRow([`C${index % 7}`]);
    const parsed = await readBytes(await bytesOf(workbook));
    expect(parsed.items).toHaveLength(200_001);
    expect(() => checkDeviceCount(parsed)).toThrow(UNREADABLE);
    expect(() => checkDeviceCount({ ...parsed, items: parsed.items.slice(0, 200_000) })).not.toThrow();
  }, 120_000);
});

describe("the import plan", () => {
  const parsedOf = (codes: string[]): ParsedWorkbook => ({
    sheetName: "Dispositivi",
    zones: [],
    items: codes.map((code) => ({ code, zone: "", floor: "", uniqueCode: "", description: "", brand: "Acme" })),
  });
  const libraryType = { id: "lib-1", name: "Library switch", partNumber: "LIB-1", category: "networking", ports: [] } as unknown as DeviceType;
  const orgType = { id: "org-t", name: "Known", partNumber: "x", category: "av", ports: [] } as unknown as DeviceType;
  const library: PlanLibrary = { types: [libraryType], typeById: (id) => (id === "org-t" ? orgType : null) };

  it.each([
    ["a library code without an index", "lib-1", null, { typeId: "lib-1", source: "library", isNew: false }],
    ["an index hit with the library's type", "ORG-1", new Map([["org-1", { typeId: "org-t", name: "Org name" }]]), { typeId: "org-t", label: "Org name", source: "organization" }],
    ["an index hit without a library type", "org-2", new Map([["org-2", { typeId: "stub-1", name: "" }]]), { typeId: "stub-1", label: "org-2", source: "organization" }],
    ["a library code absent from a loaded index", "LIB-1", new Map(), { typeId: "imp-xls-lib-1", source: "new", isNew: true }],
    ["a code found nowhere", "NEW-9", null, { typeId: "imp-xls-new-9", source: "new", isNew: true }],
  ] as [string, string, CodeIndex | null, object][])("looks up %s", (_name, code, index, expected) => {
    const plan = buildImportPlan(parsedOf([code]), new Map(), [], index, library);
    expect(plan.deviceInstances[0]).toMatchObject(expected);
  });

  it("makes one new type per code, with sizes, power and category from the price list", () => {
    const prices = new Map<string, PriceListRow>([
      ["x-1", { nameIta: "Cassa", descrizioneIta: "Diffusore", categoria: "Audio Video", dimensioni: "60x40", brand: "Bose", btu: "", consumo: "12,5 W" }],
      ["x-2", { nameIta: "", descrizioneIta: "", categoria: "CCTV", dimensioni: "80", brand: "", btu: "34.1 BTU", consumo: "" }],
    ]);
    const plan = buildImportPlan(parsedOf(["X-1", "x-1 ", "X-2", "X-1"]), prices, [], null, noLibrary);
    expect(plan.newDeviceTypes).toEqual([
      { id: "imp-xls-x-1", name: "Cassa", category: "av", manufacturer: "Bose", partNumber: "X-1", width: 60, height: 40, color: "#475569", ru: 0, description: "Diffusore", wattsMax: 12.5, ports: [] },
      { id: "imp-xls-x-2", name: "X-2", category: "security", manufacturer: "Acme", partNumber: "X-2", width: 100, height: 60, color: "#475569", ru: 0, description: "", wattsMax: 34.1, ports: [] },
    ]);
    expect(plan.deviceInstances.map((device) => device.typeId)).toEqual(["imp-xls-x-1", "imp-xls-x-1", "imp-xls-x-2", "imp-xls-x-1"]);
  });

  it.each([
    ["Network switch", "networking"],
    ["HOME AUTOMATION", "home-automation"],
    ["Security", "security"],
    ["cctv", "security"],
    ["Comunicazione", "communications"],
    ["communications", "communications"],
    ["video", "av"],
    ["altro", "custom"],
  ])("files the category %s under %s", (categoria, category) => {
    const prices = new Map([["c", { nameIta: "", descrizioneIta: "", categoria, dimensioni: "", brand: "", btu: "", consumo: "" }]]);
    expect(buildImportPlan(parsedOf(["C"]), prices, [], null, noLibrary).newDeviceTypes[0]!.category).toBe(category);
  });

  it("builds the project: ids, floors, zones by floor and devices in rows of eight", () => {
    const parsed: ParsedWorkbook = {
      sheetName: "Dispositivi",
      zones: [
        { name: "Sala", floor: " Piano 1 ", code: "S1" },
        { name: "Sala", floor: "Piano 2", code: "S2" },
        { name: "Hall", floor: "Piano 1", code: "H" },
      ],
      items: Array.from({ length: 10 }, (_, index) => ({
        code: "A",
        zone: "Sala",
        floor: index === 9 ? "Piano 2" : " Piano 1 ",
        uniqueCode: index === 0 ? "U0" : "",
        description: "",
        brand: "",
      })),
    };
    const document = buildImportedProject(buildImportPlan(parsed, new Map(), [], null, noLibrary));
    expect(document.zones.map((zone) => zone.id)).toEqual([expect.stringMatching(/^zone-xls-\d+-[0-9a-z]{1,5}$/), expect.any(String), expect.any(String)]);
    expect(document.floors.map((floor) => [floor.name, floor.code])).toEqual([
      ["Piano 1", ""],
      ["Piano 2", ""],
    ]);
    const positions = [0, 7, 8, 9].map((index) => [document.devices[index]!.x, document.devices[index]!.y]);
    expect(positions).toEqual([
      [60, 60],
      [1180, 60],
      [60, 160],
      [220, 160],
    ]);
    expect(document.devices[0]).toMatchObject({ id: expect.stringMatching(/^dev-xls-/), uniqueCode: "U0", onSchematic: false, rackColumn: "full", layoutRotation: 0, extraZones: [] });
    expect(document.devices[1]!.uniqueCode).toBe("");
    expect(document.devices[9]!.zoneId).toBe(document.zones[1]!.id);
    expect(document.devices[0]!.zoneId).toBe(document.zones[0]!.id);
  });
});

describe("the blank form", () => {
  it("reads back with bold headers, the examples and the widths, and imports", async () => {
    const { workbook, fileName } = await standardWorkbookTemplate();
    expect(fileName).toBe("Modello import dispositivi.xlsx");
    const loaded = await loadWorkbook(await bytesOf(workbook));
    const sheet = loaded.getWorksheet("Dispositivi")!;
    expect(sheet.getRow(1).getCell(1).font?.bold).toBe(true);
    expect(Array.from({ length: 7 }, (_, index) => sheet.getColumn(index + 1).width)).toEqual([19, 14, 14, 15, 18, 15, 14]);
    expect(cellText(sheet.getRow(2).getCell(5))).toBe("SALA-01-SW-01");
    const plan = buildImportPlan(readStandardWorkbook(loaded), new Map(), [], null, noLibrary);
    const document = buildImportedProject(plan);
    expect([document.zones.length, document.floors.length, document.devices.length, plan.newDeviceTypes.length]).toEqual([2, 1, 2, 2]);
  });
});
