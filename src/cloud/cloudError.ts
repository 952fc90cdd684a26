// Every failure of the hosted backend becomes a CloudError: a user message and a kind that tells
// the caller what to do (the sync engine goes offline on `network`, stops retrying on `rls` …).
import { translate } from "../i18n";

export type CloudErrorKind =
  | "unknown"
  | "auth"
  | "forbidden"
  | "not_found"
  | "too_large"
  | "unsupported_schema"
  | "conflict"
  | "network"
  | "rls"
  | "rate_limit"
  | "server";

export interface CloudErrorDetails {
  termsRequired?: boolean;
  size?: number;
  currentRevision?: number | null;
  currentUpdatedAt?: string | null;
  currentName?: string | null;
  pgCode?: string;
}

export class CloudError extends Error implements CloudErrorDetails {
  readonly kind: CloudErrorKind;
  // The details, set by the constructor when given.
  declare termsRequired?: boolean;
  declare size?: number;
  declare currentRevision?: number | null;
  declare currentUpdatedAt?: string | null;
  declare currentName?: string | null;
  declare pgCode?: string;

  constructor(message: string, kind: CloudErrorKind, details: CloudErrorDetails = {}) {
    super(message);
    this.name = "CloudError";
    this.kind = kind;
    Object.assign(this, details);
  }
}

/** Window event raised when the server asks for the updated terms of use (the terms gate listens). */
export const TERMS_REQUIRED_EVENT = "zunta:terms-required";

const TERMS_REQUIRED_PREFIX = "UNSUPPORTED_SCHEMA: TERMS_REQUIRED — ";

// The prefixes the backend's procedures start their refusals with.
const PREFIX_KINDS: readonly (readonly [string, CloudErrorKind])[] = [
  ["AUTH:", "auth"],
  ["FORBIDDEN:", "forbidden"],
  ["NOT_FOUND:", "not_found"],
  ["TOO_LARGE:", "too_large"],
  ["UNSUPPORTED_SCHEMA:", "unsupported_schema"],
  ["CONFLICT:", "conflict"],
];

const NETWORK_MESSAGE = /fetch|load failed|network connection was lost|networkerror/i;

export const networkMessage = () => translate("Impossibile contattare il server — controlla la connessione internet.");
export const signInAgainMessage = () => translate("Accedi nuovamente per usare il cloud.");

function announceTermsRequired(): void {
  const target = (globalThis as { window?: EventTarget }).window;
  if (typeof target?.dispatchEvent !== "function") return;
  try {
    target.dispatchEvent(new Event(TERMS_REQUIRED_EVENT));
  } catch {
    // A listener's failure is not the caller's.
  }
}

interface ErrorFacts {
  message: string | null;
  name: string | null;
  code: string | null;
}

function factsOf(error: unknown): ErrorFacts {
  if (typeof error === "string") return { message: error, name: null, code: null };
  if (typeof error !== "object" || error === null) return { message: null, name: null, code: null };
  const { message, name, code } = error as { message?: unknown; name?: unknown; code?: unknown };
  return {
    message: typeof message === "string" ? message : null,
    name: typeof name === "string" ? name : null,
    code: typeof code === "string" ? code : typeof code === "number" ? String(code) : null,
  };
}

/** Any failure as a CloudError; the first rule that applies decides. */
export function toCloudError(error: unknown): CloudError {
  if (error === null || error === undefined) return new CloudError(translate("Errore sconosciuto."), "unknown");
  if (error instanceof CloudError) return error;
  const { message, name, code } = factsOf(error);
  const text = message ?? "";
  const codeDetail = code !== null && code !== "" ? { pgCode: code } : {};

  if (text.startsWith(TERMS_REQUIRED_PREFIX)) {
    announceTermsRequired();
    return new CloudError(translate("Per usare il cloud accetta le Condizioni d’uso aggiornate."), "unsupported_schema", {
      termsRequired: true,
      ...codeDetail,
    });
  }
  for (const [prefix, kind] of PREFIX_KINDS) {
    // The server's own text after the prefix is already written for the user.
    if (text.startsWith(prefix)) return new CloudError(text.slice(prefix.length).trim(), kind, codeDetail);
  }
  const lower = text.toLowerCase();
  if (name === "AuthSessionMissingError" || lower.includes("session") || lower.includes("jwt") || code === "PGRST301") {
    return new CloudError(signInAgainMessage(), "auth", codeDetail);
  }
  if (NETWORK_MESSAGE.test(text) || lower.startsWith("typeerror:") || name === "TypeError") {
    return new CloudError(networkMessage(), "network", codeDetail);
  }
  if (code === "42501") return new CloudError(translate("Non hai i permessi per questa operazione."), "rls", codeDetail);
  if (code === "PGRST116") return new CloudError(translate("Progetto cloud non trovato."), "not_found", codeDetail);
  if (code?.startsWith("5")) return new CloudError(translate("Errore del server — riprova tra qualche istante."), "server", codeDetail);
  return new CloudError(text !== "" ? text : translate("Errore imprevisto."), "server", codeDetail);
}
