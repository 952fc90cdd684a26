// The first-use guide of the screen being shown: once per opening of the program, 600 ms after the
// screen opens and only while nothing else covers it, a small panel steps through the screen's
// main features. Mounted once in the workspace and once in the dashboard.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { guideForScreen, type HelpAreaId } from "../../help/areas";
import { guidePrefs, seenGuides } from "../../help/guidePrefs";
import { guideSteps, type GuideStep } from "../../help/guides";
import { loadHelpArea } from "../../help/loader";
import { currentLanguage, translate } from "../../i18n";
import { FallbackNotice, HelpText } from "./helpTexts";
import { guideMustWait, HELP_OWN_ATTRIBUTE, LIFTED_ATTRIBUTE, liftedElementShown } from "./screenChecks";
import { useGuidePrefs } from "./useGuidePrefs";
import "./help.css";

export const GUIDE_DELAY_MS = 600;
export const GUIDE_RETRY_MS = 1000;

export interface HelpGuideProps {
  scope: "project" | "dashboard";
  /** The view (project) or section (dashboard) shown. */
  screen: string;
  /** The project permission test; steps needing a refused permission are left out. */
  can?(permission: string): boolean;
}

export function HelpGuide({ scope, screen, can }: HelpGuideProps) {
  const guide = guideForScreen(scope, screen);
  // A new screen is a new run: the panel of the one before closes with it.
  return guide ? <GuideRun key={`${scope}:${screen}`} guide={guide} can={can} /> : null;
}

type Phase =
  | { kind: "waiting" }
  | { kind: "loading" }
  | { kind: "failed" }
  | { kind: "open"; steps: GuideStep[]; language: string; index: number }
  | { kind: "saveFailed" }
  | { kind: "closed" };

function GuideRun({ guide, can }: { guide: HelpAreaId; can?: (permission: string) => boolean }) {
  const prefs = useGuidePrefs();
  const [phase, setPhase] = useState<Phase>({ kind: "waiting" });
  const canRef = useRef(can);
  useEffect(() => {
    canRef.current = can;
  });

  useEffect(() => {
    if (phase.kind !== "waiting") return;
    const tick = () => {
      const now = guidePrefs.read();
      if (!now.enabled || now.dismissed.includes(guide) || seenGuides.has(guide)) {
        setPhase({ kind: "closed" });
        return;
      }
      if (guideMustWait()) {
        timer = window.setTimeout(tick, GUIDE_RETRY_MS);
        return;
      }
      seenGuides.add(guide);
      setPhase({ kind: "loading" });
    };
    let timer = window.setTimeout(tick, GUIDE_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [phase.kind, guide]);

  useEffect(() => {
    if (phase.kind !== "loading") return;
    let live = true;
    void loadHelpArea(guide, currentLanguage)
      .catch(() => null)
      .then((area) => {
        if (!live) return;
        const result = guideSteps(guide, area, canRef.current);
        if (result.kind === "failed") setPhase({ kind: "failed" });
        else if (result.kind === "none") setPhase({ kind: "closed" });
        else setPhase({ kind: "open", steps: result.steps, language: result.language, index: 0 });
      });
    return () => {
      live = false;
    };
  }, [phase.kind, guide]);

  const close = useCallback(() => setPhase({ kind: "closed" }), []);
  const shown = phase.kind === "open" || phase.kind === "failed" || phase.kind === "saveFailed";

  useEffect(() => {
    if (!shown) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      close();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [shown, close]);

  const lifted = useLiftedElement(shown);

  // Turned off or dismissed elsewhere (settings, another window) while open: gone.
  if (!prefs.enabled || (phase.kind === "open" && prefs.dismissed.includes(guide))) return null;
  if (!shown || lifted) return null;

  const dismiss = () => {
    const saved = guidePrefs.update((was) => ({ ...was, dismissed: was.dismissed.includes(guide) ? was.dismissed : [...was.dismissed, guide] }));
    setPhase(saved ? { kind: "closed" } : { kind: "saveFailed" });
  };

  return (
    <aside className="help-guide" data-role="help-guide" data-guide={guide} aria-label={translate("Guida")} {...{ [HELP_OWN_ATTRIBUTE]: "" }}>
      <header className="help-guide-head">
        <span data-role="help-guide-step">
          {phase.kind === "open" ? translate("Passo {0} di {1}", [String(phase.index + 1), String(phase.steps.length)]) : null}
        </span>
        <button type="button" className="help-guide-close" aria-label={translate("Chiudi")} title={translate("Chiudi")} onClick={close}>
          ×
        </button>
      </header>
      {phase.kind === "saveFailed" && (
        <p className="help-guide-notice" role="status">
          {translate("Non è stato possibile salvare la scelta su questo dispositivo: la guida tornerà alla prossima apertura.")}
        </p>
      )}
      {phase.kind === "failed" && (
        <div role="alert">
          <p>{translate("Impossibile caricare le funzioni di Zunta.")}</p>
          <button type="button" onClick={() => setPhase({ kind: "loading" })}>
            {translate("Riprova")}
          </button>
        </div>
      )}
      {phase.kind === "open" && <GuideStepView phase={phase} onMove={(index) => setPhase({ ...phase, index })} onDismiss={dismiss} onClose={close} />}
    </aside>
  );
}

function GuideStepView({
  phase,
  onMove,
  onDismiss,
  onClose,
}: {
  phase: Extract<Phase, { kind: "open" }>;
  onMove(index: number): void;
  onDismiss(): void;
  onClose(): void;
}) {
  const { steps, index, language } = phase;
  const step = steps[index];
  if (!step) return null;
  const last = index === steps.length - 1;
  return (
    <>
      <HelpText language={language} className="help-guide-body" data-step={step.id}>
        <h2>{step.title}</h2>
        <p className="help-where">{step.where}</p>
        <p>{step.text}</p>
      </HelpText>
      <FallbackNotice languages={language === currentLanguage ? [] : [language]} />
      <footer className="help-guide-buttons">
        <button type="button" className="link" onClick={onDismiss}>
          {translate("Non mostrare più")}
        </button>
        <span className="help-guide-moves">
          {index > 0 && (
            <button type="button" onClick={() => onMove(index - 1)}>
              {translate("Indietro")}
            </button>
          )}
          <button type="button" className="primary" onClick={last ? onClose : () => onMove(index + 1)}>
            {last ? translate("Fine") : translate("Avanti")}
          </button>
        </span>
      </footer>
    </>
  );
}

/** While the guide shows on a phone-sized screen: whether another lifted element is shown. */
function useLiftedElement(active: boolean): boolean {
  const subscribe = useCallback(
    (listener: () => void) => {
      if (!active) return () => {};
      const observer = new MutationObserver(listener);
      observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: [LIFTED_ATTRIBUTE, "hidden", "style", "class"] });
      window.addEventListener("resize", listener);
      return () => {
        observer.disconnect();
        window.removeEventListener("resize", listener);
      };
    },
    [active],
  );
  return useSyncExternalStore(subscribe, () => active && liftedElementShown(), () => false);
}
