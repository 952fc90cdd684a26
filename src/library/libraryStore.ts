// The user library as this module sees it: entries by kind and id. The synchronised store of the
// signed-in account (src/librarySync) is installed behind `libraryStore` with `installLibraryStore`;
// a small in-memory store stands there until then, and in tests.
import { isRecord, type AnyRecord } from "../model/records";

export const LIBRARY_KINDS = [
  "custom_device",
  "device_type_override",
  "port_type_override",
  "rack_accessory_type_override",
  "device_type_history",
] as const;

export type LibraryKind = (typeof LIBRARY_KINDS)[number];

/** The keys the older versions kept each kind under; the library backup names its kinds by them. */
export const LIBRARY_STORAGE_KEYS: Readonly<Record<LibraryKind, string>> = {
  custom_device: "av-schematic-custom-devices",
  device_type_override: "av-schematic-device-type-overrides",
  port_type_override: "av-schematic-port-type-overrides",
  rack_accessory_type_override: "av-schematic-rack-accessory-type-overrides",
  device_type_history: "av-schematic-device-type-history",
};

export interface LibraryListEntry {
  readonly id: string;
  readonly data: AnyRecord;
}

export interface LibraryStore {
  /** The visible data of one entry, or undefined. */
  get(kind: LibraryKind, id: string): AnyRecord | undefined;
  /** Every visible entry of a kind; the same array object until an entry of that kind changes. */
  list(kind: LibraryKind): readonly LibraryListEntry[];
  /** Stores a deep copy of the data; false for an invalid kind, id or data. */
  put(kind: LibraryKind, id: string, data: AnyRecord): boolean;
  remove(kind: LibraryKind, id: string): void;
  subscribe(listener: () => void): () => void;
  /** Changes on every change, and never repeats across store instances. */
  getVersion(): number;
}

let instances = 0;

/**
 * The next store instance number. Every implementation takes its number here, so versions
 * (instance × 1,000,000 + changes) never repeat when one store replaces another.
 */
export function nextLibraryStoreInstance(): number {
  instances += 1;
  return instances;
}

export function isValidLibraryEntry(kind: unknown, id: unknown, data: unknown): boolean {
  return (
    typeof kind === "string" &&
    (LIBRARY_KINDS as readonly string[]).includes(kind) &&
    typeof id === "string" &&
    id !== "" &&
    id !== "__proto__" &&
    isRecord(data)
  );
}

export function createMemoryLibraryStore(): LibraryStore {
  const instance = nextLibraryStoreInstance();
  let changes = 0;
  const entries = new Map<LibraryKind, Map<string, AnyRecord>>();
  const lists = new Map<LibraryKind, readonly LibraryListEntry[]>();
  const listeners = new Set<() => void>();

  const entriesOf = (kind: LibraryKind) => {
    let byId = entries.get(kind);
    if (!byId) entries.set(kind, (byId = new Map<string, AnyRecord>()));
    return byId;
  };
  const changed = (kind: LibraryKind) => {
    changes += 1;
    lists.delete(kind);
    for (const listener of [...listeners]) listener();
  };

  return {
    get: (kind, id) => entries.get(kind)?.get(id),
    list(kind) {
      let list = lists.get(kind);
      if (!list) {
        list = [...(entries.get(kind) ?? [])].map(([id, data]) => ({ id, data }));
        lists.set(kind, list);
      }
      return list;
    },
    put(kind, id, data) {
      if (!isValidLibraryEntry(kind, id, data)) return false;
      entriesOf(kind).set(id, structuredClone(data));
      changed(kind);
      return true;
    },
    remove(kind, id) {
      if (entries.get(kind)?.delete(id)) changed(kind);
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getVersion: () => instance * 1_000_000 + changes,
  };
}

let current: LibraryStore = createMemoryLibraryStore();
let detach = () => {};
const forwardedListeners = new Set<() => void>();

function notifyForwarded() {
  for (const listener of [...forwardedListeners]) listener();
}

function attach(store: LibraryStore) {
  detach();
  detach = store.subscribe(notifyForwarded);
}
attach(current);

/** Always reaches the installed store; listeners survive a change of store. */
export const libraryStore: LibraryStore = {
  get: (kind, id) => current.get(kind, id),
  list: (kind) => current.list(kind),
  put: (kind, id, data) => current.put(kind, id, data),
  remove: (kind, id) => current.remove(kind, id),
  subscribe(listener) {
    forwardedListeners.add(listener);
    return () => forwardedListeners.delete(listener);
  },
  getVersion: () => current.getVersion(),
};

/** Makes `store` the library behind `libraryStore` (the synchronised store, or a test's own). */
export function installLibraryStore(store: LibraryStore): void {
  if (store === current) return;
  current = store;
  attach(store);
  notifyForwarded();
}
