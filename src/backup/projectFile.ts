// What an imported project file is: a backup checked whole, or a project document with the import
// limits applied. Runs in the reading worker, or on the page where there is none.
import { isRecord, type AnyRecord } from "../model/records";
import { BACKUP_FORMAT, checkBackupObject, limitImportedBundle, type BackupRefusal, type CheckedBackup } from "./backupFile";

export type ProjectFileReading =
  | { kind: "not_json" }
  | { kind: "backup"; ok: true; checked: CheckedBackup }
  | { kind: "backup"; ok: false; code: BackupRefusal }
  /** Any other JSON: a project document when it has a `devices` list (already limited). */
  | { kind: "other"; document: AnyRecord | null };

export async function readProjectFile(text: string): Promise<ProjectFileReading> {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { kind: "not_json" };
  }
  if (isRecord(parsed) && parsed.format === BACKUP_FORMAT) {
    const result = await checkBackupObject(parsed);
    if (!result.ok) return { kind: "backup", ok: false, code: result.code };
    // The page needs the bytes, not their base64 text again.
    const attachments = Array.isArray(parsed.attachments) ? (parsed.attachments as unknown[]).map((entry) => (isRecord(entry) ? { ...entry, data: "" } : entry)) : [];
    return { kind: "backup", ok: true, checked: { backup: { ...parsed, attachments }, files: result.checked.files } };
  }
  return { kind: "other", document: isRecord(parsed) && Array.isArray(parsed.devices) ? limitImportedBundle(parsed) : null };
}

/** Buffers the answer can hand over instead of copying. */
export function readingTransfer(reading: ProjectFileReading): ArrayBuffer[] {
  return reading.kind === "backup" && reading.ok ? reading.checked.files.map((bytes) => bytes.buffer) : [];
}
