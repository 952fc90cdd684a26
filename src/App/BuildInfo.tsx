import { useEffect, useState } from "react";
import { currentLanguage, languageInfo, translate } from "../i18n";
import { getAppVersion, isDesktop, RUNTIME_LABELS } from "../platform/runtimeInfo";

/** The application's version as the shell (desktop) or the build tells it; null until known. */
export function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void getAppVersion().then((v) => live && setVersion(v));
    return () => {
      live = false;
    };
  }, []);
  return version;
}

/** Which build this is: the runtime, the interface language and the version, in one quiet line. */
export function BuildInfo() {
  const version = useAppVersion();
  return (
    <footer className="build-info" data-role="build-info">
      <span data-testid="runtime">{RUNTIME_LABELS[isDesktop() ? "desktop" : "web"]}</span>
      <span data-testid="language">{translate("Lingua dell'interfaccia: {0}", [languageInfo(currentLanguage).label])}</span>
      <span data-testid="version">{version ?? "…"}</span>
    </footer>
  );
}
