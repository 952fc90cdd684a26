import { useState, type FormEvent, type ReactNode } from "react";
import {
  formatAccountDate,
  initialsOf,
  newPasswordProblem,
  profileChanged,
  profileFields,
  profileOf,
  profileUpdate,
  type ProfileFields,
} from "../../accounts/profile";
import { useCurrentTerms } from "../../accounts/useCurrentTerms";
import { currentLanguage, currentLocale, translate } from "../../i18n";
import { legalDocLabel, legalDocUrl, VENDOR } from "../../platform/externalLinks";
import { useAuth } from "../../providers/AuthProvider";
import { ExternalLink } from "../ExternalLink";
import { withElement } from "../withElement";

export interface ProfileViewProps {
  /** The frame's confirmation dialog. */
  confirm(message: string): Promise<boolean>;
  /** Starts the removal of this device's data; a failure's message is shown under the button. */
  onRemoveDeviceData?: () => Promise<unknown>;
}

type Outcome = { ok: boolean; text: string } | null;

function OutcomeLine({ outcome }: { outcome: Outcome }) {
  if (!outcome) return null;
  return (
    <p className={outcome.ok ? "form-ok" : "form-error"} role={outcome.ok ? "status" : "alert"}>
      {outcome.text}
    </p>
  );
}

function Section({ title, hint, role, children }: { title: string; hint: string; role?: string; children: ReactNode }) {
  return (
    <section className="profile-section" data-role={role}>
      <h2>{title}</h2>
      <p className="profile-hint">{hint}</p>
      {children}
    </section>
  );
}

export function ProfileView({ confirm, onRemoveDeviceData }: ProfileViewProps) {
  const { user, updateProfile, changePassword, signOutOtherDevices } = useAuth();
  const terms = useCurrentTerms();
  const [draft, setDraft] = useState<ProfileFields>(() => profileFields(user));
  const [savingProfile, setSavingProfile] = useState(false);
  const [profileOutcome, setProfileOutcome] = useState<Outcome>(null);
  const [passwords, setPasswords] = useState({ current: "", next: "", confirmation: "" });
  const [changingPassword, setChangingPassword] = useState(false);
  const [passwordOutcome, setPasswordOutcome] = useState<Outcome>(null);
  const [signingOutOthers, setSigningOutOthers] = useState(false);
  const [othersOutcome, setOthersOutcome] = useState<Outcome>(null);
  const [removingData, setRemovingData] = useState(false);
  const [removalOutcome, setRemovalOutcome] = useState<Outcome>(null);

  if (!user) return null;
  const profile = profileOf(user);
  const email = user.email ?? "";

  const saveProfile = async (event: FormEvent) => {
    event.preventDefault();
    setSavingProfile(true);
    setProfileOutcome(null);
    const result = await updateProfile({ ...profileUpdate(draft) });
    setSavingProfile(false);
    setProfileOutcome(result.error === null ? { ok: true, text: translate("Dati salvati.") } : { ok: false, text: result.error });
  };

  const updatePassword = async (event: FormEvent) => {
    event.preventDefault();
    const problem = newPasswordProblem(passwords.current, passwords.next, passwords.confirmation);
    if (problem) {
      setPasswordOutcome({ ok: false, text: problem });
      return;
    }
    setChangingPassword(true);
    setPasswordOutcome(null);
    const result = await changePassword(email, passwords.current, passwords.next);
    setChangingPassword(false);
    if (result.error !== null) {
      setPasswordOutcome({ ok: false, text: result.error });
      return;
    }
    setPasswords({ current: "", next: "", confirmation: "" });
    setPasswordOutcome({ ok: true, text: translate("Password aggiornata.") });
  };

  const leaveOtherDevices = async () => {
    const agreed = await confirm(
      translate("Uscire da tutti gli altri dispositivi? Questo dispositivo resterà connesso; gli altri dovranno rifare l’accesso."),
    );
    if (!agreed) return;
    setSigningOutOthers(true);
    setOthersOutcome(null);
    const result = await signOutOtherDevices();
    setSigningOutOthers(false);
    setOthersOutcome(
      result.error === null ? { ok: true, text: translate("Tutti gli altri dispositivi sono stati disconnessi.") } : { ok: false, text: result.error },
    );
  };

  const removeDeviceData = async () => {
    if (!onRemoveDeviceData) return;
    setRemovingData(true);
    setRemovalOutcome(null);
    try {
      await onRemoveDeviceData();
    } catch (error) {
      setRemovalOutcome({ ok: false, text: error instanceof Error ? error.message : String(error) });
    } finally {
      setRemovingData(false);
    }
  };

  const field = (name: keyof ProfileFields, label: string, placeholder?: string) => (
    <label className="profile-field">
      <span>{label}</span>
      <input
        value={draft[name]}
        placeholder={placeholder}
        onChange={(event) => setDraft((was) => ({ ...was, [name]: event.target.value }))}
      />
    </label>
  );
  const passwordField = (name: keyof typeof passwords, label: string, autoComplete: string) => (
    <label className="profile-field">
      <span>{label}</span>
      <input
        type="password"
        autoComplete={autoComplete}
        value={passwords[name]}
        onChange={(event) => setPasswords((was) => ({ ...was, [name]: event.target.value }))}
      />
    </label>
  );

  const created = formatAccountDate(user.created_at, currentLocale);
  const lastSignIn = formatAccountDate(user.last_sign_in_at, currentLocale);
  const provider = typeof user.app_metadata?.provider === "string" ? user.app_metadata.provider : null;
  const privacyUrl = legalDocUrl("privacy", currentLanguage, terms);
  const termsUrl = legalDocUrl("terms", currentLanguage, terms);

  return (
    <div className="profile-view">
      <header className="profile-header">
        <span className="account-initials" aria-hidden="true">
          {initialsOf(user)}
        </span>
        <div>
          <h1>{profile.displayName || translate("Account")}</h1>
          <p>{email}</p>
        </div>
      </header>

      <Section title={translate("Dati personali")} hint={translate("Il tuo nome compare al posto dell'email nel menu dell'account.")}>
        <form onSubmit={(event) => void saveProfile(event)}>
          {field("first_name", translate("Nome"))}
          {field("last_name", translate("Cognome"))}
          {field("phone", translate("Telefono"), translate("+39 ..."))}
          {field("job_title", translate("Ruolo / qualifica"), translate("es. Progettista AV"))}
          <button type="submit" disabled={savingProfile || !profileChanged(user, draft)}>
            {savingProfile ? translate("Salvataggio…") : translate("Salva modifiche")}
          </button>
          <OutcomeLine outcome={profileOutcome} />
        </form>
      </Section>

      <Section title={translate("Dati dell'account")} hint={translate("Informazioni di sola lettura.")}>
        <dl className="profile-facts">
          <dt>{translate("Email")}</dt>
          <dd>
            {email} ({user.email_confirmed_at ? translate("verificata") : translate("non verificata")})
          </dd>
          <dt>{translate("ID account")}</dt>
          <dd>{user.id}</dd>
          {provider && (
            <>
              <dt>{translate("Provider")}</dt>
              <dd>{provider}</dd>
            </>
          )}
          {created && (
            <>
              <dt>{translate("Account creato il")}</dt>
              <dd>{created}</dd>
            </>
          )}
          {lastSignIn && (
            <>
              <dt>{translate("Ultimo accesso")}</dt>
              <dd>{lastSignIn}</dd>
            </>
          )}
        </dl>
      </Section>

      <Section title={translate("Sicurezza")} hint={translate("Password e sessioni aperte.")}>
        <form onSubmit={(event) => void updatePassword(event)}>
          <h3>{translate("Cambia password")}</h3>
          {passwordField("current", translate("Password attuale"), "current-password")}
          {passwordField("next", translate("Nuova password"), "new-password")}
          {passwordField("confirmation", translate("Conferma nuova password"), "new-password")}
          <button type="submit" disabled={changingPassword || !passwords.current || !passwords.next || !passwords.confirmation}>
            {changingPassword ? translate("Aggiornamento…") : translate("Aggiorna password")}
          </button>
          <OutcomeLine outcome={passwordOutcome} />
        </form>
        <h3>{translate("Altri dispositivi")}</h3>
        <p>{translate("Se hai dimenticato l’accesso aperto su un altro computer, puoi disconnetterlo da qui.")}</p>
        <button type="button" disabled={signingOutOthers} onClick={() => void leaveOtherDevices()}>
          {signingOutOthers ? translate("Disconnessione…") : translate("Esci dagli altri dispositivi")}
        </button>
        <OutcomeLine outcome={othersOutcome} />
        <div data-role="device-data-note">
          <h3>{translate("Dati su questo dispositivo")}</h3>
          <p>
            {translate(
              "Uscire dall’account chiude la sessione, ma non cancella i progetti, le copie di ripristino, le librerie, le bozze e le preferenze salvati su questo dispositivo, né i file che hai esportato. Per toglierli usa il pulsante qui sotto: l’account e i dati nel cloud restano intatti.",
            )}
          </p>
          <button type="button" data-role="remove-device-data" disabled={removingData || !onRemoveDeviceData} onClick={() => void removeDeviceData()}>
            {removingData ? translate("Controllo dei dati…") : translate("Rimuovi i dati di Zunta da questo dispositivo")}
          </button>
          <OutcomeLine outcome={removalOutcome} />
        </div>
      </Section>

      {privacyUrl && termsUrl && VENDOR.privacyMail && (
        <Section
          title={translate("Privacy e condizioni")}
          hint={translate("Documenti, diritti sui tuoi dati e chiusura dell’account.")}
          role="profile-legal"
        >
          <ul>
            <li>
              <ExternalLink href={privacyUrl}>{legalDocLabel("privacy", currentLanguage)}</ExternalLink>
            </li>
            <li>
              <ExternalLink href={termsUrl}>{legalDocLabel("terms", currentLanguage)}</ExternalLink>
            </li>
          </ul>
          <p>
            {withElement(
              translate(
                "Per accedere ai tuoi dati, correggerli, chiederne la cancellazione o chiudere l’account scrivi a {0}. Puoi scrivere anche se non riesci più ad accedere.",
              ),
              <ExternalLink href={`mailto:${VENDOR.privacyMail}`}>{VENDOR.privacyMail}</ExternalLink>,
            )}
          </p>
        </Section>
      )}
    </div>
  );
}
