import { describe, expect, it } from "vitest";
import { defaultCodeFormat } from "../model/bundle";
import type { Floor, Zone } from "../model/catalogRecords";
import type { CodeFormatPart, Connection, Device } from "../model/records";
import { NO_ZONE_KEY } from "../model/zoneKeys";
import {
  cableZones,
  codeFormatExample,
  codeFormatPartValue,
  newCableCode,
  nextCableCode,
  regenerateClassicCodes,
  retagLocalCodes,
  zoneCablePrefix,
  type ClassicCodeSettings,
} from "./cableCodes";

const ZONES: Zone[] = [
  { id: "z-sr", name: "Sala Regia", floor: "Piano 1" },
  { id: "z-ct", name: "Cucina Tecnica", floor: "Piano 1", code: "KT" },
  { id: "z-x", name: "Xeno", cablePrefix: "x" },
];
const FLOORS: Floor[] = [{ id: "f-1", name: "Piano 1", code: "P1" }];
const catalogs = { zones: ZONES, floors: FLOORS };
const classic = (fields: Partial<ClassicCodeSettings> = {}): ClassicCodeSettings => ({ mode: "zone", localTagEnabled: true, codeFormat: defaultCodeFormat(), blockSize: 50, ...fields });
const codes = (...list: string[]) => list.map((code) => ({ code }));
const into = (toZone: string, toZoneId: string | null, fromZone = "Altrove", fromZoneId: string | null = null) => ({ fromZone, toZone, fromZoneId, toZoneId });
const srLocal = into("Sala Regia", "z-sr", "Sala Regia", "z-sr");

describe("format parts and prefixes", () => {
  it.each([
    ["Sala Regia", "initials", undefined, "SR"],
    ["Piano 1", "initials", undefined, "P1"],
    ["Uno Due Tre Quattro", "initials", undefined, "UDT"],
    ["magazzino", "initials", undefined, "MA"],
    ["  sala ", "firstLetter", undefined, "S"],
    ["Sala Regia", "manual", { code: " kr " }, "KR"],
    ["Sala Regia", "manual", { code: "  " }, "SR"],
  ])("%s as %s gives its value", (name, style, record, value) => {
    expect(codeFormatPartValue(name, style, record)).toBe(value);
  });

  it("builds the prefix from the format, or the zone's own prefix whatever the format", () => {
    expect(zoneCablePrefix("Sala Regia", defaultCodeFormat(), ZONES, FLOORS)).toBe("P1SR");
    const manual: CodeFormatPart[] = [
      { source: "floor", style: "manual" },
      { source: "zone", style: "manual" },
    ];
    expect(zoneCablePrefix("Cucina Tecnica", manual, ZONES, FLOORS, "z-ct")).toBe("P1KT");
    expect(zoneCablePrefix("Xeno", manual, [...ZONES, { id: "z-ab", name: "AB", cablePrefix: "ab " }], FLOORS, "z-ab")).toBe("AB");
    expect(zoneCablePrefix("", defaultCodeFormat(), ZONES, FLOORS)).toBe("ND");
    expect(zoneCablePrefix("Sala Regia", [], ZONES, FLOORS)).toBe("");
  });

  it("shows the format on the sample zone", () => {
    expect(codeFormatExample(defaultCodeFormat())).toBe("P1SR-01");
    expect(codeFormatExample([])).toBe("-01");
    expect(codeFormatExample([{ source: "zone", style: "firstLetter" }])).toBe("S-01");
  });
});

describe("the classic next code", () => {
  it("numbers one sequence per destination prefix, local cables tagged", () => {
    expect(nextCableCode([], srLocal, classic(), catalogs)).toBe("P1SR-S-01");
    expect(nextCableCode([], srLocal, classic({ localTagEnabled: false }), catalogs)).toBe("P1SR-01");
    const first = nextCableCode([], into("Sala Regia", "z-sr", "Cucina Tecnica", "z-ct"), classic(), catalogs);
    expect(first).toBe("P1SR-01");
    expect(nextCableCode(codes(first), srLocal, classic(), catalogs)).toBe("P1SR-S-02");
  });

  it("gives a destination without zone the ND prefix and a zone's own prefix precedence", () => {
    expect(nextCableCode([], into("", null), classic(), catalogs)).toBe("ND-01");
    expect(nextCableCode([], into("Xeno", "z-x"), classic(), catalogs)).toBe("X-01");
  });

  it("starts at the zone's start number, 0 behaving as 1", () => {
    const hundred = { zones: [{ ...ZONES[0]!, cableStartNumber: 100 }], floors: FLOORS };
    expect(nextCableCode(codes("P1SR-01", "P1SR-02"), into("Sala Regia", "z-sr"), classic(), hundred)).toBe("P1SR-100");
    const zero = { zones: [{ ...ZONES[0]!, cableStartNumber: 0 }], floors: FLOORS };
    expect(nextCableCode([], into("Sala Regia", "z-sr"), classic(), zero)).toBe("P1SR-01");
  });

  it("reserves a block per prefix in triciclo mode", () => {
    const zones = ["A", "B", "C"].map((name) => ({ id: `z-${name}`, name, cablePrefix: name }));
    const triciclo = classic({ mode: "triciclo" });
    expect(nextCableCode(codes("A-01", "B-51"), into("C", "z-C"), triciclo, { zones, floors: [] })).toBe("C-101");
    expect(nextCableCode(codes("A-01", "B-51"), into("A", "z-A"), triciclo, { zones, floors: [] })).toBe("A-02");
  });

  it("takes a new cable's zones from the zone filter's only zone, else from its devices", () => {
    const devices: Device[] = [
      { id: "d1", typeId: "t", label: "", x: 0, y: 0, zone: "Cucina Tecnica", zoneId: "z-ct" },
      { id: "d2", typeId: "t", label: "", x: 0, y: 0, zone: "Cucina Tecnica", zoneId: "z-ct" },
    ];
    const doc = { devices, zoneFilter: ["z-sr"], cableNumberingMode: "zone" as const, localCableTagEnabled: true, codeFormat: defaultCodeFormat(), tricicloBlockSize: 50 };
    const ends = { fromDeviceId: "d1", toDeviceId: "d2" };
    expect(newCableCode(doc, [], ends, catalogs)).toBe("P1SR-S-01");
    expect(newCableCode({ ...doc, zoneFilter: [NO_ZONE_KEY] }, [], ends, catalogs)).toBe("P1CT-S-01");
    expect(newCableCode({ ...doc, zoneFilter: null }, [], { ...ends, fromZone: "Xeno", toZone: "Xeno" }, catalogs)).toBe("X-S-01");
  });
});

describe("regeneration and retagging", () => {
  const cable = (id: string, code: string, fields: Partial<Connection> = {}): Connection => ({
    id,
    code,
    type: "lan",
    fromDeviceId: null,
    fromPortId: null,
    toDeviceId: null,
    toPortId: null,
    spare: true,
    fromZone: "Xeno",
    toZone: "Xeno",
    fromZoneId: "z-x",
    toZoneId: "z-x",
    ...fields,
  });

  it("numbers every prefix again in list order", () => {
    const cables = [cable("a", "X-05"), cable("b", "X-01"), cable("c", "X-09")];
    const regenerated = regenerateClassicCodes(cables, [], classic({ localTagEnabled: false }), catalogs);
    expect(regenerated.map((entry) => entry.code)).toEqual(["X-01", "X-02", "X-03"]);
  });

  // Two zones share the prefix X from different start numbers; Sala Regia and Cucina Tecnica take the format's.
  const mixedZones: Zone[] = [...ZONES, { id: "z-x100", name: "Xeno Alto", cablePrefix: "X", cableStartNumber: 100 }];
  const to = (id: string, zone: string, zoneId: string, fromZone = "Altrove") => cable(id, "", { fromZone, toZone: zone, fromZoneId: fromZone === zone ? zoneId : null, toZoneId: zoneId });
  const mixed = [
    to("a", "Xeno", "z-x"),
    to("b", "Sala Regia", "z-sr"),
    to("c", "Xeno Alto", "z-x100"),
    to("d", "Xeno", "z-x"),
    to("e", "Cucina Tecnica", "z-ct", "Cucina Tecnica"),
    to("f", "Sala Regia", "z-sr"),
    to("g", "Cucina Tecnica", "z-ct"),
    to("h", "Xeno Alto", "z-x100"),
  ];

  it.each<[ClassicCodeSettings["mode"], string[]]>([
    ["zone", ["X-01", "P1SR-01", "X-100", "X-101", "P1CT-S-01", "P1SR-02", "P1CT-02", "X-102"]],
    ["triciclo", ["X-01", "P1SR-51", "X-100", "X-101", "P1CT-S-101", "P1SR-52", "P1CT-102", "X-102"]],
  ])("regenerates mixed prefixes in %s mode as cables added one by one", (mode, expected) => {
    const settings = classic({ mode });
    const mixedCatalogs = { zones: mixedZones, floors: FLOORS };
    const regenerated = regenerateClassicCodes(mixed, [], settings, mixedCatalogs).map((entry) => entry.code);
    expect(regenerated).toEqual(expected);
    const oneByOne: string[] = [];
    for (const entry of mixed) oneByOne.push(nextCableCode(codes(...oneByOne), cableZones(entry, new Map()), settings, mixedCatalogs));
    expect(regenerated).toEqual(oneByOne);
  });

  it("keeps the list when every code stays", () => {
    const cables = [cable("a", "X-01"), cable("b", "X-02")];
    expect(regenerateClassicCodes(cables, [], classic({ localTagEnabled: false }), catalogs)).toBe(cables);
  });

  it("removes the local tag from codes of the format and leaves hand-typed codes", () => {
    const sala = { fromZone: "Sala Regia", toZone: "Sala Regia", fromZoneId: "z-sr", toZoneId: "z-sr" };
    const cables = [cable("a", "P1SR-S-03", sala), cable("b", "A MANO 7", sala)];
    const off = retagLocalCodes(cables, [], false, defaultCodeFormat(), catalogs);
    expect(off.map((entry) => entry.code)).toEqual(["P1SR-03", "A MANO 7"]);
    expect(off[1]).toBe(cables[1]);
    expect(retagLocalCodes(off, [], true, defaultCodeFormat(), catalogs).map((entry) => entry.code)).toEqual(["P1SR-S-03", "A MANO 7"]);
  });
});
