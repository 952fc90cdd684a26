// The three pieces that show agents' proposals: the preferences card (every proposal; new projects
// approvable there), the floating notice of the dashboard and of an open project's workspace, and
// the section of a project's proposals view. They keep only two local flags and render the list
// controller and the approve-all run. Everything an agent wrote is shown as plain text.
import { useEffect, useState, useSyncExternalStore } from "react";
import type { BatchStep, SlotStep } from "../../agentBatch/apply";
import type { ProposalPreview } from "../../agent/proposalApproval";
import type { ApprovalRun, ApprovalRunState, ListNotice, ProposalItem, ProposalListState, ProposalsController } from "../../agent/proposalList";
import { planApprovalRun } from "../../agent/proposalList";
import { getApprovalRun, getProposalsController } from "../../agent/proposalListPage";
import { currentLocale, translate, translatePlural } from "../../i18n";
import "./agentAccess.css";

const ACTIVE: ReadonlySet<string> = new Set(["pending", "applying", "conflict", "revoked"]);
const RETRY: ReadonlySet<string> = new Set(["not_hydrated", "not_ready", "busy", "moved", "not_applied"]);

const sameReadWarning = () =>
  translate("Più proposte dello stesso progetto nate dalla stessa lettura non possono applicarsi tutte: dopo la prima, le altre passano a «Da rivedere» e l’agente deve rifarle.");
const outcomeNote = () =>
  translate(
    "Le proposte non applicate restano nell’elenco con il motivo. Se sono dello stesso progetto e nate dalla stessa lettura, dopo la prima le altre passano a «Da rivedere»: rifiutale e chiedi all’agente di rifarle.",
  );

function stateLabel(state: string): string {
  if (state === "pending") return translate("In attesa");
  if (state === "applying") return translate("Approvazione in corso…");
  if (state === "applied") return translate("Applicata");
  if (state === "conflict") return translate("Da rivedere");
  if (state === "revoked") return translate("Sospesa");
  return translate("Rifiutata");
}

function persistenceText(level: string): string {
  if (level === "memory") return translate("Applicata nell’editor, non ancora salvata su questo computer.");
  if (level === "local") return translate("Salvata su questo computer.");
  if (level === "synced") return translate("Salvata e sincronizzata con il cloud.");
  return translate("Non è possibile verificare se la modifica sia stata salvata.");
}

/** The text of an outcome to tell the user about. */
export function noticeText(notice: ListNotice): string {
  const reason = "reason" in notice ? notice.reason : "";
  switch (notice.status) {
    case "changed":
      return translate("Il risultato è cambiato rispetto all’anteprima: controlla la nuova anteprima e approva di nuovo.");
    case "applied":
      return translate("Proposta applicata.");
    case "rejected":
      return translate("Proposta rifiutata.");
    case "stale":
      return translate("La proposta è cambiata altrove: l’elenco è stato aggiornato.");
    case "busy":
      return translate("Un’approvazione è già in corso.");
    case "pending":
      if (reason === "not_open") return translate("Apri il progetto a cui si riferisce la proposta per esaminarla.");
      if (reason === "read_only") return translate("Il progetto è in sola lettura: non può essere modificato.");
      if (reason === "cloud_unavailable") return translate("Serve la connessione per verificare i permessi sul progetto cloud. Riprova online.");
      if (reason === "storage") return translate("Impossibile salvare su questo computer. Riprova.");
      if (RETRY.has(reason)) return translate("Il progetto non è pronto o è cambiato proprio ora: riprova tra un momento.");
      return translate("Questa proposta non si può applicare da qui.");
    case "conflict":
      if (reason === "changed" || reason === "no_proof" || reason === "catalogue_changed") {
        return translate(
          "Non è possibile confermare che questa proposta sia ancora applicabile (per esempio dopo un’altra approvazione). Puoi solo rifiutarla: chiedi all’agente di prepararne una nuova con dati aggiornati.",
        );
      }
      return translate("Questa proposta non si può più applicare. Puoi solo rifiutarla.");
    case "revoked":
      if (reason === "mapping_changed") return translate("Il progetto aperto non è più quello della proposta (il collegamento al cloud è cambiato). Puoi solo rifiutarla.");
      if (reason === "cloud_denied") return translate("Non hai più i permessi per modificare questo progetto cloud. Puoi solo rifiutarla.");
      return translate("L’autorizzazione dell’agente non è più valida: la proposta è sospesa. Puoi solo rifiutarla.");
    case "unavailable":
      if (reason === "host_off") return translate("Per approvare accendi il server locale in Preferenze, Accesso per agenti AI. Puoi comunque rifiutare.");
      if (reason === "no_preview") return translate("Esamina la proposta prima di approvarla.");
      if (reason === "account") return translate("Accedi con l’account a cui appartiene la proposta.");
      return translate("Operazione non riuscita. Riprova.");
    default:
      return "";
  }
}

const shown = (value: unknown): string => (typeof value === "string" && value !== "" ? value : typeof value === "number" ? String(value) : translate("—"));

function slotText(slot: SlotStep): string {
  if (slot.rackId === null) return translate("—");
  const column = slot.rackColumn === "left" ? ` · ${translate("Sinistra")}` : slot.rackColumn === "right" ? ` · ${translate("Destra")}` : "";
  return `«${shown(slot.rackName ?? slot.rackId)}» ${shown(slot.rackPosition)}${column}`;
}

/** One line of the preview for one step; agent texts are plain values inside it. */
export function stepText(step: BatchStep): string {
  switch (step.op) {
    case "createFloor":
      return translate("Nuovo piano «{0}»", [shown(step.name)]);
    case "createZone":
      return translate("Nuova zona «{0}»", [shown(step.name)]);
    case "createRack":
      return translate("Nuovo rack «{0}» ({1} U)", [shown(step.name), shown(step.totalU)]);
    case "addDevice":
      return step.zone
        ? translate("Nuovo dispositivo «{0}» ({1}) nella zona «{2}»", [shown(step.label), shown(step.typeId), step.zone])
        : translate("Nuovo dispositivo «{0}» ({1})", [shown(step.label), shown(step.typeId)]);
    case "renameDevice":
      return translate("Rinomina «{0}» in «{1}»", [shown(step.from), shown(step.to)]);
    case "setDeviceZone":
      return translate("Sposta «{0}»: zona da «{1}» a «{2}»", [shown(step.label), shown(step.from), shown(step.to)]);
    case "setRackSlot": {
      const main =
        step.to.rackId === null
          ? translate("Toglie «{0}» dal rack «{1}»", [shown(step.label), shown(step.from.rackName ?? step.from.rackId)])
          : `${translate("Mette «{0}» nel rack «{1}», posizione {2}", [shown(step.label), shown(step.to.rackName ?? step.to.rackId), shown(step.to.rackPosition)])}${
              step.to.rackColumn === "left" ? ` · ${translate("Sinistra")}` : step.to.rackColumn === "right" ? ` · ${translate("Destra")}` : ""
            }`;
      return `${main} (${translate("Da")}: ${slotText(step.from)})`;
    }
    case "addConnection": {
      const port = (end: typeof step.from) => shown(end.portLabel || end.portId);
      return `${translate("Nuovo cavo {0}: «{1}» → «{2}»", [shown(step.code || step.signalType), shown(step.from.deviceLabel), shown(step.to.deviceLabel)])} (${port(step.from)} → ${port(step.to)})`;
    }
    case "setConnectionFields":
      return translate("Cavo {0}: {1}", [
        shown(step.code),
        step.fields.map((field) => translate("{0} da «{1}» a «{2}»", [field.name, shown(field.from), shown(field.to)])).join("; "),
      ]);
    default:
      return translate("Modifica");
  }
}

function useControllerState(controller: ProposalsController): ProposalListState {
  return useSyncExternalStore(controller.subscribe, controller.getState, controller.getState);
}

function useRunState(run: ApprovalRun | null): ApprovalRunState | null {
  return useSyncExternalStore(
    (listener) => (run ? run.subscribe(listener) : () => {}),
    () => run?.getState() ?? null,
    () => run?.getState() ?? null,
  );
}

function useRefreshOnMount(controller: ProposalsController) {
  useEffect(() => {
    void controller.refresh();
  }, [controller]);
}

interface CardProps {
  item: ProposalItem;
  approvable: boolean;
  preview: ProposalPreview | undefined;
  notice: ListNotice | undefined;
  busy: boolean;
  controller: ProposalsController;
}

export function ProposalCard({ item, approvable, preview, notice, busy, controller }: CardProps) {
  const name = item.name ?? translate("Progetto senza nome");
  const created = new Intl.DateTimeFormat(currentLocale, { dateStyle: "medium", timeStyle: "short" }).format(item.createdAt);
  return (
    <li className="agent-proposal" data-role="agent-proposal" data-proposal-id={item.id} data-state={item.state}>
      <strong data-role="agent-proposal-title">{item.kind === "new" ? translate("Nuovo progetto «{0}»", [name]) : translate("Modifica a «{0}»", [name])}</strong>
      <span className="form-hint">
        {translate("Proposta da {0}", [item.clientLabel])} · {created}
      </span>
      <span className="agent-proposal-state" data-role="agent-proposal-state">
        {stateLabel(item.state)}
      </span>
      {item.note !== null && (
        <p className="agent-proposal-note" data-role="agent-proposal-note">
          {translate("Nota dell’agente: {0}", [item.note])}
        </p>
      )}
      {item.state === "applied" && item.persistence !== null && <p className="form-hint">{persistenceText(item.persistence)}</p>}
      {preview && (
        <div data-role="agent-proposal-preview">
          <span>{translate("Cosa cambierà")}</span>
          <ul>
            {preview.steps.map((step, index) => (
              <li key={index} data-role="agent-proposal-step">
                {stepText(step)}
              </li>
            ))}
          </ul>
          {approvable && (
            <p className="form-hint">
              {item.kind === "new"
                ? translate("Il progetto sarà creato su questo computer. L’agente non potrà leggerlo senza una nuova autorizzazione.")
                : translate("L’approvazione è un unico passo: puoi annullarla con Annulla.")}
            </p>
          )}
        </div>
      )}
      {item.state === "pending" && !approvable && <p className="form-hint">{translate("Apri il progetto per esaminare e approvare la modifica.")}</p>}
      {notice && (
        <p role="status" data-role="agent-proposal-notice">
          {noticeText(notice)}
        </p>
      )}
      {item.state === "applying" && <p className="form-hint">{translate("Se resta così dopo un riavvio, riaccendi il server locale: la proposta verrà verificata.")}</p>}
      <div className="agent-proposal-actions">
        {item.state === "pending" && approvable && !preview && (
          <button type="button" disabled={busy} data-role="agent-proposal-preview-button" onClick={() => void controller.preview(item.id)}>
            {translate("Esamina")}
          </button>
        )}
        {item.state === "pending" && approvable && preview && (
          <button type="button" disabled={busy} data-role="agent-proposal-approve" onClick={() => void controller.approve(item.id)}>
            {translate("Approva")}
          </button>
        )}
        {(item.state === "pending" || item.state === "conflict" || item.state === "revoked") && (
          <button type="button" disabled={busy} data-role="agent-proposal-reject" onClick={() => void controller.reject(item.id)}>
            {translate("Rifiuta")}
          </button>
        )}
      </div>
    </li>
  );
}

function BulkApproval({ ids, state, controller }: { ids: readonly string[]; state: ProposalListState; controller: ProposalsController }) {
  const [confirming, setConfirming] = useState(false);
  const [last, setLast] = useState<{ applied: number; total: number } | null>(null);
  if (ids.length < 2 && state.bulk === null && last === null) return null;
  const busy = state.busyId !== null;
  const run = async () => {
    setConfirming(false);
    setLast(await controller.approveAll(ids));
  };
  return (
    <div className="agent-proposals-bulk" data-role="agent-proposals-bulk">
      {state.bulk !== null && (
        <p role="status">
          {translate("Approvazione in corso…")} {state.bulk.done}/{state.bulk.total}
        </p>
      )}
      {state.bulk === null && last !== null && (
        <p role="status" data-role="agent-proposals-bulk-result">
          {translate("Proposte approvate: {0} di {1}.", [last.applied, last.total])}
          {last.applied < last.total && ` ${outcomeNote()}`}
        </p>
      )}
      {ids.length >= 2 &&
        (confirming ? (
          <div data-role="agent-proposals-bulk-confirm">
            <p>{translate("Approvare tutte le proposte in attesa ({0})? Ognuna viene verificata sul progetto com’è adesso e applicata subito, senza anteprima.", [ids.length])}</p>
            <p className="form-hint">{sameReadWarning()}</p>
            <button type="button" disabled={busy} data-role="agent-proposals-bulk-run" onClick={() => void run()}>
              {translate("Approva tutte")}
            </button>
            <button type="button" onClick={() => setConfirming(false)}>
              {translate("Annulla")}
            </button>
          </div>
        ) : (
          <button type="button" disabled={busy} data-role="agent-proposals-bulk-open" onClick={() => setConfirming(true)}>
            {translate("Approva tutte")}
          </button>
        ))}
    </div>
  );
}

function RunStatus({ run, state }: { run: ApprovalRun; state: ApprovalRunState }) {
  if (state.status === "idle") return null;
  return (
    <div role="status" className="agent-proposals-run" data-role="agent-proposals-run">
      {state.status === "running" ? (
        <p>{translate("Approvazione delle proposte in corso: progetto {0} di {1}…", [Math.max(1, state.index), Math.max(1, state.projects)])}</p>
      ) : (
        <>
          <p>{translate("Proposte approvate: {0} di {1}.", [state.applied, state.total])}</p>
          {state.applied < state.total && <p className="form-hint">{outcomeNote()}</p>}
          {state.reason !== null && state.reason !== "stopped" && <p className="form-hint">{translate("L’approvazione si è fermata prima della fine: controlla il progetto aperto e riprova.")}</p>}
        </>
      )}
      {state.status === "running" ? (
        <button type="button" onClick={() => run.stop()}>
          {translate("Annulla")}
        </button>
      ) : (
        <button type="button" onClick={() => run.dismiss()}>
          {translate("Chiudi")}
        </button>
      )}
    </div>
  );
}

const isActive = (item: ProposalItem) => ACTIVE.has(item.state);

/** The preferences card: every proposal of the signed-in account. */
export default function AgentProposals({ controller = getProposalsController(), run = getApprovalRun() }: { controller?: ProposalsController; run?: ApprovalRun }) {
  const state = useControllerState(controller);
  const runState = useRunState(run);
  const [confirming, setConfirming] = useState(false);
  useRefreshOnMount(controller);
  if (state.owner === null) return null;
  const plan = planApprovalRun(state.items);
  const busy = state.busyId !== null;
  return (
    <section className="agent-access" data-role="agent-proposals">
      <h2>{translate("Proposte degli agenti AI")}</h2>
      <p className="form-hint">
        {translate(
          "Le modifiche proposte dagli agenti restano qui, solo su questo computer e solo per il tuo account. Nulla cambia finché non approvi tu: i nuovi progetti da qui, le modifiche a un progetto esistente dal suo editor.",
        )}
      </p>
      {state.error === "load_failed" && <p role="alert">{translate("Impossibile leggere le proposte.")}</p>}
      {state.loaded && state.items.length === 0 && state.error === null && <p>{translate("Nessuna proposta.")}</p>}
      {runState !== null && runState.status !== "running" && (plan.groups.length >= 1 || plan.total >= 2) && (
        <div data-role="agent-proposals-run-block">
          {confirming ? (
            <>
              <p>{translate("Zunta apre un progetto alla volta, approva le sue proposte, lo salva e passa al successivo. Proposte da approvare: {0}. Non usare l’app finché non ha finito.", [plan.total])}</p>
              <p className="form-hint">{sameReadWarning()}</p>
              <button
                type="button"
                disabled={busy}
                data-role="agent-proposals-run-start"
                onClick={() => {
                  setConfirming(false);
                  void run.start();
                }}
              >
                {translate("Approva tutte")}
              </button>
              <button type="button" onClick={() => setConfirming(false)}>
                {translate("Annulla")}
              </button>
            </>
          ) : (
            <button type="button" disabled={busy} data-role="agent-proposals-run-open" onClick={() => setConfirming(true)}>
              {translate("Approva tutte")}
            </button>
          )}
        </div>
      )}
      <ul className="agent-proposals-list">
        {state.items.map((item) => (
          <ProposalCard
            key={item.id}
            item={item}
            approvable={item.kind === "new"}
            preview={state.previews[item.id]}
            notice={state.notices[item.id]}
            busy={busy}
            controller={controller}
          />
        ))}
      </ul>
    </section>
  );
}

/** The floating notice: new-project proposals on the dashboard, the open project's in its workspace. */
export function AgentProposalsNotice({
  projectId,
  controller = getProposalsController(),
  run = getApprovalRun(),
}: {
  projectId: string | null;
  controller?: ProposalsController;
  run?: ApprovalRun;
}) {
  const state = useControllerState(controller);
  const runState = useRunState(run);
  const [open, setOpen] = useState(false);
  useRefreshOnMount(controller);
  if (state.owner === null) return null;
  const mine = state.items.filter((item) => (projectId === null ? item.kind === "new" : item.kind === "existing" && item.localId === projectId));
  const shownItems = mine.filter((item) => isActive(item) || state.notices[item.id] !== undefined);
  const active = mine.filter(isActive).length;
  const runIdle = runState === null || runState.status === "idle";
  if (shownItems.length === 0 && runIdle) return null;
  const pending = mine.filter((item) => item.state === "pending").map((item) => item.id);
  return (
    <aside className="agent-proposals-notice" data-role="agent-proposals-notice">
      {runState !== null && !runIdle && <RunStatus run={run} state={runState} />}
      {shownItems.length > 0 && (
        <button type="button" data-role="agent-proposals-toggle" aria-expanded={open} onClick={() => setOpen((was) => !was)}>
          {active > 0 ? translatePlural(active, "Proposta di un agente AI: {n} da esaminare", "Proposte di agenti AI: {n} da esaminare") : translate("Proposte degli agenti AI")}
        </button>
      )}
      {open && shownItems.length > 0 && (
        <div data-role="agent-proposals-notice-body">
          <BulkApproval ids={pending} state={state} controller={controller} />
          <ul className="agent-proposals-list">
            {shownItems.map((item) => (
              <ProposalCard key={item.id} item={item} approvable preview={state.previews[item.id]} notice={state.notices[item.id]} busy={state.busyId !== null} controller={controller} />
            ))}
          </ul>
        </div>
      )}
    </aside>
  );
}

/** The section of a project's proposals view. */
export function AgentProposalsInline({ projectId, controller = getProposalsController() }: { projectId: string | null; controller?: ProposalsController }) {
  const state = useControllerState(controller);
  useRefreshOnMount(controller);
  if (state.owner === null || projectId === null) return null;
  const mine = state.items.filter((item) => item.kind === "existing" && item.localId === projectId && (isActive(item) || state.notices[item.id] !== undefined));
  if (mine.length === 0) return null;
  const pending = mine.filter((item) => item.state === "pending").map((item) => item.id);
  return (
    <section className="agent-access" data-role="agent-proposals-inline">
      <h2>{translate("Proposte degli agenti AI")}</h2>
      <BulkApproval ids={pending} state={state} controller={controller} />
      <ul className="agent-proposals-list">
        {mine.map((item) => (
          <ProposalCard key={item.id} item={item} approvable preview={state.previews[item.id]} notice={state.notices[item.id]} busy={state.busyId !== null} controller={controller} />
        ))}
      </ul>
    </section>
  );
}
