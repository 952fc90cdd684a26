// The library's calls to the hosted backend: the scope's rows and tombstones in pages, one entry,
// and the conditional writes. Expected refusals come back as values (`exists`, `refused`,
// `stale`, `image_ref_invalid`); every other failure is thrown as a CloudError with the server's
// code kept as `pgCode`. Each call races a 30 s timer.
import type { PostgrestError, SupabaseClient } from "@supabase/supabase-js";
import { CloudError, toCloudError } from "../cloud/cloudError";
import { isRecord, type AnyRecord } from "../model/records";
import { isLibraryKind, type LibraryKind, type ServerCopy } from "./libraryData";

export const TRANSPORT_PAGE = 1000;
export const TRANSPORT_TIMEOUT_MS = 30_000;
/** How many announced pages are asked for at once. */
export const PAGES_AHEAD = 4;
const ENTRIES = "device_library_entries";
const TOMBSTONES = "device_library_tombstones";

export interface RemoteRow extends ServerCopy {
  kind: LibraryKind;
  id: string;
}

export interface RemoteTombstone {
  kind: LibraryKind;
  id: string;
  data: unknown;
}

export type InsertOutcome = { token: string } | { failure: "exists" | "refused" | "image_ref_invalid" };
export type UpdateOutcome = { token: string } | { failure: "stale" | "image_ref_invalid" };
export type RemoveOutcome = { removed: true } | { failure: "stale" };

export interface LibraryTransport {
  fetchScope(scope: string): Promise<{ rows: RemoteRow[]; tombstones: RemoteTombstone[] }>;
  fetchEntry(scope: string, kind: LibraryKind, id: string): Promise<ServerCopy | null>;
  insertEntry(scope: string, kind: LibraryKind, id: string, data: AnyRecord, accountId: string, options: { lift: boolean }): Promise<InsertOutcome>;
  updateEntry(scope: string, kind: LibraryKind, id: string, data: AnyRecord, expectedToken: string): Promise<UpdateOutcome>;
  removeEntry(scope: string, kind: LibraryKind, id: string, expectedToken: string): Promise<RemoveOutcome>;
}

export interface TransportOptions {
  timeoutMs?: number;
  now?: () => Date;
}

const MISSING_TABLE = new Set(["42P01", "PGRST205"]);
const UNKNOWN_FUNCTION = new Set(["42883", "PGRST202"]);

const isImageRefusal = (error: PostgrestError) => error.code === "P0001" && error.message.includes("library_image_ref_invalid");

/** The answer of `work`, or a `network` CloudError when none comes within the time-out. */
export async function withTimeout<T>(work: () => PromiseLike<T>, timeoutMs: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expired = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new CloudError("The cloud did not answer in time.", "network")), timeoutMs);
  });
  try {
    return await Promise.race([Promise.resolve(work()), expired]);
  } finally {
    clearTimeout(timer);
  }
}

interface Page {
  data: unknown[] | null;
  count: number | null;
  error: PostgrestError | null;
  status: number;
}

/**
 * Every row of a scope, in pages ordered by kind then id (with the server's tie-break on the
 * primary key, so a page boundary never repeats or skips a row). Stops at an empty page, at a
 * short page when no count came back, or once the count is reached. The pages the first count
 * announces are asked for a few at a time ahead of the one being read; the stop rules apply in
 * page order as if they were read one by one.
 */
export async function readPages(
  readPage: (from: number, to: number) => PromiseLike<Page>,
  onError: (page: Page) => unknown[] | null,
  ahead = PAGES_AHEAD,
): Promise<unknown[]> {
  const rows: unknown[] = [];
  const asked = new Map<number, Promise<Page>>();
  const ask = (index: number) => {
    let page = asked.get(index);
    if (!page) {
      page = Promise.resolve(readPage(index * TRANSPORT_PAGE, (index + 1) * TRANSPORT_PAGE - 1));
      // A page asked for ahead and never read must not fail unheard.
      page.catch(() => undefined);
      asked.set(index, page);
    }
    return page;
  };
  let announced: number | null = null;
  for (let index = 0; ; index += 1) {
    if (announced !== null) for (let next = index; next < Math.min(announced, index + ahead); next += 1) void ask(next);
    const page = await ask(index);
    asked.delete(index);
    if (page.error) {
      const answer = onError(page);
      if (answer) return answer;
      throw toCloudError(page.error);
    }
    const data = page.data ?? [];
    // A total the server did not give ("*") reads as no count.
    const count = typeof page.count === "number" && Number.isFinite(page.count) ? page.count : null;
    announced ??= count === null ? null : Math.ceil(count / TRANSPORT_PAGE);
    rows.push(...data);
    if (data.length === 0) break;
    if (count === null && data.length < TRANSPORT_PAGE) break;
    if (count !== null && rows.length >= count) break;
  }
  return rows;
}

export function createLibraryTransport(client: SupabaseClient, options: TransportOptions = {}): LibraryTransport {
  const timeoutMs = options.timeoutMs ?? TRANSPORT_TIMEOUT_MS;
  const now = options.now ?? (() => new Date());
  const timed = <T>(work: () => PromiseLike<T>) => withTimeout(work, timeoutMs);

  async function plainInsert(scope: string, kind: LibraryKind, id: string, data: AnyRecord, accountId: string): Promise<InsertOutcome> {
    const { data: row, error } = await client
      .from(ENTRIES)
      .insert({ scope_key: scope, entry_kind: kind, entry_id: id, data, created_by: accountId, updated_at: now().toISOString() })
      .select("updated_at")
      .single();
    if (error) {
      if (error.code === "23505") return { failure: "exists" };
      if (error.code === "P0001" && error.message.includes("device_library_resurrection_refused")) return { failure: "refused" };
      if (isImageRefusal(error)) return { failure: "image_ref_invalid" };
      throw toCloudError(error);
    }
    return { token: String(row.updated_at) };
  }

  return {
    fetchScope: (scope) =>
      timed(async () => {
        const read = (table: string, columns: string) => (from: number, to: number) =>
          client.from(table).select(columns, { count: "exact" }).eq("scope_key", scope).order("entry_kind").order("entry_id").range(from, to) as unknown as PromiseLike<Page>;
        const rowsRead = await readPages(read(ENTRIES, "entry_kind, entry_id, data, updated_at"), () => null);
        const tombstonesRead = await readPages(read(TOMBSTONES, "entry_kind, entry_id, deleted_data"), (page) =>
          MISSING_TABLE.has(page.error?.code ?? "") || page.status === 404 ? [] : null,
        );
        const rows = rowsRead.flatMap((row): RemoteRow[] =>
          isRecord(row) && isLibraryKind(row.entry_kind) && typeof row.entry_id === "string" && isRecord(row.data)
            ? [{ kind: row.entry_kind, id: row.entry_id, data: row.data, token: String(row.updated_at) }]
            : [],
        );
        const tombstones = tombstonesRead.flatMap((row): RemoteTombstone[] =>
          isRecord(row) && isLibraryKind(row.entry_kind) && typeof row.entry_id === "string" ? [{ kind: row.entry_kind, id: row.entry_id, data: row.deleted_data }] : [],
        );
        return { rows, tombstones };
      }),

    fetchEntry: (scope, kind, id) =>
      timed(async () => {
        const { data, error } = await client.from(ENTRIES).select("data, updated_at").eq("scope_key", scope).eq("entry_kind", kind).eq("entry_id", id).maybeSingle();
        if (error) throw toCloudError(error);
        if (!isRecord(data) || !isRecord(data.data)) return null;
        return { data: data.data, token: String(data.updated_at) };
      }),

    insertEntry: (scope, kind, id, data, accountId, { lift }) =>
      timed(async () => {
        if (lift) {
          const answer: { data: unknown; error: PostgrestError | null } = await client.rpc("recreate_device_library_entry", {
            p_scope_key: scope,
            p_entry_kind: kind,
            p_entry_id: id,
            p_data: data,
          });
          const error = answer.error;
          if (!error) return { token: String(answer.data) };
          if (error.code === "23505") return { failure: "exists" as const };
          if (isImageRefusal(error)) return { failure: "image_ref_invalid" as const };
          // A backend without the procedure gets the plain insert.
          if (!UNKNOWN_FUNCTION.has(error.code)) throw toCloudError(error);
        }
        return plainInsert(scope, kind, id, data, accountId);
      }),

    updateEntry: (scope, kind, id, data, expectedToken) =>
      timed(async () => {
        const { data: rows, error } = await client
          .from(ENTRIES)
          .update({ data, updated_at: now().toISOString() })
          .eq("scope_key", scope)
          .eq("entry_kind", kind)
          .eq("entry_id", id)
          .eq("updated_at", expectedToken)
          .select("updated_at");
        if (error) {
          if (isImageRefusal(error)) return { failure: "image_ref_invalid" as const };
          throw toCloudError(error);
        }
        const row = (rows as unknown[] | null)?.[0];
        return isRecord(row) ? { token: String(row.updated_at) } : { failure: "stale" as const };
      }),

    removeEntry: (scope, kind, id, expectedToken) =>
      timed(async () => {
        const { data: rows, error } = await client
          .from(ENTRIES)
          .delete()
          .eq("scope_key", scope)
          .eq("entry_kind", kind)
          .eq("entry_id", id)
          .eq("updated_at", expectedToken)
          .select("id");
        if (error) throw toCloudError(error);
        return (rows as unknown[] | null)?.length ? { removed: true as const } : { failure: "stale" as const };
      }),
  };
}
