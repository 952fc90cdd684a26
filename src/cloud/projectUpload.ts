// A local project put into the cloud as a new cloud project, personal or in an organisation: the
// local entry is then linked to it for this user, with nothing left to send.
import { translate } from "../i18n";
import { loadProjectBundle, setCloudMapping, setCloudSyncState } from "../storage/projectStore";
import { createCloudProject, type CreatedCloudProject } from "./cloudProjects";

export async function uploadLocalProject(
  localId: string,
  name: string,
  organizationId: string | null,
  clientId: string | null,
  userId: string,
  now: () => number = Date.now,
): Promise<CreatedCloudProject> {
  const document = await loadProjectBundle(localId);
  if (!document) throw new Error(translate("Progetto non trovato."));
  const created = await createCloudProject(name, document, organizationId, clientId);
  await setCloudMapping(localId, {
    cloudProjectId: created.id,
    cloudRevision: created.cloudRevision,
    cloudOwnerId: created.ownerId,
    cloudOrganizationId: organizationId,
    cloudClientId: clientId,
    cloudLinkedUserId: userId,
    cloudAccessRole: created.accessRole,
    cloudSavedAt: now(),
  });
  await setCloudSyncState(localId, { pendingChangeCategories: [] });
  return created;
}
