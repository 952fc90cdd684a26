// The page of the library sync benchmark, built and run in Chromium by librarySync.measure.ts. It
// signs in at the stand-in and offers the measured steps: the page's sync store over the library
// key-value cache (a browser database, as in the page) and its transport, beside plain reads and
// writes through the same client.
import { backendClient } from "../../src/cloud/backendClient";
import { accountPrefix, type LibraryKind } from "../../src/librarySync/libraryData";
import { createLibrarySyncStore, type LibrarySyncStore } from "../../src/librarySync/librarySyncStore";
import { createLibraryTransport } from "../../src/librarySync/libraryTransport";
import { openLibraryCache } from "../../src/storage/libraryCache";

export interface LibrarySyncBench {
  /** A new device's store: the scope's first sync into it. */
  firstSync(): Promise<{ ms: number; entries: number }>;
  /** One select of every row of the scope, as plain as the client makes it. */
  plainSelect(): Promise<{ ms: number; rows: number }>;
  /** Local edits of `count` custom types, not yet sent. */
  editLocally(count: number, round: number): string[];
  /** A sync of the store as it is now. */
  sync(): Promise<{ ms: number }>;
  /** The plain select and then the conditional updates of the given custom types, one by one. */
  plainSelectAndUpdates(ids: string[], round: number): Promise<{ ms: number }>;
  /** One local edit, from the put until the server has it and the store knows. */
  oneEditStored(round: number): Promise<{ ms: number }>;
}

declare global {
  interface Window {
    __librarySyncBench?: (email: string, password: string, scope: string) => Promise<LibrarySyncBench>;
  }
}

async function start(email: string, password: string, scope: string): Promise<LibrarySyncBench> {
  const client = backendClient();
  const { data, error } = await client.auth.signInWithPassword({ email, password });
  if (error) throw error;
  const accountId = data.user.id;
  const storage = await openLibraryCache();
  if (!storage) throw new Error("no library cache in this browser");
  let store: LibrarySyncStore | null = null;
  let device = 0;
  const kind: LibraryKind = "custom_device";
  const current = () => {
    if (!store) throw new Error("no device yet");
    return store;
  };
  const timedSync = async () => {
    const at = performance.now();
    const result = await current().sync();
    const ms = performance.now() - at;
    if (result.skipped || result.error) throw new Error(`the sync did not settle: ${JSON.stringify(result)}`);
    return ms;
  };

  return {
    async firstSync() {
      store?.dispose();
      device += 1;
      store = createLibrarySyncStore({
        storage,
        prefix: `${accountPrefix(accountId)}:bench-${device}`,
        accountId,
        loadTransport: async () => createLibraryTransport(client),
      });
      store.setScope(scope);
      const ms = await timedSync();
      return { ms, entries: store.list("custom_device").length + store.list("device_type_override").length };
    },
    async plainSelect() {
      const at = performance.now();
      const { data: rows, error: failed } = await client.from("device_library_entries").select("entry_kind, entry_id, data, updated_at").eq("scope_key", scope);
      if (failed) throw failed;
      return { ms: performance.now() - at, rows: rows.length };
    },
    editLocally(count, round) {
      const list = current().list(kind);
      const ids: string[] = [];
      for (let i = 0; i < count; i += 1) {
        const entry = list[(i * 97 + round * 13) % list.length]!;
        current().put(kind, entry.id, { ...entry.data, note: `local ${round}.${i}` });
        ids.push(entry.id);
      }
      return ids;
    },
    sync: async () => ({ ms: await timedSync() }),
    async plainSelectAndUpdates(ids, round) {
      const at = performance.now();
      const { data: rows, error: failed } = await client.from("device_library_entries").select("entry_kind, entry_id, data, updated_at").eq("scope_key", scope);
      if (failed) throw failed;
      const byId = new Map(rows.filter((row) => row.entry_kind === kind).map((row) => [row.entry_id as string, row]));
      for (const id of ids) {
        const row = byId.get(id)!;
        const { error: refused } = await client
          .from("device_library_entries")
          .update({ data: { ...(row.data as object), note: `plain ${round}` }, updated_at: new Date().toISOString() })
          .eq("scope_key", scope)
          .eq("entry_kind", kind)
          .eq("entry_id", id)
          .eq("updated_at", row.updated_at as string)
          .select("updated_at");
        if (refused) throw refused;
      }
      return { ms: performance.now() - at };
    },
    async oneEditStored(round) {
      const entry = current().list(kind)[round]!;
      const at = performance.now();
      current().put(kind, entry.id, { ...entry.data, note: `one ${round}` });
      await timedSync();
      if (current().status().pending.modified !== 0) throw new Error("the edit is not stored");
      return { ms: performance.now() - at };
    },
  };
}

window.__librarySyncBench = start;
