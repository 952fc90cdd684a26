import { describe, expect, it } from "vitest";
import type { ProjectMeta } from "../storage/projectStore";
import { buildPatchOperations } from "./patch";
import { createPendingChanges } from "./pendingChanges";

function tracked() {
  const writes: Partial<ProjectMeta>[] = [];
  const deferred: (() => void)[] = [];
  const pending = createPendingChanges({
    writeMeta: (_id, patch) => (writes.push(patch), Promise.resolve()),
    readMeta: () => Promise.resolve(undefined),
    defer: (run) => deferred.push(run),
  });
  const flush = () => deferred.splice(0).forEach((run) => run());
  return { pending, writes, flush };
}

describe("pending changes", () => {
  it("write the meta once per change however many keys it marked", () => {
    const { pending, writes, flush } = tracked();
    pending.bindEntityTracking("proj-1");
    for (let i = 0; i < 5_000; i++) pending.markEntityDirty({ type: "device", id: `dev-${i}` });
    pending.markProjectMetaDirty();
    flush();
    expect(writes).toHaveLength(1);
    expect(writes[0]!.pendingEntityDirtyKeys).toHaveLength(5_000);
    expect(writes[0]!.pendingEntityMetaDirty).toBe(true);
    // Marking what is already marked writes nothing.
    pending.markEntityDirty({ type: "device", id: "dev-1" });
    pending.markProjectMetaDirty();
    flush();
    expect(writes).toHaveLength(1);
  });

  it("track nothing while no project is bound, and keep marks made before the stored ones arrive", () => {
    const { pending, writes, flush } = tracked();
    pending.markEntityDirty({ type: "device", id: "dev-1" });
    pending.addChangeCategory("devices");
    expect(pending.snapshotEntityChanges().dirtyKeys.size).toBe(0);
    pending.bindEntityTracking("proj-1", {}, { awaitStored: true });
    pending.markEntityDeleted({ type: "zone", id: "zone-1" });
    flush();
    expect(writes).toEqual([]);
    expect(pending.adoptStoredEntityChanges("proj-1", { dirtyKeys: ["zone:zone-1", "rack:r-1"], deletedKeys: [], projectMetaDirty: true })).toBe(true);
    flush();
    // The newer mark (deleted) wins over the stored one (dirty).
    expect(writes).toEqual([{ pendingEntityDirtyKeys: ["rack:r-1"], pendingEntityDeletedKeys: ["zone:zone-1"], pendingEntityMetaDirty: true }]);
  });

  it("a dirty key deleted later is only a delete in the patch, and dirty again only an upsert", () => {
    const { pending } = tracked();
    pending.bindEntityTracking("proj-1", { dirtyKeys: ["device:dev-1"] });
    pending.markEntityDeleted({ type: "device", id: "dev-1" });
    expect(buildPatchOperations(pending.snapshotEntityChanges(), { devices: [] })).toEqual([{ op: "delete", entityType: "device", entityId: "dev-1" }]);
    pending.markEntityDirty({ type: "device", id: "dev-1" });
    expect(buildPatchOperations(pending.snapshotEntityChanges(), { devices: [{ id: "dev-1" }] })).toEqual([
      { op: "upsert", entityType: "device", entityId: "dev-1", value: { id: "dev-1" } },
    ]);
  });

  it("clear only what a snapshot held and was not marked again", () => {
    const { pending } = tracked();
    pending.bindEntityTracking("proj-1");
    pending.bindChangeCategories("proj-1");
    pending.markEntityDirty({ type: "device", id: "a" });
    pending.markEntityDirty({ type: "device", id: "b" });
    pending.markProjectMetaDirty();
    pending.addChangeCategory("devices");
    const entities = pending.snapshotEntityChanges();
    const categories = pending.snapshotChangeCategories();
    pending.markEntityDirty({ type: "device", id: "b" });
    pending.markEntityDirty({ type: "device", id: "c" });
    pending.addChangeCategory("racks");
    void pending.clearEntityChanges(entities);
    void pending.clearChangeCategories(categories);
    const left = pending.snapshotEntityChanges();
    expect([...left.dirtyKeys]).toEqual(["device:b", "device:c"]);
    expect(left.projectMetaDirty).toBe(false);
    expect(pending.snapshotChangeCategories().categories).toEqual(["racks"]);
  });
});
