// Backups and project files of this device: writing a backup from the stored snapshots and blobs,
// and importing a backup or a JSON export as a new local project. Nothing is written before the
// whole file has been checked.
import { translate, translatePlural } from "../i18n";
import { backupRefusalMessage, backupText, buildBackupObject, limitImportedBundle, withoutDeviceMembers, type BackupAttachmentInput, type BackupSnapshotEntry, type BackupUnavailable, type CheckedBackup } from "../backup/backupFile";
import { readProjectFileOffThread } from "../backup/projectFileReader";
import { exportFileName } from "../exports/fileNames";
import type { ProjectBundle } from "../model/bundle";
import { isRecord, type AnyRecord } from "../model/records";
import { getAttachmentBlob, putAttachmentBlob } from "./attachments";
import { createProject, mintProjectId } from "./projectStore";
import { randomUuid } from "./randomUuid";
import { loadRevisionSnapshot, removeRevisionSnapshots, storeRevisionSnapshot } from "./revisionSnapshots";

const recordsOf = (value: unknown): AnyRecord[] => (Array.isArray(value) ? value.filter(isRecord) : []);
const textOf = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

export interface WrittenBackup {
  blob: Blob;
  fileName: string;
  unavailable: BackupUnavailable;
}

/**
 * The backup of one project: its document, the snapshots of its revisions stored for `projectId`
 * (none without one) and the attachment blobs on this device. What is missing is listed, never a failure.
 */
export async function writeProjectBackup(projectId: string | null, name: string, document: ProjectBundle | AnyRecord, appVersion: string | null, at: Date = new Date()): Promise<WrittenBackup> {
  const revisionSnapshots: BackupSnapshotEntry[] = [];
  if (projectId) {
    for (const revision of recordsOf(document.revisions)) {
      const revisionId = textOf(revision.id);
      if (!revisionId) continue;
      try {
        const stored = await loadRevisionSnapshot(revisionId, projectId);
        if (stored) revisionSnapshots.push({ revisionId, schemaVersion: stored.schemaVersion, snapshot: stored.snapshot });
      } catch {
        // Listed as unavailable.
      }
    }
  }
  const attachments: BackupAttachmentInput[] = [];
  const seen = new Set<string>();
  for (const record of recordsOf(document.attachments)) {
    const blobId = textOf(record.blobId);
    if (!blobId || seen.has(blobId)) continue;
    seen.add(blobId);
    const blob = await getAttachmentBlob(blobId);
    if (!blob) continue;
    const mime = blob.type || textOf(record.mime) || textOf(record.mimeType) || "application/octet-stream";
    attachments.push({ blobId, mime, bytes: new Uint8Array(await blob.arrayBuffer()) });
  }
  const backup = await buildBackupObject({ name, document: document as AnyRecord, revisionSnapshots, attachments, appVersion, at });
  return {
    blob: new Blob([backupText(backup)], { type: "application/json" }),
    fileName: exportFileName({ kind: "projectBackup" }, name),
    unavailable: backup.unavailable,
  };
}

export type BackupImport = { ok: true; projectId: string; unavailable: BackupUnavailable } | { ok: false; message: string };

function unavailableOf(value: unknown): BackupUnavailable {
  const ids = (list: unknown) => (Array.isArray(list) ? list.filter((id): id is string => typeof id === "string") : []);
  return isRecord(value) ? { attachments: ids(value.attachments), revisions: ids(value.revisions) } : { attachments: [], revisions: [] };
}

const remapped = (map: ReadonlyMap<string, string>, id: unknown) => (typeof id === "string" ? (map.get(id) ?? id) : id);

/** The attachment records with their blob ids through the map (records of blobs not carried keep theirs). */
function withBlobIds(list: unknown, blobIds: ReadonlyMap<string, string>): unknown {
  if (!Array.isArray(list)) return list;
  return (list as unknown[]).map((record) => (isRecord(record) && typeof record.blobId === "string" && blobIds.has(record.blobId) ? { ...record, blobId: blobIds.get(record.blobId) } : record));
}

/** Writes a checked backup as a new local project: snapshots first, the project last. */
export async function importCheckedBackup(checked: CheckedBackup): Promise<{ projectId: string; unavailable: BackupUnavailable }> {
  const { backup, files } = checked;
  const document = JSON.parse(JSON.stringify(withoutDeviceMembers(backup.bundle as AnyRecord))) as AnyRecord;
  const limited = limitImportedBundle(document);

  const revisionIds = new Map<string, string>();
  for (const revision of recordsOf(limited.revisions)) {
    if (typeof revision.id === "string" && !revisionIds.has(revision.id)) revisionIds.set(revision.id, `rev-${randomUuid()}`);
  }
  if (Array.isArray(limited.revisions)) {
    limited.revisions = limited.revisions.map((revision: unknown) =>
      isRecord(revision) ? { ...revision, id: remapped(revisionIds, revision.id), ...(revision.restoredFrom !== undefined ? { restoredFrom: remapped(revisionIds, revision.restoredFrom) } : {}) } : revision,
    );
  }
  if (Array.isArray(limited.auditEvents)) {
    limited.auditEvents = limited.auditEvents.map((event: unknown) => {
      if (!isRecord(event)) return event;
      let next = event;
      if (isRecord(event.target) && event.target.type === "revision") next = { ...next, target: { ...event.target, id: remapped(revisionIds, event.target.id) } };
      if (isRecord(event.meta) && event.meta.preRestoreRevisionId !== undefined) next = { ...next, meta: { ...event.meta, preRestoreRevisionId: remapped(revisionIds, event.meta.preRestoreRevisionId) } };
      return next;
    });
  }

  // Each carried file becomes a new blob of no project; the sweep removes them if the import fails later.
  const blobIds = new Map<string, string>();
  const entries = Array.isArray(backup.attachments) ? backup.attachments : [];
  for (const [index, entry] of entries.entries()) {
    if (!isRecord(entry) || typeof entry.blobId !== "string" || blobIds.has(entry.blobId)) continue;
    const mime = typeof entry.mime === "string" ? entry.mime : "application/octet-stream";
    blobIds.set(entry.blobId, await putAttachmentBlob(new Blob([files[index]!], { type: mime })));
  }
  limited.attachments = withBlobIds(limited.attachments, blobIds);

  // Kept snapshots name the new blobs too, so restoring an imported revision finds its files.
  const snapshots: BackupSnapshotEntry[] = [];
  for (const entry of recordsOf(backup.revisionSnapshots)) {
    const revisionId = typeof entry.revisionId === "string" ? revisionIds.get(entry.revisionId) : undefined;
    if (!revisionId || !isRecord(entry.snapshot)) continue;
    const schemaVersion = typeof entry.schemaVersion === "number" && Number.isInteger(entry.schemaVersion) ? entry.schemaVersion : 1;
    const snapshot = Object.hasOwn(entry.snapshot, "attachments") ? { ...entry.snapshot, attachments: withBlobIds(entry.snapshot.attachments, blobIds) } : entry.snapshot;
    snapshots.push({ revisionId, schemaVersion, snapshot });
  }

  // The id is minted first and the project created last: a failure leaves no project without its
  // snapshots, and a retry makes no second one.
  const projectId = mintProjectId();
  const name = isRecord(backup.project) && typeof backup.project.name === "string" ? backup.project.name.trim() : "";
  try {
    for (const entry of snapshots) await storeRevisionSnapshot(entry.revisionId, projectId, entry.schemaVersion, entry.snapshot);
    await createProject(name || translate("Progetto importato"), limited as unknown as ProjectBundle, { id: projectId });
  } catch (error) {
    await removeRevisionSnapshots(projectId).catch(() => {});
    throw error;
  }
  return { projectId, unavailable: unavailableOf(backup.unavailable) };
}

/** `importProjectBackup`: a refusal answers its message; a failure after the checks throws. */
export async function importProjectBackup(text: string): Promise<BackupImport> {
  const reading = await readProjectFileOffThread(text);
  if (reading.kind === "not_json") return { ok: false, message: backupRefusalMessage("not_json") };
  if (reading.kind === "other") return { ok: false, message: backupRefusalMessage("not_backup") };
  if (!reading.ok) return { ok: false, message: backupRefusalMessage(reading.code) };
  return { ok: true, ...(await importCheckedBackup(reading.checked)) };
}

const isQuotaError = (error: unknown) => isRecord(error) && (error.name === "QuotaExceededError" || error.code === 22);
const failureText = (error: unknown) => translate("Importazione non riuscita: {0}.", [error instanceof Error && error.message ? error.message : translate("errore sconosciuto")]);

export type ProjectFileImport = { ok: true; projectId: string; notice: string | null } | { ok: false; message: string };

/** The projects page's import of a `.zunta` or `.json` file, with the page's messages. */
export async function importProjectFile(fileName: string, text: string): Promise<ProjectFileImport> {
  const reading = await readProjectFileOffThread(text);
  if (reading.kind === "not_json") return { ok: false, message: translate("File non valido: non è un JSON leggibile (file corrotto o non è un export di questa app).") };
  if (reading.kind === "backup") {
    if (!reading.ok) return { ok: false, message: backupRefusalMessage(reading.code) };
    try {
      const { projectId, unavailable } = await importCheckedBackup(reading.checked);
      const missing = unavailable.attachments.length + unavailable.revisions.length;
      const notice =
        missing === 0
          ? null
          : translatePlural(
              missing,
              "Backup importato come nuovo progetto. {n} allegato o istantanea di revisione non era nel backup: resta segnato come non disponibile.",
              "Backup importato come nuovo progetto. {n} tra allegati/istantanee di revisione non erano nel backup: restano segnati come non disponibili.",
            );
      return { ok: true, projectId, notice };
    } catch (error) {
      return { ok: false, message: isQuotaError(error) ? translate("Spazio di archiviazione del browser esaurito — impossibile importare il backup qui.") : failureText(error) };
    }
  }
  if (!reading.document) return { ok: false, message: translate("File non valido: non sembra un progetto esportato da questa app (manca il campo \"devices\").") };
  const dot = fileName.lastIndexOf(".");
  const name = dot > 0 ? fileName.slice(0, dot) : fileName;
  try {
    const projectId = await createProject(name, reading.document as unknown as ProjectBundle);
    return { ok: true, projectId, notice: null };
  } catch (error) {
    return {
      ok: false,
      message: isQuotaError(error)
        ? translate("Spazio di archiviazione del browser esaurito — il progetto è troppo grande per essere importato qui. Libera spazio o riduci le planimetrie/immagini del progetto.")
        : failureText(error),
    };
  }
}
