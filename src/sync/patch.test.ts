import { describe, expect, it } from "vitest";
import { emptyProjectBundle, PROJECT_BUNDLE_KEYS } from "../model/bundle";
import { applyPatch, buildPatchOperations, CLOUD_ENTITY_KEYS, hasProjectWideOp, patchesOverlap, touchedEntityKeys, type PatchOperation } from "./patch";

const bundle = {
  ...emptyProjectBundle(),
  devices: [{ id: "dev-1", label: "A" }, { id: "dev-2", label: "B" }],
  racks: [{ id: "rack-1", name: "R1" }],
  tricicloBlockSize: 25,
};

describe("the patch", () => {
  it("names a bundle key for each of the 26 entity types, every one a key of the document", () => {
    expect(Object.keys(CLOUD_ENTITY_KEYS)).toHaveLength(26);
    expect(CLOUD_ENTITY_KEYS).toMatchObject({ device: "devices", electrical_panel: "dinPanels", cable_route: "deviceLayoutRoutes", revision: "revisions" });
    for (const key of Object.values(CLOUD_ENTITY_KEYS)) expect(PROJECT_BUNDLE_KEYS).toContain(key);
  });

  it.each<[string, { dirtyKeys: string[]; deletedKeys: string[]; projectMetaDirty: boolean }, PatchOperation[]]>([
    ["upserts, then deletes, then the settings", { dirtyKeys: ["rack:rack-1", "device:dev-2"], deletedKeys: ["zone:zone-9"], projectMetaDirty: true }, [
      { op: "upsert", entityType: "rack", entityId: "rack-1", value: { id: "rack-1", name: "R1" } },
      { op: "upsert", entityType: "device", entityId: "dev-2", value: { id: "dev-2", label: "B" } },
      { op: "delete", entityType: "zone", entityId: "zone-9" },
      { op: "project_meta", value: { titleBlock: bundle.titleBlock, cableNumberingMode: "zone", localCableTagEnabled: true, codeFormat: bundle.codeFormat, tricicloBlockSize: 25, lifecycle: bundle.lifecycle } },
    ]],
    ["nothing for a dirty key whose record is gone, or of an unknown type", { dirtyKeys: ["device:dev-9", "widget:w-1", "nocolon"], deletedKeys: [], projectMetaDirty: false }, []],
    ["an id holding a colon", { dirtyKeys: [], deletedKeys: ["drawing:a:b"], projectMetaDirty: false }, [{ op: "delete", entityType: "drawing", entityId: "a:b" }]],
  ])("builds %s", (_label, changes, expected) => {
    expect(buildPatchOperations(changes, bundle)).toEqual(expected);
  });

  it("applies operations in order, ignoring unknown types and whole-project operations", () => {
    const patched = applyPatch(bundle, [
      { op: "upsert", entityType: "device", entityId: "dev-1", value: { id: "dev-1", label: "A2" } },
      { op: "upsert", entityType: "device", entityId: "dev-3", value: { id: "dev-3", label: "C" } },
      { op: "delete", entityType: "device", entityId: "dev-2" },
      { op: "upsert", entityType: "zone", entityId: "zone-1", value: { id: "zone-1" } },
      { op: "delete", entityType: "zone", entityId: "zone-1" },
      { op: "project_meta", value: { tricicloBlockSize: 40 } },
      { op: "upsert", entityType: "widget", entityId: "w", value: { id: "w" } },
      { op: "project_replace", value: { devices: [] } },
      { op: "project_initialization", value: {} },
      "not an operation",
    ]);
    expect(patched.devices).toEqual([{ id: "dev-1", label: "A2" }, { id: "dev-3", label: "C" }]);
    expect(patched.zones).toEqual([]);
    expect(patched.tricicloBlockSize).toBe(40);
    expect(patched).not.toHaveProperty("widget");
    expect(bundle.devices).toHaveLength(2);
    // A change set ({operations}) applies like its list.
    expect(applyPatch(bundle, { patchSchemaVersion: 1, operations: [{ op: "delete", entityType: "rack", entityId: "rack-1" }] }).racks).toEqual([]);
  });

  const twice = { ...bundle, devices: [{ id: "a", n: 1 }, { id: "b" }, { id: "a", n: 2 }] };
  it.each<[string, PatchOperation[], unknown]>([
    ["an upsert replaces only the first record of its id", [{ op: "upsert", entityType: "device", entityId: "a", value: { id: "a", n: 3 } }], [{ id: "a", n: 3 }, { id: "b" }, { id: "a", n: 2 }]],
    ["a delete removes every record of its id", [{ op: "delete", entityType: "device", entityId: "a" }], [{ id: "b" }]],
    ["an upsert after a delete goes last", [{ op: "delete", entityType: "device", entityId: "a" }, { op: "upsert", entityType: "device", entityId: "a", value: { id: "a", n: 4 } }], [{ id: "b" }, { id: "a", n: 4 }]],
    [
      "a value without an id takes the place of its entity, which is then not found again",
      [{ op: "upsert", entityType: "device", entityId: "b", value: { label: "x" } }, { op: "upsert", entityType: "device", entityId: "b", value: { id: "b", n: 5 } }],
      [{ id: "a", n: 1 }, { label: "x" }, { id: "a", n: 2 }, { id: "b", n: 5 }],
    ],
    [
      "settings naming a list replace what was patched before; later operations patch the new list",
      [{ op: "upsert", entityType: "device", entityId: "a", value: { id: "a", n: 9 } }, { op: "project_meta", value: { devices: [{ id: "z" }] } }, { op: "upsert", entityType: "device", entityId: "z", value: { id: "z", n: 1 } }],
      [{ id: "z", n: 1 }],
    ],
  ])("applies operations on repeated ids: %s", (_label, operations, devices) => {
    expect(applyPatch(twice, operations).devices).toEqual(devices);
    expect(twice.devices).toHaveLength(3);
  });

  const up = (type: string, id: string): PatchOperation => ({ op: "upsert", entityType: type, entityId: id, value: { id } });
  const del = (type: string, id: string): PatchOperation => ({ op: "delete", entityType: type, entityId: id });

  it.each<[string, PatchOperation[], PatchOperation[], boolean]>([
    ["different entities", [up("device", "a")], [up("device", "b"), del("rack", "r")], false],
    ["the same entity", [up("device", "a")], [del("device", "a")], true],
    ["the same id of another type", [up("device", "a")], [up("connection", "a")], false],
    ["settings on one side", [{ op: "project_meta", value: {} }], [up("device", "b")], true],
    ["a replacement on the other side", [up("device", "a")], [{ op: "project_replace" }], true],
    ["an initialisation", [], [{ op: "project_initialization" }], true],
    ["two empty patches", [], [], false],
  ])("overlap of %s: %s", (_label, a, b, expected) => {
    expect(patchesOverlap(a, b)).toBe(expected);
    expect(patchesOverlap(b, a)).toBe(expected);
  });

  it("touches the keys it upserts and deletes; settings are project-wide", () => {
    expect(touchedEntityKeys([up("device", "a"), del("rack", "r"), { op: "project_meta", value: {} }])).toEqual(new Set(["device:a", "rack:r"]));
    expect(hasProjectWideOp([up("device", "a")])).toBe(false);
    expect(hasProjectWideOp([{ op: "project_meta", value: {} }])).toBe(true);
  });
});
