// The synchronised user library's data: entries with their sync state, the compact form they are
// stored in (and what loading refuses), the storage keys, the archive, content hashes, and the
// keys of the older versions of the program.
import { canonicalJson } from "../model/canonicalJson";
import { isRecord, type AnyRecord } from "../model/records";
import { isValidLibraryEntry, LIBRARY_KINDS, LIBRARY_STORAGE_KEYS, type LibraryKind } from "../library/libraryStore";

export { LIBRARY_KINDS, type LibraryKind };

export const LIBRARY_STATES = ["synced", "new", "modified", "deleted", "conflict", "unassigned"] as const;
export type LibraryState = (typeof LIBRARY_STATES)[number];

export const LIBRARY_CONFLICTS = ["edit_edit", "edit_vs_remote_delete", "delete_vs_remote_edit", "create_create", "recreate_vs_deleted"] as const;
export type LibraryConflictType = (typeof LIBRARY_CONFLICTS)[number];

export type LibraryOrigin = "edit" | "import" | "assign" | "confirmed" | "no-scope" | "legacy-cache";

export interface ServerCopy {
  data: AnyRecord;
  token: string;
}

export interface LibraryBase {
  data: AnyRecord | null;
  token: string | null;
}

export interface LibraryConflict {
  type: LibraryConflictType;
  remote: ServerCopy | null;
}

export type LibraryFlag =
  | { failed: { code: string; message: string; at: number } }
  | { differsFrom: string }
  | { staleDeleted: string };

export interface LibraryEntry {
  kind: LibraryKind;
  id: string;
  state: LibraryState;
  data: AnyRecord | null;
  /** The server row's `updated_at`, or null. */
  token: string | null;
  /** The last server copy known. */
  base: LibraryBase | null;
  conflict: LibraryConflict | null;
  /** Milliseconds of the last local change. */
  at: number;
  origin?: LibraryOrigin;
  flag?: LibraryFlag;
}

export type ArchiveReason = "reset" | "remote_deleted" | "replaced_by_assign" | "discarded" | "conflict_discarded_local";

export interface ArchiveItem {
  kind: LibraryKind;
  id: string;
  data: AnyRecord | null;
  reason: ArchiveReason;
  scope: string | null;
  at: number;
}

export const ARCHIVE_REMOTE_DELETED_CAP = 50;
export const ARCHIVE_OTHER_CAP = 200;

export const isLibraryKind = (value: unknown): value is LibraryKind =>
  typeof value === "string" && (LIBRARY_KINDS as readonly string[]).includes(value);

const ORIGINS: readonly string[] = ["edit", "import", "assign", "confirmed", "no-scope", "legacy-cache"];
const SCOPE = /^(acct|org):[0-9a-f-]{36}$/;

/** "acct:" or "org:" followed by 36 characters of 0-9, a-f and hyphens. */
export const isLibraryScope = (value: unknown): value is string => typeof value === "string" && SCOPE.test(value);

export { isValidLibraryEntry };

/** The entry's key within a scope: kind, "|", id. */
export const entryKey = (kind: LibraryKind, id: string): string => `${kind}|${id}`;

export function splitEntryKey(key: string): { kind: LibraryKind; id: string } | null {
  const at = key.indexOf("|");
  const kind = key.slice(0, at);
  return at > 0 && isLibraryKind(kind) ? { kind, id: key.slice(at + 1) } : null;
}

// --- Content hashes -------------------------------------------------------------------------

export { canonicalJson };

export const sameContent = (a: unknown, b: unknown): boolean => canonicalJson(a) === canonicalJson(b);

/** The public 53-bit string hash cyrb53. */
export function cyrb53(text: string, seed = 0): number {
  let h1 = 0xdeadbeef ^ seed;
  let h2 = 0x41c6ce57 ^ seed;
  for (let i = 0; i < text.length; i += 1) {
    const ch = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ ch, 2654435761);
    h2 = Math.imul(h2 ^ ch, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507);
  h1 ^= Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507);
  h2 ^= Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return 4294967296 * (2097151 & h2) + (h1 >>> 0);
}

/** The hash of a deleted version: cyrb53 of the canonical JSON, in base 36. */
export const contentHash = (data: unknown): string => cyrb53(canonicalJson(data), 0).toString(36);

// --- Storage keys ---------------------------------------------------------------------------

export const LIBRARY_PREFIX = "zunta-library-v2";
export const accountPrefix = (accountId: string): string => `${LIBRARY_PREFIX}:user:${accountId}`;
export const SIGNED_OUT_PREFIX = `${LIBRARY_PREFIX}:signed-out`;

export const storageKeys = (prefix: string) => ({
  scope: (scope: string) => `${prefix}:scope:${scope}`,
  unassigned: `${prefix}:unassigned`,
  archive: `${prefix}:archive`,
  meta: `${prefix}:meta`,
  sharedAdopted: `${prefix}:shared-adopted`,
});

/** The part of the Storage interface the store uses. */
export interface LibraryStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** A storage of plain memory: the signed-out library, and tests. */
export function memoryStorage(): LibraryStorage & { readonly values: Map<string, string> } {
  const values = new Map<string, string>();
  return {
    values,
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, String(value)),
    removeItem: (key) => void values.delete(key),
  };
}

/**
 * The first store made for an account takes over what an older version kept for the account's
 * personal scope under the shared prefix, unless the account's own copy already holds it.
 */
export function adoptSharedScope(storage: LibraryStorage, accountId: string, now: () => Date = () => new Date()): void {
  const own = storageKeys(accountPrefix(accountId));
  try {
    if (storage.getItem(own.sharedAdopted) !== null) return;
    const scope = `acct:${accountId}`;
    const shared = storage.getItem(storageKeys(LIBRARY_PREFIX).scope(scope));
    if (shared !== null && storage.getItem(own.scope(scope)) === null) storage.setItem(own.scope(scope), shared);
    storage.setItem(own.sharedAdopted, now().toISOString());
  } catch {
    // A storage that refuses leaves the old copy where it was; the next start tries again.
  }
}

// --- Stored form ----------------------------------------------------------------------------

interface StoredCopy {
  d?: AnyRecord | null;
  t?: string | null;
}

export interface StoredEntry {
  k: string;
  i: string;
  s: string;
  at: number;
  d?: AnyRecord;
  t?: string;
  b?: StoredCopy;
  c?: { type: string; r: StoredCopy | null };
  o?: string;
  f?: LibraryFlag;
}

export function toStored(entry: LibraryEntry): StoredEntry {
  const out: StoredEntry = { k: entry.kind, i: entry.id, s: entry.state, at: entry.at };
  if (entry.data !== null) out.d = entry.data;
  if (entry.token !== null) out.t = entry.token;
  if (entry.base && entry.state !== "synced") out.b = { d: entry.base.data, t: entry.base.token };
  if (entry.conflict) out.c = { type: entry.conflict.type, r: entry.conflict.remote ? { d: entry.conflict.remote.data, t: entry.conflict.remote.token } : null };
  if (entry.origin) out.o = entry.origin;
  if (entry.flag) out.f = entry.flag;
  return out;
}

const recordOrNull = (value: unknown): AnyRecord | null => (isRecord(value) && !Array.isArray(value) ? value : null);
const textOrNull = (value: unknown): string | null => (typeof value === "string" ? value : null);

function readFlag(value: unknown): LibraryFlag | undefined {
  if (!isRecord(value)) return undefined;
  if (isRecord(value.failed)) {
    const { code, message, at } = value.failed;
    return { failed: { code: typeof code === "string" ? code : "", message: typeof message === "string" ? message : "", at: typeof at === "number" ? at : 0 } };
  }
  if (typeof value.differsFrom === "string") return { differsFrom: value.differsFrom };
  if (typeof value.staleDeleted === "string") return { staleDeleted: value.staleDeleted };
  return undefined;
}

/** A stored entry as the store holds it, or null when loading refuses it. */
export function fromStored(value: unknown): LibraryEntry | null {
  if (!isRecord(value)) return null;
  const { k: kind, i: id, s: state } = value;
  if (!isLibraryKind(kind) || typeof id !== "string" || id === "__proto__") return null;
  if (typeof state !== "string" || !(LIBRARY_STATES as readonly string[]).includes(state)) return null;
  const data = recordOrNull(value.d);
  const token = textOrNull(value.t);
  const entry: LibraryEntry = {
    kind,
    id,
    state: state as LibraryState,
    data,
    token,
    base: null,
    conflict: null,
    at: typeof value.at === "number" && Number.isFinite(value.at) ? value.at : 0,
  };
  if (typeof value.o === "string" && ORIGINS.includes(value.o)) entry.origin = value.o as LibraryOrigin;
  const flag = readFlag(value.f);
  if (flag) entry.flag = flag;
  if (isRecord(value.b)) entry.base = { data: recordOrNull(value.b.d), token: textOrNull(value.b.t) };

  switch (entry.state) {
    case "synced":
      entry.base = { data, token };
      break;
    case "modified":
      if (!entry.base) {
        entry.state = "new";
        entry.origin = "edit";
      }
      break;
    case "deleted":
      if (!entry.base) return null;
      break;
    case "conflict": {
      const stored = isRecord(value.c) ? value.c : null;
      const type = stored?.type;
      if (typeof type !== "string" || !(LIBRARY_CONFLICTS as readonly string[]).includes(type)) return null;
      const remote = stored && isRecord(stored.r) ? stored.r : null;
      const remoteData = remote ? recordOrNull(remote.d) : null;
      if (type === "delete_vs_remote_edit" ? remoteData === null : data === null) return null;
      entry.conflict = { type: type as LibraryConflictType, remote: remoteData ? { data: remoteData, token: textOrNull(remote?.t) ?? "" } : null };
      break;
    }
    default:
      break;
  }
  return entry;
}

export interface ScopeRecord {
  scope: string;
  entries: LibraryEntry[];
  deleted: Map<string, Set<string>>;
}

function parseJson(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

export function readScopeRecord(text: string | null, scope: string): ScopeRecord {
  const stored = parseJson(text);
  const record: ScopeRecord = { scope, entries: [], deleted: new Map() };
  if (!isRecord(stored)) return record;
  if (Array.isArray(stored.entries)) {
    for (const item of stored.entries) {
      const entry = fromStored(item);
      if (entry && entry.state !== "unassigned") record.entries.push(entry);
    }
  }
  if (isRecord(stored.deleted)) {
    for (const [key, hashes] of Object.entries(stored.deleted)) {
      if (splitEntryKey(key) && Array.isArray(hashes)) record.deleted.set(key, new Set(hashes.filter((h): h is string => typeof h === "string")));
    }
  }
  return record;
}

export function writeScopeRecord(record: ScopeRecord): string {
  const deleted: Record<string, string[]> = {};
  for (const [key, hashes] of record.deleted) deleted[key] = [...hashes];
  return JSON.stringify({ v: 2, scope: record.scope, entries: record.entries.map(toStored), deleted });
}

export function readUnassigned(text: string | null): LibraryEntry[] {
  const stored = parseJson(text);
  if (!isRecord(stored) || !Array.isArray(stored.entries)) return [];
  return stored.entries
    .map(fromStored)
    .filter((entry): entry is LibraryEntry => entry !== null && entry.state === "unassigned" && entry.data !== null);
}

export const writeUnassigned = (entries: Iterable<LibraryEntry>): string => JSON.stringify({ v: 2, entries: [...entries].map(toStored) });

const REASONS: readonly string[] = ["reset", "remote_deleted", "replaced_by_assign", "discarded", "conflict_discarded_local"];

export function readArchive(text: string | null): ArchiveItem[] {
  const stored = parseJson(text);
  if (!isRecord(stored) || !Array.isArray(stored.entries)) return [];
  return stored.entries.flatMap((item): ArchiveItem[] => {
    if (!isRecord(item) || !isLibraryKind(item.kind) || typeof item.id !== "string" || typeof item.reason !== "string" || !REASONS.includes(item.reason)) return [];
    return [{ kind: item.kind, id: item.id, data: recordOrNull(item.data), reason: item.reason as ArchiveReason, scope: textOrNull(item.scope), at: typeof item.at === "number" ? item.at : 0 }];
  });
}

export const writeArchive = (items: readonly ArchiveItem[]): string => JSON.stringify({ v: 2, entries: items });

/** The archive with `item` first, kept to 50 remote deletions and 200 of the other reasons. */
export function pushArchive(archive: readonly ArchiveItem[], item: ArchiveItem): ArchiveItem[] {
  let remote = 0;
  let other = 0;
  return [item, ...archive].filter((entry) => {
    if (entry.reason === "remote_deleted") return (remote += 1) <= ARCHIVE_REMOTE_DELETED_CAP;
    return (other += 1) <= ARCHIVE_OTHER_CAP;
  });
}

export interface LibraryMeta {
  lastScope: string | null;
  legacyMigratedAt: string | null;
}

export function readMeta(text: string | null): LibraryMeta {
  const stored = parseJson(text);
  if (!isRecord(stored)) return { lastScope: null, legacyMigratedAt: null };
  return {
    lastScope: isLibraryScope(stored.lastScope) ? stored.lastScope : null,
    legacyMigratedAt: textOrNull(stored.legacyMigratedAt),
  };
}

// --- Older versions' keys -------------------------------------------------------------------

export const LEGACY_LIBRARY_KEYS: Readonly<Record<LibraryKind, string>> = LIBRARY_STORAGE_KEYS;

const LEGACY_LISTS: ReadonlySet<LibraryKind> = new Set(["custom_device", "device_type_history"]);

export type LegacyLibrary = Partial<Record<LibraryKind, unknown>>;

/** What the older keys hold that is JSON, by kind; keys that are missing or broken are left out. */
export function readLegacyLibrary(storage: Pick<LibraryStorage, "getItem">): LegacyLibrary {
  const out: LegacyLibrary = {};
  for (const kind of LIBRARY_KINDS) {
    let text: string | null = null;
    try {
      text = storage.getItem(LEGACY_LIBRARY_KEYS[kind]);
    } catch {
      continue;
    }
    const value = parseJson(text);
    if (value !== null) out[kind] = value;
  }
  return out;
}

/** The items of one kind's older value: arrays of records keyed by `id`, or objects from id to data. */
export function legacyItems(kind: LibraryKind, value: unknown): { id: string; data: AnyRecord }[] {
  if (LEGACY_LISTS.has(kind)) {
    if (!Array.isArray(value)) return [];
    return value.flatMap((item) => (isRecord(item) && typeof item.id === "string" ? [{ id: item.id, data: item }] : []));
  }
  if (!isRecord(value) || Array.isArray(value)) return [];
  return Object.entries(value).flatMap(([id, data]) => (isRecord(data) && !Array.isArray(data) ? [{ id, data }] : []));
}
