// Lifecycle, revisions and project audit records. Each needs the audit context the dispatch
// pipeline stamps (refused without one) and takes no undo step.
import { appendAuditEvents, type AuditContext, type AuditDraft } from "../../audit/events";
import { lifecycleTransition } from "../../audit/lifecycle";
import { isRecord, storedText, type AnyRecord, type RevisionRecord } from "../../model/records";
import type { ReducerEnvironment } from "../environment";
import { loadProjectState, type ProjectState } from "../state";
import type { HandlerTable } from "./handler";
import { mapList, withFields } from "../../utils/records";

const RECORDED_SUMMARY_LIMIT = 200;

export function revisionLabel(revision: AnyRecord): string {
  const name = typeof revision.name === "string" && revision.name.trim() !== "" ? ` — ${revision.name}` : "";
  return `R${storedText(revision.number)}${name}`;
}

const revisionTarget = (revision: AnyRecord) => ({ type: "revision", id: String(revision.id), label: revisionLabel(revision) });

function checkpointDraft(revision: AnyRecord): AuditDraft {
  return {
    type: "revision_checkpoint",
    domain: "revision",
    target: revisionTarget(revision),
    summary: `Checkpoint automatico ${revisionLabel(revision)} (prima del ripristino)`,
    meta: { number: revision.number ?? null, kind: revision.kind ?? null },
  };
}

function revisionDraft(revision: AnyRecord, lifecycleState: unknown): AuditDraft {
  if (revision.kind === "pre_restore") return checkpointDraft(revision);
  return {
    type: "revision_created",
    domain: "revision",
    target: revisionTarget(revision),
    summary: `Revisione creata: ${revisionLabel(revision)}`,
    meta: { number: revision.number ?? null, kind: revision.kind ?? null, lifecycleState: revision.lifecycleState ?? lifecycleState ?? null },
  };
}

const hasId = (revision: unknown): revision is AnyRecord => isRecord(revision) && typeof revision.id === "string" && revision.id !== "";
const listed = (revisions: readonly RevisionRecord[], id: unknown) => revisions.some((revision) => revision.id === id);

function restored(state: ProjectState, action: { revision: AnyRecord; snapshot: unknown; preRestore?: AnyRecord | null }, context: AuditContext, env: ReducerEnvironment): ProjectState {
  let revisions = state.revisions;
  let auditEvents = state.auditEvents;
  let checkpointId: string | null = null;
  const { preRestore } = action;
  if (hasId(preRestore) && !listed(revisions, preRestore.id)) {
    revisions = [...revisions, preRestore];
    auditEvents = appendAuditEvents(auditEvents, [checkpointDraft(preRestore)], { ...context, seed: `${context.seed}p` });
    checkpointId = preRestore.id as string;
  }
  const drafts: AuditDraft[] = [
    {
      type: "revision_restored",
      domain: "revision",
      target: revisionTarget(action.revision),
      summary: `Ripristinata ${revisionLabel(action.revision)}`,
      meta: { number: action.revision.number ?? null, preRestoreRevisionId: checkpointId },
    },
  ];
  auditEvents = appendAuditEvents(auditEvents, drafts, context);
  return { ...loadProjectState(action.snapshot, env.normalizeOptions()), lifecycle: state.lifecycle, revisions, auditEvents };
}

const isPositiveInteger = (value: unknown): value is number => typeof value === "number" && Number.isInteger(value) && value > 0;

export const governanceHandlers: HandlerTable = {
  SET_LIFECYCLE: (state, { to, note, auditContext }) => {
    if (!auditContext) return state;
    const transition = lifecycleTransition(state.lifecycle, to, note, auditContext);
    if (!transition) return state;
    return { ...state, lifecycle: transition.lifecycle, auditEvents: appendAuditEvents(state.auditEvents, [transition.draft], auditContext) };
  },
  RECORD_AUDIT_EVENT: (state, { draft, auditContext }) => {
    if (!auditContext || !isRecord(draft) || typeof draft.type !== "string" || draft.type === "" || draft.domain !== "project") return state;
    const event: AuditDraft = {
      type: draft.type,
      domain: "project",
      target: isRecord(draft.target) ? (draft.target as unknown as AuditDraft["target"]) : null,
      summary: (typeof draft.summary === "string" ? draft.summary : "").slice(0, RECORDED_SUMMARY_LIMIT),
      meta: isRecord(draft.meta) ? draft.meta : {},
    };
    return { ...state, auditEvents: appendAuditEvents(state.auditEvents, [event], auditContext) };
  },
  ADD_REVISION: (state, { revision, auditContext }) => {
    if (!auditContext || !hasId(revision) || listed(state.revisions, revision.id)) return state;
    return {
      ...state,
      revisions: [...state.revisions, revision],
      auditEvents: appendAuditEvents(state.auditEvents, [revisionDraft(revision, state.lifecycle.state)], auditContext),
    };
  },
  RESTORE_REVISION: (state, action, env) => {
    if (!action.auditContext || !hasId(action.revision) || action.snapshot === undefined || action.snapshot === null) return state;
    return restored(state, action, action.auditContext, env);
  },
  SET_REVISION_NUMBERS: (state, { numbers, auditContext }) => {
    if (!auditContext || !isRecord(numbers)) return state;
    const revisions = mapList(state.revisions, (revision) => {
      const number = Object.hasOwn(numbers, String(revision.id)) ? numbers[String(revision.id)] : undefined;
      return isPositiveInteger(number) && number !== revision.number ? { ...revision, number } : revision;
    });
    return withFields(state, { revisions });
  },
};
