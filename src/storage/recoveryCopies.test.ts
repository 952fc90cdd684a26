import { afterEach, describe, expect, it } from "vitest";
import { emptyProjectBundle } from "../model/bundle";
import { setLocalDataOwner } from "./localDataOwner";
import { createRecoveryCopy, RECOVERY_DATABASE, subscribeRecoveryCopies } from "./recoveryCopies";
import { readRecords, withFakeDatabases } from "./testing/databases";

withFakeDatabases();
afterEach(() => setLocalDataOwner(null));

describe("making a recovery copy", () => {
  it("keeps the document with its owner, counts and size, and tells the listeners", async () => {
    setLocalDataOwner("user-1");
    let told = 0;
    const stop = subscribeRecoveryCopies(() => (told += 1));
    const bundle = { ...emptyProjectBundle(), devices: [{ id: "d1" }, { id: "d2" }], connections: [{ id: "c1" }] };
    const id = await createRecoveryCopy({ projectId: "proj-1", cloudProjectId: "cloud-1", projectName: "  ", kind: "conflict-cloud", bundle, cloudRevision: 7 });
    stop();
    expect(id).toMatch(/^rec-[0-9a-z]+-[0-9a-z]{6}$/);
    expect(told).toBe(1);
    const [record] = (await readRecords(RECOVERY_DATABASE, "copies")) as Record<string, unknown>[];
    expect(record).toMatchObject({
      id,
      ownerUserId: "user-1",
      projectId: "proj-1",
      cloudProjectId: "cloud-1",
      projectName: "Progetto",
      kind: "conflict-cloud",
      cloudRevision: 7,
      note: "",
      sizeBytes: JSON.stringify(bundle).length,
      stats: { devices: 2, connections: 1 },
    });
    expect(JSON.parse(record!.bundle as string)).toEqual(bundle);
  });

  it.each<[string, () => void, object, RegExp]>([
    ["an unknown kind", () => setLocalDataOwner("user-1"), { kind: "conflict-both", bundle: {} }, /^Tipo di copia di recupero sconosciuto: conflict-both$/],
    ["no document", () => setLocalDataOwner("user-1"), { kind: "conflict-local", bundle: null }, /^Nessun contenuto da conservare\.$/],
    ["a document that is a list", () => setLocalDataOwner("user-1"), { kind: "conflict-local", bundle: [] }, /^Nessun contenuto da conservare\.$/],
    ["nobody signed in", () => setLocalDataOwner(null), { kind: "conflict-local", bundle: {} }, /^Nessun account attivo/],
  ])("refuses %s and writes nothing", async (_label, arrange, input, message) => {
    arrange();
    await expect(createRecoveryCopy({ projectId: "proj-1", ...input } as Parameters<typeof createRecoveryCopy>[0])).rejects.toThrow(message);
    expect(await readRecords(RECOVERY_DATABASE, "copies")).toEqual([]);
  });
});
