// Brand logos of organisations and clients on the file service: upload into a scope ("org:<id>"
// or "client:<id>"), PUT to the signed address, finalize; load through the file cache. The access
// token goes to the file service only; the signed addresses get plain requests.
import { translate } from "../i18n";
import { storedText } from "../model/records";
import { getCachedFile, putCachedFile } from "../storage/fileCache";
import { backend, currentAccessToken } from "./backendClient";
import { createFileServiceCaller, type FileServiceTransport } from "./fileService";

export class BrandAssetStoreError extends Error {
  /** The HTTP status; 0 when the service could not be reached, 401 when nobody is signed in. */
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = "BrandAssetStoreError";
    this.status = status;
  }
}

export const organizationLogoScope = (organizationId: string) => `org:${organizationId}`;
export const clientLogoScope = (clientId: string) => `client:${clientId}`;

export interface BrandLogoDeps extends FileServiceTransport {
  getCached(assetId: string): Promise<Blob | null>;
  putCached(assetId: string, blob: Blob, contentHash: string | null): Promise<void>;
}

export const pageBrandLogoDeps: BrandLogoDeps = {
  endpoint: () => backend().settings.fileServiceUrl,
  accessToken: currentAccessToken,
  fetch: (input, init) => globalThis.fetch(input, init),
  getCached: getCachedFile,
  putCached: putCachedFile,
};

export interface LoadedLogo {
  blob: Blob;
  fromCache: boolean;
}

export interface BrandLogos {
  uploadBrandLogo(scopeKey: string, file: Blob): Promise<{ assetId: string }>;
  /** Null when the logo cannot be had (offline and not cached, gone, not the user's). */
  loadBrandLogo(assetId: string): Promise<LoadedLogo | null>;
}

async function keep(deps: BrandLogoDeps, assetId: string, blob: Blob): Promise<void> {
  try {
    await deps.putCached(assetId, blob, null);
  } catch (error) {
    // The logo is here: a full cache only means it is downloaded again next time.
    console.warn("[brand-logo] cache write failed", error);
  }
}

export function createBrandLogos(deps: BrandLogoDeps): BrandLogos {
  const callFileService = createFileServiceCaller(deps, {
    signInMessage: () => translate("Accedi per gestire i loghi."),
    errorClass: BrandAssetStoreError,
  });

  async function uploadBrandLogo(scopeKey: string, file: Blob) {
    const started = await callFileService("/brand-upload", { scopeKey, mimeType: file.type });
    const assetId = storedText(started.assetId);
    const failedPut = (status: number) => new BrandAssetStoreError(translate("Caricamento su R2 fallito — riprova."), status);
    let put: Response;
    try {
      put = await deps.fetch(storedText(started.uploadUrl), { method: "PUT", headers: { "Content-Type": file.type }, body: file });
    } catch {
      throw failedPut(0);
    }
    if (!put.ok) throw failedPut(put.status);
    await callFileService("/brand-finalize", { assetId });
    await keep(deps, assetId, file);
    return { assetId };
  }

  async function fetchFromService(assetId: string): Promise<Blob | null> {
    try {
      const link = await callFileService("/brand-download", { assetId });
      const response = await deps.fetch(storedText(link.downloadUrl));
      if (!response.ok) return null;
      const fetched = await response.blob();
      const mimeType = typeof link.mimeType === "string" ? link.mimeType : "";
      return mimeType !== "" && fetched.type !== mimeType ? new Blob([fetched], { type: mimeType }) : fetched;
    } catch {
      return null;
    }
  }

  async function loadBrandLogo(assetId: string): Promise<LoadedLogo | null> {
    try {
      const cached = await deps.getCached(assetId);
      if (cached) return { blob: cached, fromCache: true };
    } catch (error) {
      console.warn("[brand-logo] cache read failed; downloading instead", error);
    }
    const blob = await fetchFromService(assetId);
    if (!blob) return null;
    await keep(deps, assetId, blob);
    return { blob, fromCache: false };
  }

  return { uploadBrandLogo, loadBrandLogo };
}

export const { uploadBrandLogo, loadBrandLogo } = createBrandLogos(pageBrandLogoDeps);
