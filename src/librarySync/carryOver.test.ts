import { describe, expect, it, vi } from "vitest";
import { BUILTIN_DEVICE_TYPES } from "../library/builtinDeviceTypes";
import type { AnyRecord } from "../model/records";
import {
  applyCarryOver,
  carryOverLibrary,
  copyLibraryWithoutMove,
  emptyCarryOverPlan,
  planCarryOver,
  usedDeviceTypeIds,
  type CarryEntry,
  type CarryOverServices,
} from "./carryOver";
import type { LibraryKind } from "./libraryData";

const BUILTIN = BUILTIN_DEVICE_TYPES[0]!.id;
const BUILTIN_2 = BUILTIN_DEVICE_TYPES[1]!.id;
const BUILTIN_3 = BUILTIN_DEVICE_TYPES[2]!.id;
const ASSET_A = "0a0a0a0a-0000-4000-8000-000000000001";
const ASSET_B = "0b0b0b0b-0000-4000-8000-000000000002";

/** Two libraries in memory; writes land in them, with tokens that change on every write. */
function fakeServices(libraries: Record<string, CarryEntry[]>) {
  let clock = 0;
  const scopes = new Map(Object.entries(libraries).map(([scope, entries]) => [scope, new Map(entries.map((entry) => [`${entry.kind}|${entry.id}`, entry]))]));
  const scope = (key: string) => scopes.get(key) ?? scopes.set(key, new Map()).get(key)!;
  const services = {
    fetchEntries: vi.fn(async (key: string, ids: readonly string[]) => [...scope(key).values()].filter((entry) => ids.includes(entry.id))),
    insertEntry: vi.fn(async (key: string, kind: LibraryKind, id: string, data: AnyRecord) => {
      if (scope(key).has(`${kind}|${id}`)) return { failure: "exists" as const };
      scope(key).set(`${kind}|${id}`, { kind, id, data, token: `t${++clock}` });
      return { token: `t${clock}` };
    }),
    updateEntry: vi.fn(async (key: string, kind: LibraryKind, id: string, data: AnyRecord, expected: string) => {
      const was = scope(key).get(`${kind}|${id}`);
      if (!was || was.token !== expected) return { failure: "stale" as const };
      scope(key).set(`${kind}|${id}`, { kind, id, data, token: `t${++clock}` });
      return { token: `t${clock}` };
    }),
    copyImage: vi.fn(async (assetId: string) => {
      if (assetId === ASSET_B) throw new Error("copy refused");
      return assetId.replace(/^0/, "c");
    }),
  } satisfies CarryOverServices;
  return { services, scope };
}

const custom = (id: string, data: AnyRecord, token = "s1"): CarryEntry => ({ kind: "custom_device", id, data, token });
const override = (id: string, data: AnyRecord, token = "s1"): CarryEntry => ({ kind: "device_type_override", id, data, token });
const ports = (...ids: string[]) => ids.map((id) => ({ id }));

describe("planning the carry-over", () => {
  it("sorts each used type into what to copy, merge, report or leave", async () => {
    const { services } = fakeServices({
      "acct:u": [
        custom("c-both", { name: "Both", ports: ports("p1", "p2", "p3") }),
        custom("c-mine", { name: "Mine" }),
        override(BUILTIN, { partNumber: "MY-1", wattsMax: 5, images: { front: { assetId: ASSET_A } } }),
        override(BUILTIN_2, { partNumber: "MY-2", color: "#111111", wattsMax: 9, ports: ports("a", "b") }),
        override(BUILTIN_3, { partNumber: "MY-3" }),
      ],
      "org:o": [custom("c-both", { name: "Theirs", ports: ports("p1") }), override(BUILTIN_2, { color: "#222222", ports: ports("a") }, "d7")],
    });
    const plan = await planCarryOver(services, "acct:u", "org:o", ["c-both", "c-mine", "c-none", BUILTIN, BUILTIN_2, BUILTIN_3]);
    expect(plan.portConflicts).toEqual([
      { typeId: "c-both", typeName: "Theirs", missingPortIds: ["p2", "p3"] },
      { typeId: BUILTIN_2, typeName: BUILTIN_DEVICE_TYPES[1]!.name, missingPortIds: ["b"] },
    ]);
    expect(plan.presentCustomTypeIds).toEqual(["c-both"]);
    expect(plan.customTypes).toEqual([{ id: "c-mine", data: { name: "Mine" } }]);
    expect(plan.unresolved).toEqual(["c-none"]);
    // The part number stays behind; an override of nothing else is nothing.
    expect(plan.overrideInserts).toEqual([{ id: BUILTIN, data: { wattsMax: 5, images: { front: { assetId: ASSET_A } } } }]);
    expect(plan.overrideMerges).toEqual([{ id: BUILTIN_2, data: { color: "#222222", wattsMax: 9, ports: ports("a") }, expectedToken: "d7" }]);
  });

  it("reads nothing without type ids and asks 50 ids at a time", async () => {
    const { services } = fakeServices({});
    expect(await planCarryOver(services, "acct:u", "org:o", [])).toEqual(emptyCarryOverPlan());
    expect(services.fetchEntries).not.toHaveBeenCalled();
    await planCarryOver(services, "acct:u", "org:o", Array.from({ length: 120 }, (_, index) => `c-${index}`));
    expect(services.fetchEntries.mock.calls.map(([scope, ids]) => [scope, ids.length])).toEqual(
      expect.arrayContaining([
        ["acct:u", 50],
        ["acct:u", 50],
        ["acct:u", 20],
        ["org:o", 50],
        ["org:o", 50],
        ["org:o", 20],
      ]),
    );
  });

  it.each([
    ["an equal merge is nothing", { wattsMax: 5 }, { wattsMax: 5 }, null],
    ["the destination's value wins", { wattsMax: 5, color: "#000000" }, { wattsMax: 7 }, { wattsMax: 7, color: "#000000" }],
    ["photos go to a destination without any", { images: { front: { assetId: ASSET_A } } }, { wattsMax: 7 }, { wattsMax: 7, images: { front: { assetId: ASSET_A } } }],
    ["never over the destination's photos", { images: { front: { assetId: ASSET_A } } }, { images: { rear: { assetId: ASSET_B } } }, null],
  ])("merging overrides: %s", async (_name, mine, theirs, merged) => {
    const { services } = fakeServices({ "acct:u": [override(BUILTIN, mine)], "org:o": [override(BUILTIN, theirs, "d1")] });
    const plan = await planCarryOver(services, "acct:u", "org:o", [BUILTIN]);
    expect(plan.overrideMerges).toEqual(merged ? [{ id: BUILTIN, data: merged, expectedToken: "d1" }] : []);
  });
});

describe("applying the carry-over", () => {
  it("copies each photo once, drops one that cannot be copied, and counts an existing entry as done", async () => {
    const { services, scope } = fakeServices({
      "acct:u": [
        custom("c-1", { name: "One", images: { front: { assetId: ASSET_A }, rear: { assetId: ASSET_B } } }),
        custom("c-2", { name: "Two", images: { front: { assetId: ASSET_A } } }),
        custom("c-3", { name: "Three" }),
      ],
    });
    const plan = await planCarryOver(services, "acct:u", "org:o", ["c-1", "c-2", "c-3"]);
    // Someone else wrote c-3 meanwhile.
    scope("org:o").set("custom_device|c-3", custom("c-3", { name: "Other" }));
    const result = await applyCarryOver(services, "org:o", plan);
    expect(result).toEqual({ written: ["c-1", "c-2", "c-3"], failures: [], droppedImages: 1 });
    expect(services.copyImage.mock.calls.map(([asset]) => asset).sort()).toEqual([ASSET_A, ASSET_B]);
    expect(scope("org:o").get("custom_device|c-1")!.data).toEqual({ name: "One", images: { front: { assetId: "ca0a0a0a-0000-4000-8000-000000000001" } } });
    expect(scope("org:o").get("custom_device|c-3")!.data).toEqual({ name: "Other" });
  });

  it("reports a destination changed meanwhile, and the one step fails with the first three reasons", async () => {
    const ids = [BUILTIN, BUILTIN_2, BUILTIN_3, BUILTIN_DEVICE_TYPES[3]!.id];
    const { services, scope } = fakeServices({
      "acct:u": ids.map((id) => override(id, { wattsMax: 1 })),
      "org:o": ids.map((id) => override(id, { color: "#000000" }, "d1")),
    });
    const plan = await planCarryOver(services, "acct:u", "org:o", ids);
    for (const id of ids) scope("org:o").set(`device_type_override|${id}`, override(id, { color: "#000000" }, "d2"));
    const result = await applyCarryOver(services, "org:o", plan);
    expect(result.failures).toHaveLength(4);
    expect(result.failures[0]!.message).toBe("la libreria di destinazione è cambiata nel frattempo");

    for (const id of ids) scope("org:o").set(`device_type_override|${id}`, override(id, { color: "#000000" }, "d1"));
    services.updateEntry.mockResolvedValue({ failure: "stale" });
    const stale = "la libreria di destinazione è cambiata nel frattempo";
    await expect(carryOverLibrary(services, "acct:u", "org:o", ids)).rejects.toMatchObject({
      kind: "server",
      message: `Impossibile copiare la libreria nella destinazione (4 voci: ${stale}; ${stale}; ${stale}). Nulla è stato spostato.`,
    });
    await expect(carryOverLibrary(services, "acct:u", "org:o", [BUILTIN])).rejects.toMatchObject({
      message: `Impossibile copiare la libreria nella destinazione (1 voce: ${stale}). Nulla è stato spostato.`,
    });
  });

  it("answers the plan and the custom types present after one step", async () => {
    const { services } = fakeServices({ "acct:u": [custom("c-1", { name: "One" })], "org:o": [custom("c-2", { name: "Two" })] });
    const { customTypeIds } = await carryOverLibrary(services, "acct:u", "org:o", ["c-1", "c-2"]);
    expect(customTypeIds.sort()).toEqual(["c-1", "c-2"]);
  });

  it("words the copy without a move", async () => {
    const { services } = fakeServices({ "acct:u": [custom("c-1", { name: "One" }), override(BUILTIN, { wattsMax: 3 })] });
    expect(await copyLibraryWithoutMove(services, "acct:u", "org:o", ["c-1", BUILTIN])).toEqual({
      ok: true,
      message: "Copiati nella libreria di destinazione: un tipo dispositivo personalizzato e una modifica ai dispositivi.",
    });
    expect(await copyLibraryWithoutMove(services, "acct:u", "org:o", ["c-1", BUILTIN])).toEqual({
      ok: true,
      message: "La libreria di destinazione ha già tutto quello che il progetto usa.",
    });
  });
});

it("collects the type ids of devices and kits", () => {
  expect(usedDeviceTypeIds([{ devices: [{ typeId: "a" }, { typeId: "" }], kitInstances: [{ productTypeId: "k" }] }, { devices: [{ typeId: "a" }] }, null])).toEqual([
    "a",
    "k",
  ]);
});
