// The authentication gate and, for each signed-in user, the terms gate. What they decide lives in
// termsGate.ts; these only show it.
import { Fragment, useEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import { acceptCurrentTerms, getCurrentTerms, listMyLegalAcceptances, needsTermsAcceptance } from "../accounts/terms";
import { TERMS_REQUIRED_EVENT } from "../cloud/cloudError";
import { ExternalLink } from "../components/ExternalLink";
import { withElement } from "../components/withElement";
import { currentLanguage, translate } from "../i18n";
import { legalDocLabel, legalDocUrl, VENDOR } from "../platform/externalLinks";
import { useAuth } from "../providers/AuthProvider";
import { SignInScreen } from "./SignInScreen";
import { signOutChecked } from "./signOutGuard";
import { authScreen, createTermsGate, termsDisplay, type TermsGate as TermsGateModel, type TermsGateState } from "./termsGate";

const TERMS_SERVICE = { getCurrentTerms, listMyLegalAcceptances, acceptCurrentTerms, needsTermsAcceptance };

function FullScreen({ text }: { text: string }) {
  return (
    <main className="full-screen-status" role="status">
      {text}
    </main>
  );
}

export function AuthGate({ children }: { children: ReactNode }) {
  const auth = useAuth();
  const screen = authScreen(auth);
  if (screen === "loading") return <FullScreen text={translate("Caricamento…")} />;
  if (screen === "sign-in") return <SignInScreen />;
  // Keyed by the user: another account gets a terms gate (and a frame) of its own.
  return <Fragment key={auth.user?.id ?? ""}>{children}</Fragment>;
}

export function TermsGate({ children, service = TERMS_SERVICE }: { children: ReactNode; service?: Parameters<typeof createTermsGate>[0] }) {
  const [gate] = useState(() => createTermsGate(service));
  const state = useSyncExternalStore(gate.subscribe, gate.getState, gate.getState);
  const [applicationShown, setApplicationShown] = useState(false);

  useEffect(() => {
    const check = () => void gate.check();
    check();
    window.addEventListener("online", check);
    window.addEventListener(TERMS_REQUIRED_EVENT, check);
    return () => {
      window.removeEventListener("online", check);
      window.removeEventListener(TERMS_REQUIRED_EVENT, check);
    };
  }, [gate]);

  const display = termsDisplay(state.status, applicationShown);
  if (display === "application" && !applicationShown) setApplicationShown(true);
  if (display === "checking") return <FullScreen text={translate("Verifica delle condizioni d’uso…")} />;
  const overlay = display === "overlay";
  return (
    <>
      {(display === "application" || overlay) && children}
      {(display === "page" || overlay) && <TermsGatePage gate={gate} state={state} overlay={overlay} />}
    </>
  );
}

function TermsGatePage({ gate, state, overlay }: { gate: TermsGateModel; state: TermsGateState; overlay: boolean }) {
  const { signOut } = useAuth();
  const [accepted, setAccepted] = useState(false);
  const [ageDeclared, setAgeDeclared] = useState(false);
  const [reset, setReset] = useState(state.acceptanceReset);
  // A conflict (newer terms came meanwhile) unticks the acceptance.
  if (reset !== state.acceptanceReset) {
    setReset(state.acceptanceReset);
    setAccepted(false);
  }
  const termsTitle = translate("Condizioni d’uso");
  const { terms } = state;
  const required = state.status === "required" && terms !== null;
  const termsUrl = legalDocUrl("terms", currentLanguage, terms);
  const privacyUrl = legalDocUrl("privacy", currentLanguage, terms);
  const links = termsUrl && privacyUrl
    ? [
        { href: termsUrl, label: translate("{0}, con l’allegato per l’app desktop", [legalDocLabel("terms", currentLanguage)]) },
        { href: `${termsUrl}#dpa`, label: translate("Accordo sul trattamento dei dati (DPA), parte delle Condizioni") },
        { href: privacyUrl, label: legalDocLabel("privacy", currentLanguage) },
      ]
    : [];

  return (
    <div className={overlay ? "terms-gate terms-gate-overlay" : "terms-gate"} data-role="terms-gate" data-status={state.status}>
      <main className="terms-gate-card" role={overlay ? "dialog" : undefined} aria-modal={overlay ? true : undefined} aria-labelledby="terms-gate-title">
        <h1 id="terms-gate-title">{translate("{0} di Zunta", [termsTitle])}</h1>
        {required ? (
          <>
            <p>
              {translate("Per continuare a usare Zunta con questo account devi accettare le {0} (versione {1}). Leggi i documenti prima di accettare:", [
                termsTitle,
                terms.version,
              ])}
            </p>
            <ul className="terms-gate-links">
              {links.map((link) => (
                <li key={link.href}>
                  <ExternalLink href={link.href}>{link.label}</ExternalLink>
                  <small className="terms-gate-address">{link.href}</small>
                </li>
              ))}
            </ul>
            <label className="form-check">
              <input type="checkbox" checked={accepted} onChange={(event) => setAccepted(event.target.checked)} />
              <span>
                {translate(
                  "Ho letto e accetto le {0} (versione {1}), incluso l’allegato per l’app desktop e l’accordo sul trattamento dei dati che ne fa parte.",
                  [termsTitle, terms.version],
                )}
              </span>
            </label>
            <label className="form-check">
              <input type="checkbox" checked={ageDeclared} onChange={(event) => setAgeDeclared(event.target.checked)} />
              <span>{translate("Dichiaro di avere almeno 18 anni.")}</span>
            </label>
          </>
        ) : (
          <p>{translate("Non è stato possibile verificare l’accettazione delle Condizioni d’uso per questo account. Riprova, oppure esci.")}</p>
        )}
        {state.error && (
          <p className="form-error" role="alert">
            {state.error}
          </p>
        )}
        <div className="form-buttons">
          {required ? (
            <button type="button" className="primary" disabled={!accepted || !ageDeclared || state.accepting} onClick={() => void gate.accept()}>
              {state.accepting ? translate("Registrazione…") : translate("Accetta e continua")}
            </button>
          ) : (
            <button type="button" className="primary" onClick={() => void gate.check()}>
              {translate("Riprova")}
            </button>
          )}
          {/* Over an open project: its final save comes first (the frame holds the check). */}
          <button type="button" onClick={() => void signOutChecked(signOut)}>
            {translate("Esci")}
          </button>
        </div>
        <p className="terms-gate-footer">
          {translate("Se non accetti puoi uscire: l’account e i dati restano come sono.")}
          {VENDOR.privacyMail && (
            <>
              {" "}
              {withElement(
                `${translate("Per chiudere l’account o esercitare i tuoi diritti scrivi a")} {0}`,
                <ExternalLink href={`mailto:${VENDOR.privacyMail}`}>{VENDOR.privacyMail}</ExternalLink>,
              )}
            </>
          )}
        </p>
      </main>
    </div>
  );
}
