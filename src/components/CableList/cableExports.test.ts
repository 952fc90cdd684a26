import ExcelJS from "exceljs";
import { describe, expect, it } from "vitest";
import { createDrawingRecord } from "../../drawing/drawingRecord";
import { readCsv } from "../../exports/csv.fixture";
import { connection, device, deviceType, port, typeLookup } from "../../exports/dxf/dxf.fixture";
import { getPortTypes } from "../../library/signalTypes";
import type { CableRoute, Floor, Zone } from "../../model/catalogRecords";
import type { Connection, Device } from "../../model/records";
import { buildCableRows, CABLE_COLUMNS, cellText, columnLabel, codeNumber, filterFields, groupedRows, matchingRule, orderedRows, sortRows, type CableRow, type RowRule } from "./cableColumns";
import { cableListColumns, cableListCsv, cableScheduleCsv, cableScheduleXlsxBytes } from "./cableExports";
import { incrementalCableRows } from "./useCableRows";

const types = [
  deviceType("cam", { ports: [port("eth", "left", 0.5, "lan", { connector: "rj45" }), port("hdmi", "right", 0.5, "video")] }),
  deviceType("sw", { partNumber: "SW-24", ports: [port("1", "bottom", 0.2), port("2", "bottom", 0.4), port("3", "bottom", 0.6)] }),
];
const typeOf = typeLookup(types);
const zones: Zone[] = [
  { id: "z-sala", name: "Sala", floor: "Piano terra", code: " sl " },
  { id: "z-regia", name: "Regia tecnica", floor: "Primo piano" },
];
const floors: Floor[] = [
  { id: "f1", name: "Primo piano", code: "P1" },
  { id: "f0", name: "Piano terra" },
];
const devices: Device[] = [
  device("cam1", "cam", { label: "Cam 1", zoneId: "z-sala", zone: "Sala", uniqueCode: "CAM-01" }),
  device("cam2", "cam", { label: "Cam 2", zoneId: "z-sala", zone: "Sala" }),
  device("sw", "sw", { label: "Switch", zoneId: "z-regia", zone: "Regia tecnica", rackId: "r1" }),
];
const racks = [{ id: "r1", name: "Rack A", totalU: 42 }];
const physicalCableTypes = [{ id: "cat6", label: "Cat 6", code: "C6" }];

function rows(connections: Connection[], extra: Partial<Parameters<typeof buildCableRows>[0]> = {}): CableRow[] {
  return buildCableRows({ devices, connections, signalTypes: getPortTypes(), racks, zones, floors, physicalCableTypes, typeOf, ...extra });
}
const patternOf = (cell: ExcelJS.Cell) => (cell.fill as { pattern?: string } | undefined)?.pattern;
const column = (key: string) => CABLE_COLUMNS.find((entry) => entry.key === key)!;

describe("cable rows", () => {
  it.each([
    ["AV-012", 12],
    ["P1SR-S-02", 2],
    ["AV", null],
    ["", null],
    ["12-A-7b", 7],
  ])("takes the code number of %j as %j", (code, number) => expect(codeNumber(code)).toBe(number));

  it("builds the ends, zones, codes, connectors and distance of a cable, then a row per branch", () => {
    const [main, branch] = rows([
      connection("c1", "cam1.eth", "sw.1", {
        code: "AV-012",
        physicalCableTypeId: "cat6",
        notes: "n",
        lengthMeters: 12.5,
        installStatus: "posato",
        toEndpoints: [{ id: "b1", deviceId: "cam2", portId: "eth" }],
      }),
    ]);
    expect(main).toMatchObject({
      id: "c1",
      branchId: null,
      codeNumber: 12,
      signalLabel: getPortTypes().get("lan").label,
      fromConnector: expect.stringMatching(/RJ45/),
      toConnector: expect.any(String),
      zone: "Regia tecnica",
      zoneCode: "RT",
      fromZoneCode: "SL",
      toZoneCode: "RT",
      zoneFloorRank: 0,
      fromZoneLabel: "PT - Sala",
      toZoneLabel: "P1 - Regia tecnica",
      fromUniqueCode: "CAM-01",
      toPartNumber: "SW-24",
      toRackName: "Rack A",
      distanceType: "long",
      zoneRoute: "Sala → Regia tecnica",
      lengthMeters: 12.5,
      estimatedLengthLabel: "—",
      physicalCableTypeLabel: "Cat 6",
      effectiveStatusLabel: "Posato",
    });
    expect(cellText(main!, column("from"))).toBe("Cam 1 · eth");
    expect(cellText(main!, column("installStatus"))).toBe("Posato");
    expect(cellText(main!, column("slackMeters"))).toBe("");
    // The branch repeats the code and the from end, and ends at its own device.
    expect(branch).toMatchObject({ id: "c1:branch:b1", branchId: "b1", isBranchRow: true, code: "AV-012", distanceType: "short", zoneRoute: "Sala (locale)" });
    expect([cellText(branch!, column("from")), cellText(branch!, column("to"))]).toEqual(["Cam 1 · eth", "Cam 2 · eth"]);
  });

  it.each<[string, Partial<Connection>, string, string]>([
    ["a spare end with a zone", { spare: true, toDeviceId: null, toPortId: null, toZoneId: "z-regia" }, "Spare zona", "Regia tecnica"],
    ["a deleted device", { toDeviceId: "gone", toPortId: "p9" }, "(dispositivo eliminato) · p9", ""],
    ["a missing port", { toPortId: "nope" }, "Switch · [PORTA MANCANTE]", "Regia tecnica"],
  ])("shows %s at its end", (_name, fields, to, zone) => {
    const [row] = rows([connection("c", "cam1.eth", "sw.1", fields)]);
    expect(cellText(row!, column("to")).replace(/ · $/, "")).toBe(to);
    expect(row!.toZone).toBe(zone);
  });

  it("estimates the length on the plan through the shared route between the zones, naming it", () => {
    const drawing = { ...createDrawingRecord({ sourceType: "dxf", width: 1000, height: 1000, name: "d" }), id: "d1", units: "m", scale: 0.01 };
    const placed = [
      device("a", "cam", { zone: "A", layoutDrawingId: "d1", layoutX: 0, layoutY: 0 }),
      device("b", "cam", { zone: "B", layoutDrawingId: "d1", layoutX: 300, layoutY: 400 }),
    ];
    const route: CableRoute = { id: "r", drawingId: "d1", name: "Dorsale", points: [{ x: 0, y: 100 }, { x: 300, y: 100 }], fromZone: "B", toZone: "A", signalTypes: ["video"] };
    const [row] = buildCableRows({
      devices: placed,
      connections: [connection("c", "a.eth", "b.eth")],
      signalTypes: getPortTypes(),
      racks: [],
      zones: [],
      floors: [],
      physicalCableTypes: [],
      typeOf,
      drawings: [drawing],
      layoutRoutes: [route],
    });
    expect([row!.estimatedLengthMeters, row!.estimatedLengthLabel]).toEqual([7, "7.0 m (via Dorsale)"]);
  });

  it("offers the filter fields in order, then every other column but the distance label", () => {
    const keys = filterFields().map((field) => field.key);
    expect(keys.slice(0, 12)).toEqual(["distanceType", "installStatus", "terminationStatus", "testStatus", "signalLabel", "fromZone", "toZone", "revision", "installer", "route", "notes", "code"]);
    expect(keys).not.toContain("distanceLabel");
    expect(new Set(keys).size).toBe(keys.length);
    expect(CABLE_COLUMNS.filter((entry) => !keys.includes(entry.key)).map((entry) => entry.key)).toEqual(["distanceLabel"]);
  });
});

describe("rows kept between edits", () => {
  it("builds again only the rows of a changed cable, and every row when a device changes", () => {
    const build = incrementalCableRows();
    const inputs = { devices, zones, racks, floors, physicalCableTypes, signalTypes: getPortTypes(), drawings: [], layoutRoutes: [], layoutFloors: [], junctions: [] };
    const c1 = connection("c1", "cam1.eth", "sw.1", { code: "AV-1", toEndpoints: [{ id: "b1", deviceId: "cam2", portId: "eth" }] });
    const c2 = connection("c2", "cam2.hdmi", "cam1.hdmi", { code: "AV-2", type: "video" });
    const before = build([c1, c2], inputs);
    expect(before.map((row) => row.id)).toEqual(["c1", "c1:branch:b1", "c2"]);
    const edited = { ...c1, code: "AV-9" };
    const after = build([edited, c2], inputs);
    expect(after.map((row) => row.code)).toEqual(["AV-9", "AV-9", "AV-2"]);
    expect(after[2]).toBe(before[2]);
    expect(build([edited, c2], { ...inputs, devices: [...devices] })[2]).not.toBe(before[2]);
  });
});

describe("order, groups and rules", () => {
  const list = rows([
    connection("c3", "cam1.eth", "sw.1", { code: "P2TEC-03" }),
    connection("c1", "cam1.hdmi", "cam2.hdmi", { code: "P1SR-01", type: "video" }),
    connection("c0", "cam2.eth", "sw.2", { code: "AV" }),
    connection("c2", "cam1.eth", "sw.3", { code: "P1SR-S-02", notes: "Da VERIFICARE" }),
  ]);

  it("sorts by code number (none as 0) and by code text in natural order, either way", () => {
    const codes = (entries: ReturnType<typeof orderedRows>) => entries.map((entry) => (entry.kind === "row" ? entry.row.code : `[${entry.label}]`));
    expect(codes(orderedRows(list))).toEqual(["AV", "P1SR-01", "P1SR-S-02", "P2TEC-03"]);
    expect(codes(orderedRows(list, "none", "code", "desc"))).toEqual(["P2TEC-03", "P1SR-S-02", "P1SR-01", "AV"]);
    expect(codes(orderedRows(list, "none", "from"))).toEqual(["P2TEC-03", "P1SR-01", "P1SR-S-02", "AV"]);
  });

  it("groups zones by their lowest code number, and other groupings by name, each with its header", () => {
    const codes = (entries: ReturnType<typeof orderedRows>) => entries.map((entry) => (entry.kind === "row" ? entry.row.code : `[${entry.label}]`));
    expect(codes(orderedRows(list, "zone"))).toEqual(["[Sala]", "P1SR-01", "[Regia tecnica]", "AV", "P1SR-S-02", "P2TEC-03"]);
    expect(codes(orderedRows(list, "rack"))).toEqual(["[Nessun rack]", "AV", "P1SR-01", "P1SR-S-02", "P2TEC-03"]);
    expect(codes(orderedRows(list, "installStatus"))[0]).toBe("[Non specificato]");
  });

  it.each([
    ["from", "asc", "none"],
    ["from", "desc", "zone"],
    ["signalLabel", "desc", "rack"],
    ["codeNumber", "asc", "zoneRoute"],
  ] as const)("filters rows sorted once by %s %s (grouped by %s) into the order sorting the filtered rows gives", (key, direction, groupBy) => {
    // Ties on the key (three rows from cam1) must keep the same order either way.
    const kept = (row: CableRow) => row.code !== "P1SR-01";
    const ids = (entries: ReturnType<typeof orderedRows>) => entries.map((entry) => (entry.kind === "row" ? entry.row.id : `[${entry.label} ${entry.count}]`));
    expect(ids(groupedRows(sortRows(list, key, direction).filter(kept), groupBy))).toEqual(ids(orderedRows(list.filter(kept), groupBy, key, direction)));
  });

  it("applies the first enabled rule with a field and a value that the row meets", () => {
    const row = list.find((entry) => entry.code === "P1SR-S-02")!;
    const rule = (fields: Partial<RowRule>): RowRule => ({ enabled: true, field: "notes", operator: "contains", value: "verific", color: "#ef4444", effect: "fill", ...fields });
    expect(matchingRule(row, [rule({ enabled: false }), rule({ value: "" }), rule({ color: "#22c55e" })])?.color).toBe("#22c55e");
    expect(matchingRule(row, [rule({ operator: "equals" })])).toBeNull();
    expect(matchingRule(row, [rule({ operator: "equals", value: "da verificare" })])).not.toBeNull();
    expect(matchingRule(row, [rule({ field: "from", operator: "equals", value: "cam 1 · eth" })])).not.toBeNull();
  });

  it("writes the schedule as CSV with group headers, read back as the same cells", () => {
    const columns = [column("code"), column("notes"), column("from")];
    const back = readCsv(cableScheduleCsv(list, columns, { groupBy: "zone" }));
    expect(back[0]).toEqual(["Codice", "Note", "Da"]);
    expect(back[1]).toEqual(["— Sala —"]);
    expect(back[2]).toEqual(["P1SR-01", "", "Cam 1 · hdmi"]);
    expect(back).toHaveLength(7);
  });
});

describe("the cable list", () => {
  it("keeps the cables between devices of the zone, by code number, in the list's columns", () => {
    const connections = [connection("a", "cam1.eth", "sw.1", { code: "X-2" }), connection("b", "cam1.hdmi", "cam2.hdmi", { code: "X-1;=bad", type: "video" })];
    const back = readCsv(cableListCsv({ devices, connections, zoneFilter: ["z-sala"], zones, racks, floors, physicalCableTypes, signalTypes: getPortTypes(), typeOf }));
    expect(back[0]).toEqual(cableListColumns().map(columnLabel));
    expect(back.slice(1).map((cells) => cells[0])).toEqual(["X-1;=bad"]);
    expect(cableListColumns().map((entry) => entry.key)).toEqual([
      "code", "signalLabel", "fromConnector", "toConnector", "from", "to", "fromZone", "toZone", "zoneCode", "fromZoneCode", "toZoneCode",
      "fromPartNumber", "toPartNumber", "fromRackName", "toRackName", "maxLengthMeters", "lengthMeters", "installStatus", "segments", "testStatus", "notes",
    ]);
  });
});

describe("the XLSX workbook", () => {
  const png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
  const list = rows([
    connection("c1", "cam1.eth", "sw.1", { code: "A-1", lengthMeters: 12.5, notes: "=1+1" }),
    connection("c2", "cam1.eth", "sw.2", { code: "A-2", notes: "guasto" }),
    connection("c3", "cam2.eth", "sw.3", { code: "A-3", notes: "x" }),
    connection("c4", "cam1.hdmi", "cam2.hdmi", { code: "A-4", type: "video" }),
  ]);
  const columns = [column("code"), column("lengthMeters"), column("notes")];
  const rules: RowRule[] = [
    { enabled: true, field: "notes", operator: "contains", value: "guasto", color: "#ef4444", effect: "fill" },
    { enabled: true, field: "code", operator: "equals", value: "a-3", color: "#3b82f6", effect: "underline" },
    { enabled: true, field: "code", operator: "equals", value: "a-4", color: "#22c55e", effect: "text" },
  ];

  async function read(title: Parameters<typeof cableScheduleXlsxBytes>[2], groupBy: "none" | "zone" = "zone") {
    const workbook = new ExcelJS.Workbook();
    await workbook.xlsx.load(await cableScheduleXlsxBytes(list, columns, title, rules, { groupBy }));
    return workbook;
  }

  it("writes the title, the frozen header with its filter, group rows, stripes counting data rows, rule effects, numbers and widths", async () => {
    const workbook = await read({ documentType: "", projectName: "Villa", client: "Rossi" });
    expect(workbook.creator).toBe("Zunta");
    const sheet = workbook.getWorksheet("Cable Schedule")!;
    expect(sheet.views[0]).toMatchObject({ state: "frozen", ySplit: 4 });
    expect(sheet.autoFilter).toBe("A4:C4");
    expect(sheet.getCell("A1").value).toBe("Cable Schedule");
    expect(sheet.getCell("A1").font).toMatchObject({ bold: true, size: 16, color: { argb: "FF0F172A" } });
    expect(sheet.getCell("A2").value).toBe("Villa — Rossi");
    expect(sheet.getRow(4).values).toEqual([undefined, "Codice", "Lunghezza (m)", "Note"]);
    expect(sheet.getCell("A4").fill).toMatchObject({ fgColor: { argb: "FF1D4ED8" } });
    // Rows: 5 [Regia tecnica], 6 A-1, 7 A-2, 8 A-3; 9 [Sala], 10 A-4. Stripes on the 2nd and 4th data rows.
    expect(sheet.getCell("A5").value).toBe("Regia tecnica");
    expect(sheet.getCell("A5").isMerged).toBe(true);
    expect(sheet.getCell("A5").fill).toMatchObject({ fgColor: { argb: "FFCBD5E1" } });
    expect(sheet.getCell("A9").value).toBe("Sala");
    expect(patternOf(sheet.getCell("A6"))).not.toBe("solid");
    expect(sheet.getCell("B6").value).toBe(12.5);
    expect(sheet.getCell("B6").alignment).toMatchObject({ horizontal: "right" });
    expect(sheet.getCell("C6").value).toBe("=1+1");
    expect(sheet.getCell("C6").type).toBe(ExcelJS.ValueType.String);
    expect(sheet.getCell("C6").alignment).toMatchObject({ wrapText: true });
    expect(sheet.getCell("A7").fill).toMatchObject({ fgColor: { argb: "FFEF4444" } });
    expect(sheet.getCell("A8").border.bottom).toMatchObject({ style: "medium", color: { argb: "FF3B82F6" } });
    expect(patternOf(sheet.getCell("A8"))).not.toBe("solid");
    expect(sheet.getCell("A10").font).toMatchObject({ color: { argb: "FF22C55E" } });
    expect(sheet.getCell("A10").fill).toMatchObject({ fgColor: { argb: "FFF1F5F9" } });
    expect(sheet.getColumn(1).width).toBe(10);
    expect(sheet.getColumn(2).width).toBe("Lunghezza (m)".length + 3);
  });

  it("puts the logo at the top left and the title in C1", async () => {
    const workbook = await read({ documentType: "Elenco cavi", logoDataUrl: png }, "none");
    const sheet = workbook.getWorksheet("Cable Schedule")!;
    expect(sheet.getCell("C1").value).toBe("Elenco cavi");
    expect(sheet.getCell("A1").value).toBeNull();
    expect(sheet.getImages()).toHaveLength(1);
    expect(sheet.getImages()[0]!.range.tl).toMatchObject({ nativeCol: 0, nativeRow: 0 });
  });
});
