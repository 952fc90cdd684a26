// The start-up half of removing this device's data: the preferences set the flag and reload, and the
// next start deletes everything before any module could open a database again.
import { WIPE_FLAG_KEY } from "../data/deviceDataRemoval/flag";
import { pageValue } from "../platform/pageValues";
import { LIBRARY_CACHE_DATABASE } from "../storage/libraryCache";

export { WIPE_FLAG_KEY };

export const WIPE_DATABASES = [
  "av-schematic-projects",
  "zunta-revisions",
  "zunta-recovery",
  "zunta-attachments",
  "zunta-templates",
  "zunta-file-cache",
  "zunta-library-image-cache",
  "zunta-agent-proposals",
  "zunta-agent-consents",
  LIBRARY_CACHE_DATABASE,
] as const;

export const WEB_STORAGE_FAILURE = "web-storage";

export interface DeviceWipeResult {
  ok: boolean;
  /** Databases that could not be deleted, and "web-storage" when the keys could not be removed. */
  failed: string[];
}

declare global {
  interface Window {
    /** Read by the sign-in screen; null when no wipe was pending. */
    __zuntaDeviceWipeResult?: DeviceWipeResult | null;
  }
}

type WebStorage = Pick<Storage, "length" | "key" | "getItem" | "removeItem">;

export interface DeviceWipeOptions {
  localStorage?: WebStorage | null;
  sessionStorage?: WebStorage | null;
  indexedDB?: IDBFactory | null;
  timeoutMs?: number;
}

const isWipedKey = (key: string) =>
  key !== WIPE_FLAG_KEY &&
  (key.startsWith("zunta-") || key.startsWith("av-schematic-") || key.startsWith("sb-") || key === "loglevel");

/** True when deleted; false on an error, a throw, or no answer in time (another window holds it). */
function deleteDatabase(factory: IDBFactory, name: string, timeoutMs: number): Promise<boolean> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), timeoutMs);
    const done = (deleted: boolean) => {
      clearTimeout(timer);
      resolve(deleted);
    };
    try {
      const request = factory.deleteDatabase(name);
      request.onsuccess = () => done(true);
      request.onerror = () => done(false);
    } catch {
      done(false);
    }
  });
}

function removeWipedKeys(storage: WebStorage | null): void {
  if (!storage) return;
  const keys: string[] = [];
  for (let i = 0; i < storage.length; i += 1) {
    const key = storage.key(i);
    if (key !== null && isWipedKey(key)) keys.push(key);
  }
  for (const key of keys) storage.removeItem(key);
}

async function wipe(options: DeviceWipeOptions): Promise<DeviceWipeResult | null> {
  const local = options.localStorage !== undefined ? options.localStorage : pageValue(() => globalThis.localStorage);
  const session =
    options.sessionStorage !== undefined ? options.sessionStorage : pageValue(() => globalThis.sessionStorage);
  const factory = options.indexedDB !== undefined ? options.indexedDB : pageValue(() => globalThis.indexedDB);
  const timeoutMs = options.timeoutMs ?? 3000;

  let flag: string | null;
  try {
    flag = local ? local.getItem(WIPE_FLAG_KEY) : null;
  } catch {
    return null;
  }
  if (flag !== "1") return null;

  const failed: string[] = [];
  if (factory) {
    for (const name of WIPE_DATABASES) {
      if (!(await deleteDatabase(factory, name, timeoutMs))) failed.push(name);
    }
  }
  try {
    removeWipedKeys(session);
    removeWipedKeys(local);
    // Kept while a database survives, so the next start tries again.
    if (failed.length === 0) local?.removeItem(WIPE_FLAG_KEY);
  } catch {
    failed.push(WEB_STORAGE_FAILURE);
  }
  return { ok: failed.length === 0, failed };
}

export async function runDeviceWipe(options: DeviceWipeOptions = {}): Promise<DeviceWipeResult | null> {
  try {
    return await wipe(options);
  } catch {
    return null;
  }
}
