// The project's stage, from draft to as-built, and its transitions. Any stage may follow any other;
// each transition is stamped with its time, actor and note and recorded as an audit event.
import { markForTranslation, translate } from "../i18n";
import { isLifecycleState, LIFECYCLE_STATES, type Lifecycle, type LifecycleState } from "../model/lifecycle";
import { storedText } from "../model/records";
import { normalizeActor } from "./actor";
import type { AuditContext, AuditDraft } from "./events";

export type LifecycleDirection = "same" | "forward" | "skip" | "backward";

const STAGE_LABELS: Readonly<Record<LifecycleState, string>> = {
  draft: markForTranslation("Bozza"),
  engineering: markForTranslation("Progettazione"),
  installation: markForTranslation("Installazione"),
  commissioning: markForTranslation("Collaudo"),
  as_built: markForTranslation("As-built"),
};

const NOTE_LIMIT = 500;
const EVENT_NOTE_LIMIT = 120;

/** The stage's label in the interface language; anything else as it is stored. */
export function lifecycleStageLabel(state: unknown): string {
  // i18n-marked: the labels of STAGE_LABELS
  return isLifecycleState(state) ? translate(STAGE_LABELS[state]) : storedText(state);
}

export function lifecycleDirection(from: unknown, to: unknown): LifecycleDirection | null {
  if (!isLifecycleState(from) || !isLifecycleState(to)) return null;
  const step = LIFECYCLE_STATES.indexOf(to) - LIFECYCLE_STATES.indexOf(from);
  if (step === 0) return "same";
  if (step === 1) return "forward";
  return step > 1 ? "skip" : "backward";
}

/** Trimmed and cut to 500 characters; empty is no note. */
export function lifecycleNote(note: unknown): string | null {
  const text = typeof note === "string" ? note.trim().slice(0, NOTE_LIMIT) : "";
  return text === "" ? null : text;
}

/**
 * The lifecycle after moving to `to`, and the event that records it; null when the move is not one
 * (an unknown stage on either side, or the stage it already is).
 */
export function lifecycleTransition(
  current: Lifecycle,
  to: unknown,
  note: unknown,
  context: AuditContext,
): { lifecycle: Lifecycle; draft: AuditDraft } | null {
  const direction = lifecycleDirection(current.state, to);
  if (direction === null || direction === "same" || !isLifecycleState(to)) return null;
  const text = lifecycleNote(note);
  const lifecycle: Lifecycle = { state: to, since: context.at, by: normalizeActor(context.actor), note: text };
  const reopening = direction === "backward" ? " (riapertura)" : "";
  const draft: AuditDraft = {
    type: "lifecycle_changed",
    domain: "lifecycle",
    target: { type: "project", id: null, label: lifecycleStageLabel(to) },
    summary: `Ciclo di vita: ${lifecycleStageLabel(current.state)} → ${lifecycleStageLabel(to)}${reopening}`,
    meta: { from: current.state, to, direction, note: text === null ? null : text.slice(0, EVENT_NOTE_LIMIT) },
  };
  return { lifecycle, draft };
}
