// The read model's sources bound to this page's own modules: the project store, the hydration
// guard, the committed state of the open editor, the save and sync state, the live device library
// and the backend client.
import { backend } from "../cloud/backendClient";
import { SUPPORTED_SCHEMA_VERSION } from "../cloud/cloudProjects";
import { getLiveDeviceType } from "../library/deviceLibrary";
import { getPersistenceState } from "../provider/mutationBus";
import { buildProjectBundle } from "../provider/projectBundle";
import { getSessionLocalId, getSyncState, hasUnsentAfterFailure } from "../provider/syncState";
import { getProjectMeta, listProjects, loadProjectBundle } from "../storage/projectStore";
import { currentHydration, persistBlockReason } from "../stores/projectHydration";
import { createSupabaseCloud, type CloudProjectReader } from "./cloudReader";
import { committedProject } from "./committedProject";
import type { AgentLimits } from "./limits";
import { createOpenFlagsReader } from "./openProject";
import { createLocalAdapter, createOpenAdapter, type OpenAdapter } from "./readSources";
import type { LocalAdapter } from "./readModel";

export const readOpenProjectFlags = createOpenFlagsReader({
  persistence: getPersistenceState,
  sessionLocalId: getSessionLocalId,
  syncState: getSyncState,
  hasUnsentAfterFailure,
});

/** The local project store, as the read model reads it. */
export function pageLocalAdapter(): LocalAdapter {
  return createLocalAdapter({ listProjects, getProjectMeta, loadProjectBundle });
}

/** The backend with the user's own session, or null when the build names no backend. */
export function pageCloudReader(limits: AgentLimits): CloudProjectReader | null {
  try {
    const { client, settings } = backend();
    return createSupabaseCloud({
      supabase: client,
      apiKey: settings.publishableKey,
      supabaseUrl: settings.backendUrl,
      supportedSchemaVersion: SUPPORTED_SCHEMA_VERSION,
      limits,
    });
  } catch {
    return null;
  }
}

/** The open project of this page, read for one agent host (its epoch). */
export function pageOpenAdapter(epoch: string): OpenAdapter {
  return createOpenAdapter({
    currentHydration,
    persistBlockReason,
    committed: committedProject,
    buildBundle: (state) => buildProjectBundle(state as Parameters<typeof buildProjectBundle>[0]),
    readFlags: readOpenProjectFlags,
    epoch,
  });
}

export { getLiveDeviceType as pageLiveLookup };
