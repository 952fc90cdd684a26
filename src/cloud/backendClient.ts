// The one backend client of the page, created on first use from the build settings, with the
// session kept in `authSessionStorage`. Everything cloud-related asks `backend()` for it.
import { createClient, type PostgrestError, type SupabaseClient } from "@supabase/supabase-js";
import { isList } from "../model/lists";
import { isRecord, type AnyRecord } from "../model/records";
import { authSessionStorage, type AuthSessionStorage } from "./authSessionStorage";
import { toCloudError } from "./cloudError";

export interface BackendSettings {
  backendUrl: string;
  publishableKey: string;
  /** The file service's base address. */
  fileServiceUrl: string;
}

export interface BackendConnection {
  readonly settings: Readonly<BackendSettings>;
  readonly client: SupabaseClient;
  readonly storage: AuthSessionStorage;
}

export function buildBackendSettings(): BackendSettings {
  return {
    backendUrl: import.meta.env.ZUNTA_BACKEND_URL,
    publishableKey: import.meta.env.ZUNTA_BACKEND_PUBLISHABLE_KEY,
    fileServiceUrl: import.meta.env.ZUNTA_FILE_SERVICE_URL,
  };
}

function connect(settings: BackendSettings, storage: AuthSessionStorage): BackendConnection {
  const client = createClient(settings.backendUrl, settings.publishableKey, {
    auth: { storage, persistSession: true, autoRefreshToken: true, detectSessionInUrl: true },
  });
  return Object.freeze({ settings: Object.freeze({ ...settings }), client, storage });
}

let current: BackendConnection | null = null;

export function backend(): BackendConnection {
  current ??= connect(buildBackendSettings(), authSessionStorage);
  return current;
}

export function backendClient(): SupabaseClient {
  return backend().client;
}

/**
 * Points the page at another backend: the integration tests' stand-in servers. The previous
 * client stops refreshing its session; its stored session stays where it was.
 */
export function connectBackend(settings: BackendSettings, storage: AuthSessionStorage): BackendConnection {
  current?.client.auth.stopAutoRefresh().catch(() => undefined);
  current = connect(settings, storage);
  return current;
}

/** The access token of the signed-in session, or null (no session, or it could not be read). */
export async function currentAccessToken(): Promise<string | null> {
  try {
    const { data } = await backendClient().auth.getSession();
    return data.session?.access_token ?? null;
  } catch {
    return null;
  }
}

/** A procedure's answer. The client knows no table or procedure types: callers check `data`. */
export async function callProcedure(name: string, args?: Record<string, unknown>): Promise<{ data: unknown; error: PostgrestError | null }> {
  return await backendClient().rpc(name, args);
}

/** A procedure's data; a failure, thrown or answered, as a `CloudError`. */
export async function procedureData(name: string, args: Record<string, unknown>): Promise<unknown> {
  let answer: Awaited<ReturnType<typeof callProcedure>>;
  try {
    answer = await callProcedure(name, args);
  } catch (error) {
    throw toCloudError(error);
  }
  if (answer.error) throw toCloudError(answer.error);
  return answer.data;
}

/** The row an answer carries: a procedure answers a set, a single select the object itself. */
export function firstRow(data: unknown): AnyRecord | null {
  const row = isList(data) ? data[0] : data;
  return isRecord(row) ? row : null;
}
