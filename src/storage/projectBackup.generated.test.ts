// Seeded generated projects through backup → import → backup: the second file is the first once the
// import's new revision and blob ids are mapped back, and both digests check.
import { beforeEach, afterEach, expect, it } from "vitest";
import { backupDigest, IMPORT_LIST_KEYS, readProjectBackup, type BackupObject } from "../backup/backupFile";
import { emptyProjectBundle } from "../model/bundle";
import type { AnyRecord } from "../model/records";
import { putAttachmentBlob } from "./attachments";
import { setLocalDataOwner } from "./localDataOwner";
import { importProjectBackup, writeProjectBackup } from "./projectBackup";
import { createProject, installBrowserProjectStore, loadProjectBundle } from "./projectStore";
import { storeRevisionSnapshot } from "./revisionSnapshots";
import { withFakeDatabases } from "./testing/databases";

withFakeDatabases();
beforeEach(() => {
  installBrowserProjectStore();
  setLocalDataOwner("user-g");
});
afterEach(() => setLocalDataOwner(null));

function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const TEXTS = ["A/B:C?", 'x*"<>|\\', "\u{1F50C} presa", "Sala 1", "", "è à ù €"];
const SIZES = [0, 1, 32_768, 100_001];
const AT = new Date("2026-03-04T05:06:07.000Z");

async function generated(seed: number): Promise<{ id: string; document: AnyRecord }> {
  const next = random(seed);
  const pick = <T,>(list: readonly T[]): T => list[Math.floor(next() * list.length)]!;
  const text = () => `${pick(TEXTS)}${Math.floor(next() * 100)}`;
  const document: AnyRecord = { ...emptyProjectBundle() };
  for (const key of IMPORT_LIST_KEYS) {
    if (key === "revisions" || key === "auditEvents" || key === "attachments") continue;
    document[key] = Array.from({ length: Math.floor(next() * 3) }, (_, i) => ({ id: `${key}-${seed}-${i}`, name: text() }));
  }
  document.devices = Array.from({ length: 1 + Math.floor(next() * 4) }, (_, i) => ({ id: `dev-${i}`, typeId: pick(["switch-24p", "custom-x"]), label: text(), x: i * 10, y: 0 }));
  document.titleBlock = { ...(document.titleBlock as AnyRecord), projectName: text() };
  const revisions: AnyRecord[] = [];
  for (let i = 0; i < Math.floor(next() * 4); i += 1) {
    const kind = pick(["named", "lifecycle", "pre_restore"]);
    revisions.push({ id: `rev-${seed}-${i}`, number: i + 1, kind, name: text(), ...(kind === "pre_restore" && i > 0 ? { restoredFrom: `rev-${seed}-${i - 1}` } : {}) });
  }
  document.revisions = revisions;
  document.auditEvents = revisions.map((revision, i) => ({
    id: `evt-${i}`,
    type: revision.restoredFrom ? "revision_restored" : "revision_created",
    target: { type: "revision", id: revision.id, label: `R${i + 1}` },
    meta: revision.restoredFrom ? { preRestoreRevisionId: revision.id } : {},
  }));
  const attachments: AnyRecord[] = [];
  for (let i = 0; i < Math.floor(next() * 4); i += 1) {
    const size = pick(SIZES);
    const blobId = next() < 0.2 ? `blob-missing-${i}` : await putAttachmentBlob(new Blob([Uint8Array.from({ length: size }, (_, b) => (b * 7 + seed) & 0xff)], { type: pick(["", "image/png"]) }));
    attachments.push({ id: `att-${i}`, blobId, name: text(), mimeType: "application/pdf" });
  }
  document.attachments = attachments;
  const id = await createProject(text(), document as never);
  for (const revision of revisions) {
    if (next() < 0.6) await storeRevisionSnapshot(revision.id as string, id, 1, { devices: document.devices, attachments, name: text() });
  }
  return { id, document: (await loadProjectBundle(id)) as unknown as AnyRecord };
}

async function backupOf(id: string, document: AnyRecord): Promise<{ text: string; object: BackupObject }> {
  const written = await writeProjectBackup(id, "Progetto \u{1F600}", document, "9.9.9", AT);
  const text = await written.blob.text();
  return { text, object: JSON.parse(text) as BackupObject };
}

it("keeps 100 generated projects whole through backup, import and backup", async () => {
  for (let seed = 1; seed <= 100; seed += 1) {
    const source = await generated(seed);
    const first = await backupOf(source.id, source.document);
    const imported = await importProjectBackup(first.text);
    if (!imported.ok) throw new Error(`seed ${seed}: ${imported.message}`);
    const document = (await loadProjectBundle(imported.projectId)) as unknown as AnyRecord;
    const second = await backupOf(imported.projectId, document);
    expect((await readProjectBackup(second.text)).ok).toBe(true);
    expect(second.object.integrity.sha256).toBe(await backupDigest(second.object as unknown as AnyRecord));

    const back = new Map<string, string>();
    (document.revisions as AnyRecord[]).forEach((revision, i) => back.set(revision.id as string, (source.document.revisions as AnyRecord[])[i]!.id as string));
    second.object.attachments.forEach((entry, i) => back.set(entry.blobId, first.object.attachments[i]!.blobId));
    const mapped = JSON.parse(second.text, (_key, value: unknown) => (typeof value === "string" && back.has(value) ? back.get(value) : value)) as AnyRecord;
    const withoutDigest = (file: AnyRecord) => JSON.stringify({ ...file, integrity: null });
    expect({ seed, file: withoutDigest(mapped) }).toEqual({ seed, file: withoutDigest(first.object as unknown as AnyRecord) });
  }
}, 120_000);
