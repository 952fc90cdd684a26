// What the main bundle does when it is evaluated: window guards and text-direction aids, error
// capture, then the provider tree under the error boundary.
import { StrictMode, type ComponentType } from "react";
import { createRoot } from "react-dom/client";
import { AuthGate, TermsGate } from "../App/gates";
import { SessionStorageNotice } from "../App/SessionStorageNotice";
import { ConfirmProvider } from "../components/ConfirmProvider";
import { currentLanguage, languageDir } from "../i18n";
import { installErrorCapture } from "../platform/errorRing";
import { startUserLibrary } from "../librarySync/userLibrary";
import { AuthProvider } from "../providers/AuthProvider";
import { ThemeProvider } from "../providers/ThemeProvider";
import { ErrorBoundary } from "./ErrorBoundary";
import { installFileDropGuard } from "./fileDropGuard";
import { installPlaceholderHints } from "./placeholderHints";
import { startRtlMarking } from "./rtlMarking";

export function bootstrap(App: ComponentType): void {
  installFileDropGuard(window);
  const dir = languageDir(currentLanguage);
  document.documentElement.lang = currentLanguage;
  document.documentElement.dir = dir;
  if (dir === "rtl") startRtlMarking(document.body);
  installPlaceholderHints(window);
  installErrorCapture(window);
  // The user library follows the signed-in account from the first render on.
  startUserLibrary();

  const container = document.getElementById("root");
  if (!container) throw new Error("index.html has no #root element");
  createRoot(container).render(
    <StrictMode>
      <ErrorBoundary>
        <ThemeProvider>
          <AuthProvider>
            <AuthGate>
              <TermsGate>
                <ConfirmProvider>
                  <App />
                  <SessionStorageNotice />
                </ConfirmProvider>
              </TermsGate>
            </AuthGate>
          </AuthProvider>
        </ThemeProvider>
      </ErrorBoundary>
    </StrictMode>,
  );

  // Never in the way of the first render; whatever goes wrong there is not the page's concern.
  setTimeout(() => {
    import("../agent/start").then(({ restoreAgentAccess }) => restoreAgentAccess()).catch(() => undefined);
  }, 0);
}
