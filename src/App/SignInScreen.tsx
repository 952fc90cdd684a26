// The screens before there is a session: sign in, create an account, forgotten password, and the
// new password after a recovery link. The checks live in signInChecks.ts; the calls in useAuth.
import { useId, useState, type FormEvent, type ReactNode } from "react";
import { useCurrentTerms } from "../accounts/useCurrentTerms";
import { ExternalLink } from "../components/ExternalLink";
import { ThemeToggle } from "../components/ThemeToggle";
import { withElement } from "../components/withElement";
import { wipeResultMessage } from "../data/deviceDataRemoval";
import { currentLanguage, translate } from "../i18n";
import { legalDocLabel, legalDocUrl } from "../platform/externalLinks";
import { useAuth } from "../providers/AuthProvider";
import { BuildInfo } from "./BuildInfo";
import { recoveryPasswordProblem, signUpProblem } from "./signInChecks";

type Form = "signIn" | "signUp" | "forgot";

interface Message {
  ok: boolean;
  text: string;
}

function wipeMessage(): Message | null {
  const result = typeof window === "undefined" ? null : window.__zuntaDeviceWipeResult;
  return result ? { ok: result.ok, text: wipeResultMessage(result) } : null;
}

function MessageLine({ message }: { message: Message | null }) {
  if (!message) return null;
  return (
    <p className={message.ok ? "form-ok" : "form-error"} role={message.ok ? "status" : "alert"}>
      {message.text}
    </p>
  );
}

function PasswordField({ label, value, onChange, autoComplete }: { label: string; value: string; onChange(value: string): void; autoComplete: string }) {
  const [visible, setVisible] = useState(false);
  const id = useId();
  return (
    <div className="form-field">
      <label htmlFor={id}>{label}</label>
      <span className="password-field">
        <input id={id} type={visible ? "text" : "password"} autoComplete={autoComplete} value={value} onChange={(event) => onChange(event.target.value)} required />
        <button type="button" className="password-toggle" aria-label={visible ? translate("Nascondi password") : translate("Mostra password")} onClick={() => setVisible((was) => !was)}>
          {visible ? "◡" : "👁"}
        </button>
      </span>
    </div>
  );
}

function EmailField({ value, onChange }: { value: string; onChange(value: string): void }) {
  const id = useId();
  return (
    <div className="form-field">
      <label htmlFor={id}>{translate("Email")}</label>
      <input id={id} type="email" autoComplete="email" value={value} onChange={(event) => onChange(event.target.value)} required />
    </div>
  );
}

function Check({ checked, onChange, children }: { checked: boolean; onChange(value: boolean): void; children: ReactNode }) {
  return (
    <label className="form-check">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span>{children}</span>
    </label>
  );
}

export function SignInScreen() {
  const { passwordRecovery } = useAuth();
  const terms = useCurrentTerms();
  const [form, setForm] = useState<Form>("signIn");
  const [email, setEmail] = useState("");
  const [message, setMessage] = useState<Message | null>(wipeMessage);

  // Switching forms clears the passwords (each form has its own) and the messages.
  const switchTo = (next: Form, keep: Message | null = null) => {
    setForm(next);
    setMessage(keep);
  };

  const privacyUrl = legalDocUrl("privacy", currentLanguage, terms);
  const termsUrl = legalDocUrl("terms", currentLanguage, terms);

  return (
    <main className="sign-in-screen" data-role="sign-in-screen">
      <ThemeToggle className="theme-switch" />
      <div className="sign-in-card">
        <header className="sign-in-brand">
          <img src="/zunta-icon.png" alt="" width={48} height={48} />
          <h1>Zunta</h1>
        </header>
        <MessageLine message={message} />
        {passwordRecovery ? (
          <NewPasswordForm />
        ) : form === "signIn" ? (
          <SignInForm key="signIn" email={email} setEmail={setEmail} setMessage={setMessage} switchTo={switchTo} />
        ) : form === "signUp" ? (
          <SignUpForm key="signUp" email={email} setEmail={setEmail} setMessage={setMessage} switchTo={switchTo} />
        ) : (
          <ForgotForm key="forgot" email={email} setEmail={setEmail} setMessage={setMessage} switchTo={switchTo} />
        )}
        {(privacyUrl || termsUrl) && (
          <p className="sign-in-legal">
            {privacyUrl && <ExternalLink href={privacyUrl}>{legalDocLabel("privacy", currentLanguage)}</ExternalLink>}
            {termsUrl && <ExternalLink href={termsUrl}>{legalDocLabel("terms", currentLanguage)}</ExternalLink>}
          </p>
        )}
      </div>
      <BuildInfo />
    </main>
  );
}

interface FormProps {
  email: string;
  setEmail(value: string): void;
  setMessage(message: Message | null): void;
  switchTo(form: Form, keep?: Message | null): void;
}

function SignInForm({ email, setEmail, setMessage, switchTo }: FormProps) {
  const { signIn } = useAuth();
  const [password, setPassword] = useState("");
  const [remember, setRemember] = useState(false);
  const [busy, setBusy] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setBusy(true);
    setMessage(null);
    const result = await signIn(email.trim(), password, { remember });
    setBusy(false);
    if (result.error !== null) setMessage({ ok: false, text: result.error });
  };

  return (
    <form className="sign-in-form" data-form="signIn" onSubmit={(event) => void submit(event)}>
      <EmailField value={email} onChange={setEmail} />
      <PasswordField label={translate("Password")} value={password} onChange={setPassword} autoComplete="current-password" />
      <Check checked={remember} onChange={setRemember}>
        {translate("Resta connesso")}
      </Check>
      <p className="form-hint">{translate("Su un dispositivo condiviso lascialo disattivato: l’accesso si chiude con la scheda o la finestra.")}</p>
      <button type="submit" className="primary" disabled={busy}>
        {busy ? translate("Accesso…") : translate("Accedi")}
      </button>
      <p className="form-links">
        <button type="button" className="link" onClick={() => switchTo("signUp")}>
          {translate("Crea account")}
        </button>
        <button type="button" className="link" onClick={() => switchTo("forgot")}>
          {translate("Password dimenticata?")}
        </button>
      </p>
    </form>
  );
}

function SignUpForm({ email, setEmail, setMessage, switchTo }: FormProps) {
  const { signUp } = useAuth();
  const terms = useCurrentTerms();
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [ageDeclared, setAgeDeclared] = useState(false);
  const [termsAccepted, setTermsAccepted] = useState(false);
  const [busy, setBusy] = useState(false);
  const termsUrl = legalDocUrl("terms", currentLanguage, terms);
  const privacyUrl = legalDocUrl("privacy", currentLanguage, terms);
  const termsKnown = Boolean(terms);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const problem = signUpProblem({ password, confirmation, ageDeclared, termsKnown, termsAccepted });
    if (problem) {
      setMessage({ ok: false, text: problem });
      return;
    }
    setBusy(true);
    setMessage(null);
    const result = await signUp(email.trim(), password, { termsVersion: terms?.version ?? null });
    setBusy(false);
    if (result.error !== null) {
      setMessage({ ok: false, text: result.error });
      return;
    }
    if (result.data.needsEmailConfirmation) {
      switchTo("signIn", { ok: true, text: translate("Account creato — controlla la tua email per confermare l’indirizzo prima di accedere.") });
    }
  };

  return (
    <form className="sign-in-form" data-form="signUp" onSubmit={(event) => void submit(event)}>
      <EmailField value={email} onChange={setEmail} />
      <PasswordField label={translate("Password")} value={password} onChange={setPassword} autoComplete="new-password" />
      <PasswordField label={translate("Conferma password")} value={confirmation} onChange={setConfirmation} autoComplete="new-password" />
      <Check checked={ageDeclared} onChange={setAgeDeclared}>
        {translate("Dichiaro di avere almeno 18 anni.")}
      </Check>
      {terms && termsUrl && (
        <>
          <Check checked={termsAccepted} onChange={setTermsAccepted}>
            {withElement(
              translate("Ho letto e accetto le {0} (versione {1}), incluso l’allegato per l’app desktop.", ["{0}", terms.version]),
              <ExternalLink href={termsUrl}>{legalDocLabel("terms", currentLanguage)}</ExternalLink>,
            )}
          </Check>
          {privacyUrl && (
            <p className="form-hint">
              {translate("Come trattiamo i tuoi dati:")} <ExternalLink href={privacyUrl}>{legalDocLabel("privacy", currentLanguage)}</ExternalLink>
            </p>
          )}
        </>
      )}
      <button type="submit" className="primary" disabled={busy}>
        {busy ? translate("Creazione account…") : translate("Crea account")}
      </button>
      <p className="form-links">
        {translate("Hai già un account?")}{" "}
        <button type="button" className="link" onClick={() => switchTo("signIn")}>
          {translate("Accedi")}
        </button>
      </p>
    </form>
  );
}

function ForgotForm({ email, setEmail, setMessage, switchTo }: FormProps) {
  const { requestPasswordReset } = useAuth();
  const [busy, setBusy] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setBusy(true);
    setMessage(null);
    const result = await requestPasswordReset(email.trim());
    setBusy(false);
    setMessage(
      result.error !== null
        ? { ok: false, text: result.error }
        : { ok: true, text: translate("Se l’indirizzo è registrato, riceverai un’email con le istruzioni per reimpostare la password.") },
    );
  };

  return (
    <form className="sign-in-form" data-form="forgot" onSubmit={(event) => void submit(event)}>
      <EmailField value={email} onChange={setEmail} />
      <button type="submit" className="primary" disabled={busy}>
        {busy ? translate("Invio…") : translate("Invia istruzioni")}
      </button>
      <p className="form-links">
        <button type="button" className="link" onClick={() => switchTo("signIn")}>
          {translate("Torna al login")}
        </button>
      </p>
    </form>
  );
}

function NewPasswordForm() {
  const { updatePassword, clearPasswordRecovery } = useAuth();
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const problem = recoveryPasswordProblem(password, confirmation);
    if (problem) {
      setError(problem);
      return;
    }
    setBusy(true);
    setError(null);
    const result = await updatePassword(password);
    setBusy(false);
    if (result.error !== null) setError(result.error);
    else clearPasswordRecovery();
  };

  return (
    <form className="sign-in-form" data-form="newPassword" onSubmit={(event) => void submit(event)}>
      <p>{translate("Scegli una nuova password.")}</p>
      <PasswordField label={translate("Nuova password")} value={password} onChange={setPassword} autoComplete="new-password" />
      <PasswordField label={translate("Conferma password")} value={confirmation} onChange={setConfirmation} autoComplete="new-password" />
      <MessageLine message={error ? { ok: false, text: error } : null} />
      <button type="submit" className="primary" disabled={busy}>
        {busy ? translate("Salvataggio…") : translate("Salva password")}
      </button>
    </form>
  );
}
