// The local project store: every project of this device as a list entry and its saved document,
// read and written for the local data owner only. The one way the page reaches projects locally.
import { translate } from "../i18n";
import { emptyProjectBundle, writeProjectBundle, type ProjectBundle } from "../model/bundle";
import { randomBase36 } from "../model/ids";
import { normalizeProjectBundle, type NormalizeOptions } from "../model/normalize";
import { isRecord } from "../model/records";
import { collectAttachmentBlobIds, deleteUnreferencedBlobs } from "./attachments";
import {
  getLocalDataOwner,
  isOwnedBy,
  LocalOwnerError,
  ownerFromGrant,
  ownerOfProjectMeta,
  requireLocalDataOwner,
  type LocalWriteGrant,
} from "./localDataOwner";
import {
  browserProjectBackend,
  memoryProjectBackend,
  type ProjectMeta,
  type ProjectStoreBackend,
} from "./projectBackends";
import { resetCopyGovernance } from "./projectCopy";
import { assignRecoveryCopyOwners, visitRecoveryCopyDocuments } from "./recoveryCopies";
import { removeRevisionSnapshots, visitRevisionSnapshotDocuments } from "./revisionSnapshots";
import { migrateLegacyNetwork } from "../utils/network/legacy";

export { emptyProjectBundle } from "../model/bundle";
export {
  PROJECTS_DATABASE,
  ProjectIdTakenError,
  ProjectWriteAborted,
  type ProjectMeta,
  type ProjectStoreBackend,
} from "./projectBackends";

export interface CreateProjectOptions {
  /** A planned id: the create then only inserts, and fails with `ProjectIdTakenError` when it is taken. */
  id?: string;
  agentProposalId?: string;
  /** Asked at write time; false aborts the create with `ProjectWriteAborted`. */
  guard?: () => boolean;
}

export interface CloudMapping {
  cloudProjectId: string;
  cloudRevision: number;
  cloudOwnerId: string;
  cloudOrganizationId?: string | null;
  cloudClientId?: string | null;
  cloudSavedAt: number;
  cloudLinkedUserId: string;
  cloudAccessRole: string;
}

const CLOUD_FIELDS = [
  "cloudProjectId",
  "cloudRevision",
  "cloudOwnerId",
  "cloudOrganizationId",
  "cloudClientId",
  "cloudSavedAt",
  "cloudLinkedUserId",
  "cloudAccessRole",
  "cloudDirty",
  "syncStatus",
  "localChangeVersion",
  "lastSyncError",
] as const satisfies readonly (keyof ProjectMeta)[];

// Whether a racked device leaves its rack depends on the live device library, which the reducer's
// entry supplies when it normalises again. The store must not decide it from the document's own
// type snapshots, so here every type counts as mountable.
// Every load migrates a legacy network; racks are left as stored (the live library is not at hand).
const STORE_NORMALIZE: NormalizeOptions = { liveRackUnits: () => Number.POSITIVE_INFINITY, migrateLegacyNetwork };

let backend: ProjectStoreBackend = browserProjectBackend();
let legacyPass: Promise<void> | null = null;

const notFound = () => translate("Progetto non trovato.");

/** The document as it is written: exactly its 33 keys, in saving order. */
const savedForm = (bundle: ProjectBundle): ProjectBundle => writeProjectBundle(bundle, bundle);

const updatedAtOf = (meta: ProjectMeta) => (typeof meta.updatedAt === "number" ? meta.updatedAt : 0);

export function mintProjectId(now: number = Date.now()): string {
  return `proj-${now.toString(36)}-${randomBase36(6)}`;
}

/** Owned entries of the current owner, newest save first; the legacy pass runs before. */
export async function listProjects(): Promise<ProjectMeta[]> {
  try {
    await recordLegacyOwnership();
  } catch {
    // The pass runs again with the next listing; the entries are listed by their owner either way.
  }
  if (getLocalDataOwner() === null) return [];
  const metas = await backend.allMeta();
  const owner = getLocalDataOwner();
  return metas.filter((meta) => isOwnedBy(meta, owner)).sort((a, b) => updatedAtOf(b) - updatedAtOf(a));
}

/** Every entry of every owner, for device-wide reports and the device data removal. */
export function listProjectsDeviceWide(): Promise<ProjectMeta[]> {
  return backend.allMeta();
}

export async function loadAllProjectBundlesDeviceWide(): Promise<ProjectBundle[]> {
  const bundles: ProjectBundle[] = [];
  for (const meta of await backend.allMeta()) {
    const data = await backend.getData(meta.id);
    if (isRecord(data)) bundles.push(normalizeProjectBundle(data, STORE_NORMALIZE));
  }
  return bundles;
}

export async function getProjectMeta(id: string): Promise<ProjectMeta | undefined> {
  const meta = await backend.getMeta(id);
  return isOwnedBy(meta, getLocalDataOwner()) ? meta : undefined;
}

/**
 * The owned project's document, complete (normalised), or null. `options` are the reducer's
 * normalisation options when the document is about to be opened.
 */
export async function loadProjectBundle(id: string, options: NormalizeOptions = STORE_NORMALIZE): Promise<ProjectBundle | null> {
  const [meta, data] = await Promise.all([backend.getMeta(id), backend.getData(id)]);
  if (!isOwnedBy(meta, getLocalDataOwner()) || !isRecord(data)) return null;
  return normalizeProjectBundle(data, { migrateLegacyNetwork, ...options });
}

export async function createProject(
  name: string,
  bundle: ProjectBundle | null = null,
  options: CreateProjectOptions | null = null,
): Promise<string> {
  const owner = requireLocalDataOwner();
  const planned = typeof options?.id === "string" && options.id !== "" ? options.id : null;
  const id = planned ?? mintProjectId();
  const now = Date.now();
  const trimmed = typeof name === "string" ? name.trim() : "";
  const meta: ProjectMeta = {
    id,
    // The default is stored in the interface language in use.
    name: trimmed || translate("Progetto senza nome"),
    createdAt: now,
    updatedAt: now,
    ownerUserId: owner,
    ...(options?.agentProposalId !== undefined ? { agentProposalId: options.agentProposalId } : {}),
  };
  const callerGuard = options?.guard;
  await backend.create(meta, savedForm(bundle ?? emptyProjectBundle()), {
    insertOnly: planned !== null,
    guard: () => getLocalDataOwner() === owner && (callerGuard ? callerGuard() : true),
  });
  return id;
}

/** Writes the document of an entry the grant's account owns; `LocalOwnerError` otherwise. */
export async function saveProjectBundle(id: string, bundle: ProjectBundle, grant?: LocalWriteGrant | null): Promise<void> {
  const owner = ownerFromGrant(grant);
  const written = await backend.saveData(id, savedForm(bundle), (meta) => isOwnedBy(meta, owner));
  if (!written) throw new LocalOwnerError(notFound());
}

/** Changes an entry the current owner owns (checked inside the write); a foreign or missing one stays. */
async function updateOwned(id: string, change: (meta: ProjectMeta) => ProjectMeta): Promise<void> {
  requireLocalDataOwner();
  await backend.update(id, (meta) => {
    const owner = getLocalDataOwner();
    return owner !== null && isOwnedBy(meta, owner) ? { ...change(meta), ownerUserId: owner } : null;
  });
}

export function renameProject(id: string, name: string): Promise<void> {
  const trimmed = typeof name === "string" ? name.trim() : "";
  return updateOwned(id, (meta) => ({ ...meta, name: trimmed || meta.name }));
}

export function setCloudMapping(id: string, mapping: CloudMapping): Promise<void> {
  return updateOwned(id, (meta) => ({
    ...meta,
    cloudProjectId: mapping.cloudProjectId,
    cloudRevision: mapping.cloudRevision,
    cloudOwnerId: mapping.cloudOwnerId,
    cloudOrganizationId: mapping.cloudOrganizationId ?? null,
    cloudClientId: mapping.cloudClientId ?? null,
    cloudSavedAt: mapping.cloudSavedAt,
    cloudLinkedUserId: mapping.cloudLinkedUserId,
    cloudAccessRole: mapping.cloudAccessRole,
    cloudDirty: false,
    lastSyncError: null,
  }));
}

export function setCloudSyncState(id: string, patch: Partial<Omit<ProjectMeta, "id">>): Promise<void> {
  const fields: Partial<ProjectMeta> = { ...patch };
  delete fields.id;
  return updateOwned(id, (meta) => ({ ...meta, ...fields }));
}

export function clearCloudMapping(id: string): Promise<void> {
  return updateOwned(id, (meta) => {
    const next: ProjectMeta = { ...meta };
    for (const field of CLOUD_FIELDS) delete next[field];
    return next;
  });
}

/** Removes an owned project; its revision snapshots go too, its attachments wait for the sweep. */
export async function deleteProject(id: string): Promise<void> {
  requireLocalDataOwner();
  const removed = await backend.remove(id, (meta) => isOwnedBy(meta, getLocalDataOwner()));
  if (!removed) throw new LocalOwnerError(notFound());
  try {
    await removeRevisionSnapshots(id);
  } catch {
    // Orphaned snapshots only take space; the project itself is gone.
  }
}

/** A local copy with its own governance, sharing the source's attachment blobs. */
export async function duplicateProject(id: string): Promise<string> {
  const [meta, bundle] = await Promise.all([getProjectMeta(id), loadProjectBundle(id)]);
  if (!meta || !bundle) throw new Error(notFound());
  const copy = resetCopyGovernance(structuredClone(bundle), { name: meta.name, projectId: id, seedSuffix: "dup" });
  return createProject(translate("{0} (copia)", [meta.name]), copy);
}

async function runLegacyOwnership(): Promise<void> {
  const projectOwners = new Map<string, string>();
  for (const meta of await backend.allMeta()) {
    const owner = ownerOfProjectMeta(meta);
    if (owner === null) continue;
    projectOwners.set(meta.id, owner);
    if (meta.ownerUserId === owner) continue;
    await backend.update(meta.id, (current) =>
      ownerOfProjectMeta(current) === owner && current.ownerUserId !== owner ? { ...current, ownerUserId: owner } : null,
    );
  }
  if (projectOwners.size > 0) await assignRecoveryCopyOwners(projectOwners);
}

/**
 * Writes down the owner of entries and recovery copies that only imply one. Once per page load;
 * a failed pass is forgotten so that the next call runs it again.
 */
export function recordLegacyOwnership(): Promise<void> {
  if (!legacyPass) {
    const pass = runLegacyOwnership();
    legacyPass = pass;
    pass.catch(() => {
      if (legacyPass === pass) legacyPass = null;
    });
  }
  return legacyPass;
}

/**
 * Deletes attachment blobs older than a day that no document of the device refers to: no project
 * of any owner, no recovery copy and no stored revision snapshot (a restore brings its
 * attachments back). Any failure to read a reference source fails the sweep before deleting.
 */
export async function sweepUnreferencedAttachments(): Promise<number> {
  const referenced = new Set<string>();
  // Attachments are named by the document itself: the drawings' entities need not be read.
  for (const meta of await backend.allMeta()) collectAttachmentBlobIds([await backend.getData(meta.id, { withEntities: false })], referenced);
  const collect = (document: unknown) => collectAttachmentBlobIds([document], referenced);
  await visitRecoveryCopyDocuments(collect);
  await visitRevisionSnapshotDocuments(collect);
  return deleteUnreferencedBlobs(referenced);
}

export interface MemoryProjectStoreOptions {
  metas?: Map<string, ProjectMeta>;
  datas?: Map<string, unknown>;
}

/** Replaces the browser database by memory (tests and tools); the maps hold what is stored. */
export function installMemoryProjectStore(options: MemoryProjectStoreOptions = {}): {
  backend: ProjectStoreBackend;
  metas: Map<string, ProjectMeta>;
  datas: Map<string, unknown>;
} {
  const metas = options.metas ?? new Map<string, ProjectMeta>();
  const datas = options.datas ?? new Map<string, unknown>();
  backend = memoryProjectBackend(metas, datas);
  legacyPass = null;
  return { backend, metas, datas };
}

/** Goes back to the browser database (after `installMemoryProjectStore`, and between tests). */
export function installBrowserProjectStore(): void {
  backend = browserProjectBackend();
  legacyPass = null;
}
