// Revision records: numbering, cuts, statistics and the snapshot they stand for. Pure; the
// writes (local store, server, editor actions) are src/governance/.
import { normalizeActor, type Actor } from "../audit/actor";
import { markForTranslation } from "../i18n";
import { snapshotHash } from "../model/contentHash";
import { isRecord, type AnyRecord } from "../model/records";

export const REVISION_SCHEMA_VERSION = 1;
export const REVISION_KINDS = ["named", "lifecycle", "pre_restore"] as const;
export type RevisionKind = (typeof REVISION_KINDS)[number];
const NAME_LIMIT = 120;
const NOTE_LIMIT = 1000;

export interface Revision {
  id: string;
  number: number;
  kind: RevisionKind;
  name: string;
  note: string;
  createdAt: string;
  createdBy: Actor;
  lifecycleState: string | null;
  schemaVersion: number;
  stats: { devices: number; connections: number; issues: number };
  contentHash: string;
  restoredFrom?: string;
  auditEventId?: string;
  [key: string]: unknown;
}

const countOf = (value: unknown) => (Array.isArray(value) ? value.length : 0);
const numberOf = (revision: unknown) => (isRecord(revision) && typeof revision.number === "number" && Number.isFinite(revision.number) ? revision.number : 0);

/** The highest number of the list (non-numeric counts as 0) plus 1. */
export function nextRevisionNumber(revisions: readonly unknown[]): number {
  return revisions.reduce<number>((highest, revision) => Math.max(highest, numberOf(revision)), 0) + 1;
}

/** The document as a snapshot: without its audit log and revisions, JSON values only. */
export function documentSnapshot(document: object): AnyRecord {
  const rest: AnyRecord = {};
  for (const [key, value] of Object.entries(document)) {
    if (key !== "auditEvents" && key !== "revisions" && value !== undefined) rest[key] = value;
  }
  return JSON.parse(JSON.stringify(rest)) as AnyRecord;
}

export interface RevisionDraft {
  id: string;
  revisions: readonly unknown[];
  kind?: RevisionKind;
  name?: string;
  note?: string;
  at: string;
  actor: unknown;
  lifecycleState: string | null;
  snapshot: AnyRecord;
  restoredFrom?: string | null;
}

export function buildRevision(draft: RevisionDraft): Revision {
  const { snapshot } = draft;
  const revision: Revision = {
    id: draft.id,
    number: nextRevisionNumber(draft.revisions),
    kind: draft.kind ?? "named",
    name: (draft.name ?? "").trim().slice(0, NAME_LIMIT),
    note: (draft.note ?? "").trim().slice(0, NOTE_LIMIT),
    createdAt: draft.at,
    createdBy: normalizeActor(draft.actor),
    lifecycleState: draft.lifecycleState ?? null,
    schemaVersion: REVISION_SCHEMA_VERSION,
    stats: { devices: countOf(snapshot.devices), connections: countOf(snapshot.connections), issues: countOf(snapshot.issues) },
    contentHash: snapshotHash(snapshot),
  };
  if (draft.restoredFrom) revision.restoredFrom = draft.restoredFrom;
  return revision;
}

/** Italian; views translate it. */
export const revisionKindLabel = (kind: unknown): string =>
  kind === "lifecycle" ? markForTranslation("Cambio fase") : kind === "pre_restore" ? markForTranslation("Prima del ripristino") : markForTranslation("Revisione");
