// The help index on the support page: every area of the help, collapsed, with its features, their
// badges and where to find them, in the language the content was loaded in.
import { useEffect, useState } from "react";
import type { HelpCatalogue } from "../../help/types";
import { loadHelpCatalogue } from "../../help/loader";
import { currentLanguage, languageDir, translate } from "../../i18n";
import { GuideSettings } from "./GuideSettings";
import { Badges, badgesOf, FallbackNotice, HelpText } from "./helpTexts";
import "./help.css";

type Loaded = { kind: "loading" } | { kind: "failed" } | { kind: "ready"; catalogue: HelpCatalogue };

export function HelpIndex() {
  const [attempt, setAttempt] = useState(0);
  const [state, setState] = useState<Loaded>({ kind: "loading" });
  useEffect(() => {
    let live = true;
    loadHelpCatalogue(currentLanguage).then(
      (catalogue) => live && setState({ kind: "ready", catalogue }),
      () => live && setState({ kind: "failed" }),
    );
    return () => {
      live = false;
    };
  }, [attempt]);
  const retry = () => {
    setState({ kind: "loading" });
    setAttempt((was) => was + 1);
  };
  const failure = (
    <div className="help-index-failure" role="alert">
      <p>{translate("Impossibile caricare le funzioni di Zunta.")}</p>
      <button type="button" onClick={retry}>
        {translate("Riprova")}
      </button>
    </div>
  );

  return (
    <section className="help-index" data-role="help-index">
      <h2>{translate("Funzioni di Zunta")}</h2>
      <p className="section-muted">{translate("Cosa puoi fare in Zunta e dove trovarlo. Apri un gruppo per leggerne le funzioni.")}</p>
      <GuideSettings />
      {state.kind === "loading" && <p role="status">{translate("Caricamento…")}</p>}
      {state.kind === "failed" && failure}
      {state.kind === "ready" && (
        <>
          {state.catalogue.failedAreas.length > 0 && failure}
          <FallbackNotice languages={state.catalogue.fallbackLanguages} />
          {state.catalogue.areas.map((area) => (
            <details key={area.id} className="help-area" data-area={area.id}>
              <summary>
                <span lang={area.language} dir={languageDir(area.language)}>{area.title}</span> <Badges tokens={badgesOf(area.requires)} />
              </summary>
              <HelpText language={area.language}>
                <p className="help-intro">{area.intro}</p>
                <ul className="help-features">
                  {area.features.map((feature) => (
                    <li key={feature.id} data-feature={feature.id}>
                      <h3>
                        {feature.title} <Badges tokens={badgesOf(feature.requires, area.requires)} />
                      </h3>
                      <p className="help-where">{feature.where}</p>
                      <p>{feature.text}</p>
                    </li>
                  ))}
                </ul>
              </HelpText>
            </details>
          ))}
        </>
      )}
    </section>
  );
}
