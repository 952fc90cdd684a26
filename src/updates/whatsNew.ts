// What is new after an update, shown once: the "zunta-whats-new" record keeps the acknowledged
// version and the notes of the version being installed, stored before the restart.
import { pageLocalStorage } from "../platform/pageValues";
import { getAppVersion } from "../platform/runtimeInfo";
import { compareVersions } from "./version";

export const WHATS_NEW_KEY = "zunta-whats-new";
export const MAX_PENDING_NOTES = 20_000;

export interface WhatsNewRecord {
  acknowledgedVersion?: string;
  pendingNotes?: { version: string; notes: string };
}

export interface WhatsNew {
  version: string;
  notes: string;
}

export interface WhatsNewStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export function readWhatsNew(storage: WhatsNewStorage | null = pageLocalStorage()): WhatsNewRecord {
  try {
    const raw: unknown = JSON.parse(storage?.getItem(WHATS_NEW_KEY) ?? "null");
    if (typeof raw !== "object" || raw === null) return {};
    const { acknowledgedVersion, pendingNotes } = raw as Record<string, unknown>;
    const record: WhatsNewRecord = {};
    if (typeof acknowledgedVersion === "string") record.acknowledgedVersion = acknowledgedVersion;
    if (typeof pendingNotes === "object" && pendingNotes !== null) {
      const { version, notes } = pendingNotes as Record<string, unknown>;
      if (typeof version === "string" && typeof notes === "string") record.pendingNotes = { version, notes: notes.slice(0, MAX_PENDING_NOTES) };
    }
    return record;
  } catch {
    return {};
  }
}

function writeWhatsNew(record: WhatsNewRecord, storage: WhatsNewStorage | null): void {
  try {
    storage?.setItem(WHATS_NEW_KEY, JSON.stringify(record));
  } catch {
    // The notice may then show again; nothing is lost.
  }
}

/** Keeps the notes of the version being installed for the first start after it. */
export function storePendingNotes(version: string, notes: string, storage: WhatsNewStorage | null = pageLocalStorage()): void {
  writeWhatsNew({ ...readWhatsNew(storage), pendingNotes: { version, notes: notes.slice(0, MAX_PENDING_NOTES) } }, storage);
}

export function acknowledgeWhatsNew(version: string, storage: WhatsNewStorage | null = pageLocalStorage()): void {
  const record = readWhatsNew(storage);
  const next: WhatsNewRecord = { ...record, acknowledgedVersion: version };
  if (record.pendingNotes?.version === version) delete next.pendingNotes;
  writeWhatsNew(next, storage);
}

/** What to show once for the installed version, or null (a first run and a downgrade are acknowledged silently). */
export function takeWhatsNew(installed: string | null, storage: WhatsNewStorage | null = pageLocalStorage()): WhatsNew | null {
  if (!installed) return null;
  const record = readWhatsNew(storage);
  const acknowledged = record.acknowledgedVersion;
  if (acknowledged === undefined) {
    acknowledgeWhatsNew(installed, storage);
    return null;
  }
  if (acknowledged === installed) return null;
  if (compareVersions(installed, acknowledged) <= 0) {
    acknowledgeWhatsNew(installed, storage);
    return null;
  }
  return { version: installed, notes: record.pendingNotes?.version === installed ? record.pendingNotes.notes : "" };
}

/** `takeWhatsNew` for the running program's version. */
export async function takeWhatsNewNow(): Promise<WhatsNew | null> {
  let installed: string | null = null;
  try {
    installed = await getAppVersion();
  } catch {
    installed = null;
  }
  return takeWhatsNew(installed);
}
