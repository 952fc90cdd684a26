import { describe, expect, it } from "vitest";
import type { PhysicalCableType, Zone } from "../model/catalogRecords";
import type { CableCodeTemplate, Connection, Device } from "../model/records";
import {
  applyCodeRegeneration,
  codeForNewConnection,
  codesForNewCables,
  defaultCodeTemplate,
  generateTemplateCode,
  planCodeRegeneration,
  previewTemplateCode,
  validateCodeTemplate,
} from "./cableCodeTemplates";

const ZONES: Zone[] = [
  { id: "z-ctr", name: "Centrale", code: "ctr" },
  { id: "z-tec", name: "Tecnico", code: "TEC" },
  { id: "z-none", name: "Senza codice" },
];
const TYPES: PhysicalCableType[] = [{ id: "pct-lan", label: "RJ45", code: "LAN" }];
const devices: Device[] = [
  { id: "cam", typeId: "t", label: "Cam", x: 0, y: 0, zone: "Centrale", zoneId: "z-ctr", uniqueCode: "CAM01" },
  { id: "sw", typeId: "t", label: "Switch", x: 0, y: 0, zone: "Tecnico", zoneId: "z-tec", uniqueCode: "SW01" },
  { id: "orphan", typeId: "t", label: "Orphan", x: 0, y: 0, zone: "Senza codice", zoneId: "z-none" },
];
const cable = (id: string, from: string, to: string, fields: Partial<Connection> = {}): Connection => ({
  id,
  code: "",
  type: "lan",
  fromDeviceId: from,
  fromPortId: "p",
  toDeviceId: to,
  toPortId: "p",
  physicalCableTypeId: "pct-lan",
  ...fields,
});
const lookups = { devices, zonesCatalog: ZONES, cableTypes: TYPES };
const context = { cableType: { code: "LAN" }, sourceZone: { code: "CTR" } };

describe("template validation", () => {
  it.each<[string, unknown, string[]]>([
    ["no tokens", { tokens: [], separator: "-", pad: 2 }, ["empty-template"]],
    ["no template", null, ["empty-template"]],
    ["unknown, repeated and a bad separator, in that order", { tokens: ["N", "FOO", "N", "TYPE", "TYPE"], separator: "+", pad: 2 }, [
      "unknown-token",
      "duplicate-token",
      "duplicate-token",
      "bad-separator",
    ]],
    ["the default", defaultCodeTemplate(), []],
    ["the empty separator", { tokens: ["TYPE"], separator: "", pad: 2 }, []],
  ])("%s", (_name, template, codes) => {
    expect(validateCodeTemplate(template).errors.map((error) => error.code)).toEqual(codes);
  });

  it("names a repeated token by its label", () => {
    expect(validateCodeTemplate({ tokens: ["SRC_ZONE", "SRC_ZONE"], separator: "-", pad: 2 }).errors[0]!.message).toBe("\"Zona partenza\" è usato più di una volta.");
  });
});

describe("template codes", () => {
  it("numbers after the highest matching code", () => {
    const result = generateTemplateCode({ template: defaultCodeTemplate(), context, existingCodes: ["CTR-LAN-01", "CTR-LAN-07", "CTR-LAN-X9", "TEC-LAN-12"] });
    expect(result).toMatchObject({ ok: true, code: "CTR-LAN-08", progressive: 8, series: "CTR-LAN" });
  });

  it("honours the padding and a number in the middle of the code", () => {
    const template: CableCodeTemplate = { tokens: ["TYPE", "N", "SRC_ZONE"], separator: ".", pad: 3 };
    expect(generateTemplateCode({ template, context, existingCodes: ["LAN.004.CTR"] })).toMatchObject({ code: "LAN.005.CTR" });
  });

  it("refuses a code without number that exists already", () => {
    const result = generateTemplateCode({ template: { tokens: ["SRC_ZONE", "TYPE"], separator: "-", pad: 2 }, context, existingCodes: ["CTR-LAN"] });
    expect(result).toEqual({
      ok: false,
      errors: [
        {
          code: "duplicate-code",
          value: "CTR-LAN",
          message: "La sigla \"CTR-LAN\" esiste già. Aggiungi il progressivo alla sigla, oppure distingui i componenti (zona, dispositivo, tipo).",
        },
      ],
    });
  });

  it("previews the sample after three numbers", () => {
    expect(previewTemplateCode(defaultCodeTemplate())).toMatchObject({ ok: true, code: "CTR-LAN-04" });
    expect(previewTemplateCode({ tokens: ["DST_DEVICE", "SRC_DEVICE"], separator: "_", pad: 2 })).toMatchObject({ ok: true, code: "SW01_CAM01" });
  });

  it.each<[string, Connection, Partial<ReturnType<typeof codeForNewConnection>>]>([
    ["a cable from a coded zone", cable("c", "cam", "sw"), { ok: true, code: "CTR-LAN-01" }],
    ["a cable whose source zone has no code", cable("c", "orphan", "sw"), {
      ok: false,
      reason: "missing-token-value",
      token: "SRC_ZONE",
      message: "Impossibile creare il cavo: manca il codice per \"Zona partenza\".",
    }],
    ["a cable whose type has no code", cable("c", "cam", "sw", { physicalCableTypeId: "pct-new" }), { ok: true, code: "CTR-LAN-01" }],
    ["a cable without type or signal type", cable("c", "cam", "sw", { physicalCableTypeId: null, type: "" }), {
      ok: false,
      reason: "missing-token-value",
      message: "Impossibile creare il cavo: manca il codice del tipo di cavo.",
    }],
  ])("codes %s", (_name, connection, expected) => {
    expect(codeForNewConnection({ ...lookups, template: defaultCodeTemplate(), connection, existingCodes: [] })).toMatchObject(expected);
  });

  it("uses the signal type when the cable has no physical type, and the spare cable's zones", () => {
    const spare = cable("s", "", "", { spare: true, fromDeviceId: null, toDeviceId: null, fromZone: "Centrale", toZone: "Tecnico", fromZoneId: "z-ctr", toZoneId: "z-tec", physicalCableTypeId: null, type: "dante" });
    const template: CableCodeTemplate = { tokens: ["SRC_ZONE", "DST_ZONE", "TYPE", "N"], separator: "-", pad: 2 };
    expect(codeForNewConnection({ ...lookups, template, connection: spare, existingCodes: [] })).toMatchObject({ ok: true, code: "CTR-TEC-DANTE-01" });
  });

  it("gives cables created together consecutive numbers, and stops at the first failure", () => {
    const spares = [cable("a", "cam", "sw"), cable("b", "cam", "sw")];
    expect(codesForNewCables(defaultCodeTemplate(), spares, { ...lookups, existingCodes: ["CTR-LAN-03"] })).toEqual({ ok: true, codes: ["CTR-LAN-04", "CTR-LAN-05"] });
    const failing = codesForNewCables({ tokens: ["SRC_ZONE", "TYPE"], separator: "-", pad: 2 }, spares, { ...lookups, existingCodes: [] });
    expect(failing).toMatchObject({ ok: false, reason: "duplicate-code", collisionCode: "CTR-LAN", message: "Impossibile creare il cavo: la sigla \"CTR-LAN\" è già utilizzata." });
  });
});

describe("numbers of cables coded together", () => {
  // Each case: existing codes that only partly match the series, and the three codes that follow.
  it.each<[string, CableCodeTemplate, string[], string[]]>([
    ["the number first", { tokens: ["N", "SRC_ZONE", "TYPE"], separator: "-", pad: 2 }, ["07-CTR-LAN", "9-CTR-LANX", "x12-CTR-LAN", "08-TEC-LAN"], ["08-CTR-LAN", "09-CTR-LAN", "10-CTR-LAN"]],
    ["the number between digits, no separator", { tokens: ["SRC_DEVICE", "N", "TYPE"], separator: "", pad: 1 }, ["CAM0112LAN", "CAM0199LANX", "AM0150LAN"], ["CAM0113LAN", "CAM0114LAN", "CAM0115LAN"]],
    ["the number in the middle", { tokens: ["SRC_ZONE", "N", "DST_ZONE"], separator: ".", pad: 3 }, ["CTR.041.TEC", "CTR.5.TEC", "CTR.7X.TEC", "CTR.099.TECX", "CTR..TEC"], ["CTR.042.TEC", "CTR.043.TEC", "CTR.044.TEC"]],
    ["the number last", defaultCodeTemplate(), ["CTR-LAN-1", "CTR-LAN-010", "CTR-LAN-", "CTR-LAN-3-4"], ["CTR-LAN-11", "CTR-LAN-12", "CTR-LAN-13"]],
  ])("follow the highest existing number with %s", (_name, template, existingCodes, expected) => {
    const cables = ["a", "b", "c"].map((id) => cable(id, "cam", "sw"));
    expect(codesForNewCables(template, cables, { ...lookups, existingCodes })).toEqual({ ok: true, codes: expected });
  });
});

describe("regeneration plans", () => {
  const settings = { cableCodeTemplate: null };
  const spare = (id: string, code: string): Connection => ({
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
  });

  it("renumbers the classic codes in list order and applies them", () => {
    const connections = [spare("a", "X-05"), spare("b", "X-01"), spare("c", "X-09")];
    const zones = [{ id: "z-x", name: "Xeno", cablePrefix: "X" }];
    const plan = planCodeRegeneration({ connections, devices: [], zonesCatalog: zones, floorsCatalog: [], cableTypes: [], settings: { ...settings, localCableTagEnabled: false } });
    expect(plan.proposals.map((proposal) => proposal.newCode)).toEqual(["X-01", "X-02", "X-03"]);
    expect(plan).toMatchObject({ ok: true, usesProgressive: true, examples: [{ oldCode: "X-05", newCode: "X-01" }, { oldCode: "X-01", newCode: "X-02" }, { oldCode: "X-09", newCode: "X-03" }] });
    const applied = applyCodeRegeneration(connections, plan);
    expect(applied.ok && applied.connections.map((connection) => connection.code)).toEqual(["X-01", "X-02", "X-03"]);
  });

  it.each<[string, CableCodeTemplate, string[]]>([
    ["the number first", { tokens: ["N", "SRC_ZONE"], separator: "-", pad: 2 }, ["01-CTR", "01-TEC", "02-CTR", "02-TEC", "03-CTR"]],
    ["device codes with digits, no separator", { tokens: ["SRC_DEVICE", "N", "TYPE"], separator: "", pad: 1 }, ["CAM011LAN", "SW011LAN", "CAM012LAN", "SW012LAN", "CAM013LAN"]],
    ["the number in the middle", { tokens: ["SRC_ZONE", "N", "DST_ZONE"], separator: "/", pad: 0 }, ["CTR/1/TEC", "TEC/1/CTR", "CTR/2/TEC", "TEC/2/CTR", "CTR/3/TEC"]],
  ])("numbers each series of a template plan on its own, with %s", (_name, template, expected) => {
    const connections = ["a", "b", "c", "d", "e"].map((id, i) => (i % 2 === 0 ? cable(id, "cam", "sw") : cable(id, "sw", "cam")));
    const plan = planCodeRegeneration({ connections, ...lookups, floorsCatalog: [], settings: { cableCodeTemplate: template } });
    expect(plan).toMatchObject({ ok: true, collisions: [], missing: [] });
    expect(plan.proposals.map((proposal) => proposal.newCode)).toEqual(expected);
  });

  it("lists a collision and missing data, and such a plan changes nothing", () => {
    const connections = [cable("a", "cam", "sw", { code: "OLD-1" }), cable("b", "cam", "sw", { code: "OLD-2" }), cable("c", "orphan", "sw", { code: "OLD-3" })];
    const plan = planCodeRegeneration({
      connections,
      ...lookups,
      floorsCatalog: [],
      settings: { cableCodeTemplate: { tokens: ["SRC_ZONE", "TYPE"], separator: "-", pad: 2 } },
    });
    expect(plan.ok).toBe(false);
    expect(plan.usesProgressive).toBe(false);
    expect(plan.collisions).toEqual([{ connectionId: "b", oldCode: "OLD-2", value: "CTR-LAN", message: expect.stringContaining("CTR-LAN") }]);
    expect(plan.missing.map((entry) => entry.connectionId)).toEqual(["c"]);
    expect(applyCodeRegeneration(connections, plan)).toEqual({ ok: false, connections, reason: "plan-not-applicable" });
  });
});
