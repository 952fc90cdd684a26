// "Proposte in attesa": the change proposals of the open cloud project, with approving and
// rejecting for those who can edit; above them, in the desktop build, the agents' own inbox.
import { lazy, Suspense, useCallback, useEffect, useRef, useState } from "react";
import { formatAuditTime } from "../../audit/events";
import { listProposals, resolveProposal, type ChangeProposalRecord } from "../../cloud/changeProposals";
import { translate } from "../../i18n";
import { isDesktop } from "../../platform/runtimeInfo";
import { useOptionalAuth } from "../../providers/AuthProvider";
import { useProject, useProjectStateReader } from "../../provider/ProjectProvider";
import { useConfirm } from "../ConfirmProvider";
import { applyProposal, type ProposalProject } from "./applyProposal";
import { approveAll, approveProposal, messageOf, rejectProposal, type ResolvingDeps } from "./resolving";

const AgentProposalsInline = lazy(() => import("../Dashboard/AgentProposals").then((module) => ({ default: module.AgentProposalsInline })));

const CATEGORY_LABELS: Record<string, string> = {
  commissioning: "Stato posa",
  connections: "Collegamento",
  racks: "Posizione rack",
};

/** A category's label; an unknown one as stored. */
export function categoryLabel(category: string): string {
  const label = CATEGORY_LABELS[category];
  return label
    ? // i18n-marked: the labels of CATEGORY_LABELS
      translate(label)
    : category;
}

interface PanelProps {
  projectId: string;
  cloudProjectId: string;
  /** The calls to the backend; tests give their own. */
  calls?: { list: typeof listProposals; resolve: typeof resolveProposal };
}

/** Lists the proposals; only the latest load's answer is shown. */
function loadInto(
  calls: { list: typeof listProposals },
  cloudProjectId: string,
  latest: { current: number },
  setProposals: (list: ChangeProposalRecord[]) => void,
  setLoadError: (error: string | null) => void,
): Promise<void> {
  const ticket = (latest.current += 1);
  return calls.list(cloudProjectId).then(
    (list) => {
      if (ticket !== latest.current) return;
      setProposals(list);
      setLoadError(null);
    },
    (error: unknown) => {
      if (ticket === latest.current) setLoadError(messageOf(error, translate("Impossibile caricare le proposte.")));
    },
  );
}

const BACKEND_CALLS = { list: listProposals, resolve: resolveProposal };

export function ProposalsPanel({ projectId, cloudProjectId, calls = BACKEND_CALLS }: PanelProps) {
  const project = useProject();
  const readState = useProjectStateReader();
  const confirm = useConfirm();
  const userId = useOptionalAuth()?.user?.id ?? null;
  const [proposals, setProposals] = useState<ChangeProposalRecord[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const latestLoad = useRef(0);

  const reload = useCallback(() => loadInto(calls, cloudProjectId, latestLoad, setProposals, setLoadError), [calls, cloudProjectId]);
  useEffect(() => {
    void loadInto(calls, cloudProjectId, latestLoad, setProposals, setLoadError);
  }, [calls, cloudProjectId]);

  const target: ProposalProject = {
    read: readState,
    setConnectionFields: project.setConnectionFields,
    repatchConnection: project.repatchConnection,
    setDeviceRackSlot: project.setDeviceRackSlot,
  };
  const deps: ResolvingDeps = {
    apply: (proposal) => applyProposal(proposal, target),
    resolve: (id, status) => calls.resolve(id, status),
    reload,
  };
  const run = async (key: string, work: () => Promise<string | null>) => {
    setBusy(key);
    setMessage(null);
    try {
      setMessage(await work());
    } finally {
      setBusy(null);
    }
  };

  return (
    <ProposalsList
      localProjectId={projectId}
      proposals={proposals}
      loadError={loadError}
      message={message}
      canResolve={project.canEdit}
      userId={userId}
      busy={busy}
      onApprove={(proposal) => void run(proposal.id, () => approveProposal(proposal, deps))}
      onReject={(proposal) => void run(proposal.id, () => rejectProposal(proposal, async (question) => (await confirm(question)) === true, deps))}
      onApproveAll={(pending) => void run(ALL, () => approveAll(pending, deps))}
    />
  );
}

const ALL = "__all__";

export interface ProposalsListProps {
  localProjectId: string;
  /** Null while loading. */
  proposals: readonly ChangeProposalRecord[] | null;
  loadError: string | null;
  message: string | null;
  canResolve: boolean;
  userId: string | null;
  /** The proposal being processed, or the approve-all run. */
  busy: string | null;
  onApprove(proposal: ChangeProposalRecord): void;
  onReject(proposal: ChangeProposalRecord): void;
  onApproveAll(pending: ChangeProposalRecord[]): void;
  /** The agents' inbox above the list; tests leave it out. */
  agentInbox?: boolean;
}

export function ProposalsList(props: ProposalsListProps) {
  const { proposals, canResolve, busy } = props;
  const pending = (proposals ?? []).filter((proposal) => proposal.status === "pending");
  const resolved = (proposals ?? []).filter((proposal) => proposal.status !== "pending");
  return (
    <section className="proposals-panel" data-role="proposals-panel">
      <h2>{translate("Proposte in attesa")}</h2>
      <p className="muted">
        {canResolve
          ? translate("Modifiche proposte dai tecnici — approva o rifiuta ciascuna.")
          : translate("Modifiche proposte dai tecnici — in attesa di approvazione da un collaboratore o dal proprietario.")}
      </p>
      {props.loadError !== null && (
        <p className="form-error" role="alert" data-role="proposals-error">
          {props.loadError}
        </p>
      )}
      {(props.agentInbox ?? true) && isDesktop() && (
        <Suspense fallback={null}>
          <AgentProposalsInline projectId={props.localProjectId} />
        </Suspense>
      )}
      {canResolve && pending.length >= 2 && (
        <button type="button" data-role="approve-all" disabled={busy !== null} onClick={() => props.onApproveAll(pending)}>
          {translate("Approva tutte")}
        </button>
      )}
      {props.message !== null && (
        <p className="form-error" role="alert" data-role="proposals-message">
          {props.message}
        </p>
      )}
      {proposals === null ? (
        <p className="muted">{translate("Caricamento…")}</p>
      ) : pending.length === 0 ? (
        <p className="muted">{translate("Nessuna proposta in attesa.")}</p>
      ) : (
        <ul className="proposal-cards" data-role="pending-proposals">
          {pending.map((proposal) => (
            <li key={proposal.id} className="proposal-card" data-proposal-id={proposal.id}>
              <p className="proposal-summary">{proposal.summary}</p>
              <p className="muted">
                {categoryLabel(proposal.category)} · {formatAuditTime(proposal.createdAt)}
                {props.userId !== null && proposal.proposedBy === props.userId && ` ${translate("· Proposta da te")}`}
              </p>
              {proposal.note !== null && proposal.note !== "" && <p className="proposal-note">“{proposal.note}”</p>}
              {canResolve && (
                <span className="proposal-actions">
                  <button type="button" data-role="approve" disabled={busy === proposal.id || busy === ALL} onClick={() => props.onApprove(proposal)}>
                    {translate("Approva")}
                  </button>
                  <button type="button" data-role="reject" disabled={busy === proposal.id || busy === ALL} onClick={() => props.onReject(proposal)}>
                    {translate("Rifiuta")}
                  </button>
                </span>
              )}
            </li>
          ))}
        </ul>
      )}
      {resolved.length > 0 && (
        <>
          <h3>{translate("Risolte")}</h3>
          <ul className="proposal-resolved" data-role="resolved-proposals">
            {resolved.map((proposal) => (
              <li key={proposal.id} data-proposal-id={proposal.id}>
                {proposal.summary} — {proposal.status === "approved" ? translate("Approvata") : translate("Rifiutata")}
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
