import { useEffect, useState } from "react";
import { useCurrentTerms } from "../../accounts/useCurrentTerms";
import { currentLanguage, translate } from "../../i18n";
import { legalDocLabel, legalDocUrl, VENDOR } from "../../platform/externalLinks";
import { getRuntimeInfo, RUNTIME_LABELS, type RuntimeInfo } from "../../platform/runtimeInfo";
import { ExternalLink } from "../ExternalLink";
import "./sections.css";

export interface AboutViewProps {
  onOpenSupport(): void;
  /** Only where the updates section exists. */
  onOpenUpdates?: () => void;
}

export const LICENCES_PATH = "/third-party-notices.txt";

type Licences = { state: "closed" } | { state: "loading" } | { state: "loaded"; text: string } | { state: "failed" };

export function AboutView({ onOpenSupport, onOpenUpdates }: AboutViewProps) {
  const terms = useCurrentTerms();
  const [info, setInfo] = useState<RuntimeInfo | null>(null);
  const [licences, setLicences] = useState<Licences>({ state: "closed" });

  useEffect(() => {
    let live = true;
    void getRuntimeInfo().then((found) => live && setInfo(found));
    return () => {
      live = false;
    };
  }, []);

  const loadLicences = async () => {
    if (licences.state !== "closed") return;
    setLicences({ state: "loading" });
    try {
      const response = await fetch(LICENCES_PATH);
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      setLicences({ state: "loaded", text: await response.text() });
    } catch {
      setLicences({ state: "failed" });
    }
  };

  const privacy = legalDocUrl("privacy", currentLanguage, terms);
  const termsOfUse = legalDocUrl("terms", currentLanguage, terms);

  return (
    <section className="section-page" data-role="about">
      <div className="about-brand">
        <img src="/zunta-icon.png" alt="" width={48} height={48} />
        <h1>Zunta</h1>
      </div>
      <p data-testid="about-version">
        {info
          ? translate("Versione {0} · {1}{2}", [
              info.version || translate("sconosciuta"),
              RUNTIME_LABELS[info.runtime],
              info.platform === "other" ? "" : ` · ${info.platform}`,
            ])
          : translate("Versione…")}
      </p>
      <div className="section-card">
        <div className="section-row">
          <ExternalLink href={VENDOR.site}>{new URL(VENDOR.site).host}</ExternalLink>
          <button type="button" className="link" onClick={onOpenSupport}>
            {translate("Supporto")}
          </button>
          {onOpenUpdates && (
            <button type="button" className="link" onClick={onOpenUpdates}>
              {translate("Aggiornamenti")}
            </button>
          )}
          {privacy && <ExternalLink href={privacy}>{legalDocLabel("privacy", currentLanguage)}</ExternalLink>}
          {termsOfUse && <ExternalLink href={termsOfUse}>{legalDocLabel("terms", currentLanguage)}</ExternalLink>}
        </div>
      </div>
      <details
        className="section-card about-licences"
        data-role="licences"
        onToggle={(event) => {
          if ((event.currentTarget).open) void loadLicences();
        }}
      >
        <summary>{translate("Licenze di terze parti")}</summary>
        {licences.state === "loading" && <p className="section-muted">{translate("Caricamento…")}</p>}
        {licences.state === "loaded" && <pre data-role="licences-text">{licences.text}</pre>}
        {licences.state === "failed" && <p className="form-error">Impossibile caricare le licenze.</p>}
      </details>
    </section>
  );
}
