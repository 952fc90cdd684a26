import { afterEach, describe, expect, it, vi } from "vitest";
import { CloudError, TERMS_REQUIRED_EVENT, toCloudError } from "./cloudError";

const NETWORK = "Impossibile contattare il server — controlla la connessione internet.";
const SIGN_IN_AGAIN = "Accedi nuovamente per usare il cloud.";
const TERMS = "Per usare il cloud accetta le Condizioni d’uso aggiornate.";

function namedError(name: string, message: string): Error {
  const error = new Error(message);
  error.name = name;
  return error;
}

const existing = new CloudError("già pronto", "conflict", { currentRevision: 4 });

// One row per rule, in the rules' order; the later rows of a rule also show that the earlier
// rules win over it when both would apply.
const RULES: [string, unknown, string, string][] = [
  ["1 no error", null, "unknown", "Errore sconosciuto."],
  ["1 no error (undefined)", undefined, "unknown", "Errore sconosciuto."],
  ["2 a CloudError as it is", existing, "conflict", "già pronto"],
  ["3 terms required", { message: "UNSUPPORTED_SCHEMA: TERMS_REQUIRED — accetta la versione 3.", code: "P0001" }, "unsupported_schema", TERMS],
  ["4 AUTH prefix", { message: "AUTH: accedi per salvare nel cloud." }, "auth", "accedi per salvare nel cloud."],
  ["4 FORBIDDEN prefix", { message: "FORBIDDEN: il tuo ruolo non permette di salvare." }, "forbidden", "il tuo ruolo non permette di salvare."],
  ["4 NOT_FOUND prefix", { message: "NOT_FOUND:   progetto assente.  " }, "not_found", "progetto assente."],
  ["4 TOO_LARGE prefix", { message: "TOO_LARGE: oltre 50 MB." }, "too_large", "oltre 50 MB."],
  ["4 UNSUPPORTED_SCHEMA prefix", { message: "UNSUPPORTED_SCHEMA: versione 9." }, "unsupported_schema", "versione 9."],
  ["4 CONFLICT prefix, trimmed", { message: "CONFLICT:  cambiato da un altro client " }, "conflict", "cambiato da un altro client"],
  ["4 a prefix wins over words of later rules", { message: "CONFLICT: session fetch jwt", code: "42501" }, "conflict", "session fetch jwt"],
  ["5 missing session by name", namedError("AuthSessionMissingError", "Auth session missing!"), "auth", SIGN_IN_AGAIN],
  ["5 'session' in the message", { message: "Session expired" }, "auth", SIGN_IN_AGAIN],
  ["5 'jwt' in any case", { message: "JWT expired", code: "PGRST303" }, "auth", SIGN_IN_AGAIN],
  ["5 code PGRST301", { message: "No suitable key", code: "PGRST301" }, "auth", SIGN_IN_AGAIN],
  ["5 wins over the network words", { message: "TypeError: fetch failed while refreshing the session" }, "auth", SIGN_IN_AGAIN],
  ["6 'fetch' in the message", { message: "Failed to fetch" }, "network", NETWORK],
  ["6 'load failed'", { message: "Load failed" }, "network", NETWORK],
  ["6 connection lost", { message: "The network connection was lost." }, "network", NETWORK],
  ["6 NetworkError", { message: "NetworkError when attempting to resource." }, "network", NETWORK],
  ["6 'TypeError:' at the start", { message: "TypeError: terminated" }, "network", NETWORK],
  ["6 an error named TypeError", new TypeError("terminated"), "network", NETWORK],
  ["6 wins over the codes", { message: "Failed to fetch", code: "42501" }, "network", NETWORK],
  ["7 code 42501", { message: "permission denied for table projects", code: "42501" }, "rls", "Non hai i permessi per questa operazione."],
  ["8 code PGRST116 without prefix", { message: "JSON object requested, multiple (or no) rows returned", code: "PGRST116" }, "not_found", "Progetto cloud non trovato."],
  ["9 a code beginning with 5", { message: "canceling statement due to statement timeout", code: "57014" }, "server", "Errore del server — riprova tra qualche istante."],
  ["10 any other message, as it is", { message: "duplicate key value", code: "23505" }, "server", "duplicate key value"],
  ["10 no message at all", { code: "23505" }, "server", "Errore imprevisto."],
  ["10 a bare text", "qualcosa è andato storto", "server", "qualcosa è andato storto"],
];

describe("toCloudError", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each(RULES)("rule %s", (_rule, error, kind, message) => {
    const mapped = toCloudError(error);
    expect(mapped).toBeInstanceOf(CloudError);
    expect(mapped.name).toBe("CloudError");
    expect({ kind: mapped.kind, message: mapped.message }).toEqual({ kind, message });
  });

  it("returns a CloudError itself, with its fields", () => {
    expect(toCloudError(existing)).toBe(existing);
  });

  it("announces required terms to the window once per mapped error, and marks the error", () => {
    const page = new EventTarget();
    const heard = vi.fn();
    page.addEventListener(TERMS_REQUIRED_EVENT, heard);
    vi.stubGlobal("window", page);
    const mapped = toCloudError({ message: "UNSUPPORTED_SCHEMA: TERMS_REQUIRED — accetta.", code: "P0001" });
    expect(mapped).toMatchObject({ termsRequired: true, pgCode: "P0001" });
    expect(heard).toHaveBeenCalledTimes(1);
    // The prefix alone, without the marker word and its dash, is an ordinary schema refusal.
    expect(toCloudError({ message: "UNSUPPORTED_SCHEMA: TERMS_REQUIRED accetta." }).termsRequired).toBeUndefined();
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("keeps the database code for callers that decide by it", () => {
    expect(toCloudError({ message: "x", code: "42501" }).pgCode).toBe("42501");
    expect(toCloudError({ message: "x" }).pgCode).toBeUndefined();
  });
});
