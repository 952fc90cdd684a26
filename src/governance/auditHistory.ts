// The history page's audit list of a cloud project: the server's page of events beside the local
// ones the server lacks, each with where it stands (verified, being sent, not verified), and the
// reading helpers of its filters.
import type { AuditEvent } from "../audit/events";
import { isRecord, type AnyRecord } from "../model/records";
import type { ServerAuditEvent } from "../revisions/rows";
import { selectAuditUploads } from "./uploadQueue";

export type AuditProvenance = "verified" | "pending" | "legacy";

export interface ListedAuditEvent {
  event: AuditEvent;
  /** Null on a local project, and where it cannot be told yet. */
  provenance: AuditProvenance | null;
}

export interface AuditHistoryInput {
  local: readonly AuditEvent[];
  /** Null for a local project. */
  cloud: {
    /** The server's events read so far (newest pages first); null when the read failed. */
    server: readonly ServerAuditEvent[] | null;
    /** A further, older page of the server's log exists. */
    morePages: boolean;
    userId: string | null;
    epoch: string;
  } | null;
}

const lastTime = (event: AuditEvent): string => (typeof event.lastAt === "string" && event.lastAt !== "" ? event.lastAt : event.at);

// The server writes its times with microseconds and an offset; ISO in milliseconds compares with
// the local events' times as text.
function isoTime(time: string): string {
  const parsed = Date.parse(time);
  return Number.isNaN(parsed) ? time : new Date(parsed).toISOString();
}

function withIsoTimes(event: ServerAuditEvent): AuditEvent {
  const at = isoTime(event.at);
  return typeof event.lastAt === "string" ? { ...event, at, lastAt: isoTime(event.lastAt) } : { ...event, at };
}

/** Oldest first, as `filterAuditEvents` takes them. */
export function mergeAuditHistory({ local, cloud }: AuditHistoryInput): ListedAuditEvent[] {
  let listed: ListedAuditEvent[];
  if (!cloud) {
    listed = local.filter(isRecord).map((event) => ({ event, provenance: null }));
  } else {
    const server = (cloud.server ?? []).map(withIsoTimes);
    const serverIds = new Set(server.map((event) => event.id));
    const counts = new Map(server.map((event) => [event.id, event.count ?? 1]));
    const sending = new Set(cloud.userId ? selectAuditUploads(local, cloud.userId, cloud.epoch, counts).map((event) => event.id) : []);
    // Older than the oldest server event read, while older pages exist: the server may have it.
    const oldestRead = server.reduce<string | null>((oldest, event) => (oldest === null || event.at < oldest ? event.at : oldest), null);
    const provenanceOf = (event: AuditEvent): AuditProvenance | null => {
      if (cloud.server === null) return null;
      if (cloud.morePages && oldestRead !== null && lastTime(event) < oldestRead) return null;
      return sending.has(event.id) ? "pending" : "legacy";
    };
    listed = [
      ...server.map((event) => ({ event, provenance: "verified" as const })),
      ...local.filter((event) => isRecord(event) && !serverIds.has(event.id)).map((event) => ({ event, provenance: provenanceOf(event) })),
    ];
  }
  return listed.sort((a, b) => {
    const ta = lastTime(a.event);
    const tb = lastTime(b.event);
    return ta < tb ? -1 : ta > tb ? 1 : 0;
  });
}

/** A day range typed as ISO dates, as the filter's instants: the first day's start, the last day's end, local time. */
export function auditDayRange(from: string, to: string): { from?: string; to?: string } {
  const instant = (day: string, end: boolean): string | undefined => {
    const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
    if (!match) return undefined;
    const [year, month, date] = [Number(match[1]), Number(match[2]) - 1, Number(match[3])];
    return (end ? new Date(year, month, date, 23, 59, 59, 999) : new Date(year, month, date, 0, 0, 0, 0)).toISOString();
  };
  const range: { from?: string; to?: string } = {};
  const start = instant(from, false);
  const end = instant(to, true);
  if (start) range.from = start;
  if (end) range.to = end;
  return range;
}

export interface AuditAuthor {
  /** What the author filter compares: the actor's id, or its kind when it has none. */
  key: string;
  name: string;
}

/** Every distinct actor of the list, sorted by name. */
export function auditAuthors(events: readonly AuditEvent[]): AuditAuthor[] {
  const authors = new Map<string, string>();
  for (const event of events) {
    const actor: AnyRecord = isRecord(event.actor) ? event.actor : {};
    const key = typeof actor.id === "string" && actor.id !== "" ? actor.id : typeof actor.kind === "string" ? actor.kind : "";
    if (key === "" || authors.has(key)) continue;
    authors.set(key, typeof actor.name === "string" && actor.name !== "" ? actor.name : key);
  }
  return [...authors].map(([key, name]) => ({ key, name })).sort((a, b) => a.name.localeCompare(b.name));
}
