// The project's lifecycle stage as a badge (the toolbar and the field view show the same one), the
// lifecycle panel and the stage-change dialog.
import { useState } from "react";
import { currentActor } from "../../audit/actor";
import { formatAuditTime } from "../../audit/events";
import { lifecycleDirection, lifecycleStageLabel } from "../../audit/lifecycle";
import { confirmStageChange, preselectedStage, stageChangeNotice } from "../../governance/stageChange";
import { translate } from "../../i18n";
import { LIFECYCLE_STATES, type LifecycleState } from "../../model/lifecycle";
import { isRecord } from "../../model/records";
import { buildProjectBundle } from "../../provider/projectBundle";
import { presentProjectState, useProject } from "../../provider/ProjectProvider";
import "./governanceUi.css";

export function LifecycleBadge({ state }: { state: string }) {
  return (
    <span className="lifecycle-badge" data-role="lifecycle-badge" data-stage={state}>
      {lifecycleStageLabel(state)}
    </span>
  );
}

interface PanelProps {
  projectId: string;
  cloudProjectId: string | null;
  compact?: boolean;
}

function statusLine(lifecycle: { since?: unknown; by?: unknown; note?: unknown; migrated?: unknown }): string {
  if (lifecycle.migrated === true) {
    return translate("Fase assegnata automaticamente all’apertura (progetto precedente alla gestione del ciclo di vita) — nessuna data di transizione registrata.");
  }
  if (typeof lifecycle.since === "string" && lifecycle.since !== "") {
    const name = isRecord(lifecycle.by) && typeof lifecycle.by.name === "string" && lifecycle.by.name !== "" ? lifecycle.by.name : "—";
    const note = typeof lifecycle.note === "string" && lifecycle.note !== "" ? ` · “${lifecycle.note}”` : "";
    return translate("Dal {0} · {1}{2}", [formatAuditTime(lifecycle.since), name, note]);
  }
  return translate("Fase iniziale del progetto.");
}

export function LifecyclePanel({ projectId, cloudProjectId, compact = false }: PanelProps) {
  const project = useProject();
  const [dialogOpen, setDialogOpen] = useState(false);
  const state = project.lifecycle.state;
  const index = LIFECYCLE_STATES.indexOf(state);
  return (
    <section className="lifecycle-panel" data-role="lifecycle-panel">
      <div className="lifecycle-panel-head">
        <strong>{translate("Fase del progetto")}</strong>
        <LifecycleBadge state={state} />
        {project.can("lifecycle.change") ? (
          <button type="button" onClick={() => setDialogOpen(true)}>
            {translate("Cambia fase…")}
          </button>
        ) : (
          <span className="lifecycle-panel-note">{translate("Solo proprietario o amministratore possono cambiare fase")}</span>
        )}
      </div>
      {!compact && (
        <ol className="lifecycle-steps" aria-label={translate("Fasi del ciclo di vita")}>
          {LIFECYCLE_STATES.map((stage, i) => (
            <li key={stage} data-stage={stage} data-current={i === index || undefined} data-earlier={i < index || undefined}>
              {lifecycleStageLabel(stage)}
            </li>
          ))}
        </ol>
      )}
      <p className="lifecycle-status" data-role="lifecycle-status">
        {statusLine(project.lifecycle)}
      </p>
      {dialogOpen && <StageChangeDialog projectId={projectId} cloudProjectId={cloudProjectId} onClose={() => setDialogOpen(false)} />}
    </section>
  );
}

const NOTE_LIMIT = 500;

export function StageChangeDialog({ projectId, cloudProjectId, onClose }: { projectId: string; cloudProjectId: string | null; onClose(): void }) {
  const project = useProject();
  const current = project.lifecycle.state;
  const [target, setTarget] = useState<LifecycleState>(() => preselectedStage(current));
  const [note, setNote] = useState("");
  const [withRevision, setWithRevision] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [openedAt] = useState(() => new Date().toISOString());
  const notice = stageChangeNotice(current, target);
  const backward = lifecycleDirection(current, target) === "backward";

  const confirm = async () => {
    setBusy(true);
    setError(null);
    try {
      const state = presentProjectState();
      await confirmStageChange({
        projectId,
        cloudProjectId,
        from: current,
        to: target,
        note,
        createRevisionFirst: withRevision && project.can("revision.create"),
        revisions: project.revisions,
        document: state ? buildProjectBundle(state) : {},
        addRevision: project.addRevision,
        adoptRevisionNumbers: project.adoptRevisionNumbers,
        setLifecycle: (to, text, seed) => project.setLifecycle(to, text, seed),
      });
      onClose();
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : translate("Operazione non riuscita."));
      setBusy(false);
    }
  };

  return (
    <div className="dialog-backdrop">
      <div className="dialog stage-change-dialog" role="dialog" aria-modal="true" aria-label={translate("Cambia fase del progetto")} data-role="stage-change-dialog">
        <h2>{translate("Cambia fase del progetto")}</h2>
        <div className="stage-change-row">
          <LifecycleBadge state={current} />
          <span aria-hidden="true">→</span>
          <label>
            {translate("Fase di destinazione")}
            <select value={target} disabled={busy} onChange={(event) => setTarget(event.target.value as LifecycleState)}>
              {LIFECYCLE_STATES.filter((stage) => stage !== current).map((stage) => (
                <option key={stage} value={stage}>
                  {lifecycleStageLabel(stage)}
                </option>
              ))}
            </select>
          </label>
        </div>
        {notice && (
          <p className="stage-change-notice" data-role="stage-change-notice">
            {notice}
          </p>
        )}
        <dl className="stage-change-facts">
          <dt>{translate("Eseguito da")}</dt>
          <dd>{currentActor().name}</dd>
          <dt>{translate("Data")}</dt>
          <dd>{translate("{0} (registrata alla conferma)", [formatAuditTime(openedAt)])}</dd>
        </dl>
        <label className="stage-change-note">
          {translate("Nota")} {backward ? translate("(motivo consigliato)") : translate("(facoltativa)")}
          <textarea value={note} maxLength={NOTE_LIMIT} disabled={busy} onChange={(event) => setNote(event.target.value)} />
        </label>
        {project.can("revision.create") && (
          <label className="stage-change-revision">
            <input type="checkbox" checked={withRevision} disabled={busy} onChange={(event) => setWithRevision(event.target.checked)} />
            {translate("Crea una revisione dello stato attuale prima del cambio")}
          </label>
        )}
        {error && (
          <p className="form-error" role="alert">
            {error}
          </p>
        )}
        <div className="dialog-actions">
          <button type="button" disabled={busy} onClick={onClose}>
            {translate("Annulla")}
          </button>
          <button type="button" className="primary" disabled={busy} onClick={() => void confirm()}>
            {translate("Conferma: {0}", [lifecycleStageLabel(target)])}
          </button>
        </div>
      </div>
    </div>
  );
}
