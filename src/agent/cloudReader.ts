// Reads of cloud projects for agents, over the backend's REST interface with the signed-in user's
// own session: the backend's row security decides what the user may read. Answers are streamed
// under a byte bound and must be strict UTF-8 JSON; cookies are never sent and redirects never
// followed, so the session's token reaches only the backend's own address.
import type { SupabaseClient } from "@supabase/supabase-js";
import { isRecord } from "../model/records";
import { HostError } from "./hostError";
import type { AgentLimits } from "./limits";
import { isProjectId } from "./projectPairs";

export type CloudAccessKind = "bad_response" | "too_large" | "aborted" | "network" | "auth" | "server" | "not_found" | "unsupported_schema";

export class CloudAccessError extends Error {
  readonly kind: CloudAccessKind;
  constructor(kind: CloudAccessKind) {
    super(kind);
    this.name = "CloudAccessError";
    this.kind = kind;
  }
}

export interface CloudReadOptions {
  signal?: AbortSignal;
  /** Told the size of each received chunk; may throw (a budget) to stop the read. */
  onBytes?: (bytes: number) => void;
}

export interface CloudCheck {
  name: string | null;
  cloudRevision: number | null;
  schemaSupported: boolean;
}

export interface CloudProjectReader {
  /** The verified signed-in user's id. */
  identity(): Promise<string>;
  checkMany(ids: readonly string[], options?: CloudReadOptions): Promise<Map<string, CloudCheck>>;
  listIds(options?: CloudReadOptions): Promise<{ complete: boolean; ids: string[] }>;
  readBundle(id: string, options?: CloudReadOptions): Promise<{ bundle: Record<string, unknown>; cloudRevision: number | null }>;
}

export type FetchLike = (input: string, init: RequestInit) => Promise<Response>;

export interface CloudReaderOptions {
  fetchImpl: FetchLike;
  /** The backend's REST base address, without a trailing slash. */
  restUrl: string;
  getHeaders: () => Promise<Record<string, string>>;
  getUserId: () => Promise<string>;
  supportedSchemaVersion: number;
  limits: AgentLimits;
}

const revisionOf = (value: unknown): number | null => (Number.isSafeInteger(value) && (value as number) >= 0 ? (value as number) : null);

export function createCloudProjectReader(options: CloudReaderOptions): CloudProjectReader {
  const { fetchImpl, restUrl, limits, supportedSchemaVersion } = options;
  const schemaSupported = (value: unknown) => Number.isInteger(value) && (value as number) >= 1 && (value as number) <= supportedSchemaVersion;

  async function getJson(path: string, timeoutMs: number, maxBytes: number, { signal, onBytes }: CloudReadOptions = {}): Promise<unknown> {
    const controller = new AbortController();
    const abort = () => controller.abort();
    const timer = setTimeout(abort, timeoutMs);
    if (signal?.aborted) abort();
    else signal?.addEventListener("abort", abort, { once: true });
    const failed = () => new CloudAccessError(controller.signal.aborted ? "aborted" : "network");
    try {
      let headers: Record<string, string>;
      try {
        headers = await options.getHeaders();
      } catch (error) {
        throw error instanceof CloudAccessError ? error : new CloudAccessError("network");
      }
      if (controller.signal.aborted) throw new CloudAccessError("aborted");
      let response: Response;
      try {
        response = await fetchImpl(restUrl + path, {
          method: "GET",
          headers: { ...headers, Accept: "application/json" },
          credentials: "omit",
          redirect: "error",
          cache: "no-store",
          signal: controller.signal,
        });
      } catch {
        throw failed();
      }
      if (response.status === 401 || response.status === 403) {
        await response.body?.cancel().catch(() => undefined);
        throw new CloudAccessError("auth");
      }
      // A redirect is never followed, whatever the fetch did with it.
      if (response.status < 200 || response.status > 299 || response.redirected || response.type === "opaqueredirect") {
        await response.body?.cancel().catch(() => undefined);
        throw new CloudAccessError("server");
      }
      if (!response.body) throw new CloudAccessError("bad_response");
      const reader = response.body.getReader();
      const chunks: Uint8Array[] = [];
      let total = 0;
      for (;;) {
        let step: ReadableStreamReadResult<Uint8Array>;
        try {
          step = await reader.read();
        } catch {
          throw failed();
        }
        if (step.done) break;
        const chunk = step.value;
        try {
          onBytes?.(chunk.byteLength);
        } catch (error) {
          await reader.cancel().catch(() => undefined);
          throw error;
        }
        total += chunk.byteLength;
        if (total > maxBytes) {
          await reader.cancel().catch(() => undefined);
          throw new CloudAccessError("too_large");
        }
        chunks.push(chunk);
      }
      const bytes = new Uint8Array(total);
      let offset = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, offset);
        offset += chunk.byteLength;
      }
      let text: string;
      try {
        text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
      } catch {
        throw new CloudAccessError("bad_response");
      }
      try {
        return JSON.parse(text) as unknown;
      } catch {
        throw new CloudAccessError("bad_response");
      }
    } finally {
      clearTimeout(timer);
      signal?.removeEventListener("abort", abort);
    }
  }

  const encodedIds = (ids: readonly string[]) => ids.map((id) => encodeURIComponent(id)).join(",");

  return {
    async identity() {
      const id = await options.getUserId();
      if (typeof id !== "string" || id === "") throw new CloudAccessError("auth");
      return id;
    },

    async checkMany(ids, readOptions) {
      if (!Array.isArray(ids) || ids.length === 0 || !ids.every(isProjectId)) throw new CloudAccessError("bad_response");
      const rows = await getJson(
        `/projects?select=id,name,cloud_revision,schema_version&id=in.(${encodedIds(ids)})`,
        limits.cloudCheckTimeoutMs,
        limits.cloudCheckBytes,
        readOptions,
      );
      if (!Array.isArray(rows)) throw new CloudAccessError("bad_response");
      const asked = new Set(ids);
      const checks = new Map<string, CloudCheck>();
      for (const row of rows) {
        if (!isRecord(row) || typeof row.id !== "string" || !asked.has(row.id) || checks.has(row.id)) continue;
        checks.set(row.id, {
          name: typeof row.name === "string" ? row.name : null,
          cloudRevision: revisionOf(row.cloud_revision),
          schemaSupported: schemaSupported(row.schema_version),
        });
      }
      return checks;
    },

    async listIds(readOptions) {
      const rows = await getJson(
        `/projects?select=id&order=id.asc&limit=${limits.cloudDiscoveryRowsMax + 1}`,
        limits.cloudCheckTimeoutMs,
        limits.cloudDiscoveryBytes,
        readOptions,
      );
      if (!Array.isArray(rows)) throw new CloudAccessError("bad_response");
      // Too many to list: the discovery is abandoned rather than cut at an arbitrary project.
      if (rows.length > limits.cloudDiscoveryRowsMax) return { complete: false, ids: [] };
      const ids = new Set<string>();
      for (const row of rows) {
        if (isRecord(row) && isProjectId(row.id)) ids.add(row.id);
      }
      return { complete: true, ids: [...ids] };
    },

    async readBundle(id, readOptions) {
      if (!isProjectId(id)) throw new CloudAccessError("bad_response");
      const rows = await getJson(
        `/projects?select=project_bundle,schema_version,cloud_revision&id=eq.${encodeURIComponent(id)}&limit=1`,
        limits.cloudReadTimeoutMs,
        limits.cloudBundleBytes,
        readOptions,
      );
      if (!Array.isArray(rows)) throw new CloudAccessError("bad_response");
      if (rows.length === 0) throw new CloudAccessError("not_found");
      const row: unknown = rows[0];
      if (!isRecord(row) || !isRecord(row.project_bundle)) throw new CloudAccessError("bad_response");
      if (!schemaSupported(row.schema_version)) throw new CloudAccessError("unsupported_schema");
      return { bundle: row.project_bundle, cloudRevision: revisionOf(row.cloud_revision) };
    },
  };
}

/** How an auth-client failure counts: the network when it may pass by itself, else the session. */
function authFailureKind(error: unknown): CloudAccessKind {
  const { name, status } = isRecord(error) ? error : {};
  if (name === "AuthRetryableFetchError" || name === "AuthUnknownError") return "network";
  if (typeof status === "number" && (status === 0 || status >= 500)) return "network";
  return "auth";
}

export interface SupabaseCloudOptions {
  supabase: Pick<SupabaseClient, "auth">;
  apiKey: string;
  supabaseUrl: string;
  supportedSchemaVersion: number;
  limits: AgentLimits;
  fetchImpl?: FetchLike;
}

/** The reader over the page's backend client; refuses to build without a backend address or key. */
export function createSupabaseCloud(options: SupabaseCloudOptions): CloudProjectReader {
  const { supabase, apiKey, supabaseUrl } = options;
  if (typeof supabaseUrl !== "string" || supabaseUrl.trim() === "" || typeof apiKey !== "string" || apiKey === "") {
    throw new CloudAccessError("auth");
  }
  const fetchImpl: FetchLike = options.fetchImpl ?? ((input, init) => globalThis.fetch(input, init));
  return createCloudProjectReader({
    fetchImpl,
    restUrl: `${supabaseUrl.trim().replace(/\/+$/, "")}/rest/v1`,
    supportedSchemaVersion: options.supportedSchemaVersion,
    limits: options.limits,
    async getHeaders() {
      let answer: Awaited<ReturnType<SupabaseClient["auth"]["getSession"]>>;
      try {
        answer = await supabase.auth.getSession();
      } catch {
        throw new CloudAccessError("network");
      }
      if (answer.error) throw new CloudAccessError(authFailureKind(answer.error));
      const token = answer.data.session?.access_token;
      if (typeof token !== "string" || token === "") throw new CloudAccessError("auth");
      return { apikey: apiKey, Authorization: `Bearer ${token}` };
    },
    async getUserId() {
      let answer: Awaited<ReturnType<SupabaseClient["auth"]["getUser"]>>;
      try {
        answer = await supabase.auth.getUser();
      } catch {
        throw new CloudAccessError("network");
      }
      if (answer.error) throw new CloudAccessError(authFailureKind(answer.error));
      const id = answer.data.user?.id;
      if (typeof id !== "string" || id === "") throw new CloudAccessError("auth");
      return id;
    },
  });
}

/** Inside a run: a host error passes, a cloud one becomes `too_large` or `not_available`. */
export function cloudToHostError(error: unknown, onAuth: () => void): HostError {
  if (error instanceof HostError) return error;
  if (error instanceof CloudAccessError) {
    if (error.kind === "too_large") return new HostError("too_large");
    if (error.kind === "auth") onAuth();
    return new HostError("not_available");
  }
  return new HostError("internal");
}
