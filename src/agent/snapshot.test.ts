import { describe, expect, it } from "vitest";
import { HostError } from "./hostError";
import { agentLimits } from "./limits";
import { buildProjectSnapshot, cleanText, normalizeProjectRef, type SnapshotInput } from "./snapshot";

const limits = agentLimits();
const SECRET = "SECRET-MARK";

const speaker = { id: "spk-1", name: "Diffusore", manufacturer: "Acme", model: "S1", partNumber: "S1-W", description: "Da parete", ports: [{ id: "in", label: "In", type: "speaker", side: "left", offset: 0.5 }] };
const live = (id: string) => (id === speaker.id ? speaker : null);

function snapshot(bundle: unknown, input: Partial<SnapshotInput> = {}, options: Partial<Parameters<typeof buildProjectSnapshot>[1]> = {}) {
  return buildProjectSnapshot({ bundle, source: "local", ...input }, { limits, liveLookup: live, ...options });
}

function withGetter<T extends object>(target: T, key: string, value: unknown): T {
  Object.defineProperty(target, key, { enumerable: true, get: () => value });
  return target;
}

describe("a hostile bundle", () => {
  it("yields only the allow-listed fields: accessors, inherited and unknown members count as absent", () => {
    const inherited = Object.create({ label: SECRET, uniqueCode: SECRET });
    Object.assign(inherited, { id: "dev-inherit" });
    const devices: unknown[] = [
      withGetter({ id: "dev-getter", typeId: "spk-1", serialNumber: SECRET, ipAddress: SECRET, layoutX: 12, x: 40 }, "label", SECRET),
      inherited,
      { id: "dev-ok", typeId: "spk-1", label: "Sala", zone: "Piano terra", customManufacturer: 7, extraZones: [SECRET], __proto__: { customModel: SECRET } },
    ];
    withGetter(devices, "3", { id: "dev-accessor-element", label: SECRET });
    const bundle = {
      devices,
      connections: [{ id: "cbl-1", code: "C1", installer: SECRET, testRecords: [{ testedAt: "2024", result: "pass", tester: SECRET }], points: [{ x: 1 }] }],
      networkInterfaces: [{ id: "nif", ip: SECRET }],
      issues: [{ id: "issue-1", title: SECRET }],
      titleBlock: { projectName: SECRET },
      auditEvents: [{ id: "evt", actor: SECRET }],
    };
    withGetter(bundle, "zones", [{ id: "zone-1", name: SECRET }]);

    const result = snapshot(bundle);
    expect(JSON.stringify(result)).not.toContain(SECRET);
    expect(result.lists.devices.items.map((device) => device.id)).toEqual(["dev-getter", "dev-inherit", "dev-ok"]);
    expect(result.lists.devices.omitted).toBe(1);
    expect(result.lists.zones.items).toEqual([]);
    const [getter, fromPrototype, ok] = result.lists.devices.items;
    expect(getter?.label).toBeNull();
    expect(Object.keys(getter ?? {})).toEqual(["id", "typeId", "label", "uniqueCode", "zoneId", "zone", "rack", "onSchematic", "commissioningStatus", "kit", "product", "ports"]);
    expect(fromPrototype?.label).toBeNull();
    // A custom field of the wrong type gives null, never the type's value; an inherited one is not read.
    expect(ok?.product).toEqual({ name: "Diffusore", manufacturer: null, model: "S1", partNumber: "S1-W", description: "Da parete" });
    expect(getter?.product).toEqual({ name: "Diffusore", manufacturer: "Acme", model: "S1", partNumber: "S1-W", description: "Da parete" });
    expect(getter?.ports.items).toEqual([{ id: "in", label: "In", signalType: "speaker", side: "left" }]);
  });

  it.each([
    ["a tab and a line separator are dropped from a label", "Sala\t1\u2028B", "Sala1B"],
    ["control and C1 characters are dropped", "A\u0000B\u0007C\u0085D\u007f", "ABCD"],
    ["a 300-character label is cut to 200", "x".repeat(300), "x".repeat(200)],
    ["a pair cut in half loses its high surrogate", `${"x".repeat(199)}😀`, "x".repeat(199)],
    ["a clean text stays the same", "Sala riunioni", "Sala riunioni"],
  ])("%s", (_name, label, expected) => {
    expect(snapshot({ devices: [{ id: "d", label }] }).lists.devices.items[0]?.label).toBe(expected);
  });

  it("keeps line feeds and tabs in notes and drops carriage returns", () => {
    const [cable] = snapshot({ connections: [{ id: "c", notes: "riga 1\r\n\triga 2\u2029" }] }).lists.cables.items;
    expect(cable?.notes).toBe("riga 1\n\triga 2");
    expect(cleanText("a\r\nb", 10, true)).toBe("a\nb");
  });

  it.each([
    ["numbers out of range or not finite", { id: "c", lengthMeters: 2e9, slackMeters: Number.NaN }, { lengthMeters: null, slackMeters: null }],
    ["statuses outside their lists", { id: "c", installStatus: "posato ", testStatus: "PASS", verifyStatus: "verificato" }, { installStatus: null, testStatus: null, verifyStatus: "verificato" }],
    ["booleans given as text", { id: "c", spare: "true", locked: false }, { spare: null, locked: false }],
    ["ids with spaces or too long", { id: "c", fromDeviceId: "dev 1", toDeviceId: "d".repeat(65), physicalCableTypeId: "pct:1.a" }, { from: { deviceId: null, portId: null, zoneId: null }, to: { deviceId: null, portId: null, zoneId: null }, physicalCableTypeId: "pct:1.a" }],
  ])("gives null for %s", (_name, record, expected) => {
    expect(snapshot({ connections: [record] }).lists.cables.items[0]).toMatchObject(expected);
  });

  it("is frozen all the way down", () => {
    const result = snapshot({ devices: [{ id: "d", typeId: "spk-1" }], racks: [{ id: "r", totalU: 42 }] });
    const device = result.lists.devices.items[0];
    expect(Object.isFrozen(result) && Object.isFrozen(result.summary) && Object.isFrozen(result.lists.devices.items)).toBe(true);
    expect(Object.isFrozen(device) && Object.isFrozen(device?.rack) && Object.isFrozen(device?.ports.items)).toBe(true);
    expect(result.lists.racks.byId.get("r")).toEqual({ id: "r", name: null, zone: null, totalU: 42, outletsPerStrip: null });
  });
});

describe("devices", () => {
  it.each([
    ["a type id with a space has no type, product or ports", { id: "d", typeId: "spk 1" }, { typeId: null, product: { name: null }, ports: { items: [] } }],
    ["a type found only in the project's fallbacks", { id: "d", typeId: "old-1" }, { product: { name: "Vecchio", model: "V" }, ports: { items: [{ id: "p" }] } }],
    ["an empty customPorts list hides the type's ports", { id: "d", typeId: "spk-1", customPorts: [] }, { ports: { items: [] } }],
    ["an empty custom model overrides the type's", { id: "d", typeId: "spk-1", customModel: "" }, { product: { name: "Diffusore", model: "" } }],
    ["no onSchematic reads as true", { id: "d" }, { onSchematic: true }],
    ["an onSchematic given as text reads as null", { id: "d", onSchematic: "no" }, { onSchematic: null }],
  ])("%s", (_name, device, expected) => {
    const fallbacks = [{ id: "old-1", name: "Vecchio", model: "V", ports: [{ id: "p", type: "lan" }] }, { id: "old-1", name: "Second copy" }];
    expect(snapshot({ devices: [device], deviceTypeFallbacks: fallbacks }).lists.devices.items[0]).toMatchObject(expected);
  });

  it("falls back to the project's types when the live lookup throws", () => {
    const result = snapshot({ devices: [{ id: "d", typeId: "old-1" }], deviceTypeFallbacks: [{ id: "old-1", name: "Vecchio" }] }, {}, {
      liveLookup: () => {
        throw new Error("library not ready");
      },
    });
    expect(result.lists.devices.items[0]?.product.name).toBe("Vecchio");
  });

  it("keeps 10,000 of 25,000 devices and counts the ones without id as omitted", () => {
    const devices: unknown[] = Array.from({ length: 25_000 }, (_, i) => ({ id: `d${i}` }));
    devices[1] = { label: "no id" };
    devices[5] = { id: "" };
    devices[9] = "not a record";
    const result = snapshot({ devices });
    expect(result.lists.devices.items).toHaveLength(10_000);
    expect(result.lists.devices).toMatchObject({ truncated: true, omitted: 3 });
    expect(result.summary.counts.devices).toBe(10_000);
    expect(result.summary.omitted.devices).toBe(3);
  });
});

describe("cables", () => {
  it.each([
    ["12,000 segments report 10,000", { segments: new Array(12_000).fill({}) }, { segmentCount: 10_000, testRecordCount: null, lastRecordResult: null }],
    ["12,000 test records report 10,000 and no last result", { testRecords: new Array(12_000).fill({ testedAt: "2024", result: "pass" }) }, { testRecordCount: 10_000, lastRecordResult: null }],
    ["equal test times: the later record wins", { testRecords: [{ testedAt: "2024-05-01", result: "pass" }, { testedAt: "2024-05-01", result: "fail" }, { testedAt: "2023-01-01", result: "pass" }] }, { lastRecordResult: "fail" }],
    ["the latest test's result when it is not one of the known ones", { testRecords: [{ testedAt: "2025", result: "ok" }] }, { lastRecordResult: null }],
  ])("%s", (_name, fields, expected) => {
    expect(snapshot({ connections: [{ id: "c", ...fields }] }).lists.cables.items[0]).toMatchObject(expected);
  });
});

describe("the summary and the byte bound", () => {
  it("carries the open project's state only for the open source, and a valid time or null", () => {
    const state = { unsavedChanges: true, cloudDirty: "yes", lastSyncError: false, baseCloudRevision: 4, observedCloudRevision: 5.5 };
    const open = snapshot({}, { source: "open", state, cloudRevision: 5, asOf: 0 });
    expect(open.summary).toMatchObject({
      cloudRevision: 5,
      asOf: "1970-01-01T00:00:00.000Z",
      state: { unsavedChanges: true, cloudDirty: null, lastSyncError: false, baseCloudRevision: 4, observedCloudRevision: null },
    });
    expect(snapshot({}, { source: "cloud", state, asOf: 8.64e16 }).summary).toMatchObject({ state: null, asOf: null });
    expect(snapshot({}, { asOf: "2024-05-01T10:00:00Z" }).summary.asOf).toBe("2024-05-01T10:00:00.000Z");
  });

  it("tells every record's size to onBytes and refuses a project over the bound with too_large", () => {
    const sizes: number[] = [];
    const result = snapshot({ floors: [{ id: "f1" }, { id: "f2", name: "è" }] }, {}, { onBytes: (bytes) => sizes.push(bytes) });
    expect(sizes).toEqual([JSON.stringify({ id: "f1", name: null, code: null }).length, JSON.stringify({ id: "f2", name: "è", code: null }).length + 1]);
    expect(result.bytes).toBe(sizes[0]! + sizes[1]!);
    const devices = Array.from({ length: 100 }, (_, i) => ({ id: `d${i}`, label: "x".repeat(200) }));
    expect(() => snapshot({ devices }, {}, { limits: agentLimits({ snapshotBytes: 10_000 }) })).toThrow(new HostError("too_large"));
  });
});

describe("project references", () => {
  it.each([
    ["an available one", { ref: "p_0123", name: "Villa\nRossi", source: "cloud", available: true }, { ref: "p_0123", name: "VillaRossi", source: "cloud", available: true }],
    ["an unavailable one shows no name or source", { ref: "p_0123", name: "Villa", source: "cloud", available: false }, { ref: "p_0123", name: null, source: null, available: false }],
    ["available only when exactly true", { ref: "p 1", name: "Villa", source: "disk", available: "true" }, { ref: null, name: null, source: null, available: false }],
  ])("%s", (_name, value, expected) => {
    expect(normalizeProjectRef(value)).toEqual(expected);
  });
});
