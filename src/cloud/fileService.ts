// One call of the file service: a POST of a JSON body with the session's token, its JSON answer
// or a thrown error of the caller's class. Project files and brand logos both go through it; each
// brings its own sign-in text and error class.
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
