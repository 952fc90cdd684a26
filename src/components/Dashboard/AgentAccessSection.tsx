// The preferences card of agent access: the switch, the server's state and errors, the consents
// with their revocation, the grant form and the panel that shows a new token once. It keeps no
// agent state of its own: it renders the controller's state and calls its members.
import { useEffect, useState, useSyncExternalStore } from "react";
import { getAgentAccess, type AgentAccessController, type AgentAccessState, type CreateConsentAnswer } from "../../agent/accessController";
import { consentFormModel } from "../../agent/consentForm";
import type { ListedConsent } from "../../agent/consents";
import { AGENT_LIMITS } from "../../agent/limits";
import { currentLocale, translate, translatePlural } from "../../i18n";
import "./agentAccess.css";

const MAX_PROJECTS = AGENT_LIMITS.projectRefsMax;
const LABEL_MAX = AGENT_LIMITS.consentLabelMax;
const PORT = AGENT_LIMITS.relayPort;

type Issued = Extract<CreateConsentAnswer, { ok: true }>;
type Mode = { mode: "idle" } | { mode: "form" } | { mode: "issued"; issued: Issued };

const IDLE: Mode = { mode: "idle" };

function errorLine(state: AgentAccessState): string | null {
  if (state.error === "start_failed") return translate("Impossibile avviare il server locale.");
  if (state.error === "stop_failed") return translate("Il server locale potrebbe non essersi fermato: riavvia l’app per liberare la porta.");
  if (state.error === "revoke_failed") {
    return translate("Impossibile salvare la revoca. L’autorizzazione è già bloccata; riprova o disattiva l’opzione.");
  }
  if (state.host.code === "port_in_use") return translate("La porta {0} è occupata da un altro programma. Chiudilo e riattiva l’opzione.", [PORT]);
  if (state.host.state === "error") return translate("Il server locale si è fermato per un errore. Riattiva l’opzione.");
  return null;
}

function createErrorText(code: string): string {
  if (code === "bad_projects") return translate("Scegli almeno un progetto (al massimo {0}).", [MAX_PROJECTS]);
  if (code === "bad_label") return translate("Scrivi un nome per questo client.");
  if (code === "not_ready" || code === "not_running") return translate("Accedi e attiva l’opzione per creare un’autorizzazione.");
  return translate("Impossibile creare l’autorizzazione.");
}

function ConsentRow({ consent, onRevoke }: { consent: ListedConsent; onRevoke(): void }) {
  const projects =
    consent.scope === "all"
      ? translate("Tutti i progetti, anche futuri (i primi {0})", [MAX_PROJECTS])
      : translatePlural(consent.projects.length, "{n} progetto", "{n} progetti");
  const expiry = new Intl.DateTimeFormat(currentLocale, { dateStyle: "medium", timeStyle: "short" }).format(consent.expiresAt);
  const capabilities = [
    ...(consent.capabilities.proposeExisting ? [translate("può proporre modifiche")] : []),
    ...(consent.capabilities.proposeNewProject ? [translate("può proporre nuovi progetti")] : []),
  ];
  return (
    <li className="agent-consent-row" data-role="agent-consent-row">
      <div className="agent-consent-text">
        <strong>{consent.clientLabel}</strong>
        <span className="form-hint">
          {projects} · {translate("scade il {0}", [expiry])}
        </span>
        {capabilities.length > 0 && (
          <span className="form-hint" data-role="agent-consent-caps">
            {capabilities.join(" · ")}
          </span>
        )}
      </div>
      <button type="button" data-role="agent-consent-revoke" onClick={onRevoke}>
        {translate("Revoca")}
      </button>
    </li>
  );
}

function CopyBlock({ title, text }: { title: string; text: string }) {
  const [copied, setCopied] = useState(false);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
    } catch {
      setCopied(false);
    }
  };
  return (
    <div className="agent-copy-block">
      <div className="agent-copy-head">
        <span>{title}</span>
        <button type="button" onClick={() => void copy()}>
          {copied ? translate("Copiato") : translate("Copia")}
        </button>
      </div>
      <pre>{text}</pre>
    </div>
  );
}

function TokenPanel({ issued, onDone }: { issued: Issued; onDone(): void }) {
  return (
    <div className="agent-token-panel" data-role="agent-token-panel">
      <p>
        <strong>{translate("Copia la configurazione ora: il token non sarà più mostrato.")}</strong>
      </p>
      <p className="form-hint">
        {translate("Chiunque abbia questo token può leggere i progetti scelti finché l’autorizzazione non scade o non la revochi.")}
      </p>
      <CopyBlock title={translate("Indirizzo del server")} text={issued.url} />
      <CopyBlock title={translate("Claude Code (riga di comando)")} text={issued.cli} />
      <CopyBlock title={translate("Altri client (JSON)")} text={issued.json} />
      <button type="button" className="primary" data-role="agent-token-done" onClick={onDone}>
        {translate("Fatto")}
      </button>
    </div>
  );
}

const KIND_LABELS = {
  linked: () => translate("locale e cloud"),
  cloud: () => translate("solo cloud"),
  local: () => translate("solo locale"),
} as const;

const TTL_OPTIONS = [
  ["hour", () => translate("1 ora")],
  ["day", () => translate("1 giorno")],
  ["week", () => translate("7 giorni")],
  ["month", () => translate("30 giorni")],
] as const;

function ConsentForm({ controller, state, onIssued }: { controller: AgentAccessController; state: AgentAccessState; onIssued(issued: Issued): void }) {
  const [label, setLabel] = useState("");
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  const [includeFuture, setIncludeFuture] = useState(false);
  const [proposeExisting, setProposeExisting] = useState(false);
  const [proposeNew, setProposeNew] = useState(false);
  const [ttl, setTtl] = useState("day");
  const [error, setError] = useState<string | null>(null);
  const [submitting, setSubmitting] = useState(false);

  const { owner } = state;
  useEffect(() => {
    void controller.loadChoices();
  }, [controller, owner]);

  const choices = state.choices;
  const items = choices?.items ?? [];
  const model = consentFormModel(items, chosen, { includeFuture, proposeExisting, proposeNew }, MAX_PROJECTS);
  const allChosen = items.length > 0 && items.every((item) => chosen.has(item.key));

  const toggle = (key: string, on: boolean) => {
    const next = new Set(chosen);
    if (on) next.add(key);
    else {
      next.delete(key);
      setIncludeFuture(false);
    }
    setChosen(next);
  };
  const selectAll = () => {
    if (allChosen) {
      setChosen(new Set());
      setIncludeFuture(false);
    } else setChosen(new Set(items.map((item) => item.key)));
  };

  const submit = async () => {
    setError(null);
    setSubmitting(true);
    const answer = await controller.createConsent({ label, choiceKeys: [...chosen], ttl, scope: model.scope, capabilities: model.capabilities });
    setSubmitting(false);
    if (answer.ok) onIssued(answer);
    else setError(createErrorText(answer.code));
  };

  return (
    <div className="agent-consent-form" data-role="agent-consent-form">
      <label className="agent-field">
        <span>{translate("Nome del client")}</span>
        <input
          type="text"
          data-role="agent-consent-label"
          maxLength={LABEL_MAX}
          placeholder={translate("Per esempio: Claude Code")}
          value={label}
          onChange={(event) => setLabel(event.target.value)}
        />
      </label>

      <fieldset className="agent-group">
        <legend>{translate("Progetti leggibili")}</legend>
        {model.scope === "selected" && (
          <p className="form-hint">{translate("L’autorizzazione vale solo per i progetti scelti ora; per aggiungerne altri ne crei una nuova.")}</p>
        )}
        {choices && !choices.cloudAvailable && (
          <p className="form-hint">{translate("Elenco cloud non disponibile: sono mostrati solo i progetti locali.")}</p>
        )}
        {choices && items.length > 0 && (
          <button type="button" className="link" data-role="agent-consent-select-all" onClick={selectAll}>
            {allChosen ? translate("Deseleziona tutto") : translate("Seleziona tutto")}
          </button>
        )}
        {choices === null ? (
          <p className="form-hint">{translate("Caricamento…")}</p>
        ) : items.length === 0 ? (
          <p className="form-hint">{translate("Nessun progetto disponibile.")}</p>
        ) : (
          <ul className="agent-project-list">
            {items.map((item) => (
              <li key={item.key}>
                <label>
                  <input
                    type="checkbox"
                    data-role="agent-consent-project"
                    data-key={item.key}
                    checked={chosen.has(item.key)}
                    onChange={(event) => toggle(item.key, event.target.checked)}
                  />
                  <span>{item.name === "" ? translate("Progetto senza nome") : item.name}</span>
                  <span className="form-hint">{KIND_LABELS[item.kind]()}</span>
                </label>
              </li>
            ))}
          </ul>
        )}
        {model.tooMany && (
          <p className="form-error" role="alert" data-role="agent-consent-too-many">
            {translate("Hai scelto {0} progetti, ma il massimo è {1}: togline qualcuno.", [chosen.size, MAX_PROJECTS])}
          </p>
        )}
        <label className="agent-check">
          <input
            type="checkbox"
            data-role="agent-consent-future"
            checked={model.scope === "all"}
            disabled={choices === null || !model.futureAvailable}
            onChange={(event) => setIncludeFuture(event.target.checked)}
          />
          <span>
            {translate("Includi anche i progetti creati in futuro")}
            <span className="form-hint agent-note">
              {translate(
                "Ogni volta l’agente vede i progetti del tuo account in quel momento, compresi quelli creati o condivisi dopo (i primi {0}). Si disattiva se togli un progetto dalla selezione.",
                [MAX_PROJECTS],
              )}
            </span>
          </span>
        </label>
      </fieldset>

      <fieldset className="agent-group" data-role="agent-consent-write">
        <legend>{translate("Modifiche proposte")}</legend>
        <p className="form-hint">
          {translate(
            "Di base l’agente può solo leggere. Puoi permettergli di proporre modifiche: restano nella casella Proposte e non cambiano nulla finché non le approvi tu, una per una.",
          )}
        </p>
        <label className="agent-check">
          <input
            type="checkbox"
            data-role="agent-consent-propose-existing"
            checked={proposeExisting}
            onChange={(event) => setProposeExisting(event.target.checked)}
          />
          <span>{translate("Può proporre modifiche ai progetti scelti")}</span>
        </label>
        <label className="agent-check">
          <input type="checkbox" data-role="agent-consent-propose-new" checked={proposeNew} onChange={(event) => setProposeNew(event.target.checked)} />
          <span>{translate("Può proporre nuovi progetti")}</span>
        </label>
      </fieldset>

      <label className="agent-field">
        <span>{translate("Scadenza")}</span>
        <select data-role="agent-consent-ttl" value={ttl} onChange={(event) => setTtl(event.target.value)}>
          {TTL_OPTIONS.map(([value, text]) => (
            <option key={value} value={value}>
              {text()}
            </option>
          ))}
        </select>
      </label>

      <div className="agent-disclosure" data-role="agent-consent-disclosure">
        <p>
          {translate(
            "L’agente potrà leggere dispositivi, cavi, rack, zone, piani e aree di stampa dei progetti scelti, con nomi, etichette e note. Dati del cliente, allegati e configurazioni di rete non sono inclusi. Potrebbe inviare ciò che legge al fornitore del modello AI che usa.",
          )}
        </p>
        {!model.proposing && <p data-role="agent-consent-readonly-note">{translate("Non potrà modificare nulla.")}</p>}
        {model.proposing && model.scope === "all" && (
          <p data-role="agent-consent-write-note">
            {translate(
              "Le modifiche proposte dagli agenti restano qui, solo su questo computer e solo per il tuo account. Nulla cambia finché non approvi tu: i nuovi progetti da qui, le modifiche a un progetto esistente dal suo editor.",
            )}
          </p>
        )}
        {model.proposing && model.scope === "selected" && (
          <p data-role="agent-consent-write-note">
            {translate(
              "Potrà solo proporre: ogni proposta compare nella casella Proposte, che è personale e resta su questo computer, e viene applicata solo quando la approvi. Un progetto creato da una proposta non è leggibile dall’agente: servirà una nuova autorizzazione.",
            )}
          </p>
        )}
        {model.scope === "all" && (
          <p data-role="agent-consent-all-note">
            {translate(
              "Con i progetti futuri l’agente vede ogni volta fino a {0} progetti del tuo account, in un ordine tecnico e non per nome: se sono di più, gli altri non sono raggiungibili. Per leggerli crea un’autorizzazione con progetti scelti. Non si può modificare: per cambiarla la revochi e ne crei una nuova.",
              [MAX_PROJECTS],
            )}
          </p>
        )}
        <p>
          {translate(
            "I progetti collegati al cloud si leggono solo con una verifica online a ogni richiesta, anche se il progetto è aperto nell’app: senza connessione l’agente non li vede.",
          )}
        </p>
        <p>
          {translate(
            "Nomi, etichette e note arrivano dai progetti senza filtri: possono contenere dati personali o istruzioni rivolte all’agente e non vengono anonimizzati.",
          )}
        </p>
      </div>

      {error !== null && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
      <button
        type="button"
        className="primary"
        data-role="agent-consent-create"
        disabled={submitting || !model.canSubmit || label.trim() === ""}
        onClick={() => void submit()}
      >
        {translate("Crea autorizzazione")}
      </button>
    </div>
  );
}

export interface AgentAccessSectionProps {
  controller?: AgentAccessController;
}

export default function AgentAccessSection({ controller: given }: AgentAccessSectionProps) {
  const [controller] = useState(() => given ?? getAgentAccess());
  const state = useSyncExternalStore(controller.subscribe, controller.getState, controller.getState);
  const [mode, setMode] = useState<Mode>(IDLE);

  // Switched off, server stopped, signed out or another account: back to idle, the token forgotten.
  const running = state.enabled && state.host.state === "on";
  const accountKey = running ? state.owner : null;
  const [seenKey, setSeenKey] = useState(accountKey);
  if (seenKey !== accountKey) {
    setSeenKey(accountKey);
    setMode(IDLE);
  }

  const toggleSwitch = (on: boolean) => {
    if (on) void controller.enable();
    else {
      setMode(IDLE);
      void controller.disable();
    }
  };
  const error = errorLine(state);

  return (
    <section className="agent-access" data-role="agent-access">
      <h2>{translate("Accesso per agenti AI (MCP)")}</h2>
      <p className="form-hint">
        {translate(
          "Permette a un agente installato su questo computer, come Claude Code, di leggere i tuoi progetti tramite un server locale. Di base solo lettura: le modifiche si abilitano per singola autorizzazione e restano proposte da approvare tu.",
        )}
      </p>
      <label className="agent-check">
        <input
          type="checkbox"
          data-role="agent-access-switch"
          checked={state.enabled}
          disabled={state.busy}
          onChange={(event) => toggleSwitch(event.target.checked)}
        />
        <span>
          {translate("Consenti agli agenti locali di leggere i progetti")}
          <span className="form-hint agent-note">
            {translate(
              "Il server ascolta solo su questo computer, resta attivo finché l’app è aperta e questa opzione è accesa. Disattivandola, tutte le autorizzazioni vengono revocate.",
            )}
          </span>
        </span>
      </label>
      {running && (
        <p className="form-ok" data-role="agent-access-status">
          {translate("Server attivo su 127.0.0.1:{0}", [state.host.port])}
        </p>
      )}
      {error !== null && (
        <p className="form-error" role="alert" data-role="agent-access-error">
          {error}
        </p>
      )}
      {running && state.owner === null && <p className="form-hint">{translate("Accedi con il tuo account per autorizzare un agente.")}</p>}
      {running && state.owner !== null && (
        <>
          {state.consents.length === 0 && mode.mode === "idle" && <p className="form-hint">{translate("Nessun agente autorizzato.")}</p>}
          {state.consents.length > 0 && (
            <ul className="agent-consent-list">
              {state.consents.map((consent) => (
                <ConsentRow key={consent.consentId} consent={consent} onRevoke={() => void controller.revoke(consent.consentId)} />
              ))}
            </ul>
          )}
          {mode.mode === "idle" && (
            <button type="button" data-role="agent-consent-new" onClick={() => setMode({ mode: "form" })}>
              {translate("Nuova autorizzazione")}
            </button>
          )}
          {mode.mode === "form" && <ConsentForm controller={controller} state={state} onIssued={(issued) => setMode({ mode: "issued", issued })} />}
          {mode.mode === "issued" && <TokenPanel issued={mode.issued} onDone={() => setMode(IDLE)} />}
        </>
      )}
    </section>
  );
}
