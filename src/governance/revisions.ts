// Creating, sharing, loading and restoring revisions: the local snapshot store, the server and the
// editor's governance actions.
import { currentActor } from "../audit/actor";
import { createRevisionSnapshot, getRevisionSnapshot } from "../cloud/governance";
import { translate } from "../i18n";
import { actionSeed } from "../model/ids";
import { isRecord, type AnyRecord } from "../model/records";
import { buildRevision, documentSnapshot, REVISION_SCHEMA_VERSION, type Revision, type RevisionKind } from "../revisions/revision";
import { loadRevisionSnapshot, storeRevisionSnapshot } from "../storage/revisionSnapshots";
import { randomUuid } from "../storage/randomUuid";
import { setCatalogStoresMarked } from "../stores/catalogDocument";
import { setSharingState } from "./sharing";

export const newerVersionMessage = () => translate("Revisione creata con una versione più recente di Zunta: aggiorna l’app per aprirla.");

export interface CreateRevisionRequest {
  projectId: string;
  cloudProjectId?: string | null;
  revisions: readonly unknown[];
  lifecycleState: string | null;
  kind?: RevisionKind;
  name?: string;
  note?: string;
  /** The open project as `buildProjectBundle` makes it. */
  document: object;
  addRevision: (revision: AnyRecord, seed: string) => void;
  adoptRevisionNumbers?: (numbers: Record<string, number>) => void;
}

const serverNumber = (reply: unknown): number | null => {
  const number = isRecord(reply) ? Number(reply.display_number) : NaN;
  return Number.isInteger(number) && number > 0 ? number : null;
};

export async function createRevision(request: CreateRevisionRequest): Promise<Revision> {
  const snapshot = documentSnapshot(request.document);
  const seed = actionSeed();
  const revision = buildRevision({
    id: `rev-${randomUuid()}`,
    revisions: request.revisions,
    kind: request.kind ?? "named",
    name: request.name ?? "",
    note: request.note ?? "",
    at: new Date().toISOString(),
    actor: currentActor(),
    lifecycleState: request.lifecycleState,
    snapshot,
  });
  revision.auditEventId = `evt-${seed}`;
  await storeRevisionSnapshot(revision.id, request.projectId, REVISION_SCHEMA_VERSION, snapshot);
  request.addRevision(revision, seed);
  if (request.cloudProjectId) {
    const reply = await shareRevision({ projectId: request.projectId, cloudProjectId: request.cloudProjectId, revision, snapshot });
    const number = serverNumber(reply);
    if (number !== null && number !== revision.number) request.adoptRevisionNumbers?.({ [revision.id]: number });
  }
  return revision;
}

export interface ShareRequest {
  projectId: string;
  cloudProjectId: string | null;
  revision: Revision | AnyRecord;
  snapshot?: unknown;
  throwOnError?: boolean;
}

/** The server's row (or true) when shared; false, or the error with `throwOnError`, when not. */
export async function shareRevision(request: ShareRequest): Promise<AnyRecord | boolean> {
  if (!request.cloudProjectId) return false;
  const revisionId = String(request.revision.id);
  setSharingState(revisionId, "uploading");
  try {
    let snapshot: unknown = request.snapshot ?? null;
    if (snapshot === null) {
      const stored = await loadRevisionSnapshot(revisionId, request.projectId);
      if (!stored) throw new Error(translate("Istantanea locale non disponibile."));
      snapshot = stored.snapshot;
    }
    const reply = await createRevisionSnapshot(request.cloudProjectId, request.revision, snapshot);
    setSharingState(revisionId, "shared");
    return reply ?? true;
  } catch (error) {
    const message = error instanceof Error && error.message ? error.message : translate("Invio al cloud non riuscito.");
    setSharingState(revisionId, "failed", message);
    if (request.throwOnError) throw error;
    return false;
  }
}

/** The local snapshot, else the server's (then kept here); null when neither has it. */
export async function loadSnapshotForRevision(projectId: string, revisionId: string, cloudProjectId: string | null): Promise<AnyRecord | null> {
  const local = await loadRevisionSnapshot(revisionId, projectId);
  if (local) {
    if (local.schemaVersion > REVISION_SCHEMA_VERSION) throw new Error(newerVersionMessage());
    return isRecord(local.snapshot) ? local.snapshot : null;
  }
  if (!cloudProjectId) return null;
  const remote = await getRevisionSnapshot(cloudProjectId, revisionId);
  if (!remote || !isRecord(remote.snapshot)) return null;
  if (remote.schemaVersion > REVISION_SCHEMA_VERSION) throw new Error(newerVersionMessage());
  try {
    await storeRevisionSnapshot(revisionId, projectId, remote.schemaVersion, remote.snapshot);
  } catch {
    // Kept on the server; storing it here only spares the next download.
  }
  return remote.snapshot;
}

export interface RestoreRequest {
  projectId: string;
  cloudProjectId?: string | null;
  target: Revision | AnyRecord;
  revisions: readonly unknown[];
  lifecycleState: string | null;
  /** The open project as `buildProjectBundle` makes it. */
  document: object;
  restoreRevisionAction: (restore: { revision: AnyRecord; snapshot: unknown; preRestore: AnyRecord; auditSeed: string }) => void;
  /** Asked again after every wait: the role may change meanwhile. */
  canRestore: boolean | (() => boolean);
  /** Whether the project that asked is still the open one (asked after every wait). */
  stillOpen?: () => boolean;
}

const allowed = (canRestore: RestoreRequest["canRestore"]) => (typeof canRestore === "function" ? canRestore() : canRestore);

/** Restores the target after saving the current state as a checkpoint; answers the checkpoint. */
export async function restoreRevision(request: RestoreRequest): Promise<Revision> {
  if (!allowed(request.canRestore)) throw new Error(translate("Il tuo ruolo non consente di ripristinare una revisione."));
  const cloudProjectId = request.cloudProjectId ?? null;
  const target = request.target;
  const snapshot = await loadSnapshotForRevision(request.projectId, String(target.id), cloudProjectId);
  if (!snapshot) {
    throw new Error(
      cloudProjectId
        ? translate("Istantanea della revisione non disponibile (né su questo dispositivo né nel cloud).")
        : translate("Istantanea della revisione non disponibile su questo dispositivo."),
    );
  }
  const current = documentSnapshot(request.document);
  const seed = actionSeed();
  const checkpoint = buildRevision({
    id: `rev-${randomUuid()}`,
    revisions: request.revisions,
    kind: "pre_restore",
    name: `Prima del ripristino di R${String(target.number)}`,
    at: new Date().toISOString(),
    actor: currentActor(),
    lifecycleState: request.lifecycleState,
    snapshot: current,
    restoredFrom: String(target.id),
  });
  checkpoint.auditEventId = `evt-${seed}p`;
  await storeRevisionSnapshot(checkpoint.id, request.projectId, REVISION_SCHEMA_VERSION, current);
  if (cloudProjectId) {
    let reply: AnyRecord | boolean;
    try {
      reply = await shareRevision({ projectId: request.projectId, cloudProjectId, revision: checkpoint, snapshot: current, throwOnError: true });
    } catch {
      throw new Error(translate("Il checkpoint prima del ripristino non è stato salvato nel cloud: ripristino annullato (riprova quando la connessione è disponibile)."));
    }
    const number = serverNumber(reply);
    if (number !== null) checkpoint.number = number;
  }
  // The waits above may have closed the project or taken the role away: nothing is changed then.
  if ((request.stillOpen && !request.stillOpen()) || !allowed(request.canRestore)) {
    throw new Error(translate("Ripristino non riuscito."));
  }
  setCatalogStoresMarked(snapshot);
  request.restoreRevisionAction({ revision: target, snapshot, preRestore: checkpoint, auditSeed: seed });
  return checkpoint;
}
