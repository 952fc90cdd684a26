import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import { ATTACHMENTS_DATABASE, collectAttachmentBlobIds, getAttachmentBlob, putAttachmentBlob } from "./attachments";
import { setDatabaseFactory } from "./database";
import { setLocalDataOwner } from "./localDataOwner";
import { createProject, installBrowserProjectStore, sweepUnreferencedAttachments } from "./projectStore";
import { RECOVERY_DATABASE } from "./recoveryCopies";
import { REVISIONS_DATABASE, storeRevisionSnapshot } from "./revisionSnapshots";
import { readRecords, seedRecords, withFakeDatabases } from "./testing/databases";

const HOUR = 3_600_000;
const NOW = Date.UTC(2025, 0, 10);

withFakeDatabases();

beforeEach(() => {
  installBrowserProjectStore();
  vi.useFakeTimers({ toFake: ["Date"] });
});

afterEach(() => {
  setLocalDataOwner(null);
  vi.useRealTimers();
});

const referencing = (...blobIds: string[]): ProjectBundle => ({
  ...emptyProjectBundle(),
  attachments: blobIds.map((blobId, index) => ({ id: `att-${index}`, blobId })),
});

async function blobStoredHoursAgo(hours: number): Promise<string> {
  vi.setSystemTime(NOW - hours * HOUR);
  return putAttachmentBlob(new Blob([`${hours} h`]), "proj-x");
}

async function storedBlobIds(): Promise<string[]> {
  return ((await readRecords(ATTACHMENTS_DATABASE, "blobs")) as { blobId: string }[]).map((record) => record.blobId).sort();
}

describe("attachment blobs", () => {
  it("stores a blob and reads it back; an empty or unknown id reads as null", async () => {
    const blobId = await putAttachmentBlob(new Blob(["photo"], { type: "image/jpeg" }), "proj-1");
    expect(blobId).toMatch(/^blob-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const blob = await getAttachmentBlob(blobId);
    expect([await blob?.text(), blob?.type]).toEqual(["photo", "image/jpeg"]);
    expect(await getAttachmentBlob("")).toBeNull();
    expect(await getAttachmentBlob("blob-unknown")).toBeNull();
  });

  it("collects only non-empty blob ids of attachment entries", () => {
    const documents = [referencing("blob-a", ""), { attachments: [null, { blobId: 7 }, { blobId: "blob-b" }] }, { attachments: {} }, null];
    expect(collectAttachmentBlobIds(documents)).toEqual(new Set(["blob-a", "blob-b"]));
  });
});

describe("sweep of unreferenced blobs", () => {
  it("deletes only blobs older than a day that no project, recovery copy or revision snapshot refers to", async () => {
    const fresh = await blobStoredHoursAgo(23);
    const stale = await blobStoredHoursAgo(25);
    const inProject = await blobStoredHoursAgo(48);
    const inOtherAccountsProject = await blobStoredHoursAgo(48);
    const inRecoveryCopy = await blobStoredHoursAgo(48);
    const inRevisionSnapshot = await blobStoredHoursAgo(48);
    vi.setSystemTime(NOW);

    setLocalDataOwner("user-a");
    await createProject("A", referencing(inProject));
    setLocalDataOwner("user-b");
    await createProject("B", referencing(inOtherAccountsProject));
    await seedRecords(RECOVERY_DATABASE, "copies", [
      { id: "rec-1", ownerUserId: "user-b", projectId: "gone", kind: "conflict-local", bundle: JSON.stringify(referencing(inRecoveryCopy)) },
      { id: "rec-2", ownerUserId: "user-b", projectId: "gone", kind: "conflict-local", bundle: "{not json" },
    ]);
    await storeRevisionSnapshot("rev-1", "proj-deleted-later", 1, referencing(inRevisionSnapshot));
    setLocalDataOwner(null);

    expect(await sweepUnreferencedAttachments()).toBe(1);
    expect(await storedBlobIds()).toEqual([fresh, inProject, inOtherAccountsProject, inRecoveryCopy, inRevisionSnapshot].sort());
    expect(await storedBlobIds()).not.toContain(stale);
    expect(await sweepUnreferencedAttachments()).toBe(0);
  });

  it("deletes nothing when a source of references cannot be read", async () => {
    const factory = new IDBFactory();
    setDatabaseFactory(factory);
    await seedRecords(ATTACHMENTS_DATABASE, "blobs", [{ blobId: "blob-old", blob: new Blob([]), projectId: null, storedAt: 0 }]);
    const open = factory.open.bind(factory);
    factory.open = (name: string, version?: number) => {
      if (name === REVISIONS_DATABASE.name) throw new DOMException("denied", "SecurityError");
      return open(name, version);
    };
    await expect(sweepUnreferencedAttachments()).rejects.toThrow("denied");
    factory.open = open;
    expect(await storedBlobIds()).toEqual(["blob-old"]);
  });

  it("counts a blob without a stored time as older than a day", async () => {
    await seedRecords(ATTACHMENTS_DATABASE, "blobs", [{ blobId: "blob-undated", blob: new Blob([]), projectId: null }]);
    expect(await sweepUnreferencedAttachments()).toBe(1);
  });
});
