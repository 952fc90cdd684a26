import { IDBObjectStore } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backupDigest, backupText, limitImportedBundle, readProjectBackup, type BackupObject } from "../backup/backupFile";
import { buildDeviceTypeManifest, projectExportText } from "../backup/projectExport";
import { exportFileName } from "../exports/fileNames";
import { emptyProjectBundle } from "../model/bundle";
import { canonicalJson } from "../model/canonicalJson";
import type { AnyRecord } from "../model/records";
import { sha256Hex } from "../platform/digest";
import { ATTACHMENTS_DATABASE, getAttachmentBlob, putAttachmentBlob } from "./attachments";
import { setLocalDataOwner } from "./localDataOwner";
import { importProjectBackup, importProjectFile, writeProjectBackup } from "./projectBackup";
import { createProject, installBrowserProjectStore, listProjects, loadProjectBundle } from "./projectStore";
import { listRevisionSnapshotIds, loadRevisionSnapshot, REVISIONS_DATABASE, storeRevisionSnapshot } from "./revisionSnapshots";
import { readRecords, withFakeDatabases } from "./testing/databases";

withFakeDatabases();

beforeEach(() => {
  installBrowserProjectStore();
  setLocalDataOwner("user-a");
});

afterEach(() => setLocalDataOwner(null));

const bytes = (length: number, seed = 7) => Uint8Array.from({ length }, (_, i) => (i * 31 + seed) & 0xff);

/** A stored project with two revisions (one snapshot kept), a checkpoint and three attachment records. */
async function storedProject(): Promise<{ id: string; document: AnyRecord; blobIds: string[] }> {
  const blobIds = [await putAttachmentBlob(new Blob([bytes(32_768)], { type: "image/png" })), await putAttachmentBlob(new Blob([bytes(0)]))];
  const document: AnyRecord = {
    ...emptyProjectBundle(),
    titleBlock: { ...emptyProjectBundle().titleBlock, projectName: "A/B:C? \u{1F50C}" },
    devices: [{ id: "dev-1", typeId: "switch-24p", label: "Sw \u{1F600}", x: 0, y: 0 }],
    attachments: [
      { id: "att-1", blobId: blobIds[0], name: "foto.png" },
      { id: "att-2", blobId: blobIds[1], name: "vuoto", mime: "text/plain" },
      { id: "att-3", blobId: "blob-gone", name: "perso" },
    ],
    revisions: [
      { id: "rev-a", number: 1, kind: "named", name: "R1" },
      { id: "rev-b", number: 2, kind: "pre_restore", name: "Prima del ripristino di R1", restoredFrom: "rev-a" },
    ],
    auditEvents: [
      { id: "evt-1", type: "revision_created", target: { type: "revision", id: "rev-a", label: "R1" }, meta: {} },
      { id: "evt-2", type: "revision_restored", target: { type: "revision", id: "rev-a", label: "R1" }, meta: { preRestoreRevisionId: "rev-b" } },
      { id: "evt-3", type: "device_added", target: { type: "device", id: "rev-a", label: "x" }, meta: {} },
    ],
  };
  const id = await createProject("Impianto", document as never);
  await storeRevisionSnapshot("rev-a", id, 1, { devices: [], attachments: [{ id: "att-1", blobId: blobIds[0] }] });
  return { id, document: (await loadProjectBundle(id)) as unknown as AnyRecord, blobIds };
}

async function backupOf(project: { id: string; document: AnyRecord }): Promise<{ text: string; object: BackupObject }> {
  const written = await writeProjectBackup(project.id, "A/B:C?", project.document, "1.2.3", new Date("2026-01-02T03:04:05.000Z"));
  const text = await written.blob.text();
  return { text, object: JSON.parse(text) as BackupObject };
}

async function deviceState(): Promise<{ projects: number; blobs: number; snapshots: number }> {
  return {
    projects: (await listProjects()).length,
    blobs: (await readRecords(ATTACHMENTS_DATABASE, "blobs")).length,
    snapshots: (await readRecords(REVISIONS_DATABASE, "snapshots")).length,
  };
}

/** The object with a fresh, matching digest: a change that only the inner checks can catch. */
async function resealed(object: AnyRecord): Promise<string> {
  return JSON.stringify({ ...object, integrity: { algorithm: "SHA-256", sha256: await backupDigest(object) } });
}

describe("writing a backup", () => {
  it("carries the document without device members, the stored snapshots and blobs, and lists what is missing", async () => {
    const project = await storedProject();
    const { text, object } = await backupOf({ ...project, document: { ...project.document, cloudProjectId: "c-1", accessToken: "secret", syncStatus: "x" } });
    expect(Object.keys(object)).toEqual(["format", "formatVersion", "appVersion", "exportedAt", "project", "bundle", "revisionSnapshots", "attachments", "unavailable", "integrity"]);
    expect(text).not.toContain("secret");
    expect(text).not.toContain("\n");
    expect(object.bundle).not.toHaveProperty("cloudProjectId");
    expect(object.project).toEqual({ name: "A/B:C?" });
    expect(object.revisionSnapshots.map((entry) => entry.revisionId)).toEqual(["rev-a"]);
    expect(object.unavailable).toEqual({ attachments: ["att-3"], revisions: ["rev-b"] });
    expect(object.attachments.map(({ blobId, mime, size }) => ({ blobId, mime, size }))).toEqual([
      { blobId: project.blobIds[0], mime: "image/png", size: 32_768 },
      { blobId: project.blobIds[1], mime: "text/plain", size: 0 },
    ]);
    // One base64 text: padding only at its end, never inside.
    expect(object.attachments[0]!.data.slice(0, -2)).not.toContain("=");
    expect(object.attachments[0]!.sha256).toBe(await sha256Hex(bytes(32_768)));
    expect(object.integrity).toEqual({ algorithm: "SHA-256", sha256: await sha256Hex(canonicalJson({ ...object, integrity: undefined })) });
  });

  it("names files as the export helper does", () => {
    expect(exportFileName({ kind: "projectBackup" }, "A/B:C?")).toBe("A-B-C-.zunta");
    expect(exportFileName({ kind: "projectBackup" }, "  ")).toBe("progetto.zunta");
    expect(exportFileName({ kind: "projectJson" }, " Impianto A/V ")).toBe("Impianto A-V.json");
    expect(exportFileName({ kind: "projectJson" }, "")).toBe("progetto.json");
  });

  it("never fails for a project without id, snapshots or blobs", async () => {
    const written = await writeProjectBackup(null, "", { ...emptyProjectBundle(), revisions: [{ id: "rev-x" }], attachments: [{ id: "a", blobId: "blob-none" }] }, null);
    const object = JSON.parse(await written.blob.text()) as BackupObject;
    expect(object.project.name).toBe("Progetto");
    expect(object.unavailable).toEqual({ attachments: ["a"], revisions: ["rev-x"] });
    expect((await readProjectBackup(await written.blob.text())).ok).toBe(true);
  });
});

describe("reading a backup", () => {
  it("refuses each fault with its message and writes nothing", async () => {
    const project = await storedProject();
    const { text, object } = await backupOf(project);
    const [first] = object.attachments;
    const cases: [string, string, string][] = [
      ["truncated text", text.slice(0, -10), "File non valido: non è un backup Zunta leggibile (file corrotto o troncato)."],
      ["a JSON array", "[1,2]", "File non valido: non è un backup di progetto Zunta (.zunta)."],
      ["a library backup", JSON.stringify({ ...object, format: "zunta-library-backup" }), "File non valido: non è un backup di progetto Zunta (.zunta)."],
      ["format version as text", JSON.stringify({ ...object, formatVersion: "1" }), "Backup non valido: versione del formato mancante."],
      ["format version 2", JSON.stringify({ ...object, formatVersion: 2 }), "Backup creato da una versione più recente di Zunta: aggiorna l’app per importarlo."],
      ["no device list", JSON.stringify({ ...object, bundle: { ...object.bundle, devices: {} } }), "Backup non valido: il progetto è mancante o incompleto."],
      ["a changed value", text.replace("Sw \u{1F600}", "Sw 2"), "Backup danneggiato: il controllo di integrità non corrisponde. Nulla è stato importato."],
      ["no digest", JSON.stringify({ ...object, integrity: { algorithm: "SHA-256" } }), "Backup danneggiato: il controllo di integrità non corrisponde. Nulla è stato importato."],
      ["bad base64", await resealed({ ...object, attachments: [{ ...first, data: "ab$=" }] }), "Backup danneggiato: un allegato non è leggibile. Nulla è stato importato."],
      ["padding inside", await resealed({ ...object, attachments: [{ ...first, data: "QQ==QQ==" }] }), "Backup danneggiato: un allegato non è leggibile. Nulla è stato importato."],
      ["a wrong size", await resealed({ ...object, attachments: [{ ...first, size: 32_767 }] }), "Backup danneggiato: un allegato non corrisponde al suo controllo di integrità. Nulla è stato importato."],
      ["a wrong digest", await resealed({ ...object, attachments: [{ ...first, sha256: "0".repeat(64) }] }), "Backup danneggiato: un allegato non corrisponde al suo controllo di integrità. Nulla è stato importato."],
    ];
    const before = await deviceState();
    for (const [what, file, message] of cases) {
      expect({ what, read: await readProjectBackup(file) }).toMatchObject({ what, read: { ok: false, message } });
      expect({ what, imported: await importProjectBackup(file) }).toEqual({ what, imported: { ok: false, message } });
      expect({ what, page: await importProjectFile("x.zunta", file) }).toMatchObject({ what, page: { ok: false } });
    }
    expect(await deviceState()).toEqual(before);
  });

  it("accepts re-indented and reordered files", async () => {
    const { object } = await backupOf(await storedProject());
    const reordered = Object.fromEntries(Object.entries(object).reverse());
    expect((await readProjectBackup(JSON.stringify(reordered, null, 4))).ok).toBe(true);
  });
});

describe("importing a backup", () => {
  it("creates a new project with new revision and blob ids everywhere, and backs up again the same", async () => {
    const project = await storedProject();
    const { object } = await backupOf(project);
    const first = await importProjectBackup(JSON.stringify(object, null, 2));
    const second = await importProjectBackup(backupText(object));
    if (!first.ok || !second.ok) throw new Error("import failed");
    expect(first.unavailable).toEqual({ attachments: ["att-3"], revisions: ["rev-b"] });

    const imported = (await loadProjectBundle(first.projectId)) as unknown as AnyRecord;
    const other = (await loadProjectBundle(second.projectId)) as unknown as AnyRecord;
    const revisions = imported.revisions as AnyRecord[];
    const [ra, rb] = revisions.map((revision) => revision.id as string);
    expect(ra).toMatch(/^rev-[0-9a-f-]{36}$/);
    expect(new Set([ra, rb, ...(other.revisions as AnyRecord[]).map((revision) => revision.id)]).size).toBe(4);
    expect(revisions[1]!.restoredFrom).toBe(ra);
    const events = imported.auditEvents as AnyRecord[];
    expect(events.map((event) => (event.target as AnyRecord).id)).toEqual([ra, ra, "rev-a"]);
    expect((events[1]!.meta as AnyRecord).preRestoreRevisionId).toBe(rb);
    expect(await listRevisionSnapshotIds(first.projectId)).toEqual(new Set([ra]));

    // New blobs with the same bytes; the record whose blob was missing keeps its old id.
    const attachments = imported.attachments as AnyRecord[];
    expect(attachments[0]!.blobId).not.toBe(project.blobIds[0]);
    expect(attachments[2]!.blobId).toBe("blob-gone");
    expect(new Uint8Array(await (await getAttachmentBlob(attachments[0]!.blobId as string))!.arrayBuffer())).toEqual(bytes(32_768));
    // The kept snapshot names the new blob too (a restore there finds the file).
    const snapshot = (await loadRevisionSnapshot(ra!, first.projectId))!.snapshot as AnyRecord;
    expect((snapshot.attachments as AnyRecord[])[0]!.blobId).toBe(attachments[0]!.blobId);

    // Backed up again and mapped back, the file is the same but for its digest and time.
    const again = (await backupOf({ id: first.projectId, document: imported })).object;
    const back = new Map<string, string>([
      [ra!, "rev-a"],
      [rb!, "rev-b"],
      [attachments[0]!.blobId as string, project.blobIds[0]!],
      [attachments[1]!.blobId as string, project.blobIds[1]!],
    ]);
    const mappedBack = JSON.parse(JSON.stringify(again), (_key, value: unknown) => (typeof value === "string" && back.has(value) ? back.get(value) : value)) as AnyRecord;
    const strip = (file: AnyRecord) => ({ ...file, integrity: null });
    expect(JSON.stringify(strip(mappedBack))).toBe(JSON.stringify(strip(object as unknown as AnyRecord)));
  });

  it("creates the project last, and removes the stored snapshots when that fails", async () => {
    const { object } = await backupOf(await storedProject());
    const before = await deviceState();
    setLocalDataOwner(null);
    await expect(importProjectBackup(backupText(object))).rejects.toThrow();
    setLocalDataOwner("user-a");
    const after = await deviceState();
    expect(after.projects).toBe(before.projects);
    expect(after.snapshots).toBe(before.snapshots);
  });

  it("tells a quota failure apart on the projects page", async () => {
    const { object } = await backupOf(await storedProject());
    const add = vi.spyOn(IDBObjectStore.prototype, "add").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    try {
      expect(await importProjectFile("x.zunta", backupText(object))).toEqual({ ok: false, message: "Spazio di archiviazione del browser esaurito — impossibile importare il backup qui." });
    } finally {
      add.mockRestore();
    }
  });
});

describe("project files on the projects page", () => {
  it("imports a JSON export with the limits, named after the file, and refuses what is no project", async () => {
    const cables = Array.from({ length: 250_000 }, (_, i) => ({ id: `c-${i}`, from: {}, to: {} }));
    const text = projectExportText({ ...emptyProjectBundle(), devices: [{ id: "d", typeId: "no-such-type" }], connections: cables, zones: { a: 1 } as never });
    const result = await importProjectFile("Impianto.v2.json", text);
    if (!result.ok) throw new Error(result.message);
    const stored = (await loadProjectBundle(result.projectId)) as unknown as AnyRecord;
    expect((stored.connections as unknown[]).length).toBe(200_000);
    expect(stored.zones).toEqual([]);
    expect(stored).not.toHaveProperty("deviceTypeManifest");
    expect((await listProjects()).find((meta) => meta.id === result.projectId)?.name).toBe("Impianto.v2");

    expect(await importProjectFile("x.json", "{nope")).toEqual({ ok: false, message: "File non valido: non è un JSON leggibile (file corrotto o non è un export di questa app)." });
    expect(await importProjectFile("x.json", '{"name":"x"}')).toEqual({ ok: false, message: 'File non valido: non sembra un progetto esportato da questa app (manca il campo "devices").' });
  });

  it("tells how many files or snapshots the backup lacked", async () => {
    const { object } = await backupOf(await storedProject());
    expect(await importProjectFile("x.zunta", backupText(object))).toMatchObject({
      ok: true,
      notice: "Backup importato come nuovo progetto. 2 tra allegati/istantanee di revisione non erano nel backup: restano segnati come non disponibili.",
    });
  });

  it("limits only the listed keys that are present", () => {
    const limited = limitImportedBundle({ devices: "x", zones: null, titleBlock: { a: 1 }, issues: [1, 2] });
    expect(limited).toEqual({ devices: [], zones: [], titleBlock: { a: 1 }, issues: [1, 2] });
    expect(limited).not.toHaveProperty("racks");
  });

  it("lists each used type once: live, else the document's snapshot; unknown ids and placeholders are left out", () => {
    const manifest = buildDeviceTypeManifest({
      devices: [{ typeId: "switch-24p" }, { typeId: "switch-24p" }, { typeId: "custom-x" }, { typeId: "nowhere" }],
      deviceTypeFallbacks: [{ id: "custom-x", name: "Mio", ports: [] }],
      rackAccessories: [{ typeId: "nowhere-rack" }],
      dinPanelAccessories: [{ typeId: "mcb" }],
    });
    expect(Object.keys(manifest).sort()).toEqual(["custom-x", "mcb", "switch-24p"]);
    expect(manifest["custom-x"]).toEqual({ id: "custom-x", name: "Mio", ports: [] });
  });
});
