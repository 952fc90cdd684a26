// The stage-change dialog's rules and its confirm sequence: an optional revision of the current
// state, the server's transition (for a cloud project) and the local one, under one seed so that
// both logs name the same event.
import { lifecycleDirection, lifecycleStageLabel } from "../audit/lifecycle";
import { transitionProjectLifecycle } from "../cloud/governance";
import { translate } from "../i18n";
import { actionSeed } from "../model/ids";
import { LIFECYCLE_STATES, type LifecycleState } from "../model/lifecycle";
import type { AnyRecord } from "../model/records";
import { createRevision } from "./revisions";

/** The stage after the current one; from the last stage, the first that differs. */
export function preselectedStage(current: unknown): LifecycleState {
  const index = LIFECYCLE_STATES.indexOf(current as LifecycleState);
  if (index >= 0 && index < LIFECYCLE_STATES.length - 1) return LIFECYCLE_STATES[index + 1]!;
  return LIFECYCLE_STATES.find((stage) => stage !== current)!;
}

export function stageChangeNotice(from: unknown, to: unknown): string | null {
  const direction = lifecycleDirection(from, to);
  if (direction === "backward") return translate("Riapertura di una fase precedente. La cronologia e le revisioni successive restano intatte; indica il motivo (consigliato).");
  if (direction === "skip") return translate("Salta una o più fasi intermedie.");
  return null;
}

export interface StageChangeRequest {
  projectId: string;
  cloudProjectId: string | null;
  from: string;
  to: LifecycleState;
  note: string;
  createRevisionFirst: boolean;
  revisions: readonly unknown[];
  document: object;
  addRevision: (revision: AnyRecord, seed: string) => void;
  adoptRevisionNumbers: (numbers: Record<string, number>) => void;
  setLifecycle: (to: string, note: string | null, seed: string) => void;
}

/** Fails with the step's error; a failure of the server's transition leaves the local stage. */
export async function confirmStageChange(request: StageChangeRequest): Promise<void> {
  if (request.createRevisionFirst) {
    await createRevision({
      projectId: request.projectId,
      cloudProjectId: request.cloudProjectId,
      revisions: request.revisions,
      lifecycleState: request.from,
      kind: "lifecycle",
      name: translate("Fine {0}", [lifecycleStageLabel(request.from)]),
      note: translate("Prima del passaggio a {0}", [lifecycleStageLabel(request.to)]),
      document: request.document,
      addRevision: request.addRevision,
      adoptRevisionNumbers: request.adoptRevisionNumbers,
    });
  }
  const seed = actionSeed();
  const note = request.note.trim();
  if (request.cloudProjectId) await transitionProjectLifecycle(request.cloudProjectId, request.to, note === "" ? null : note, `evt-${seed}`);
  request.setLifecycle(request.to, note === "" ? null : note, seed);
}
