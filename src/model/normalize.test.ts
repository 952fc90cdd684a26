import { describe, expect, it, vi } from "vitest";
import { CATALOG_BUNDLE_KEYS, emptyProjectBundle, PROJECT_BUNDLE_KEYS, type ProjectBundle } from "./bundle";
import { fullBundle } from "./fullBundle.fixture";
import { normalizeProjectBundle, type NormalizeOptions } from "./normalize";
import type { Device } from "./records";
import { readTitleBlock } from "./titleBlock";
import { NO_ZONE_KEY } from "./zoneKeys";

const load = (doc: unknown, options?: NormalizeOptions) => normalizeProjectBundle(doc, options);

const LIST_KEYS = PROJECT_BUNDLE_KEYS.filter((key) => Array.isArray(fullBundle()[key]) && key !== "codeFormat");

function device(fields: Partial<Device>): Device {
  return { id: "dev-1-a", typeId: "speaker-mono", label: "D", x: 0, y: 0, ...fields };
}

describe("normalisation of damaged documents", () => {
  it.each([null, undefined, "text", 42, [], [{ devices: [] }]])("loads %j as an empty project", (doc) => {
    const loaded = load(doc);
    expect(Object.keys(loaded)).toEqual(PROJECT_BUNDLE_KEYS);
    expect(loaded).toEqual({ ...emptyProjectBundle(), deviceLayoutJunctions: [], lifecycle: { ...emptyProjectBundle().lifecycle, migrated: true } });
  });

  it.each(LIST_KEYS.flatMap((key) => [null, "x", 7, { a: 1 }, true].map((value) => [key, value] as const)))(
    "loads %s = %j as an empty list",
    (key, value) => {
      expect(load({ [key]: value })[key]).toEqual([]);
    },
  );

  it("drops list entries that are not records and keeps the records", () => {
    const loaded = load({ devices: [1, null, "x", [], device({ id: "dev-9-z" })], issues: [null, { id: "issue-1" }] });
    expect(loaded.devices.map((d) => d.id)).toEqual(["dev-9-z"]);
    expect(loaded.issues).toEqual([{ id: "issue-1" }]);
  });

  it.each([
    ["missing", undefined, undefined, 50, "zone", true],
    ["null", null, null, 50, "zone", true],
    ["of the wrong kind", "abc", "yes", "50", 3, "no"],
  ])("reads settings that are %s as their defaults", (_name, format, template, blockSize, mode, tag) => {
    const loaded = load({ codeFormat: format, cableCodeTemplate: template, tricicloBlockSize: blockSize, cableNumberingMode: mode, localCableTagEnabled: tag });
    expect(loaded.codeFormat).toEqual(emptyProjectBundle().codeFormat);
    expect(loaded.cableCodeTemplate).toBeNull();
    expect(loaded.tricicloBlockSize).toBe(50);
    expect(loaded.cableNumberingMode).toBe("zone");
    expect(loaded.localCableTagEnabled).toBe(true);
  });

  it.each([0, -5, 2.5, Number.NaN])("takes a block size of %s as the default", (size) => {
    expect(load({ tricicloBlockSize: size }).tricicloBlockSize).toBe(50);
  });

  it("keeps settings that are valid, and drops format parts that are not", () => {
    const loaded = load({
      codeFormat: [{ source: "zone", style: "manual" }, 3, { source: "floor" }],
      cableCodeTemplate: { tokens: ["N"], separator: "", pad: 2 },
      tricicloBlockSize: 10,
      cableNumberingMode: "triciclo",
      localCableTagEnabled: false,
    });
    expect(loaded.codeFormat).toEqual([{ source: "zone", style: "manual" }]);
    expect(loaded.cableCodeTemplate).toEqual({ tokens: ["N"], separator: "", pad: 2 });
    expect([loaded.tricicloBlockSize, loaded.cableNumberingMode, loaded.localCableTagEnabled]).toEqual([10, "triciclo", false]);
    expect(load({ codeFormat: [] }).codeFormat).toEqual([]);
  });

  it("loads an audit log stored as an object as empty", () => {
    expect(load({ auditEvents: { "evt-1": {} }, revisions: "r" })).toMatchObject({ auditEvents: [], revisions: [] });
  });

  it("leaves unknown top-level keys out", () => {
    const loaded = load({ ...fullBundle(), legacyThing: [1], selection: { kind: "device" } });
    expect(Object.keys(loaded)).toEqual(PROJECT_BUNDLE_KEYS);
  });

  it("keeps a valid document's lists and records as the same objects", () => {
    const doc = fullBundle();
    const loaded = load(doc, { liveRackUnits: () => 1 });
    for (const key of PROJECT_BUNDLE_KEYS) expect(loaded[key], key).toBe(doc[key]);
  });

  it("hands the result to the legacy network migration", () => {
    const migrate = vi.fn((bundle: ProjectBundle) => ({ ...bundle, networkInterfaces: [{ id: "nif-m-dev-1" }] }));
    const loaded = load({ devices: [device({ fieldData: { hostname: "h" } })] }, { migrateLegacyNetwork: migrate });
    expect(migrate).toHaveBeenCalledOnce();
    expect(Object.keys(migrate.mock.calls[0]![0])).toEqual(PROJECT_BUNDLE_KEYS);
    expect(loaded.networkInterfaces).toEqual([{ id: "nif-m-dev-1" }]);
  });
});

describe("title block on load", () => {
  it("gives a document without one the new project's title block", () => {
    expect(load({}).titleBlock).toEqual(emptyProjectBundle().titleBlock);
    expect(load({ titleBlock: "Villa" }).titleBlock).toEqual(emptyProjectBundle().titleBlock);
  });

  it("keeps exactly the stored fields of a partial one, read with defaults", () => {
    const loaded = load({ titleBlock: { projectName: "Villa", extra: 1 } });
    expect(loaded.titleBlock).toEqual({ projectName: "Villa", extra: 1 });
    expect(readTitleBlock(loaded.titleBlock)).toMatchObject({
      projectName: "Villa",
      client: "",
      logoFileId: null,
      showPortAttachmentLabels: true,
      cartiglioVariant: "compact",
      schematicLabelScale: 1,
      rackLabelMode: "name",
    });
  });

  it("drops fields of the wrong kind so they read as their defaults", () => {
    const loaded = load({ titleBlock: { projectName: 5, client: "C", cartiglioVariant: "giant", showPortAttachmentLabels: "no", logoDataUrl: null } });
    expect(loaded.titleBlock).toEqual({ client: "C", logoDataUrl: null });
  });
});

describe("lifecycle on load", () => {
  const spare = { id: "cbl-1-a", fromDeviceId: null, fromPortId: null, toDeviceId: null, toPortId: null, type: "lan", code: "X-01", spare: true };
  it.each([
    ["no lifecycle and nothing in it", {}, "draft"],
    ["no lifecycle and one spare cable", { connections: [spare] }, "engineering"],
    ["an unknown stage and one device", { lifecycle: { state: "done" }, devices: [device({})] }, "engineering"],
    ["a lifecycle that is a text", { lifecycle: "draft" }, "draft"],
  ])("migrates a document with %s", (_name, doc, state) => {
    expect(load(doc).lifecycle).toEqual({ state, since: null, by: null, note: null, migrated: true });
  });

  it("keeps a lifecycle with a known stage as stored", () => {
    const lifecycle = { state: "as_built", since: "2025-01-01", by: null, note: null };
    expect(load({ lifecycle }).lifecycle).toBe(lifecycle);
  });
});

describe("zone ids on load", () => {
  const zones = [
    { id: "zone-a", name: "Sala", floor: "P1" },
    { id: "zone-b", name: "Sala", floor: "P2" },
    { id: "zone-c", name: "Magazzino" },
  ];

  it.each([
    ["a name only one catalog zone has", { zone: " Magazzino " }, "zone-c"],
    ["a name two catalog zones have", { zone: "Sala" }, undefined],
    ["a name no catalog zone has", { zone: "Cantina" }, undefined],
    ["an id already set", { zone: "Magazzino", zoneId: "zone-a" }, "zone-a"],
  ])("for %s", (_name, fields, zoneId) => {
    expect(load({ zones, devices: [device(fields)] }).devices[0]!.zoneId).toBe(zoneId);
  });

  it("reads the zone catalog it is given rather than the document's", () => {
    const loaded = load({ zones: [], devices: [device({ zone: "Magazzino" })] }, { zones });
    expect(loaded.devices[0]!.zoneId).toBe("zone-c");
  });
});

describe("rack clean-up on load", () => {
  const racked = { rackId: "rack-1", rackPosition: 4, rackColumn: "left" as const };
  const live = (units: Record<string, number>) => (typeId: string) => units[typeId];
  const unracked = { rackId: null, rackPosition: null, rackColumn: "full" };

  it.each([
    ["a type of 0 units", device({ ...racked, typeId: "speaker" }), [], unracked],
    ["a type of 1 unit", device({ ...racked, typeId: "switch" }), [], racked],
    ["a 0-unit device in a container", device({ ...racked, typeId: "speaker", containerId: "acc-1" }), [], racked],
    ["an unknown type without snapshot", device({ ...racked, typeId: "gone" }), [], racked],
    ["an unknown type whose snapshot has 0 units", device({ ...racked, typeId: "gone" }), [{ id: "gone", ru: 0 }], unracked],
    ["an unknown type whose snapshot has 2 units", device({ ...racked, typeId: "gone" }), [{ id: "gone", ru: 2 }], racked],
    ["its own 0 units on a 1-unit type", device({ ...racked, typeId: "switch", customRu: 0 }), [], unracked],
    ["its own 2 units on a 0-unit type", device({ ...racked, typeId: "speaker", customRu: 2 }), [], racked],
  ])("with %s", (_name, stored, snapshots, expected) => {
    const loaded = load({ devices: [stored], deviceTypeFallbacks: snapshots }, { liveRackUnits: live({ speaker: 0, switch: 1 }) });
    expect(loaded.devices[0]).toMatchObject(expected);
  });
});

describe("no-zone keys of older documents", () => {
  const legacy = {
    devices: [
      device({ zone: "Senza zona", extraZones: ["Senza zona", "zone-a"], extraPositions: { "Senza zona": { x: 1, y: 2 } }, extraRotations: { "Senza zona": 90 } }),
    ],
    connections: [
      { id: "cbl-1-a", fromDeviceId: null, fromPortId: null, toDeviceId: null, toPortId: null, type: "lan", code: "", manualPointsByZone: { "Senza zona": [{ x: 0, y: 0 }], "zone-a": [] } },
    ],
  };

  it("are read as the fixed key", () => {
    const loaded = load(legacy);
    expect(loaded.devices[0]).toMatchObject({
      zone: "",
      extraZones: [NO_ZONE_KEY, "zone-a"],
      extraPositions: { [NO_ZONE_KEY]: { x: 1, y: 2 } },
      extraRotations: { [NO_ZONE_KEY]: 90 },
    });
    expect(loaded.connections[0]!.manualPointsByZone).toEqual({ [NO_ZONE_KEY]: [{ x: 0, y: 0 }], "zone-a": [] });
  });

  it("stay as they are when a catalog zone bears that name", () => {
    const loaded = load({ ...legacy, zones: [{ id: "zone-x", name: "Senza zona" }] });
    expect(loaded.devices[0]).toMatchObject({ zone: "Senza zona", zoneId: "zone-x", extraZones: ["Senza zona", "zone-a"] });
    expect(loaded.connections[0]!.manualPointsByZone).toEqual(legacy.connections[0]!.manualPointsByZone);
  });

  it("never replace an entry already stored under the fixed key", () => {
    const doc = { connections: [{ ...legacy.connections[0]!, manualPointsByZone: { [NO_ZONE_KEY]: [{ x: 9, y: 9 }], "Senza zona": [] } }] };
    expect(load(doc).connections[0]!.manualPointsByZone).toEqual({ [NO_ZONE_KEY]: [{ x: 9, y: 9 }] });
  });
});

describe("catalog lists on load", () => {
  it.each(CATALOG_BUNDLE_KEYS)("reads %s as a list of records", (key) => {
    // A drawing also gets the lists it lacks.
    expect(load({ [key]: [null, { id: "x" }] })[key]).toMatchObject([{ id: "x" }]);
  });
});
