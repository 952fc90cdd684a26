import { useEffect, useState } from "react";
import { currentLanguage, languageInfo, translate } from "./i18n";
import { appVersion, isDesktop } from "./platform/runtime";

export function App() {
  const desktop = isDesktop();
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    appVersion().then(
      (v) => live && setVersion(v),
      (e: unknown) => console.error("version unavailable:", e),
    );
    return () => {
      live = false;
    };
  }, []);

  return (
    <main className="app">
      <h1>Zunta</h1>
      <p data-testid="runtime">{desktop ? translate("App desktop") : translate("App web")}</p>
      <p data-testid="language">
        {translate("Lingua dell'interfaccia: {0}", [languageInfo(currentLanguage).label])}
      </p>
      <p data-testid="version">{version ?? "…"}</p>
    </main>
  );
}
