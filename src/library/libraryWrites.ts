// The one way library device types are written: custom types, catalogue overrides and the
// catalogue form restored, each leaving numbered versions in the type's history
// (`device_type_history` entries of the user library).
import { canonicalJson } from "../model/canonicalJson";
import { newId } from "../model/ids";
import { isRecord, type DeviceType, type TypeSnapshot } from "../model/records";
import { liveSnapshot, SNAPSHOT_FIELDS } from "../utils/typeSnapshots";
import { normalizeLibraryImages } from "./deviceImages";
import {
  DEVICE_LIBRARY,
  getCustomDeviceType,
  getDeviceTypeOverride,
  getLiveDeviceType,
  isLibraryTypeId,
  removeDeviceTypeOverride,
  saveCustomDeviceType,
  saveDeviceTypeOverride,
} from "./deviceLibrary";
import { libraryStore, type LibraryListEntry } from "./libraryStore";

const HISTORY_KIND = "device_type_history";
export const VERSION_DELAY_MS = 1_500;

export interface TypeHistoryEntry {
  id: string;
  deviceTypeId: string;
  version: number;
  createdAt: string;
  createdBy: string | null;
  snapshot: TypeSnapshot;
}

/**
 * Who writes and where: the library's identity (account and scope) and the signed-in user. The
 * synchronised library installs its own; alone, the identity is the store instance and nobody is
 * signed in.
 */
export interface LibraryWriteContext {
  libraryKey(): string;
  userId(): string | null | Promise<string | null>;
}

const defaultContext: LibraryWriteContext = {
  libraryKey: () => String(Math.floor(libraryStore.getVersion() / 1_000_000)),
  userId: () => null,
};
let context: LibraryWriteContext = defaultContext;

export function setLibraryWriteContext(next: LibraryWriteContext | null): void {
  context = next ?? defaultContext;
}

// History, indexed once per list identity.

let indexed: { list: readonly LibraryListEntry[]; byType: Map<string, TypeHistoryEntry[]> } | null = null;

function isEntry(data: unknown): data is TypeHistoryEntry {
  return isRecord(data) && typeof data.deviceTypeId === "string" && typeof data.version === "number" && isRecord(data.snapshot);
}

/** The type's versions, oldest first; the same array until the history changes. */
export function typeHistory(typeId: string): readonly TypeHistoryEntry[] {
  const list = libraryStore.list(HISTORY_KIND);
  if (indexed?.list !== list) {
    const byType = new Map<string, TypeHistoryEntry[]>();
    for (const { data } of list) {
      if (!isEntry(data)) continue;
      const entries = byType.get(data.deviceTypeId) ?? [];
      entries.push(data);
      byType.set(data.deviceTypeId, entries);
    }
    // Versions made offline in two places can share a number: then by time, then by id.
    for (const entries of byType.values()) entries.sort(compareVersions);
    indexed = { list, byType };
  }
  return indexed.byType.get(typeId) ?? NO_HISTORY;
}
const NO_HISTORY: readonly TypeHistoryEntry[] = Object.freeze([]);

export function compareVersions(a: TypeHistoryEntry, b: TypeHistoryEntry): number {
  if (a.version !== b.version) return a.version - b.version;
  const at = String(a.createdAt ?? "");
  const bt = String(b.createdAt ?? "");
  if (at !== bt) return at < bt ? -1 : 1;
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

/** Members of the current record that no version holds (port rows, say): a restore keeps them. */
function unversionedMembers(current: Partial<DeviceType> | undefined): Partial<DeviceType> {
  const kept: Partial<DeviceType> = {};
  if (!current) return kept;
  const versioned = new Set([...SNAPSHOT_FIELDS, "id", "images"]);
  for (const [key, value] of Object.entries(current)) if (!versioned.has(key) && value !== undefined) kept[key] = value;
  return kept;
}

/** What a version records of a type: its snapshot and its photos, normalised. */
export function historySnapshot(type: DeviceType): TypeHistoryEntry["snapshot"] {
  const snapshot: TypeHistoryEntry["snapshot"] = liveSnapshot(type);
  const images = normalizeLibraryImages(type.images);
  if (images) snapshot.images = { ...images };
  return snapshot;
}

function freshHistoryId(): string {
  // The page counter restarts with every page: an id from an earlier session may be taken.
  let id = newId("deviceTypeHistory");
  while (libraryStore.get(HISTORY_KIND, id) !== undefined) id = newId("deviceTypeHistory");
  return id;
}

function completeAuthor(entryId: string, key: string): void {
  void Promise.resolve()
    .then(() => context.userId())
    .then((userId) => {
      if (userId === null || context.libraryKey() !== key) return;
      const stored = libraryStore.get(HISTORY_KIND, entryId);
      if (stored && stored.createdBy !== userId) libraryStore.put(HISTORY_KIND, entryId, { ...stored, createdBy: userId });
    })
    .catch(() => {
      // The author stays unknown ("Autore non disponibile").
    });
}

/** Stores a new version of the type, or nothing when it equals the latest one. */
export function recordTypeVersion(typeId: string, type: DeviceType | null | undefined, now: Date = new Date()): TypeHistoryEntry | null {
  if (!type) return null;
  const snapshot = historySnapshot(type);
  const history = typeHistory(typeId);
  const latest = history[history.length - 1];
  // Synced entries come back from the database with their keys reordered.
  if (latest && canonicalJson(latest.snapshot) === canonicalJson(snapshot)) return null;
  const entry: TypeHistoryEntry = {
    id: freshHistoryId(),
    deviceTypeId: typeId,
    version: history.reduce((max, item) => Math.max(max, item.version), 0) + 1,
    createdAt: now.toISOString(),
    createdBy: null,
    snapshot,
  };
  if (!libraryStore.put(HISTORY_KIND, entry.id, entry as unknown as Record<string, unknown>)) return null;
  completeAuthor(entry.id, context.libraryKey());
  return entry;
}

// Scheduled versions, per type id, in the library they were made in.

const pending = new Map<string, { timer: ReturnType<typeof setTimeout>; key: string }>();

/** Records the type's state 1.5 s after the last call for it. */
export function scheduleTypeVersion(typeId: string): void {
  const before = pending.get(typeId);
  if (before) clearTimeout(before.timer);
  const key = context.libraryKey();
  const timer = setTimeout(() => {
    pending.delete(typeId);
    if (context.libraryKey() === key) recordTypeVersion(typeId, getLiveDeviceType(typeId));
  }, VERSION_DELAY_MS);
  pending.set(typeId, { timer, key });
}

/** Records a scheduled version at once. */
export function flushTypeVersion(typeId: string): void {
  const scheduled = pending.get(typeId);
  if (!scheduled) return;
  clearTimeout(scheduled.timer);
  pending.delete(typeId);
  if (context.libraryKey() === scheduled.key) recordTypeVersion(typeId, getLiveDeviceType(typeId));
}

/** Every scheduled version at once: called before the library's scope or account changes. */
export function flushAllTypeVersions(): void {
  for (const typeId of [...pending.keys()]) flushTypeVersion(typeId);
}

export const hasPendingTypeVersion = (typeId: string): boolean => pending.has(typeId);

// The writes.

/** Writes a custom type (replacing it); a new type gets its first version at once. */
export function saveCustomType(type: DeviceType): boolean {
  const existing = getCustomDeviceType(type.id);
  if (existing && typeHistory(type.id).length === 0) recordTypeVersion(type.id, existing);
  if (!saveCustomDeviceType(type)) return false;
  if (existing) scheduleTypeVersion(type.id);
  else recordTypeVersion(type.id, getLiveDeviceType(type.id));
  return true;
}

/** Merges the patch into a catalogue type's override; its first change records the catalogue form. */
export function saveCatalogueOverride(typeId: string, patch: Partial<DeviceType>): boolean {
  if (typeHistory(typeId).length === 0) recordTypeVersion(typeId, getLiveDeviceType(typeId));
  if (!saveDeviceTypeOverride(typeId, patch)) return false;
  // A member set to undefined leaves the override (the catalogue's own value shows again).
  const removed = Object.keys(patch).filter((key) => patch[key] === undefined);
  if (removed.length > 0) {
    const stored: Record<string, unknown> = { ...getDeviceTypeOverride(typeId) };
    for (const key of removed) delete stored[key];
    libraryStore.put("device_type_override", typeId, stored);
  }
  scheduleTypeVersion(typeId);
  return true;
}

/** Takes a catalogue type back to its catalogue form, leaving a version of it. */
export function restoreCatalogueForm(typeId: string): void {
  flushTypeVersion(typeId);
  removeDeviceTypeOverride(typeId);
  recordTypeVersion(typeId, getLiveDeviceType(typeId));
}

/** Writes an earlier version back as the type's current form and records it. */
export function restoreTypeVersion(typeId: string, isCustom: boolean, snapshot: TypeHistoryEntry["snapshot"]): boolean {
  flushTypeVersion(typeId);
  let saved: boolean;
  if (isCustom) {
    const kept = unversionedMembers(getCustomDeviceType(typeId));
    saved = saveCustomDeviceType({ ...kept, ...structuredClone(snapshot), id: typeId } as DeviceType);
  } else {
    const kept = unversionedMembers(getDeviceTypeOverride(typeId));
    removeDeviceTypeOverride(typeId);
    const { id: _id, ...rest } = structuredClone(snapshot);
    saved = saveDeviceTypeOverride(typeId, { ...kept, ...rest });
  }
  if (saved) recordTypeVersion(typeId, getLiveDeviceType(typeId));
  return saved;
}

/** Is the id a catalogue type (edited through its override)? */
export const isCatalogueType = (typeId: string): boolean => isLibraryTypeId(typeId);

/**
 * A change made in the editor of an open project: merged into a catalogue type's override, or the
 * custom type as it is now with the patch replacing its entry. A member set to undefined is removed.
 */
export function writeTypePatch(typeId: string, patch: Partial<DeviceType>): boolean {
  if (isLibraryTypeId(typeId)) return saveCatalogueOverride(typeId, patch);
  const current = getCustomDeviceType(typeId);
  if (!current) return false;
  const next: DeviceType = { ...current, ...patch, id: typeId };
  for (const key of Object.keys(patch)) if (next[key] === undefined) delete next[key];
  return saveCustomType(next);
}

/** A catalogue type as the catalogue has it, without the user's override. */
export function catalogueForm(typeId: string): DeviceType | null {
  return DEVICE_LIBRARY.find((type) => type.id === typeId) ?? null;
}
