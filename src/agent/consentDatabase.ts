// Where consents live in the page: the browser database `zunta-agent-consents` (one row per
// account, and the switch that remembers whether agent access is on) with the dirty flag in local
// storage. The device wipe deletes the database by this name and the flag with the `zunta-` keys.
import { isList } from "../model/lists";
import { isRecord } from "../model/records";
import { pageLocalStorage, pageValue } from "../platform/pageValues";
import { keptDatabase, type DatabaseSchema } from "../storage/databaseOpening";
import { createConsentStore, createMemoryConsentStorage, type Consent, type ConsentStorage, type ConsentStore } from "./consents";

const CONSENTS = "consents";
const SETTINGS = "settings";
const SWITCH_KEY = "switchedOn";

export const CONSENTS_DATABASE: DatabaseSchema = {
  name: "zunta-agent-consents",
  stores: [
    { name: CONSENTS, keyPath: "accountId" },
    { name: SETTINGS, keyPath: "key" },
  ],
};

export const CONSENTS_DIRTY_KEY = "zunta-agent-consents-dirty";

export type DirtyMarker = Pick<Storage, "getItem" | "setItem">;

export interface ConsentIdb extends ConsentStorage {
  clear(): Promise<void>;
  isSwitchedOn(): Promise<boolean>;
  setSwitchedOn(value: boolean): Promise<void>;
}

export function createConsentIdb(indexedDB: IDBFactory, marker: DirtyMarker | null): ConsentIdb {
  const { run } = keptDatabase(CONSENTS_DATABASE, indexedDB);

  const flag = marker
    ? {
        markDirty: () => marker.setItem(CONSENTS_DIRTY_KEY, "1"),
        markClean: () => marker.setItem(CONSENTS_DIRTY_KEY, "0"),
        isDirty: () => marker.getItem(CONSENTS_DIRTY_KEY) === "1",
      }
    : {};

  return {
    async read(accountId) {
      const row: unknown = await run(CONSENTS, "readonly", (objects) => objects.get(accountId));
      return isRecord(row) && isList(row.records) ? [...row.records] : [];
    },
    async write(accountId, records: readonly Consent[]) {
      await run(CONSENTS, "readwrite", (objects) => objects.put({ accountId, records: [...records] }));
    },
    async clear() {
      await run(CONSENTS, "readwrite", (objects) => objects.clear());
    },
    ...flag,
    async isSwitchedOn() {
      const row: unknown = await run(SETTINGS, "readonly", (objects) => objects.get(SWITCH_KEY));
      return isRecord(row) && row.value === true;
    },
    async setSwitchedOn(value) {
      await run(SETTINGS, "readwrite", (objects) => objects.put({ key: SWITCH_KEY, value: value === true }));
    },
  };
}

let pageIdb: ConsentIdb | null | undefined;
let pageStore: ConsentStore | null = null;

/** The page's one consent database, or null when the page has no IndexedDB. */
export function getConsentIdb(): ConsentIdb | null {
  if (pageIdb === undefined) {
    const factory = pageValue(() => globalThis.indexedDB);
    pageIdb = factory ? createConsentIdb(factory, pageLocalStorage()) : null;
  }
  return pageIdb;
}

/** The page's one consent store, over the database or, without one, over memory. */
export function getConsentStore(): ConsentStore {
  pageStore ??= createConsentStore({ storage: getConsentIdb() ?? createMemoryConsentStorage() });
  return pageStore;
}
