// The product photos' client: downloads through the device's cache (at most 4 at a time, one per
// photo however many ask), short-lived object URLs for display (at most 2 decoding at a time,
// settled on load or after 8 s, 64 kept without a lease), data URIs for print, and the upload and
// copy calls. Display never throws: a photo that cannot be had is null. Whatever arrives after an
// unload, a change of account or of library is dropped.
import { backend, currentAccessToken } from "../cloud/backendClient";
import { translate } from "../i18n";
import { isImageAssetId } from "../library/deviceImages";
import { isRecord, type AnyRecord } from "../model/records";
import { getLocalDataOwner, subscribeLocalDataOwner } from "../storage/localDataOwner";
import { createImageCache, imageCacheKey, type ImageCache } from "./imageCache";
import { userLibrary } from "./userLibrary";

export class LibraryImageError extends Error {
  /** The HTTP status; 401 without a session, 0 when the service could not be reached. */
  readonly status: number;
  /** The service's `reason`, or null. */
  readonly reason: string | null;

  constructor(message: string, status: number, reason: string | null = null) {
    super(message);
    this.name = "LibraryImageError";
    this.status = status;
    this.reason = reason;
  }
}

export interface UploadAnswer extends AnyRecord {
  assetId: string;
  widthPx: number;
  heightPx: number;
}

export interface ImageLease {
  url: string;
  settle(): void;
}

export interface LibraryImageStore {
  getBlob(scope: string, assetId: string): Promise<Blob | null>;
  lease(scope: string, assetId: string): Promise<ImageLease | null>;
  getDataUrl(scope: string, assetId: string): Promise<string | null>;
  upload(scope: string, file: Blob): Promise<UploadAnswer>;
  copy(assetId: string, destScope: string): Promise<UploadAnswer>;
  unloadAll(): void;
  dropScope(scope: string): Promise<void>;
  purgeEverything(): Promise<void>;
}

export interface LibraryImageDeps {
  endpoint(): string;
  accessToken(): Promise<string | null>;
  fetch(url: string, init: RequestInit): Promise<Response>;
  cache: ImageCache;
  owner(): string | null;
  holdsScope(scope: string): boolean;
  createObjectURL(blob: Blob): string;
  revokeObjectURL(url: string): void;
}

export interface LibraryImageOptions {
  maxDecodes?: number;
  maxDownloads?: number;
  leaseTimeoutMs?: number;
  downloadTimeoutMs?: number;
}

export const KEPT_URLS = 64;
const DATA_URL_CHUNK = 32_768;

type Release = () => void;

/** First come, first served slots; every queued wait can be cancelled (it then gets null). */
function slots(limit: number) {
  let free = limit;
  let waiting: ((release: Release | null) => void)[] = [];
  const release = () => {
    const next = waiting.shift();
    if (next) next(once());
    else free += 1;
  };
  const once = (): Release => {
    let done = false;
    return () => {
      if (done) return;
      done = true;
      release();
    };
  };
  return {
    acquire(): Promise<Release | null> {
      if (free > 0) {
        free -= 1;
        return Promise.resolve(once());
      }
      return new Promise((resolve) => waiting.push(resolve));
    },
    cancelWaiting() {
      const cancelled = waiting;
      waiting = [];
      cancelled.forEach((resolve) => resolve(null));
    },
  };
}

const networkMessage = () => translate("Impossibile contattare il server dei file — controlla la connessione.");
const signInMessage = () => translate("Accedi per usare le immagini dei prodotti.");

function toBase64(bytes: Uint8Array): string {
  let text = "";
  for (let at = 0; at < bytes.length; at += DATA_URL_CHUNK) text += String.fromCharCode(...bytes.subarray(at, at + DATA_URL_CHUNK));
  return btoa(text);
}

const isAbort = (error: unknown) => error instanceof DOMException && error.name === "AbortError";

export function createLibraryImageStore(deps: LibraryImageDeps, options: LibraryImageOptions = {}): LibraryImageStore {
  const decodes = slots(options.maxDecodes ?? 2);
  const downloads = slots(options.maxDownloads ?? 4);
  const leaseTimeoutMs = options.leaseTimeoutMs ?? 8_000;
  const downloadTimeoutMs = options.downloadTimeoutMs ?? 20_000;
  let epoch = 0;
  const shared = new Map<string, Promise<Blob | null>>();
  const controllers = new Set<AbortController>();
  const urls = new Map<string, { url: string; leases: number }>();
  const base = () => deps.endpoint().replace(/\/+$/, "");

  function stillWanted(at: number, owner: string, scope: string): boolean {
    return epoch === at && deps.owner() === owner && deps.holdsScope(scope);
  }

  async function download(owner: string, scope: string, assetId: string): Promise<Blob | null> {
    const at = epoch;
    const cached = await deps.cache.get(owner, scope, assetId).catch(() => null);
    if (cached) return stillWanted(at, owner, scope) ? cached : null;
    const release = await downloads.acquire();
    if (!release) return null;
    const controller = new AbortController();
    controllers.add(controller);
    const timer = setTimeout(() => controller.abort(), downloadTimeoutMs);
    try {
      if (!stillWanted(at, owner, scope)) return null;
      const token = await deps.accessToken();
      if (!token) return null;
      const response = await deps.fetch(`${base()}/library-image-download`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
        body: JSON.stringify({ assetId }),
        signal: controller.signal,
      });
      if (!response.ok) return null;
      const blob = await response.blob();
      if (controller.signal.aborted || !stillWanted(at, owner, scope)) return null;
      await deps.cache.put(owner, scope, assetId, blob).catch(() => undefined);
      return blob;
    } catch {
      return null;
    } finally {
      clearTimeout(timer);
      controllers.delete(controller);
      release();
    }
  }

  function getBlob(scope: string, assetId: string): Promise<Blob | null> {
    const owner = deps.owner();
    if (!owner || !scope || !isImageAssetId(assetId) || !deps.holdsScope(scope)) return Promise.resolve(null);
    const key = imageCacheKey(owner, scope, assetId);
    let pending = shared.get(key);
    if (!pending) {
      const made = download(owner, scope, assetId).finally(() => {
        if (shared.get(key) === made) shared.delete(key);
      });
      pending = made;
      shared.set(key, made);
    }
    return pending;
  }

  function revokeUnleased(): void {
    for (const [key, kept] of urls) {
      if (urls.size <= KEPT_URLS) break;
      if (kept.leases > 0) continue;
      deps.revokeObjectURL(kept.url);
      urls.delete(key);
    }
  }

  async function post(path: string, body: BodyInit, contentType: string): Promise<UploadAnswer> {
    const token = await deps.accessToken();
    if (!token) throw new LibraryImageError(signInMessage(), 401);
    let response: Response;
    try {
      response = await deps.fetch(`${base()}${path}`, { method: "POST", headers: { "Content-Type": contentType, Authorization: `Bearer ${token}` }, body });
    } catch (error) {
      if (isAbort(error)) throw error;
      throw new LibraryImageError(networkMessage(), 0);
    }
    let answer: unknown = null;
    try {
      answer = await response.json();
    } catch {
      answer = null;
    }
    const reply = isRecord(answer) ? answer : {};
    if (!response.ok) {
      const message = typeof reply.error === "string" && reply.error !== "" ? reply.error : translate("Errore imprevisto.");
      throw new LibraryImageError(message, response.status, typeof reply.reason === "string" ? reply.reason : null);
    }
    if (!isImageAssetId(reply.assetId)) throw new LibraryImageError(translate("Errore imprevisto."), response.status);
    return reply as UploadAnswer;
  }

  function unloadAll(): void {
    epoch += 1;
    for (const controller of controllers) controller.abort();
    controllers.clear();
    downloads.cancelWaiting();
    decodes.cancelWaiting();
    shared.clear();
    for (const kept of urls.values()) deps.revokeObjectURL(kept.url);
    urls.clear();
  }

  return {
    getBlob,

    async lease(scope, assetId) {
      const release = await decodes.acquire();
      if (!release) return null;
      const at = epoch;
      const owner = deps.owner();
      const blob = await getBlob(scope, assetId);
      if (!blob || owner === null || !stillWanted(at, owner, scope)) {
        release();
        return null;
      }
      const key = imageCacheKey(owner, scope, assetId);
      let kept = urls.get(key);
      if (!kept) urls.set(key, (kept = { url: deps.createObjectURL(blob), leases: 0 }));
      const held = kept;
      held.leases += 1;
      let settled = false;
      const settle = () => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        held.leases -= 1;
        release();
        revokeUnleased();
      };
      const timer = setTimeout(settle, leaseTimeoutMs);
      return { url: held.url, settle };
    },

    async getDataUrl(scope, assetId) {
      const blob = await getBlob(scope, assetId);
      if (!blob) return null;
      try {
        return `data:${blob.type || "application/octet-stream"};base64,${toBase64(new Uint8Array(await blob.arrayBuffer()))}`;
      } catch {
        return null;
      }
    },

    upload: (scope, file) => post(`/library-image-upload?scope=${encodeURIComponent(scope)}`, file, "application/octet-stream"),
    copy: (assetId, destScope) => post("/library-image-copy", JSON.stringify({ assetId, destScope }), "application/json"),
    unloadAll,
    async dropScope(scope) {
      unloadAll();
      const owner = deps.owner();
      if (owner) await deps.cache.purgeScope(owner, scope).catch(() => undefined);
    },
    async purgeEverything() {
      unloadAll();
      await deps.cache.purgeAll().catch(() => undefined);
    },
  };
}

let pageStore: LibraryImageStore | null = null;

/** The page's one image client, made on first use; a change of account unloads it. */
export function getLibraryImageStore(): LibraryImageStore {
  if (!pageStore) {
    const store = createLibraryImageStore({
      endpoint: () => backend().settings.fileServiceUrl,
      accessToken: currentAccessToken,
      fetch: (url, init) => globalThis.fetch(url, init),
      cache: createImageCache(),
      owner: getLocalDataOwner,
      holdsScope: (scope) => scope === userLibrary.getScope(),
      createObjectURL: (blob) => URL.createObjectURL(blob),
      revokeObjectURL: (url) => URL.revokeObjectURL(url),
    });
    subscribeLocalDataOwner(() => store.unloadAll());
    pageStore = store;
  }
  return pageStore;
}
