// The upload queue of an open cloud project: revisions that have a local snapshot but are not on
// the server yet, then the user's own audit events. Debounced, single flight, with retries that
// wait longer each time; refusals that retrying cannot mend block it until the user retries.
import type { AuditEvent } from "../audit/events";
import { appendProjectAuditEvents, AUDIT_PAGE_SIZE, listServerAuditEvents, listServerRevisions, type AuditUploadEvent } from "../cloud/governance";
import { toCloudError } from "../cloud/cloudError";
import { translate } from "../i18n";
import { isRecord, type AnyRecord } from "../model/records";
import { listRevisionSnapshotIds } from "../storage/revisionSnapshots";
import { shareRevision } from "./revisions";
import { setUploadState } from "./uploadState";

export const FLUSH_DELAY_MS = 3000;
export const ONLINE_DELAY_MS = 800;
export const RETRY_DELAYS_MS = [5000, 15000, 60000, 300000] as const;
const BLOCKING_KINDS = new Set(["forbidden", "not_found", "rls", "unsupported_schema", "too_large"]);
const SERVER_RECORDED_TYPES = new Set(["lifecycle_changed", "revision_created", "revision_checkpoint"]);
const EPOCH_KEY = "zunta-audit-epoch:";

export interface UploadContext {
  localProjectId: string;
  cloudProjectId: string | null;
  userId: string | null;
  canWrite: boolean;
  revisions: readonly unknown[];
  auditEvents: readonly unknown[];
  adoptRevisionNumbers: (numbers: Record<string, number>) => void;
}

export interface UploadServices {
  listServerRevisions: typeof listServerRevisions;
  listSnapshotIds: typeof listRevisionSnapshotIds;
  share: typeof shareRevision;
  listAuditPage: typeof listServerAuditEvents;
  appendEvents: typeof appendProjectAuditEvents;
  storage: () => Pick<Storage, "getItem" | "setItem"> | null;
  now: () => number;
}

const defaultStorage = () => {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
};

export const DEFAULT_UPLOAD_SERVICES: UploadServices = {
  listServerRevisions,
  listSnapshotIds: listRevisionSnapshotIds,
  share: shareRevision,
  listAuditPage: listServerAuditEvents,
  appendEvents: appendProjectAuditEvents,
  storage: defaultStorage,
  now: () => Date.now(),
};

/** The project's audit epoch: made with the current time the first time it is read on this device. */
export function auditEpoch(cloudProjectId: string, services: Pick<UploadServices, "storage" | "now">): string {
  const storage = services.storage();
  if (!storage) return new Date(0).toISOString();
  try {
    const stored = storage.getItem(EPOCH_KEY + cloudProjectId);
    if (stored) return stored;
    const epoch = new Date(services.now()).toISOString();
    storage.setItem(EPOCH_KEY + cloudProjectId, epoch);
    return epoch;
  } catch {
    return new Date(0).toISOString();
  }
}

const textOf = (value: unknown) => (typeof value === "string" ? value : "");

/** The user's own events the server lacks, or holds at a lower merged count. */
export function selectAuditUploads(events: readonly unknown[], userId: string, epoch: string, serverCounts: ReadonlyMap<string, number>): AuditEvent[] {
  const epochTime = Date.parse(epoch);
  return events.filter((value): value is AuditEvent => {
    if (!isRecord(value)) return false;
    const event = value as AuditEvent;
    if (!isRecord(event.actor) || event.actor.kind !== "user" || event.actor.id !== userId) return false;
    if (SERVER_RECORDED_TYPES.has(event.type) || event.domain === "lifecycle") return false;
    if (Date.parse(textOf(event.lastAt) || textOf(event.at)) < epochTime) return false;
    const known = serverCounts.get(event.id);
    if (known === undefined) return true;
    return typeof event.coalesce === "string" && event.coalesce !== "" && (event.count ?? 1) > known;
  });
}

const uploadOf = (event: AuditEvent): AuditUploadEvent => ({
  id: event.id,
  at: event.at,
  type: event.type,
  domain: event.domain,
  target: event.target ?? null,
  summary: event.summary,
  meta: event.meta ?? {},
  coalesce: event.coalesce,
  count: event.count ?? 1,
});

const sameProject = (a: UploadContext | null, b: UploadContext | null) => a?.localProjectId === b?.localProjectId && a?.cloudProjectId === b?.cloudProjectId;
const hasContext = (context: UploadContext | null): context is UploadContext & { cloudProjectId: string; userId: string } =>
  !!context && !!context.cloudProjectId && !!context.userId && context.canWrite;

export class GovernanceUploadQueue {
  private context: UploadContext | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private attempt = 0;
  private flushing = false;
  private changedDuringFlush = false;
  private status: "idle" | "sending" | "waiting" | "blocked" = "idle";
  private token = 0;

  constructor(private readonly services: UploadServices = DEFAULT_UPLOAD_SERVICES) {}

  /** Every change of the project's context (new revisions or events included). */
  update(next: UploadContext | null): void {
    const changedProject = !sameProject(this.context, next);
    this.context = hasContext(next) ? next : null;
    if (changedProject || !this.context) this.reset();
    if (!this.context) return;
    if (this.flushing) this.changedDuringFlush = true;
    if (this.status === "blocked" || this.status === "waiting") return;
    this.schedule(FLUSH_DELAY_MS);
  }

  online(): void {
    if (this.context && this.status === "waiting") this.schedule(ONLINE_DELAY_MS);
  }

  /** The user's retry: from the first delay again, a blocked queue unblocked, and a flush now. */
  retry(): void {
    this.attempt = 0;
    if (this.status === "blocked") this.setStatus("idle");
    void this.flush();
  }

  dispose(): void {
    this.context = null;
    this.reset();
  }

  private reset(): void {
    this.token += 1;
    this.clearTimer();
    this.attempt = 0;
    this.changedDuringFlush = false;
    this.status = "idle";
    setUploadState({ status: "idle", pendingRevisions: 0, lastError: null, lastErrorKind: null, nextRetryAt: null, audit: { pending: 0, lastError: null } });
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private schedule(delay: number): void {
    this.clearTimer();
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.flush();
    }, delay);
  }

  private setStatus(status: GovernanceUploadQueue["status"]): void {
    this.status = status;
    setUploadState({ status });
  }

  async flush(): Promise<void> {
    const context = this.context;
    if (!hasContext(context)) return;
    if (this.flushing) {
      this.changedDuringFlush = true;
      return;
    }
    this.flushing = true;
    this.changedDuringFlush = false;
    const token = this.token;
    this.clearTimer();
    this.setStatus("sending");
    let ended: "idle" | "stale" | "failed" = "failed";
    try {
      ended = (await this.send(context, token)) ? "idle" : "stale";
    } catch (error) {
      if (token === this.token) this.failed(error);
    } finally {
      this.flushing = false;
    }
    if (ended === "idle" && token === this.token && this.changedDuringFlush) void this.flush();
  }

  private async send(context: UploadContext & { cloudProjectId: string; userId: string }, token: number): Promise<boolean> {
    const services = this.services;
    const startedAt = services.now();
    const serverRows = await services.listServerRevisions(context.cloudProjectId);
    if (token !== this.token) return false;
    const onServer = new Map(serverRows.map((row) => [row.id, row.number]));
    const adopted: Record<string, number> = {};
    for (const revision of context.revisions) {
      if (!isRecord(revision)) continue;
      const number = onServer.get(String(revision.id));
      if (number !== undefined && number !== revision.number) adopted[String(revision.id)] = number;
    }
    if (Object.keys(adopted).length > 0) context.adoptRevisionNumbers(adopted);
    const stored = await services.listSnapshotIds(context.localProjectId);
    if (token !== this.token) return false;
    const pending = context.revisions
      .filter((revision): revision is AnyRecord => isRecord(revision) && stored.has(String(revision.id)) && !onServer.has(String(revision.id)))
      .sort((a, b) => textOf(a.createdAt).localeCompare(textOf(b.createdAt)));
    setUploadState({ pendingRevisions: pending.length });
    for (const [index, revision] of pending.entries()) {
      const reply = await services.share({ projectId: context.localProjectId, cloudProjectId: context.cloudProjectId, revision, throwOnError: true });
      if (token !== this.token) return false;
      const number = isRecord(reply) ? Number(reply.display_number) : NaN;
      if (Number.isInteger(number) && number > 0 && number !== revision.number) context.adoptRevisionNumbers({ [String(revision.id)]: number });
      setUploadState({ pendingRevisions: pending.length - index - 1 });
    }
    if (!(await this.sendAudit(context, token, startedAt))) return false;
    this.attempt = 0;
    this.status = "idle";
    setUploadState({ status: "idle", lastError: null, lastErrorKind: null, nextRetryAt: null, lastSuccessAt: new Date(services.now()).toISOString() });
    return true;
  }

  private async sendAudit(context: UploadContext & { cloudProjectId: string; userId: string }, token: number, startedAt: number): Promise<boolean> {
    const services = this.services;
    const epoch = auditEpoch(context.cloudProjectId, services);
    try {
      const page = await services.listAuditPage(context.cloudProjectId);
      if (token !== this.token) return false;
      const counts = new Map(page.events.map((event) => [event.id, event.count ?? 1]));
      const uploads = selectAuditUploads(context.auditEvents, context.userId, epoch, counts);
      setUploadState({ audit: { pending: uploads.length, lastError: null } });
      for (let start = 0; start < uploads.length; start += AUDIT_PAGE_SIZE) {
        await services.appendEvents(context.cloudProjectId, uploads.slice(start, start + AUDIT_PAGE_SIZE).map(uploadOf));
        if (token !== this.token) return false;
      }
    } catch (error) {
      const cloud = toCloudError(error);
      setUploadState({ audit: { lastError: cloud.message || translate("Invio attività al cloud non riuscito.") } });
      throw error;
    }
    const storage = services.storage();
    try {
      storage?.setItem(EPOCH_KEY + context.cloudProjectId, new Date(startedAt).toISOString());
    } catch {
      // The next upload sends the same events again; the server ignores what it holds.
    }
    setUploadState({ audit: { pending: 0, lastError: null, lastFlushAt: new Date(services.now()).toISOString() } });
    return true;
  }

  private failed(error: unknown): void {
    const cloud = toCloudError(error);
    const kind = isRecord(error) && typeof error.kind === "string" ? error.kind : "network";
    if (BLOCKING_KINDS.has(kind)) {
      this.status = "blocked";
      setUploadState({ status: "blocked", lastError: cloud.message || translate("Il server ha rifiutato l’invio."), lastErrorKind: kind, nextRetryAt: null });
      return;
    }
    const delay = RETRY_DELAYS_MS[Math.min(this.attempt, RETRY_DELAYS_MS.length - 1)]!;
    this.attempt += 1;
    this.status = "waiting";
    setUploadState({
      status: "waiting",
      lastError: cloud.message || translate("Invio non riuscito."),
      lastErrorKind: kind,
      nextRetryAt: new Date(this.services.now() + delay).toISOString(),
    });
    this.clearTimer();
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.flush();
    }, delay);
  }
}

