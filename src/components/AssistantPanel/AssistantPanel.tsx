// The help assistant: a modal panel that searches the help content in the page and shows the
// closest features, with a way to their screen when the current situation allows it. It never
// generates text and sends nothing; from the dashboard a question can become a support draft.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { assistantState, closeAssistant } from "../../help/assistantState";
import { featureDestination, type DestinationVerdict, type LiveSituation, type NavigationAction } from "../../help/destination";
import { loadHelpCatalogue } from "../../help/loader";
import { QUERY_LIMIT, searchHelp, type SearchResult } from "../../help/ranker";
import type { CatalogueFeature, HelpCatalogue } from "../../help/types";
import { currentLanguage, markForTranslation, translate } from "../../i18n";
import { FallbackNotice, HelpText } from "../Help/helpTexts";
import "./assistant.css";

export interface AssistantHostProps {
  userId: string;
  /** The situation now: asked again at every check. */
  getLive(): LiveSituation;
  /** Goes to the screen; false when it did not. */
  onNavigate(action: NavigationAction, userId: string): Promise<boolean> | boolean;
  /** Dashboard only: hands the question to the support page as a draft. */
  onAskHelp?(question: string, userId: string): Promise<boolean> | boolean;
}

/** Where the focus goes back when the element that opened the assistant is gone. */
export const PALETTE_BUTTON_SELECTOR = '[data-role="palette-button"]';

/** Mounted once by each host; shows the panel while the assistant is open, built afresh per opening. */
export function AssistantPanel(props: AssistantHostProps) {
  const state = useSyncExternalStore(assistantState.subscribe, assistantState.get, assistantState.get);
  useEffect(() => assistantState.registerHost(), []);
  if (!state.open || typeof document === "undefined") return null;
  return createPortal(<Panel key={`${props.userId}:${state.nonce}`} seed={state.seed} {...props} />, document.body);
}

/** Whether a way into the assistant has a panel to open (a host is mounted). */
export function useAssistantAvailable(): boolean {
  useSyncExternalStore(assistantState.subscribe, assistantState.get, assistantState.get);
  return assistantState.hasHost();
}

type Search =
  | { kind: "idle" }
  | { kind: "searching" }
  | { kind: "error" }
  | { kind: "done"; result: SearchResult; catalogue: HelpCatalogue; features: ReadonlyMap<string, CatalogueFeature & { language: string }> };

const REASON_LABELS: Readonly<Record<string, string>> = {
  desktop: markForTranslation("Solo app desktop"),
  "cloud-project": markForTranslation("Solo progetti cloud"),
  organization: markForTranslation("Solo organizzazioni"),
  "not-store-build": markForTranslation("Non disponibile nella versione Microsoft Store"),
  "signed-in": markForTranslation("Serve l’accesso con un account"),
  "owner-or-admin": markForTranslation("Solo proprietari e amministratori dell’organizzazione"),
  "project-owner": markForTranslation("Solo il proprietario del progetto"),
};

function reasonLabel(token: string): string {
  if (token.startsWith("can:")) return translate("Il tuo ruolo nel progetto non lo consente");
  const label = REASON_LABELS[token];
  // i18n-marked: the labels of REASON_LABELS
  return label ? translate(label) : token;
}

const FOCUSABLE = 'button:not([disabled]), input:not([disabled]), textarea:not([disabled]), select:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])';

function isPaletteKey(event: KeyboardEvent): boolean {
  return (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "k";
}

function Panel({ seed, userId, getLive, onNavigate, onAskHelp }: AssistantHostProps & { seed: string }) {
  const [text, setText] = useState(seed.slice(0, QUERY_LIMIT));
  const [search, setSearch] = useState<Search>({ kind: "idle" });
  const [hidden, setHidden] = useState(false);
  const [changed, setChanged] = useState(false);
  const [, setRedraw] = useState(0);
  const rootRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const catalogueRef = useRef<Promise<HelpCatalogue> | null>(null);
  const searchSeq = useRef(0);
  const abortRef = useRef<AbortController | null>(null);
  const refocus = useRef<string | null>(null);
  const inertRef = useRef<Element[]>([]);

  const releaseInert = useCallback(() => {
    for (const element of inertRef.current) element.removeAttribute("inert");
    inertRef.current = [];
  }, []);

  // The page behind is inert while the panel shows.
  useLayoutEffect(() => {
    if (hidden) return;
    const root = rootRef.current;
    if (!root) return;
    inertRef.current = [...document.body.children].filter((element) => element !== root && !element.hasAttribute("inert"));
    for (const element of inertRef.current) element.setAttribute("inert", "");
    return releaseInert;
  }, [hidden, releaseInert]);

  useEffect(() => inputRef.current?.focus(), []);

  // On close: the focus goes back where it was when the assistant opened, if that is still there.
  useEffect(
    () => () => {
      abortRef.current?.abort();
      releaseInert();
      const opener = assistantState.opener();
      const target = opener instanceof HTMLElement && opener.isConnected && !opener.closest("[inert]") ? opener : document.querySelector<HTMLElement>(PALETTE_BUTTON_SELECTOR);
      target?.focus();
    },
    [releaseInert],
  );

  // A failed navigation shows the panel again, with the focus on the button that was used.
  useEffect(() => {
    if (hidden || refocus.current === null) return;
    const id = refocus.current;
    refocus.current = null;
    const buttons = rootRef.current?.querySelectorAll<HTMLElement>("[data-go]") ?? [];
    [...buttons].find((button) => button.dataset.go === id)?.focus();
  }, [hidden]);

  useEffect(() => {
    if (hidden) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        closeAssistant();
      } else if (isPaletteKey(event)) {
        // The palette's shortcut must not toggle a palette under the panel.
        event.preventDefault();
        event.stopPropagation();
      } else if (event.key === "Tab") {
        const focusables = [...(rootRef.current?.querySelectorAll<HTMLElement>(FOCUSABLE) ?? [])];
        const first = focusables[0];
        const last = focusables[focusables.length - 1];
        if (!first || !last) return;
        const active = document.activeElement;
        const inside = active instanceof HTMLElement && focusables.includes(active);
        if (event.shiftKey && (active === first || !inside)) {
          event.preventDefault();
          last.focus();
        } else if (!event.shiftKey && (active === last || !inside)) {
          event.preventDefault();
          first.focus();
        }
      }
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [hidden]);

  const runSearch = async () => {
    const query = text.trim();
    if (!query) return;
    const seq = ++searchSeq.current;
    abortRef.current?.abort();
    const controller = new AbortController();
    abortRef.current = controller;
    setChanged(false);
    setSearch({ kind: "searching" });
    try {
      catalogueRef.current ??= loadHelpCatalogue(currentLanguage);
      let catalogue: HelpCatalogue;
      try {
        catalogue = await catalogueRef.current;
      } catch (error) {
        // The next search loads it again.
        catalogueRef.current = null;
        throw error;
      }
      const features = new Map(catalogue.areas.flatMap((area) => area.features.map((feature) => [feature.id, { ...feature, language: area.language }] as const)));
      const result = await searchHelp({ query, language: currentLanguage, candidates: [...features.values()], signal: controller.signal });
      if (seq !== searchSeq.current) return;
      setSearch({ kind: "done", result, catalogue, features });
    } catch {
      if (seq !== searchSeq.current) return;
      setSearch({ kind: "error" });
    }
  };

  const go = async (feature: CatalogueFeature) => {
    const verdict = featureDestination(feature, getLive());
    if (verdict.status !== "go") {
      setChanged(true);
      setRedraw((was) => was + 1);
      return;
    }
    setChanged(false);
    setHidden(true);
    let navigated = false;
    try {
      navigated = await onNavigate(verdict.action, userId);
    } catch {
      navigated = false;
    }
    if (navigated) {
      closeAssistant();
      return;
    }
    refocus.current = feature.id;
    setHidden(false);
  };

  const askHelp = async () => {
    if (!onAskHelp) return;
    let handed = false;
    try {
      handed = await onAskHelp(text.trim(), userId);
    } catch {
      handed = false;
    }
    if (handed) closeAssistant();
  };

  const onInputKeyDown = (event: ReactKeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    event.preventDefault();
    void runSearch();
  };

  const announcement =
    search.kind === "searching"
      ? translate("Ricerca in corso…")
      : search.kind === "error"
        ? translate("La ricerca non è riuscita.")
        : search.kind === "done"
          ? search.result.status === "ok"
            ? translate("Funzioni trovate: {0}", [String(search.result.matches.length)])
            : translate("Nessuna funzione trovata nella documentazione. Prova con altre parole.")
          : "";

  return (
    <div
      ref={rootRef}
      className="assistant-backdrop"
      hidden={hidden}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) closeAssistant();
      }}
    >
      <div className="assistant-panel" role="dialog" aria-modal="true" aria-labelledby="assistant-title" data-role="assistant">
        <header className="assistant-head">
          <h2 id="assistant-title">{translate("Assistente Zunta")}</h2>
          <button type="button" onClick={closeAssistant}>
            {translate("Chiudi")}
          </button>
        </header>
        <p className="section-muted">{translate("Cerca nella documentazione di Zunta e mostra le funzioni più vicine alle tue parole. Non genera risposte e non invia nulla.")}</p>
        <form
          className="assistant-query"
          onSubmit={(event) => {
            event.preventDefault();
            void runSearch();
          }}
        >
          <input
            ref={inputRef}
            value={text}
            maxLength={QUERY_LIMIT}
            placeholder={translate("Cosa vuoi fare? Per esempio: aggiungere un cavo")}
            aria-label={translate("Cosa vuoi fare?")}
            onChange={(event) => setText(event.target.value)}
            onKeyDown={onInputKeyDown}
          />
          <button type="submit" className="primary" disabled={text.trim() === ""}>
            {translate("Cerca")}
          </button>
        </form>
        <p className="assistant-status" role="status" aria-live="polite" data-role="assistant-status">
          {announcement}
        </p>
        {search.kind === "error" && (
          <button type="button" onClick={() => void runSearch()}>
            {translate("Riprova")}
          </button>
        )}
        {changed && (
          <p className="form-error" role="alert" data-role="assistant-changed">
            {translate("La situazione è cambiata: controlla di nuovo le indicazioni.")}
          </p>
        )}
        {search.kind === "done" && (
          <>
            {search.catalogue.failedAreas.length > 0 && (
              <p className="section-muted">{translate("Una parte della documentazione non si è caricata: nei risultati potrebbero mancare alcune funzioni.")}</p>
            )}
            <FallbackNotice languages={search.catalogue.fallbackLanguages} />
            <ol className="assistant-results" data-role="assistant-results">
              {search.result.matches.map((match) => {
                const feature = search.features.get(match.id);
                if (!feature) return null;
                return (
                  <li key={match.id} data-feature={match.id}>
                    <HelpText language={feature.language}>
                      <h3>{feature.title}</h3>
                      <p className="help-where">{feature.where}</p>
                      <p>{feature.text}</p>
                    </HelpText>
                    <Verdict verdict={featureDestination(feature, getLive())} id={feature.id} onGo={() => void go(feature)} />
                  </li>
                );
              })}
            </ol>
          </>
        )}
        {onAskHelp && search.kind !== "idle" && search.kind !== "searching" && text.trim() !== "" && (
          <div className="assistant-handoff" data-role="assistant-handoff">
            <p className="section-muted">{translate("Copia la domanda in una bozza salvata su questo dispositivo, senza inviarla. La invierai tu dal Supporto, se vorrai.")}</p>
            <button type="button" onClick={() => void askHelp()}>
              {translate("Chiedi aiuto")}
            </button>
          </div>
        )}
      </div>
    </div>
  );
}

function Verdict({ verdict, id, onGo }: { verdict: DestinationVerdict; id: string; onGo(): void }) {
  if (verdict.status === "go") {
    return (
      <button type="button" data-go={id} onClick={onGo}>
        {translate("Vai alla schermata")}
      </button>
    );
  }
  if (verdict.status === "blocked") {
    return (
      <div className="assistant-blocked">
        <span>{translate("Al momento non è disponibile:")}</span>
        <ul>
          {verdict.reasons.map((reason) => (
            <li key={reason} data-reason={reason}>
              {reasonLabel(reason)}
            </li>
          ))}
        </ul>
      </div>
    );
  }
  return (
    <p className="section-muted" data-note={verdict.note}>
      {verdict.note === "open-project" ? translate("Apri prima un progetto: questa funzione si trova dentro un progetto.") : translate("Da qui non si può aprire direttamente: segui le indicazioni sopra.")}
    </p>
  );
}
