// What the frame shows for the signed-in user before the application, and the terms check behind
// the terms gate: read the current terms and the user's acceptances, decide the state, record an
// acceptance. Plain TypeScript; `gates.tsx` shows it.
import type { AuthSnapshot } from "../accounts/authState";
import type { CurrentTerms, LegalAcceptanceRow, TermsAcceptance } from "../accounts/terms";
import { isRecord } from "../model/records";
import { errorMessage } from "../platform/errorMessage";
import { translate } from "../i18n";

export type AuthScreen = "loading" | "sign-in" | "application";

/** The authentication gate: a loading screen, the sign-in screens, or the terms gate and the frame. */
export function authScreen(auth: Pick<AuthSnapshot, "authLoading" | "session" | "passwordRecovery">): AuthScreen {
  if (auth.authLoading) return "loading";
  if (!auth.session || auth.passwordRecovery) return "sign-in";
  return "application";
}

export type TermsStatus = "checking" | "inactive" | "accepted" | "offline" | "required" | "unavailable";

export interface TermsGateState {
  status: TermsStatus;
  /** The current terms as last read (null when none are published). */
  terms: CurrentTerms | null;
  /** The check's error ("unavailable") or the last failed acceptance. */
  error: string | null;
  accepting: boolean;
  /** Bumped when a conflict asks the page to untick the acceptance box. */
  acceptanceReset: number;
}

export type TermsDisplay = "application" | "checking" | "page" | "overlay";

/**
 * What the gate shows: the application, the checking screen, or the gate page (alone, or over the
 * application once it has been shown).
 */
export function termsDisplay(status: TermsStatus, applicationShown: boolean): TermsDisplay {
  switch (status) {
    case "inactive":
    case "accepted":
    case "offline":
      return "application";
    case "checking":
      return applicationShown ? "application" : "checking";
    case "required":
    case "unavailable":
      return applicationShown ? "overlay" : "page";
  }
}

export interface TermsService {
  getCurrentTerms(): Promise<CurrentTerms | null>;
  listMyLegalAcceptances(): Promise<LegalAcceptanceRow[]>;
  acceptCurrentTerms(version: string, contentSha256: string): Promise<TermsAcceptance>;
  needsTermsAcceptance(acceptances: readonly { document?: unknown; version?: unknown }[], currentVersion: string | null | undefined): boolean;
}

export interface TermsGate {
  getState(): TermsGateState;
  subscribe(listener: () => void): () => void;
  /** Checks again; an older check that answers later changes nothing. */
  check(): Promise<void>;
  accept(): Promise<void>;
}

const SHA256_HEX = /^[0-9a-f]{64}$/;

const invalidAnswer = () => translate("Risposta non valida dal server.");

function validTerms(terms: CurrentTerms | null): terms is CurrentTerms {
  return terms !== null && typeof terms.version === "string" && terms.version !== "" && SHA256_HEX.test(terms.contentSha256);
}

const kindOf = (error: unknown): unknown => (isRecord(error) ? error.kind : undefined);

function messageOf(error: unknown): string {
  return errorMessage(error, translate("Si è verificato un errore imprevisto. Riprova."));
}

class InvalidAnswer extends Error {}

export function createTermsGate(service: TermsService): TermsGate {
  let state: TermsGateState = { status: "checking", terms: null, error: null, accepting: false, acceptanceReset: 0 };
  const listeners = new Set<() => void>();
  let checks = 0;

  const update = (patch: Partial<TermsGateState>) => {
    state = { ...state, ...patch };
    for (const listener of [...listeners]) listener();
  };

  async function acceptances(): Promise<LegalAcceptanceRow[]> {
    const rows: unknown = await service.listMyLegalAcceptances();
    if (!Array.isArray(rows)) throw new InvalidAnswer(invalidAnswer());
    return rows as LegalAcceptanceRow[];
  }

  async function check(): Promise<void> {
    const mine = ++checks;
    update({ status: "checking" });
    let next: Partial<TermsGateState>;
    try {
      const terms = await service.getCurrentTerms();
      if (terms === null) {
        next = { status: "inactive", terms: null, error: null };
      } else {
        if (!validTerms(terms)) throw new InvalidAnswer(invalidAnswer());
        const rows = await acceptances();
        next = { status: service.needsTermsAcceptance(rows, terms.version) ? "required" : "accepted", terms, error: null };
      }
    } catch (error) {
      next = kindOf(error) === "network" ? { status: "offline", error: null } : { status: "unavailable", error: messageOf(error) };
    }
    if (mine === checks) update(next);
  }

  async function accept(): Promise<void> {
    const { terms } = state;
    if (state.accepting) return;
    if (!validTerms(terms)) {
      update({ error: translate("Nessuna versione delle Condizioni d’uso da accettare.") });
      return;
    }
    update({ accepting: true, error: null });
    try {
      await service.acceptCurrentTerms(terms.version, terms.contentSha256);
      const rows = await acceptances().catch(() => null);
      if (rows === null || service.needsTermsAcceptance(rows, terms.version)) {
        update({ accepting: false, error: translate("L’accettazione non risulta registrata. Riprova.") });
        return;
      }
      checks++;
      update({ accepting: false, status: "accepted", error: null });
    } catch (error) {
      if (kindOf(error) === "conflict") {
        // Newer terms came meanwhile: the user reads and ticks again.
        update({ accepting: false, error: messageOf(error), acceptanceReset: state.acceptanceReset + 1 });
        await check();
        return;
      }
      update({ accepting: false, error: messageOf(error) });
    }
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    check,
    accept,
  };
}
