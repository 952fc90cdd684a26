import { useEffect, useState } from "react";
import { currentLanguage, languageInfo, translate } from "../i18n";
import { getAppVersion, isDesktop, RUNTIME_LABELS } from "../platform/runtimeInfo";

export function App() {
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    void getAppVersion().then((v) => live && setVersion(v));
    return () => {
      live = false;
    };
  }, []);

  return (
    <main className="app">
      <h1>Zunta</h1>
      <p data-testid="runtime">{RUNTIME_LABELS[isDesktop() ? "desktop" : "web"]}</p>
      <p data-testid="language">
        {translate("Lingua dell'interfaccia: {0}", [languageInfo(currentLanguage).label])}
      </p>
      <p data-testid="version">{version ?? "…"}</p>
    </main>
  );
}
