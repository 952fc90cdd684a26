// What the projects page and the dashboard do to local and cloud projects, apart from the views:
// linked saves, the conflict's two ways out, downloads of cloud projects and newer versions,
// duplicates and cloud deletes, each with its words for a failure. The calls come in as a record so
// that tests run them on fakes.
import {
  createCloudProject,
  deleteCloudProject,
  loadCloudProject,
  saveCloudProject,
  type LoadedCloudProject,
  type SaveAnswer,
  type SaveOptions,
} from "../../cloud/cloudProjects";
import { CloudError } from "../../cloud/cloudError";
import { translate } from "../../i18n";
import type { ProjectBundle } from "../../model/bundle";
import { normalizeProjectBundle } from "../../model/normalize";
import type { AnyRecord } from "../../model/records";
import { errorMessage } from "../../platform/errorMessage";
import { issueLocalWriteGrant } from "../../storage/localDataOwner";
import {
  createProject,
  deleteProject,
  duplicateProject,
  getProjectMeta,
  loadProjectBundle,
  renameProject,
  saveProjectBundle,
  setCloudMapping,
  setCloudSyncState,
  sweepUnreferencedAttachments,
  type CloudMapping,
  type ProjectMeta,
} from "../../storage/projectStore";
import { createRecoveryCopy, type RecoveryCopyInput } from "../../storage/recoveryCopies";
import { getClientId, getClientType } from "../../sync/clientIdentity";
import { keepsLocalRecoveryCopy } from "./dashboardRules";

export interface ProjectServices {
  getProjectMeta(id: string): Promise<ProjectMeta | undefined>;
  loadProjectBundle(id: string): Promise<ProjectBundle | null>;
  createProject(name: string, bundle?: ProjectBundle | null): Promise<string>;
  saveProjectBundle(id: string, bundle: ProjectBundle): Promise<void>;
  renameProject(id: string, name: string): Promise<void>;
  setCloudMapping(id: string, mapping: CloudMapping): Promise<void>;
  setCloudSyncState(id: string, patch: Partial<Omit<ProjectMeta, "id">>): Promise<void>;
  deleteProject(id: string): Promise<void>;
  duplicateProject(id: string): Promise<string>;
  sweepUnreferencedAttachments(): Promise<number>;
  createCloudProject: typeof createCloudProject;
  loadCloudProject(id: string): Promise<LoadedCloudProject>;
  saveCloudProject(id: string, options: SaveOptions): Promise<SaveAnswer>;
  deleteCloudProject(id: string): Promise<void>;
  createRecoveryCopy(input: RecoveryCopyInput): Promise<string>;
  clientId(): string;
  clientType(): string;
  now(): number;
}

export const PROJECT_SERVICES: ProjectServices = {
  getProjectMeta,
  loadProjectBundle: (id) => loadProjectBundle(id),
  createProject: (name, bundle) => createProject(name, bundle ?? null),
  saveProjectBundle: (id, bundle) => saveProjectBundle(id, bundle, issueLocalWriteGrant()),
  renameProject,
  setCloudMapping,
  setCloudSyncState,
  deleteProject,
  duplicateProject,
  sweepUnreferencedAttachments,
  createCloudProject,
  loadCloudProject,
  saveCloudProject,
  deleteCloudProject,
  createRecoveryCopy,
  clientId: getClientId,
  clientType: getClientType,
  now: () => Date.now(),
};

export interface Conflict {
  currentRevision: number | null;
  currentUpdatedAt: string | null;
}

export type ActionResult = { ok: true } | { ok: false; message: string };
export type SaveResult = ActionResult | { ok: false; conflict: Conflict };

const failure = (error: unknown, fallback: string): { ok: false; message: string } => ({ ok: false, message: errorMessage(error, fallback) });

const conflictOf = (error: unknown): Conflict | null =>
  error instanceof CloudError && error.kind === "conflict"
    ? { currentRevision: error.currentRevision ?? null, currentUpdatedAt: error.currentUpdatedAt ?? null }
    : null;

const documentOf = (bundle: AnyRecord): ProjectBundle => normalizeProjectBundle(bundle);

function cloudMapping(cloud: Pick<LoadedCloudProject, "id" | "cloudRevision" | "ownerId" | "organizationId" | "clientId" | "accessRole">, userId: string, now: number): CloudMapping {
  return {
    cloudProjectId: cloud.id,
    cloudRevision: cloud.cloudRevision,
    cloudOwnerId: cloud.ownerId,
    cloudOrganizationId: cloud.organizationId,
    cloudClientId: cloud.clientId,
    cloudSavedAt: now,
    cloudLinkedUserId: userId,
    cloudAccessRole: cloud.accessRole,
  };
}

/** The mapping of an entry kept as it is, with a new revision and this user as linker. */
function keptMapping(meta: ProjectMeta, cloudRevision: number, userId: string, now: number): CloudMapping {
  return {
    cloudProjectId: meta.cloudProjectId ?? "",
    cloudRevision,
    cloudOwnerId: meta.cloudOwnerId ?? "",
    cloudOrganizationId: meta.cloudOrganizationId ?? null,
    cloudClientId: meta.cloudClientId ?? null,
    cloudSavedAt: now,
    cloudLinkedUserId: userId,
    cloudAccessRole: meta.cloudAccessRole ?? "owner",
  };
}

async function localDocument(id: string, services: ProjectServices): Promise<ProjectBundle> {
  const document = await services.loadProjectBundle(id);
  if (!document) throw new Error(translate("Progetto non trovato."));
  return document;
}

/** The local document saved over its cloud project expecting `expectedRevision`; a conflict is handed back. */
async function saveLocalOverCloud(
  meta: ProjectMeta,
  userId: string,
  save: { expectedRevision: number | null; changeSource: "manual_save" | "force_overwrite"; failed: string },
  services: ProjectServices,
): Promise<SaveResult> {
  try {
    const bundle = await localDocument(meta.id, services);
    const answer = await services.saveCloudProject(meta.cloudProjectId ?? "", {
      name: meta.name,
      bundle,
      expectedRevision: save.expectedRevision,
      clientId: services.clientId(),
      clientType: services.clientType(),
      changeSource: save.changeSource,
    });
    await services.setCloudSyncState(meta.id, { pendingChangeCategories: [] });
    await services.setCloudMapping(meta.id, keptMapping(meta, answer.cloudRevision, userId, services.now()));
    return { ok: true };
  } catch (error) {
    const conflict = conflictOf(error);
    if (conflict) return { ok: false, conflict };
    return failure(error, save.failed);
  }
}

/** "☁ Salva nel cloud" of a linked copy: expects the entry's revision; a conflict is handed back. */
export function saveLinkedToCloud(meta: ProjectMeta, userId: string, services: ProjectServices = PROJECT_SERVICES): Promise<SaveResult> {
  const save = { expectedRevision: meta.cloudRevision ?? null, changeSource: "manual_save", failed: translate("Salvataggio cloud non riuscito.") } as const;
  return saveLocalOverCloud(meta, userId, save, services);
}

/**
 * The cloud document replaces the local one: a copy of the local one is kept first (always after a
 * conflict; for a newer version only when it holds something the cloud lacks). The copy is awaited:
 * one that fails replaces nothing.
 */
export async function takeCloudVersion(
  meta: ProjectMeta,
  userId: string,
  reason: { conflictRevision: number | null } | "newer",
  services: ProjectServices = PROJECT_SERVICES,
): Promise<ActionResult> {
  try {
    const cloud = await services.loadCloudProject(meta.cloudProjectId ?? "");
    const local = await services.loadProjectBundle(meta.id);
    const keep = reason === "newer" ? keepsLocalRecoveryCopy(meta, local as AnyRecord | null, cloud.bundle) : local !== null;
    if (keep && local) {
      await services.createRecoveryCopy({
        projectId: meta.id,
        cloudProjectId: meta.cloudProjectId ?? null,
        projectName: meta.name,
        kind: "conflict-local",
        bundle: local,
        cloudRevision: reason === "newer" ? cloud.cloudRevision : reason.conflictRevision,
      });
    }
    await services.saveProjectBundle(meta.id, documentOf(cloud.bundle));
    await services.renameProject(meta.id, cloud.name);
    await services.setCloudSyncState(meta.id, { pendingChangeCategories: [] });
    await services.setCloudMapping(meta.id, cloudMapping(cloud, userId, services.now()));
    return { ok: true };
  } catch (error) {
    return failure(error, translate("Scaricamento non riuscito."));
  }
}

/**
 * "Sovrascrivi cloud con la versione locale": the cloud document is kept first, then the local one
 * is saved expecting the kept copy's revision, so a save landing in between comes back as a new
 * conflict instead of being lost without a copy.
 */
export async function overwriteCloud(meta: ProjectMeta, userId: string, services: ProjectServices = PROJECT_SERVICES): Promise<SaveResult> {
  let kept: LoadedCloudProject;
  try {
    kept = await services.loadCloudProject(meta.cloudProjectId ?? "");
    await services.createRecoveryCopy({
      projectId: meta.id,
      cloudProjectId: meta.cloudProjectId ?? null,
      projectName: kept.name,
      kind: "conflict-cloud",
      bundle: kept.bundle,
      cloudRevision: kept.cloudRevision,
    });
  } catch (error) {
    return failure(error, translate("Salvataggio non riuscito."));
  }
  const save = { expectedRevision: kept.cloudRevision, changeSource: "force_overwrite", failed: translate("Salvataggio non riuscito.") } as const;
  return saveLocalOverCloud(meta, userId, save, services);
}

/** A new local copy of a cloud project, mapped to it; answers its id. */
export async function downloadCloudProject(
  cloudProjectId: string,
  userId: string,
  services: ProjectServices = PROJECT_SERVICES,
): Promise<{ ok: true; projectId: string } | { ok: false; message: string }> {
  try {
    const cloud = await services.loadCloudProject(cloudProjectId);
    const projectId = await services.createProject(cloud.name, documentOf(cloud.bundle));
    await services.setCloudMapping(projectId, cloudMapping(cloud, userId, services.now()));
    return { ok: true, projectId };
  } catch (error) {
    return failure(error, translate("Scaricamento non riuscito."));
  }
}

const isQuotaError = (error: unknown): boolean =>
  (error instanceof DOMException && (error.name === "QuotaExceededError" || error.code === 22)) ||
  (error instanceof Error && error.name === "QuotaExceededError");

export async function duplicateLocalProject(meta: ProjectMeta, services: ProjectServices = PROJECT_SERVICES): Promise<ActionResult> {
  try {
    await services.duplicateProject(meta.id);
    return { ok: true };
  } catch (error) {
    if (isQuotaError(error)) return { ok: false, message: translate("Spazio di archiviazione del browser esaurito — impossibile duplicare questo progetto qui.") };
    return { ok: false, message: translate("Duplicazione non riuscita: {0}.", [errorMessage(error, translate("errore sconosciuto"))]) };
  }
}

/** Deletes the entry; the attachments nobody uses any more are swept in the background. */
export async function deleteLocalProject(meta: ProjectMeta, services: ProjectServices = PROJECT_SERVICES): Promise<ActionResult> {
  try {
    await services.deleteProject(meta.id);
  } catch (error) {
    return failure(error, translate("Eliminazione non riuscita."));
  }
  services.sweepUnreferencedAttachments().catch(() => undefined);
  return { ok: true };
}

export async function deleteCloud(cloudProjectId: string, services: ProjectServices = PROJECT_SERVICES): Promise<ActionResult> {
  try {
    await services.deleteCloudProject(cloudProjectId);
    return { ok: true };
  } catch (error) {
    return failure(error, translate("Eliminazione cloud non riuscita."));
  }
}
