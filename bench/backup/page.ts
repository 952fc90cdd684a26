// The page of the backup benchmark, built and run in Chromium by backup.bench.ts: a large
// generated project stored the way the page stores one (real IndexedDB: the project, three
// revision snapshots, 100 attachment blobs), and the measured steps the driver asks for.
import { buildBackupObject, type BackupAttachmentInput } from "../../src/backup/backupFile";
import { readProjectFileOffThread } from "../../src/backup/projectFileReader";
import { liveRackUnits } from "../../src/library/deviceLibrary";
import { normalizeProjectBundle } from "../../src/model/normalize";
import { putAttachmentBlob } from "../../src/storage/attachments";
import { setLocalDataOwner } from "../../src/storage/localDataOwner";
import { importCheckedBackup, writeProjectBackup } from "../../src/storage/projectBackup";
import { createProject, loadProjectBundle } from "../../src/storage/projectStore";
import { storeRevisionSnapshot } from "../../src/storage/revisionSnapshots";
import { documentSnapshot } from "../../src/revisions/revision";
import { generateProject } from "../model/generate";

export interface BackupBench {
  size: { devices: number; connections: number; fileBytes: number };
  /** JSON.stringify and SHA-256 of the backup object the writer makes. */
  baselineOnce(): Promise<number>;
  /** From the stored snapshots and blobs to the file's blob. */
  writeOnce(): Promise<number>;
  /** Reading and checking the written file (in the reading worker). */
  readOnce(): Promise<number>;
  /** The whole import as a new project, with the longest main-thread stall meanwhile. */
  restoreOnce(): Promise<{ ms: number; longestStallMs: number }>;
  /** One bare put of the same document, with its longest stall. */
  rawPutOnce(): Promise<{ ms: number; longestStallMs: number }>;
}

declare global {
  interface Window {
    __backupBench?: Promise<BackupBench>;
  }
}

const SIZE = { devices: 5_000, connections: 20_000 };
const ATTACHMENTS = 100;
const ATTACHMENT_BYTES = 80_000;

function bytesOf(seed: number, length: number): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(length);
  let x = seed * 2654435761 + 1;
  for (let i = 0; i < length; i += 1) {
    x = (x * 1103515245 + 12345) >>> 0;
    out[i] = x >>> 24;
  }
  return out;
}

async function sha256(text: string): Promise<void> {
  await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
}

/** The longest main-thread task while `run` goes on (long tasks, and the gaps of a 0 ms timer chain). */
async function withStalls<T>(run: () => Promise<T>): Promise<{ value: T; longestStallMs: number }> {
  let longest = 0;
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longest = Math.max(longest, entry.duration);
  });
  observer.observe({ type: "longtask", buffered: false });
  let last = performance.now();
  let live = true;
  const tick = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (live) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  const value = await run();
  live = false;
  await new Promise((resolve) => setTimeout(resolve, 50));
  observer.disconnect();
  return { value, longestStallMs: longest };
}

async function start(): Promise<BackupBench> {
  setLocalDataOwner("user-bench");
  const bundle = normalizeProjectBundle(generateProject(SIZE), { liveRackUnits });
  const inputs: BackupAttachmentInput[] = [];
  const attachments = [];
  for (let i = 0; i < ATTACHMENTS; i += 1) {
    const bytes = bytesOf(i, ATTACHMENT_BYTES);
    const blobId = await putAttachmentBlob(new Blob([bytes], { type: "image/jpeg" }));
    inputs.push({ blobId, mime: "image/jpeg", bytes });
    attachments.push({ id: `att-${i}`, name: `Foto ${i}.jpg`, mime: "image/jpeg", blobId, size: ATTACHMENT_BYTES });
  }
  const snapshot = documentSnapshot({ ...bundle, attachments });
  const revisions = [1, 2, 3].map((number) => ({ id: `rev-bench-${number}`, number, kind: "named", name: `R${number}`, schemaVersion: 1 }));
  const document = { ...bundle, attachments, revisions };
  const projectId = await createProject("Bench", document);
  for (const revision of revisions) await storeRevisionSnapshot(revision.id, projectId, 1, snapshot);
  const stored = (await loadProjectBundle(projectId))!;

  let file = await (await writeProjectBackup(projectId, "Bench", stored, "bench")).blob.text();
  const raw = await new Promise<IDBDatabase>((resolve, reject) => {
    const open = indexedDB.open("zunta-bench-raw-backup", 1);
    open.onupgradeneeded = () => open.result.createObjectStore("projectData", { keyPath: "id" });
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error!);
  });

  return {
    size: { ...SIZE, fileBytes: file.length },
    async baselineOnce() {
      const object = await buildBackupObject({
        name: "Bench",
        document: stored as never,
        revisionSnapshots: revisions.map((revision) => ({ revisionId: revision.id, schemaVersion: 1, snapshot })),
        attachments: inputs,
        appVersion: "bench",
        at: new Date(),
      });
      const begin = performance.now();
      await sha256(JSON.stringify(object));
      return performance.now() - begin;
    },
    async writeOnce() {
      const begin = performance.now();
      const written = await writeProjectBackup(projectId, "Bench", stored, "bench");
      const ms = performance.now() - begin;
      file = await written.blob.text();
      return ms;
    },
    async readOnce() {
      const begin = performance.now();
      const reading = await readProjectFileOffThread(file);
      if (reading.kind !== "backup" || !reading.ok) throw new Error("the backup did not check");
      return performance.now() - begin;
    },
    async restoreOnce() {
      const begin = performance.now();
      const { longestStallMs } = await withStalls(async () => {
        const reading = await readProjectFileOffThread(file);
        if (reading.kind !== "backup" || !reading.ok) throw new Error("the backup did not check");
        await importCheckedBackup(reading.checked);
      });
      return { ms: performance.now() - begin, longestStallMs };
    },
    async rawPutOnce() {
      const begin = performance.now();
      const { longestStallMs } = await withStalls(
        () =>
          new Promise<void>((resolve, reject) => {
            const tx = raw.transaction("projectData", "readwrite");
            tx.objectStore("projectData").put({ id: projectId, data: stored });
            tx.oncomplete = () => resolve();
            tx.onerror = tx.onabort = () => reject(tx.error ?? new Error("transaction aborted"));
          }),
      );
      return { ms: performance.now() - begin, longestStallMs };
    },
  };
}

window.__backupBench = start();
