// Brand logos of organisations and clients on the file service: upload into a scope ("org:<id>"
// or "client:<id>"), PUT to the signed address, finalize; load through the file cache. The access
// token goes to the file service only; the signed addresses get plain requests.
import { translate } from "../i18n";
import { storedText } from "../model/records";
import { getCachedFile, putCachedFile } from "../storage/fileCache";
import { backend, currentAccessToken } from "./backendClient";
import { cachedOrDownloaded, createFileServiceCaller, fetchSignedDownload, putToSignedAddress, type FileCacheAccess, type FileServiceTransport } from "./fileService";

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

export type BrandLogoDeps = FileServiceTransport & FileCacheAccess;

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

export function createBrandLogos(deps: BrandLogoDeps): BrandLogos {
  const callFileService = createFileServiceCaller(deps, {
    signInMessage: () => translate("Accedi per gestire i loghi."),
    errorClass: BrandAssetStoreError,
  });

  async function uploadBrandLogo(scopeKey: string, file: Blob) {
    const started = await callFileService("/brand-upload", { scopeKey, mimeType: file.type });
    const assetId = storedText(started.assetId);
    await putToSignedAddress(deps, storedText(started.uploadUrl), file, (status) => new BrandAssetStoreError(translate("Caricamento su R2 fallito — riprova."), status));
    await callFileService("/brand-finalize", { assetId });
    try {
      await deps.putCached(assetId, file, null);
    } catch (error) {
      // The logo is up: a full cache only means it is downloaded again next time.
      console.warn("[brand-logo] cache write failed", error);
    }
    return { assetId };
  }

  const loadBrandLogo = (assetId: string): Promise<LoadedLogo | null> =>
    cachedOrDownloaded(deps, assetId, () => fetchSignedDownload(deps, () => callFileService("/brand-download", { assetId })), "brand-logo");

  return { uploadBrandLogo, loadBrandLogo };
}

export const { uploadBrandLogo, loadBrandLogo } = createBrandLogos(pageBrandLogoDeps);
