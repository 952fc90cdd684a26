import { describe, expect, it } from "vitest";
import type { Actor } from "../audit/actor";
import { emptyProjectBundle } from "../model/bundle";
import type { AnyRecord } from "../model/records";
import { allSections, buildProjectTemplate, checkProjectTemplate, emptyTemplate, instantiateTemplate, type TemplateInclude } from "./projectTemplate";

const actor: Actor = { kind: "user", id: "u-1", name: "Anna" };
const time = new Date("2026-03-01T10:00:00.000Z");

function sourceDocument(): AnyRecord {
  return {
    ...emptyProjectBundle(),
    zones: [{ id: "zone-1", name: "Sala" }],
    floors: [{ id: "floor-1", name: "Piano 1" }],
    devices: [{ id: "dev-1", typeId: "t", label: "SW", commissioning: { x: 1 }, commissioningStatus: "ok", fieldData: { n: 1 } }],
    connections: [
      {
        id: "cbl-1",
        code: "C1",
        installStatus: "Posato",
        terminationStatus: "Terminato",
        labelStatus: "Etichettato",
        verifyStatus: "Verificato",
        verifiedAt: "x",
        verifiedBy: "y",
        testStatus: "pass",
        testRecords: [{ id: "test-1" }],
        segments: [
          { id: "cseg-1", startFraction: 0, endFraction: 0.5, overrides: { installStatus: "Posato" } },
          { id: "cseg-2", startFraction: 0.5, endFraction: 1, overrides: { installStatus: "Posato", physicalCableTypeId: "pct-1" } },
        ],
        toEndpoints: [{ deviceId: "dev-1", portId: "p", segments: [{ id: "cseg-3", startFraction: 0, endFraction: 1, overrides: { installStatus: "x" } }] }],
      },
    ],
    vlans: [{ id: "vlan-1" }],
    subnets: [{ id: "subnet-1" }],
    networkInterfaces: [{ id: "nif-1", ip: "10.0.0.2", observedIp: "10.0.0.9", updatedAt: "t", updatedBy: "b" }],
    switchPorts: [{ id: "sp-1" }],
    cableNumberingMode: "triciclo",
    tricicloBlockSize: 20,
    localCableTagEnabled: false,
    physicalCableTypes: [{ id: "pct-1" }],
    titleBlock: {
      drawnBy: "Studio",
      scale: "1:50",
      logoDataUrl: "data:image/png;base64,AA",
      projectName: "Villa",
      client: "Rossi",
      location: "Roma",
      date: "2026",
      revision: "B",
      drawingNumber: "7",
      orderNumber: "9",
      cadFile: "a.dwg",
      revisionNote: "n",
      customerLogoDataUrl: "data:image/png;base64,BB",
      customerLogoFileId: "file-1",
    },
    issues: [{ id: "issue-1" }],
    auditEvents: [{ id: "evt-1" }],
  };
}

const only = (...keys: (keyof TemplateInclude)[]): TemplateInclude =>
  Object.fromEntries(Object.keys(allSections()).map((key) => [key, keys.includes(key as keyof TemplateInclude)])) as TemplateInclude;

describe("building a template", () => {
  it("copies the chosen sections cleaned of field work and empties the site fields and both customer logos", () => {
    const template = buildProjectTemplate(sourceDocument(), "tpl-1", "  ", "  desc ", allSections(), "Villa", time);
    expect(template).toMatchObject({ format: "zunta-project-template", version: 1, id: "tpl-1", name: "Modello di progetto", description: "desc", sourceName: "Villa" });
    const { content } = template;
    expect(Object.keys(content)).not.toContain("issues");
    expect(Object.keys(content)).not.toContain("auditEvents");
    expect(content.devices).toEqual([{ id: "dev-1", typeId: "t", label: "SW" }]);
    const [cable] = content.connections as AnyRecord[];
    expect(cable).toEqual({
      id: "cbl-1",
      code: "C1",
      segments: [{ id: "cseg-2", startFraction: 0.5, endFraction: 1, overrides: { physicalCableTypeId: "pct-1" } }],
      toEndpoints: [{ deviceId: "dev-1", portId: "p", segments: [] }],
    });
    expect(content.networkInterfaces).toEqual([{ id: "nif-1", ip: "10.0.0.2", observedIp: "" }]);
    expect(content.titleBlock).toEqual({
      drawnBy: "Studio",
      scale: "1:50",
      logoDataUrl: "data:image/png;base64,AA",
      projectName: "",
      client: "",
      location: "",
      date: "",
      revision: "",
      drawingNumber: "",
      orderNumber: "",
      cadFile: "",
      revisionNote: "",
      customerLogoDataUrl: null,
      customerLogoFileId: null,
    });
  });

  it("takes network records with equipment only, and leaves undefined keys out", () => {
    const source = { ...sourceDocument(), deviceLayoutJunctions: undefined };
    const network = buildProjectTemplate(source, "tpl-2", "N", "", only("network"), "", time).content;
    expect(Object.keys(network).sort()).toEqual(["subnets", "vlans"]);
    const withEquipment = buildProjectTemplate({ ...source, switchPorts: undefined }, "tpl-3", "N", "", only("network", "equipment"), "", time).content;
    expect(withEquipment.switchPorts).toEqual([]);
    expect(withEquipment.networkInterfaces).toHaveLength(1);
    const layouts = buildProjectTemplate(source, "tpl-4", "N", "", only("layouts"), "", time).content;
    expect(Object.keys(layouts)).not.toContain("deviceLayoutJunctions");
  });

  it("cuts name, description and source name by characters", () => {
    const template = buildProjectTemplate(sourceDocument(), "tpl-5", "é".repeat(130), "d".repeat(1_200), {}, "s".repeat(200), time);
    expect([template.name.length, template.description.length, template.sourceName.length]).toEqual([120, 1_000, 120]);
  });
});

describe("checking a template", () => {
  const valid = () => ({ format: "zunta-project-template", version: 1, id: "tpl-x", name: "M", content: {} });
  it.each([
    ["a string", "text", "Non è un modello di progetto Zunta."],
    ["another format", { ...valid(), format: "zunta-backup" }, "Non è un modello di progetto Zunta."],
    ["no version", { ...valid(), version: undefined }, "Modello non valido: versione mancante."],
    ["version as text", { ...valid(), version: "1" }, "Modello non valido: versione mancante."],
    ["version 0", { ...valid(), version: 0 }, "Modello non valido: versione mancante."],
    ["version 2", { ...valid(), version: 2 }, "Modello creato da una versione più recente di Zunta: aggiorna l’app per usarlo."],
    ["content a list", { ...valid(), content: [] }, "Modello non valido: contenuto mancante."],
  ])("refuses %s", (_name, value, message) => {
    expect(() => checkProjectTemplate(value)).toThrow(message);
  });

  it("applies the import limits and the cleaning", () => {
    const devices = Array.from({ length: 250_000 }, (_, index) => ({ id: `d${index}`, commissioningStatus: "ok" }));
    const template = checkProjectTemplate({ ...valid(), content: { devices, zones: { a: 1 } } });
    expect(template.content.devices).toHaveLength(200_000);
    expect((template.content.devices as AnyRecord[])[0]).toEqual({ id: "d0" });
    expect(template.content.zones).toEqual([]);
  });

  it("keeps __proto__ from outside a plain key", () => {
    const parsed = JSON.parse(
      '{"format":"zunta-project-template","version":1,"name":"M","content":{"__proto__":{"polluted":true},"devices":[{"id":"d","__proto__":{"x":1}}]}}',
    ) as unknown;
    const template = checkProjectTemplate(parsed);
    const document = instantiateTemplate(template, "P", time, actor);
    expect(({} as AnyRecord).polluted).toBeUndefined();
    expect(Object.getPrototypeOf(template.content)).toBe(Object.prototype);
    expect(Object.hasOwn(template.content, "__proto__")).toBe(true);
    expect(Object.hasOwn((document.devices[0] as unknown as AnyRecord), "__proto__")).toBe(true);
  });
});

describe("instantiating a template", () => {
  const defaults = { cableNumberingMode: "triciclo" as const, tricicloBlockSize: 7, localCableTagEnabled: false, titleBlock: { drawnBy: "Org", scale: "1:100", notes: "N" } };

  it("takes the organisation defaults only where the template is silent and records one event", () => {
    const template = buildProjectTemplate({ ...sourceDocument(), codeFormat: undefined }, "tpl-9", "Base", "", only("conventions", "titleBlock"), "Villa", time);
    const document = instantiateTemplate(template, "Nuovo", time, actor, { ...defaults, codeFormat: [{ source: "zone", style: "code" }] }, { seed: "abc" });
    expect(document.cableNumberingMode).toBe("triciclo");
    expect(document.tricicloBlockSize).toBe(20);
    expect(document.codeFormat).toEqual([{ source: "zone", style: "code" }]);
    expect(document.zones).toEqual([]);
    expect(document.physicalCableTypes).toEqual([{ id: "pct-1" }]);
    // Defaults first, then the template's own fields, then the new name.
    expect(document.titleBlock).toMatchObject({ drawnBy: "Studio", scale: "1:50", notes: "N", projectName: "Nuovo", customerLogoFileId: null });
    expect(document.lifecycle).toEqual({ state: "draft", since: time.toISOString(), by: actor, note: null });
    expect(document.auditEvents).toEqual([
      {
        id: "evt-abc-tpl",
        at: time.toISOString(),
        actor,
        type: "project_created_from_template",
        domain: "project",
        target: { type: "project", id: null, label: "Base" },
        summary: 'Progetto creato dal modello "Base"',
        meta: { templateId: "tpl-9", templateVersion: 1 },
      },
    ]);
    expect([document.revisions, document.issues, document.attachments]).toEqual([[], [], []]);
  });

  it("gives the empty choice the defaults and no event", () => {
    const document = instantiateTemplate(emptyTemplate(), "Vuoto", time, actor, defaults, { empty: true });
    expect(document.auditEvents).toEqual([]);
    expect(document.titleBlock).toMatchObject({ drawnBy: "Org", projectName: "Vuoto" });
    expect(document.tricicloBlockSize).toBe(7);
    expect(document.lifecycle.state).toBe("draft");
  });
});
