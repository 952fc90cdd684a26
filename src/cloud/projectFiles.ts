// The file service's project files: upload (signed address for one PUT), finalize with the size
// and SHA-256, download (signed address), all through the local file cache. The access token goes
// to the file service only; the signed addresses carry their own authority and get no token.
import { translate } from "../i18n";
import { storedText, type AnyRecord } from "../model/records";
import { getCachedFile, putCachedFile } from "../storage/fileCache";
import { backend, currentAccessToken } from "./backendClient";
import { cachedOrDownloaded, createFileServiceCaller, fetchSignedDownload, putToSignedAddress, type FileCacheAccess, type FileServiceTransport } from "./fileService";
import { sha256Hex } from "../platform/digest";
import { readFileAsDataUrl } from "../platform/fileBridge";

export type FileKind = "drawing_source" | "drawing_raster" | "drawing_geometry" | "project_logo";

export class FileStoreError extends Error {
  /** The HTTP status; 0 when the service could not be reached, 401 when nobody is signed in. */
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = "FileStoreError";
    this.status = status;
  }
}

/** A Blob, or a File with its name. */
export type UploadFile = Blob & { name?: string };

export interface ProjectFileDeps extends FileServiceTransport, FileCacheAccess {
  /** Lower-case hexadecimal SHA-256 of the bytes. */
  digest(bytes: ArrayBuffer): Promise<string>;
}

/** The page's own: its file service, session, cache and the browser's fetch and digest. */
export const pageProjectFileDeps: ProjectFileDeps = {
  endpoint: () => backend().settings.fileServiceUrl,
  accessToken: currentAccessToken,
  fetch: (input, init) => globalThis.fetch(input, init),
  digest: sha256Hex,
  getCached: getCachedFile,
  putCached: putCachedFile,
};

export interface ProjectFiles {
  /** One call of the file service: POST of a JSON body with the session's token. */
  callFileService(path: string, body: unknown): Promise<AnyRecord>;
  uploadProjectFile(projectId: string, fileKind: FileKind, file: UploadFile): Promise<{ fileId: string; objectKey: string }>;
  downloadProjectFile(fileId: string): Promise<{ blob: Blob; fromCache: boolean } | null>;
  downloadProjectFileAsDataUrl(fileId: string): Promise<string | null>;
}

export function createProjectFiles(deps: ProjectFileDeps): ProjectFiles {
  const callFileService = createFileServiceCaller(deps, {
    signInMessage: () => translate("Accedi per gestire i file del progetto."),
    errorClass: FileStoreError,
  });

  async function uploadProjectFile(projectId: string, fileKind: FileKind, file: UploadFile) {
    const started = await callFileService("/upload", {
      projectId,
      fileKind,
      mimeType: file.type || "application/octet-stream",
      originalName: file.name || null,
      sizeBytes: file.size,
    });
    const fileId = storedText(started.fileId);
    const objectKey = storedText(started.objectKey);
    await putToSignedAddress(deps, storedText(started.uploadUrl), file, (status) => new FileStoreError(translate("Caricamento su R2 fallito — riprova."), status));
    let contentHash: string | null;
    try {
      contentHash = await deps.digest(await file.arrayBuffer());
    } catch {
      contentHash = null;
    }
    await callFileService("/finalize", { fileId, sizeBytes: file.size, contentHash });
    await deps.putCached(fileId, file, contentHash);
    return { fileId, objectKey };
  }

  const downloadProjectFile = (fileId: string) =>
    cachedOrDownloaded(deps, fileId, () => fetchSignedDownload(deps, () => callFileService("/download", { fileId })), "file-cache");

  async function downloadProjectFileAsDataUrl(fileId: string): Promise<string | null> {
    const downloaded = await downloadProjectFile(fileId);
    return downloaded ? readFileAsDataUrl(downloaded.blob) : null;
  }

  return { callFileService, uploadProjectFile, downloadProjectFile, downloadProjectFileAsDataUrl };
}

export const { uploadProjectFile, downloadProjectFile, downloadProjectFileAsDataUrl } = createProjectFiles(pageProjectFileDeps);
