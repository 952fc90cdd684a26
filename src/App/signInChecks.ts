// The sign-in screens' own checks, run before any request, in the order the user meets them.
import { passwordLengthParams, passwordTooShort } from "../accounts/profile";
import { translate } from "../i18n";

export interface SignUpDraft {
  password: string;
  confirmation: string;
  ageDeclared: boolean;
  /** Whether the current terms are known (their checkbox is shown only then). */
  termsKnown: boolean;
  termsAccepted: boolean;
}

/** Why the account cannot be created as filled in, or null. */
export function signUpProblem(draft: SignUpDraft): string | null {
  if (draft.password !== draft.confirmation) return translate("Le due password non coincidono.");
  if (!draft.ageDeclared) return translate("Per creare un account Zunta devi avere almeno 18 anni.");
  if (draft.termsKnown && !draft.termsAccepted) return translate("Per creare l’account accetta le Condizioni d’uso.");
  return null;
}

/** Why the new password chosen after a recovery link cannot be set, or null. */
export function recoveryPasswordProblem(password: string, confirmation: string): string | null {
  if (password !== confirmation) return translate("Le due password non coincidono.");
  if (passwordTooShort(password)) return translate("La password deve avere almeno {0} caratteri.", passwordLengthParams());
  return null;
}
