import { Component, type ErrorInfo, type ReactNode } from "react";
import { translate } from "../i18n";
import { recordError } from "../platform/errorRing";

interface Props {
  children: ReactNode;
}

interface State {
  failed: boolean;
}

/** The last resort of the page: a render error anywhere below replaces everything with this panel. */
export class ErrorBoundary extends Component<Props, State> {
  override state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("[ErrorBoundary] uncaught render error", error, info.componentStack);
    recordError(error);
  }

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="error-panel" role="alert">
        <div className="error-panel-card">
          <h1>{translate("Si è verificato un errore imprevisto")}</h1>
          <p>
            {translate(
              "Zunta ha incontrato un problema e non può continuare in questo stato. I tuoi dati sul cloud non sono interessati — ricarica la pagina per riprendere.",
            )}
          </p>
          <button type="button" onClick={() => window.location.reload()}>
            {translate("Ricarica")}
          </button>
        </div>
      </div>
    );
  }
}
