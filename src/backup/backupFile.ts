// The project backup file (.zunta): one compact JSON object carrying the document, the revision
// snapshots and the attachment files of this device, with SHA-256 digests over canonical JSON, so a
// re-indented or reordered file still checks and any changed value does not. Plain TypeScript: the
// reader runs in a worker as well as on the page.
import { translate } from "../i18n";
import { base64ToBytes, bytesToBase64 } from "../platform/base64";
import { sha256Hex } from "../platform/digest";
import { canonicalJson } from "../model/canonicalJson";
import { isRecord, type AnyRecord } from "../model/records";

export const BACKUP_FORMAT = "zunta-project-backup" as const;
export const BACKUP_FORMAT_VERSION = 1;

/** Members of the document that belong to this device's cloud link or session, never to a backup. */
export const DEVICE_ONLY_MEMBERS = [
  "cloudProjectId",
  "cloudRevision",
  "cloudOwnerId",
  "cloudOrganizationId",
  "cloudClientId",
  "cloudLinkedUserId",
  "cloudAccessRole",
  "cloudSavedAt",
  "cloudDirty",
  "syncStatus",
  "lastSyncError",
  "accessToken",
  "refreshToken",
] as const;

export interface BackupSnapshotEntry {
  revisionId: string;
  schemaVersion: number;
  snapshot: unknown;
}

export interface BackupAttachmentInput {
  blobId: string;
  mime: string;
  bytes: Uint8Array;
}

export interface BackupAttachmentEntry {
  blobId: string;
  mime: string;
  size: number;
  sha256: string;
  data: string;
}

export interface BackupUnavailable {
  /** Attachment record ids (not blob ids). */
  attachments: string[];
  revisions: string[];
}

export interface BackupObject {
  format: typeof BACKUP_FORMAT;
  formatVersion: number;
  appVersion: string | null;
  exportedAt: string;
  project: { name: string };
  bundle: AnyRecord;
  revisionSnapshots: BackupSnapshotEntry[];
  attachments: BackupAttachmentEntry[];
  unavailable: BackupUnavailable;
  integrity: { algorithm: "SHA-256"; sha256: string };
}

/** A copy of the document without its cloud and token members. */
export function withoutDeviceMembers(document: AnyRecord): AnyRecord {
  const copy: AnyRecord = { ...document };
  for (const key of DEVICE_ONLY_MEMBERS) delete copy[key];
  return copy;
}

const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const textOf = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

/** The digest the `integrity` member carries: SHA-256 of the canonical JSON of everything else. */
export function backupDigest(object: AnyRecord): Promise<string> {
  const rest: AnyRecord = { ...object };
  delete rest.integrity;
  return sha256Hex(canonicalJson(rest));
}

export interface BackupInput {
  name: string;
  document: AnyRecord;
  revisionSnapshots: readonly BackupSnapshotEntry[];
  attachments: readonly BackupAttachmentInput[];
  appVersion: string | null;
  at: Date;
}

export async function buildBackupObject(input: BackupInput): Promise<BackupObject> {
  const bundle = withoutDeviceMembers(input.document);
  const attachments: BackupAttachmentEntry[] = [];
  for (const file of input.attachments) {
    const bytes = new Uint8Array(file.bytes);
    attachments.push({ blobId: file.blobId, mime: file.mime, size: bytes.length, sha256: await sha256Hex(bytes), data: bytesToBase64(bytes) });
  }
  const carried = new Set(attachments.map((entry) => entry.blobId));
  const snapshotIds = new Set(input.revisionSnapshots.map((entry) => entry.revisionId));
  const unavailable: BackupUnavailable = {
    attachments: listOf(bundle.attachments)
      .filter(isRecord)
      .filter((record) => textOf(record.blobId) !== null && !carried.has(record.blobId as string))
      .map((record) => String(record.id)),
    revisions: listOf(bundle.revisions)
      .filter(isRecord)
      .filter((revision) => !snapshotIds.has(revision.id as string))
      .map((revision) => String(revision.id)),
  };
  const name = input.name.trim() || translate("Progetto");
  const body = {
    format: BACKUP_FORMAT,
    formatVersion: BACKUP_FORMAT_VERSION,
    appVersion: input.appVersion,
    exportedAt: input.at.toISOString(),
    project: { name },
    bundle,
    revisionSnapshots: input.revisionSnapshots.map(({ revisionId, schemaVersion, snapshot }) => ({ revisionId, schemaVersion, snapshot })),
    attachments,
    unavailable,
  };
  return { ...body, integrity: { algorithm: "SHA-256", sha256: await backupDigest(body) } };
}

/** The file's text: compact JSON. */
export const backupText = (backup: BackupObject): string => JSON.stringify(backup);

export type BackupRefusal =
  | "not_json"
  | "not_backup"
  | "version_missing"
  | "version_newer"
  | "bundle_missing"
  | "integrity"
  | "attachment_unreadable"
  | "attachment_mismatch";

export function backupRefusalMessage(code: BackupRefusal): string {
  switch (code) {
    case "not_json":
      return translate("File non valido: non è un backup Zunta leggibile (file corrotto o troncato).");
    case "not_backup":
      return translate("File non valido: non è un backup di progetto Zunta (.zunta).");
    case "version_missing":
      return translate("Backup non valido: versione del formato mancante.");
    case "version_newer":
      return translate("Backup creato da una versione più recente di Zunta: aggiorna l’app per importarlo.");
    case "bundle_missing":
      return translate("Backup non valido: il progetto è mancante o incompleto.");
    case "integrity":
      return translate("Backup danneggiato: il controllo di integrità non corrisponde. Nulla è stato importato.");
    case "attachment_unreadable":
      return translate("Backup danneggiato: un allegato non è leggibile. Nulla è stato importato.");
    case "attachment_mismatch":
      return translate("Backup danneggiato: un allegato non corrisponde al suo controllo di integrità. Nulla è stato importato.");
  }
}

/** A checked backup: the parsed object, and each attachment's bytes in the order of `attachments`. */
export interface CheckedBackup {
  backup: AnyRecord;
  files: Uint8Array<ArrayBuffer>[];
}

export type BackupCheck = { ok: true; checked: CheckedBackup } | { ok: false; code: BackupRefusal };

/** The checks of a parsed file, first failing one wins. */
export async function checkBackupObject(parsed: unknown): Promise<BackupCheck> {
  const refuse = (code: BackupRefusal): BackupCheck => ({ ok: false, code });
  if (!isRecord(parsed) || parsed.format !== BACKUP_FORMAT) return refuse("not_backup");
  const version = parsed.formatVersion;
  if (typeof version !== "number" || !Number.isInteger(version) || version < 1) return refuse("version_missing");
  if (version > BACKUP_FORMAT_VERSION) return refuse("version_newer");
  if (!isRecord(parsed.bundle) || !Array.isArray(parsed.bundle.devices)) return refuse("bundle_missing");
  const stated = isRecord(parsed.integrity) ? parsed.integrity.sha256 : undefined;
  if (typeof stated !== "string" || stated === "" || stated !== (await backupDigest(parsed))) return refuse("integrity");
  const entries = listOf(parsed.attachments);
  const files: Uint8Array<ArrayBuffer>[] = [];
  for (const entry of entries) {
    const bytes = isRecord(entry) && typeof entry.data === "string" ? base64ToBytes(entry.data) : null;
    if (!bytes) return refuse("attachment_unreadable");
    files.push(bytes);
  }
  for (const [index, entry] of entries.entries()) {
    const bytes = files[index]!;
    const record = entry as AnyRecord;
    if (record.size !== bytes.length || record.sha256 !== (await sha256Hex(bytes))) return refuse("attachment_mismatch");
  }
  return { ok: true, checked: { backup: parsed, files } };
}

/** `readProjectBackup`: the file text checked; nothing is written either way. */
export async function readProjectBackup(text: string): Promise<{ ok: true; checked: CheckedBackup } | { ok: false; code: BackupRefusal; message: string }> {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { ok: false, code: "not_json", message: backupRefusalMessage("not_json") };
  }
  const result = await checkBackupObject(parsed);
  return result.ok ? result : { ...result, message: backupRefusalMessage(result.code) };
}

/** Keys of an imported document that must be lists, and the longest list kept. */
export const IMPORT_LIST_KEYS = [
  "devices",
  "connections",
  "rackAccessories",
  "dinPanelAccessories",
  "captureWindows",
  "kitInstances",
  "deviceTypeFallbacks",
  "issues",
  "attachments",
  "networkInterfaces",
  "subnets",
  "switchPorts",
  "auditEvents",
  "revisions",
  "racks",
  "zones",
  "floors",
  "vlans",
  "dinPanels",
  "drawings",
  "deviceLayoutRoutes",
  "deviceLayoutZones",
  "deviceLayoutFloors",
  "deviceLayoutJunctions",
  "deviceLayoutDimensions",
  "physicalCableTypes",
] as const;
export const IMPORT_LIST_LIMIT = 200_000;

/** A copy with the import limits applied: a present non-list is an empty list, long lists are cut. */
export function limitImportedBundle(document: AnyRecord): AnyRecord {
  const copy: AnyRecord = { ...document };
  for (const key of IMPORT_LIST_KEYS) {
    if (!Object.hasOwn(copy, key)) continue;
    const value = copy[key];
    copy[key] = Array.isArray(value) ? (value.length > IMPORT_LIST_LIMIT ? value.slice(0, IMPORT_LIST_LIMIT) : value) : [];
  }
  return copy;
}
