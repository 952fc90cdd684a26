// Texts of audit events. They are written in Italian when the event is made and stored unchanged,
// so they never pass through the translation: the history view shows them as recorded.
import { isRecord, storedText } from "../model/records";
import type { AuditTarget } from "./events";

export const AUDIT_TEXT_LIMIT = 120;
const NONE = "—";

/** Every text that goes into a summary, a label or meta is cut to 120 characters. */
export function cut(value: unknown): string {
  const text = storedText(value);
  return text.length > AUDIT_TEXT_LIMIT ? text.slice(0, AUDIT_TEXT_LIMIT) : text;
}

/** The text, or "—" when it is empty. */
export function orNone(value: unknown): string {
  const text = cut(value);
  return text === "" ? NONE : text;
}

function labelOrCode(value: unknown): string {
  if (!isRecord(value)) return NONE;
  return cut(value.label) || cut(value.uniqueCode) || NONE;
}

function pair(meta: Record<string, unknown>, key: string): [unknown, unknown] {
  const before = isRecord(meta.before) ? meta.before[key] : meta.before;
  const after = isRecord(meta.after) ? meta.after[key] : meta.after;
  return [before, after];
}

export function renameSummary(meta: Record<string, unknown>): string {
  return `Dispositivo rinominato: ${labelOrCode(meta.before)} → ${labelOrCode(meta.after)}`;
}

export function commissioningSummary(label: string, meta: Record<string, unknown>): string {
  const [before, after] = [meta.before, meta.after];
  return `${label}: collaudo ${orNone(before)} → ${orNone(after)}`;
}

export function cableChangeSummary(meta: Record<string, unknown>): string {
  const [oldCode, newCode] = pair(meta, "code");
  const [oldType, newType] = pair(meta, "type");
  const types = oldType === newType ? "" : ` (${orNone(oldType)} → ${orNone(newType)})`;
  return `Cavo ${orNone(oldCode)} → ${orNone(newCode)}${types}`;
}

/** The summary of a merged event, rebuilt from its merged meta, for the types that have one. */
export function mergedSummary(type: string, meta: Record<string, unknown>, target: AuditTarget | null): string | null {
  switch (type) {
    case "device_renamed":
      return renameSummary(meta);
    case "device_commissioning_changed":
      return commissioningSummary(target?.label ?? "", meta);
    case "cable_changed":
      return cableChangeSummary(meta);
    default:
      return null;
  }
}
