// The backend's authentication errors as the user reads them, by the error's code.
import { markForTranslation, translate } from "../i18n";
import { networkMessage } from "../cloud/cloudError";
import { passwordLengthParams } from "./profile";

const MESSAGES: readonly (readonly [readonly string[], string])[] = [
  [["invalid_credentials"], markForTranslation("Email o password non corretti.")],
  [["email_not_confirmed"], markForTranslation("Devi confermare la tua email prima di accedere — controlla la posta in arrivo.")],
  [["user_already_exists", "email_exists"], markForTranslation("Esiste già un account con questa email.")],
  [["weak_password"], markForTranslation("Password troppo debole — usa almeno {0} caratteri.")],
  [["validation_failed", "email_address_invalid"], markForTranslation("Indirizzo email non valido.")],
  [["over_email_send_rate_limit"], markForTranslation("Troppi tentativi — riprova tra qualche minuto.")],
  [["same_password"], markForTranslation("La nuova password deve essere diversa da quella attuale.")],
];

export const addressTakenMessage = () => translate("Esiste già un account con questa email.");

export function authErrorMessage(error: unknown): string {
  const { code, name, status, message } = (typeof error === "object" && error !== null ? error : {}) as {
    code?: unknown;
    name?: unknown;
    status?: unknown;
    message?: unknown;
  };
  if (typeof code === "string") {
    const found = MESSAGES.find(([codes]) => codes.includes(code));
    // i18n-marked: the texts of MESSAGES; only the weak-password one has a {0}, the minimum length.
    if (found) return translate(found[1], passwordLengthParams());
  }
  const retryable = name === "AuthRetryableFetchError";
  if (retryable && !status) return networkMessage();
  if (retryable || (typeof message === "string" && message.toLowerCase().includes("fetch"))) {
    return translate("Il server ha risposto con un errore imprevisto. Riprova tra qualche istante.");
  }
  return translate("Si è verificato un errore imprevisto. Riprova.");
}
