import { renderToString } from "react-dom/server";
import { describe, expect, it, vi } from "vitest";
import type { AuthSnapshot, AuthState } from "../accounts/authState";
import type { CurrentTerms, LegalAcceptanceRow } from "../accounts/terms";
import { needsTermsAcceptance } from "../accounts/terms";
import { CloudError } from "../cloud/cloudError";
import { AuthProvider } from "../providers/AuthProvider";
import { ThemeProvider } from "../providers/ThemeProvider";
import { AuthGate } from "./gates";
import { authScreen, createTermsGate, termsDisplay, type TermsService, type TermsStatus } from "./termsGate";

const SHA = "a".repeat(64);
const TERMS: CurrentTerms = { version: "2026-05", contentSha256: SHA, publishedAt: null };
const row = (version: string): LegalAcceptanceRow => ({ document: "terms", version, accepted_at: "2026-05-01T00:00:00Z", source: "app" });

function service(overrides: Partial<TermsService> = {}): TermsService {
  return {
    getCurrentTerms: async () => TERMS,
    listMyLegalAcceptances: async () => [],
    acceptCurrentTerms: async (version) => ({ document: "terms", version, acceptedAt: "now" }),
    needsTermsAcceptance,
    ...overrides,
  };
}

async function checked(overrides: Partial<TermsService>) {
  const gate = createTermsGate(service(overrides));
  await gate.check();
  return gate.getState();
}

describe("the authentication gate", () => {
  const session = { user: { id: "u1", email: "anna@example.com" } };

  it.each([
    ["while the session is looked up", { authLoading: true, session: null, passwordRecovery: false }, "loading"],
    ["without a session", { authLoading: false, session: null, passwordRecovery: false }, "sign-in"],
    ["after a password recovery link", { authLoading: false, session, passwordRecovery: true }, "sign-in"],
    ["with a session", { authLoading: false, session, passwordRecovery: false }, "application"],
  ] as const)("shows %s: %s", (_, snapshot, screen) => {
    expect(authScreen(snapshot as unknown as AuthSnapshot)).toBe(screen);
  });

  function rendered(snapshot: Partial<AuthSnapshot>): string {
    const full = { session: null, user: null, authLoading: false, passwordRecovery: false, ...snapshot };
    const state: AuthState = { getSnapshot: () => full, subscribe: () => () => {}, start: () => () => {}, clearPasswordRecovery: () => {} };
    return renderToString(
      <ThemeProvider>
        <AuthProvider state={state}>
          <AuthGate>
            <p data-testid="inside">frame</p>
          </AuthGate>
        </AuthProvider>
      </ThemeProvider>,
    );
  }

  it("renders the loading screen, the forms and the frame for those states", () => {
    expect(rendered({ authLoading: true })).toContain("Caricamento…");
    const signIn = rendered({});
    expect(signIn).toContain('data-form="signIn"');
    expect(signIn).toContain("Resta connesso");
    expect(signIn).not.toContain("frame");
    expect(rendered({ session: session as never, user: session.user as never, passwordRecovery: true })).toContain('data-form="newPassword"');
    expect(rendered({ session: session as never, user: session.user as never })).toContain("frame");
  });
});

describe("the terms gate", () => {
  it.each<[TermsStatus, boolean, ReturnType<typeof termsDisplay>]>([
    ["inactive", false, "application"],
    ["accepted", false, "application"],
    ["offline", false, "application"],
    ["checking", false, "checking"],
    ["checking", true, "application"],
    ["required", false, "page"],
    ["required", true, "overlay"],
    ["unavailable", false, "page"],
    ["unavailable", true, "overlay"],
  ])("in state %s, with the application shown before: %s, shows %s", (status, shown, display) => {
    expect(termsDisplay(status, shown)).toBe(display);
  });

  it.each<[string, Partial<TermsService>, TermsStatus, string | null]>([
    ["no published terms", { getCurrentTerms: async () => null }, "inactive", null],
    ["terms the user has not accepted", { listMyLegalAcceptances: async () => [row("2025-01")] }, "required", null],
    ["terms the user accepted", { listMyLegalAcceptances: async () => [row("2026-05")] }, "accepted", null],
    [
      "a digest of 63 digits",
      { getCurrentTerms: async () => ({ ...TERMS, contentSha256: SHA.slice(1) }) },
      "unavailable",
      "Risposta non valida dal server.",
    ],
    ["a digest in capitals", { getCurrentTerms: async () => ({ ...TERMS, contentSha256: "A".repeat(64) }) }, "unavailable", "Risposta non valida dal server."],
    ["terms without a version", { getCurrentTerms: async () => ({ ...TERMS, version: "" }) }, "unavailable", "Risposta non valida dal server."],
    ["acceptances that are not a list", { listMyLegalAcceptances: async () => ({}) as never }, "unavailable", "Risposta non valida dal server."],
    ["a network failure", { getCurrentTerms: () => Promise.reject(new CloudError("offline", "network")) }, "offline", null],
    ["any other failure", { listMyLegalAcceptances: () => Promise.reject(new CloudError("Accesso negato.", "rls")) }, "unavailable", "Accesso negato."],
  ])("decides from %s", async (_, overrides, status, error) => {
    const state = await checked(overrides);
    expect(state.status).toBe(status);
    expect(state.error).toBe(error);
  });

  it("lets only the latest of two overlapping checks decide", async () => {
    let answerFirst: (terms: CurrentTerms | null) => void = () => {};
    const answers = [new Promise<CurrentTerms | null>((resolve) => (answerFirst = resolve)), Promise.resolve(null)];
    const gate = createTermsGate(service({ getCurrentTerms: () => answers.shift()! }));
    const first = gate.check();
    await gate.check();
    answerFirst(TERMS);
    await first;
    expect(gate.getState().status).toBe("inactive");
  });

  it("records an acceptance only when the backend lists it afterwards", async () => {
    const accepted: string[] = [];
    const gate = createTermsGate(
      service({
        acceptCurrentTerms: async (version, digest) => {
          accepted.push(`${version}:${digest}`);
          return { document: "terms", version, acceptedAt: "now" };
        },
        listMyLegalAcceptances: async () => (accepted.length > 0 ? [row("2026-05")] : []),
      }),
    );
    await gate.check();
    expect(gate.getState().status).toBe("required");
    await gate.accept();
    expect(accepted).toEqual([`2026-05:${SHA}`]);
    expect(gate.getState()).toMatchObject({ status: "accepted", error: null, accepting: false });

    const unrecorded = createTermsGate(service());
    await unrecorded.check();
    await unrecorded.accept();
    expect(unrecorded.getState()).toMatchObject({ status: "required", error: "L’accettazione non risulta registrata. Riprova." });
  });

  it("refuses to accept without valid terms, and unticks and checks again on a conflict", async () => {
    const none = createTermsGate(service({ getCurrentTerms: async () => null }));
    await none.check();
    await none.accept();
    expect(none.getState().error).toBe("Nessuna versione delle Condizioni d’uso da accettare.");

    const newer: CurrentTerms = { ...TERMS, version: "2026-06" };
    const current = vi.fn(async () => TERMS);
    const gate = createTermsGate(
      service({
        getCurrentTerms: current,
        acceptCurrentTerms: async () => {
          current.mockResolvedValue(newer);
          throw new CloudError("Versione superata.", "conflict");
        },
      }),
    );
    await gate.check();
    await gate.accept();
    expect(gate.getState()).toMatchObject({ status: "required", terms: newer, acceptanceReset: 1, accepting: false });
  });
});
