// The file service: one call (a POST of a JSON body with the session's token, its JSON answer or a
// thrown error of the caller's class), the PUT and GET on the signed addresses it answers, and the
// read through the local file cache. Project files and brand logos both go through it.
import { translate } from "../i18n";
import { isRecord, type AnyRecord } from "../model/records";

export interface FileServiceTransport {
  endpoint(): string;
  accessToken(): Promise<string | null>;
  fetch(input: string, init?: RequestInit): Promise<Response>;
}

export interface FileServiceCallOptions<E extends Error> {
  /** What to show when nobody is signed in (status 401, nothing sent). */
  signInMessage(): string;
  errorClass: new (message: string, status: number) => E;
}

async function replyObject(response: Response): Promise<AnyRecord> {
  try {
    const body: unknown = await response.json();
    return isRecord(body) ? body : {};
  } catch {
    return {};
  }
}

/** Answers the function that makes one call; a failure throws `errorClass` with the HTTP status (0: no answer). */
export function createFileServiceCaller<E extends Error>(
  transport: FileServiceTransport,
  options: FileServiceCallOptions<E>,
): (path: string, body: unknown) => Promise<AnyRecord> {
  return async (path, body) => {
    const token = await transport.accessToken();
    if (!token) throw new options.errorClass(options.signInMessage(), 401);
    let response: Response;
    try {
      response = await transport.fetch(`${transport.endpoint().replace(/\/+$/, "")}${path}`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
        body: JSON.stringify(body),
      });
    } catch {
      throw new options.errorClass(translate("Impossibile contattare il server dei file — controlla la connessione."), 0);
    }
    const reply = await replyObject(response);
    if (!response.ok) {
      const message = typeof reply.error === "string" && reply.error !== "" ? reply.error : translate("Errore imprevisto.");
      throw new options.errorClass(message, response.status);
    }
    return reply;
  };
}

/** One PUT of the bytes to a signed upload address (it carries its own authority: no token). */
export async function putToSignedAddress(
  transport: FileServiceTransport,
  url: string,
  file: Blob,
  failed: (status: number) => Error,
): Promise<void> {
  let put: Response;
  try {
    put = await transport.fetch(url, { method: "PUT", headers: file.type ? { "Content-Type": file.type } : {}, body: file });
  } catch {
    throw failed(0);
  }
  if (!put.ok) throw failed(put.status);
}

/** The bytes behind a download link the service answered, typed as the link says; null when they cannot be had. */
export async function fetchSignedDownload(transport: FileServiceTransport, link: () => Promise<AnyRecord>): Promise<Blob | null> {
  try {
    const answer = await link();
    const response = await transport.fetch(typeof answer.downloadUrl === "string" ? answer.downloadUrl : "");
    if (!response.ok) return null;
    const fetched = await response.blob();
    const mimeType = typeof answer.mimeType === "string" ? answer.mimeType : "";
    return mimeType !== "" && fetched.type !== mimeType ? new Blob([fetched], { type: mimeType }) : fetched;
  } catch {
    return null;
  }
}

export interface FileCacheAccess {
  getCached(id: string): Promise<Blob | null>;
  putCached(id: string, blob: Blob, contentHash: string | null): Promise<void>;
}

/** The cached copy, else the download kept in the cache; a failing cache only costs a download. */
export async function cachedOrDownloaded(
  cache: FileCacheAccess,
  id: string,
  download: () => Promise<Blob | null>,
  logTag: string,
): Promise<{ blob: Blob; fromCache: boolean } | null> {
  try {
    const cached = await cache.getCached(id);
    if (cached) return { blob: cached, fromCache: true };
  } catch (error) {
    console.warn(`[${logTag}] cache read failed; downloading instead`, error);
  }
  const blob = await download();
  if (!blob) return null;
  try {
    await cache.putCached(id, blob, null);
  } catch (error) {
    console.warn(`[${logTag}] cache write failed`, error);
  }
  return { blob, fromCache: false };
}
