// The audit log of a project: events appended after each audited change, a repeated change of one
// subject by one actor within a minute merged into the event before it, and the reading filters of
// the history view.
import { currentLocale, markForTranslation, translate } from "../i18n";
import { auditEventId } from "../model/ids";
import { isRecord, type AnyRecord } from "../model/records";
import { normalizeActor, sameActor, type Actor } from "./actor";
import { mergedSummary } from "./summaries";

export interface AuditTarget {
  type: string;
  id: string | null;
  label: string;
}

export interface AuditEvent {
  id: string;
  at: string;
  actor: Actor;
  type: string;
  domain: string;
  target: AuditTarget | null;
  summary: string;
  meta: Record<string, unknown>;
  coalesce?: string;
  lastAt?: string;
  count?: number;
  [key: string]: unknown;
}

/** An event before it is appended: what the change was, without when, who and its id. */
export interface AuditDraft {
  type: string;
  domain: string;
  target?: AuditTarget | null;
  summary: string;
  meta?: Record<string, unknown>;
  /** Merge key; only events of the same key merge. */
  coalesce?: string;
}

/** When, by whom, and the seed the action's event ids come from. */
export interface AuditContext {
  at: string;
  actor: unknown;
  seed: string;
}

export const AUDIT_MERGE_WINDOW_MS = 60_000;

export const AUDIT_DOMAINS = ["project", "lifecycle", "revision", "device", "connection", "commissioning", "issue", "network", "edit"] as const;

const DOMAIN_LABELS: Readonly<Record<string, string>> = {
  project: markForTranslation("Progetto"),
  lifecycle: markForTranslation("Ciclo di vita"),
  revision: markForTranslation("Revisioni"),
  device: markForTranslation("Dispositivi"),
  connection: markForTranslation("Cavi"),
  commissioning: markForTranslation("Collaudo"),
  issue: markForTranslation("Segnalazioni"),
  network: markForTranslation("Rete"),
  edit: markForTranslation("Modifiche"),
};

export function auditDomainLabel(domain: string): string {
  // i18n-marked: the labels of DOMAIN_LABELS
  return Object.hasOwn(DOMAIN_LABELS, domain) ? translate(DOMAIN_LABELS[domain]!) : domain;
}

/** A stored audit list as a list (anything else reads as empty). */
export function readAuditEvents(value: unknown): readonly AuditEvent[] {
  return Array.isArray(value) ? (value.filter(isRecord) as unknown as AuditEvent[]) : [];
}

function actorOf(event: AnyRecord): Actor {
  const actor: AnyRecord = isRecord(event.actor) ? event.actor : {};
  return { kind: actor.kind as Actor["kind"], id: (actor.id as string | null | undefined) ?? null, name: "" };
}

function mergesInto(last: AnyRecord | undefined, draft: AuditDraft, actor: Actor, at: number): last is AnyRecord {
  if (!draft.coalesce || !last || last.coalesce !== draft.coalesce) return false;
  if (!sameActor(actorOf(last), actor)) return false;
  const since = Date.parse(String(typeof last.lastAt === "string" ? last.lastAt : last.at));
  return at - since < AUDIT_MERGE_WINDOW_MS;
}

function merged(last: AnyRecord, draft: AuditDraft, context: AuditContext): AnyRecord {
  const previous = isRecord(last.meta) ? last.meta : {};
  const meta: Record<string, unknown> = { ...previous, ...draft.meta };
  // The first state of a merged series stays its "before".
  if (Object.hasOwn(previous, "before")) meta.before = previous.before;
  return {
    ...last,
    meta,
    summary: mergedSummary(draft.type, meta, isRecord(last.target) ? (last.target as unknown as AuditTarget) : null) ?? draft.summary,
    lastAt: context.at,
    count: (typeof last.count === "number" ? last.count : 1) + 1,
  };
}

/**
 * The event list with each draft appended, or merged into the last event when it has the same
 * merge key, the same actor, and came less than a minute after the last change merged there.
 * Without drafts or without a context the list is returned as it is.
 */
export function appendAuditEvents<E extends AnyRecord>(
  events: readonly E[],
  drafts: readonly AuditDraft[],
  context: AuditContext | null | undefined,
): readonly (E | AuditEvent)[] {
  if (drafts.length === 0 || !context) return events;
  const actor = normalizeActor(context.actor);
  const at = Date.parse(context.at);
  const next: (E | AuditEvent)[] = events.slice();
  drafts.forEach((draft, index) => {
    const last = next[next.length - 1];
    if (mergesInto(last, draft, actor, at)) {
      next[next.length - 1] = merged(last, draft, context) as E;
      return;
    }
    const event: AuditEvent = {
      id: auditEventId(context.seed, index),
      at: context.at,
      actor,
      type: draft.type,
      domain: draft.domain,
      target: draft.target ?? null,
      summary: draft.summary,
      meta: draft.meta ?? {},
    };
    if (draft.coalesce) event.coalesce = draft.coalesce;
    next.push(event);
  });
  return next;
}

export interface AuditFilters {
  domain?: string;
  type?: string;
  actorId?: string;
  from?: string;
  to?: string;
  query?: string;
}

function actorKey(event: AuditEvent): unknown {
  const actor: AnyRecord = isRecord(event.actor) ? event.actor : {};
  return actor.id ?? actor.kind;
}

function searchText(event: AuditEvent): string {
  const actor: AnyRecord = isRecord(event.actor) ? event.actor : {};
  return [event.summary, event.target?.label, actor.name].map((part) => (typeof part === "string" ? part : "")).join(" ").toLowerCase();
}

/** Newest first, the events that pass every given filter (a merged event counts at its first time). */
export function filterAuditEvents(events: readonly AuditEvent[], filters: AuditFilters = {}): AuditEvent[] {
  const query = filters.query?.trim().toLowerCase() ?? "";
  const kept = events.filter(
    (event) =>
      (!filters.domain || event.domain === filters.domain) &&
      (!filters.type || event.type === filters.type) &&
      (!filters.actorId || actorKey(event) === filters.actorId) &&
      (!filters.from || event.at >= filters.from) &&
      (!filters.to || event.at <= filters.to) &&
      (query === "" || searchText(event).includes(query)),
  );
  return kept.reverse();
}

/** Day, short month, year, hour and minute in the interface locale; "—" for no time. */
export function formatAuditTime(time: string | null | undefined, locale: string = currentLocale): string {
  const date = typeof time === "string" && time !== "" ? new Date(time) : null;
  if (!date || Number.isNaN(date.getTime())) return "—";
  return new Intl.DateTimeFormat(locale, { day: "2-digit", month: "short", year: "numeric", hour: "2-digit", minute: "2-digit" }).format(date);
}
