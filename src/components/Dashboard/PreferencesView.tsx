// The preferences of this device, which belong to no project: language, theme, the date format of
// printed title blocks, the first-use guides and, in the desktop build, the update check and the
// agent cards (loaded on demand with no placeholder; the browser build never fetches them).
import { lazy, Suspense, useId, useSyncExternalStore, type ReactNode } from "react";
import { currentLanguage, LANGUAGES, languageDir, setInterfaceLanguage, translate } from "../../i18n";
import { isDesktop } from "../../platform/runtimeInfo";
import { useTheme } from "../../providers/ThemeProvider";
import { setUpdatePrefs } from "../../updates/prefs";
import { useUpdatePrefs } from "../../updates/useUpdates";
import { dateFormatOptions, formatDate, preferredDateFormat, subscribePreferredDateFormat, setPreferredDateFormat } from "../../utils/dateFormat";
import { GuideSettings } from "../Help/GuideSettings";
import { ThemeToggle } from "../ThemeToggle";

const AgentAccessSection = lazy(() => import("./AgentAccessSection"));
const AgentProposals = lazy(() => import("./AgentProposals"));

/** The day every format's preview shows. */
const PREVIEW_DATE = "2026-03-27";

function Card({ title, role, children }: { title: string; role: string; children: ReactNode }) {
  return (
    <section className="profile-section preferences-card" data-role={role}>
      <h2>{title}</h2>
      {children}
    </section>
  );
}

function LanguageCard() {
  const name = useId();
  return (
    <Card title={translate("Lingua")} role="preferences-language">
      <p className="profile-hint">
        {translate(
          "Lingua dell’interfaccia su questo dispositivo. Cambia solo i testi dell’app: nomi, codici e dati dei progetti restano come sono. L’app si ricarica per applicarla.",
        )}
      </p>
      <div role="radiogroup" aria-label={translate("Lingua")} className="preferences-choices">
        {LANGUAGES.map((language) => (
          <label key={language.id} className="form-check" lang={language.id} dir={languageDir(language.id)}>
            <input
              type="radio"
              name={name}
              value={language.id}
              checked={language.id === currentLanguage}
              onChange={() => setInterfaceLanguage(language.id)}
            />
            <span>{language.label}</span>
          </label>
        ))}
      </div>
    </Card>
  );
}

function AppearanceCard() {
  const { theme } = useTheme();
  return (
    <Card title={translate("Aspetto")} role="preferences-appearance">
      <p data-role="preferences-theme">{translate("Tema attivo: {0}", [theme === "dark" ? translate("scuro") : translate("chiaro")])}</p>
      <ThemeToggle withText />
    </Card>
  );
}

function DateFormatCard() {
  const name = useId();
  const current = useSyncExternalStore(subscribePreferredDateFormat, preferredDateFormat, preferredDateFormat);
  return (
    <Card title={translate("Formato data")} role="preferences-date-format">
      <p className="profile-hint">
        {translate(
          "Come viene scritta la data nel cartiglio di stampe ed export (PDF, DXF). Vale per tutti i progetti che non hanno un formato proprio: lo puoi cambiare per ogni progetto da Project Overview → Info progetto.",
        )}
      </p>
      <div role="radiogroup" aria-label={translate("Formato data")} className="preferences-choices">
        {dateFormatOptions().map((format) => (
          <label key={format.id} className="form-check" data-format={format.id}>
            <input type="radio" name={name} value={format.id} checked={format.id === current} onChange={() => setPreferredDateFormat(format.id)} />
            <span>
              <strong className="preferences-preview">{formatDate(PREVIEW_DATE, format.id)}</strong> {format.label}
            </span>
          </label>
        ))}
      </div>
    </Card>
  );
}

function UpdatesCard() {
  const prefs = useUpdatePrefs();
  return (
    <Card title={translate("Aggiornamenti")} role="preferences-updates">
      <label className="form-check">
        <input type="checkbox" checked={prefs.autoCheck} onChange={(event) => setUpdatePrefs({ autoCheck: event.target.checked })} />
        <span>{translate("Verifica automaticamente all’avvio (canale stabile)")}</span>
      </label>
      <p className="profile-hint">{translate("Solo verifica: nulla viene scaricato o installato senza la tua conferma.")}</p>
    </Card>
  );
}

export function PreferencesView() {
  const desktop = isDesktop();
  return (
    <div className="preferences" data-role="preferences">
      <h1>{translate("Preferenze")}</h1>
      <p className="profile-hint">{translate("Preferenze di questo dispositivo — non fanno parte di nessun progetto.")}</p>
      <LanguageCard />
      <AppearanceCard />
      <DateFormatCard />
      <Card title={translate("Guide di primo utilizzo")} role="preferences-guides">
        <GuideSettings />
      </Card>
      {desktop && <UpdatesCard />}
      {desktop && (
        <Suspense fallback={null}>
          <AgentAccessSection />
          <AgentProposals />
        </Suspense>
      )}
    </div>
  );
}
