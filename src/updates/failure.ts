// Sorting an updater error into its failure class, from the error's text. The shell words its
// errors for these tests (a refused certificate reads as a failure to send the request, never
// with the words of a bad signature).
import { translate } from "../i18n";
import { errorMessage } from "../platform/errorMessage";
import type { UpdateFailureKind } from "./state";

export interface ClassifiedFailure {
  kind: UpdateFailureKind;
  message: string;
}

const RULES: readonly (readonly [UpdateFailureKind, RegExp])[] = [
  ["offline", /network|dns|connect|offline|time\s?out|timed out|failed to fetch|error sending request/i],
  ["signature", /signature|minisign|verify|public key/i],
  ["metadata", /404|not found|could not fetch a valid release json|release json/i],
  ["permission", /permission|denied|read-only|EACCES/i],
];

function messageFor(kind: UpdateFailureKind, text: string): string {
  switch (kind) {
    case "offline":
      return translate("Impossibile contattare il server degli aggiornamenti. Controlla la connessione e riprova.");
    case "signature":
      return translate("Aggiornamento rifiutato: la firma non è valida. Non è stato installato nulla; la versione attuale resta in uso.");
    case "metadata":
      return translate("Nessuna informazione di aggiornamento disponibile al momento sul canale stabile.");
    case "permission":
      return translate("Il sistema non ha permesso di installare l’aggiornamento (permessi). La versione attuale resta in uso.");
    case "unknown":
      return translate("Aggiornamento non riuscito: {0}. La versione attuale resta in uso.", [
        text.slice(0, 200) || translate("errore sconosciuto"),
      ]);
  }
}

/** The class and message of an updater failure; `offline` is the browser's own report. */
export function classifyUpdateFailure(error: unknown, offline = false): ClassifiedFailure {
  const text = error === null || error === undefined ? "" : errorMessage(error);
  const kind: UpdateFailureKind = offline ? "offline" : (RULES.find(([, pattern]) => pattern.test(text))?.[0] ?? "unknown");
  return { kind, message: messageFor(kind, text) };
}
