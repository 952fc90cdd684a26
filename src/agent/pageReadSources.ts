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

export interface PageReadSources {
  local: LocalAdapter;
  /** Null when the build names no backend. */
  cloud: CloudProjectReader | null;
  open: OpenAdapter;
  liveLookup: (typeId: string) => unknown;
}

export const readOpenProjectFlags = createOpenFlagsReader({
  persistence: getPersistenceState,
  sessionLocalId: getSessionLocalId,
  syncState: getSyncState,
  hasUnsentAfterFailure,
});

export function pageReadSources(options: { epoch: string; limits: AgentLimits }): PageReadSources {
  let cloud: CloudProjectReader | null = null;
  try {
    const { client, settings } = backend();
    cloud = createSupabaseCloud({
      supabase: client,
      apiKey: settings.publishableKey,
      supabaseUrl: settings.backendUrl,
      supportedSchemaVersion: SUPPORTED_SCHEMA_VERSION,
      limits: options.limits,
    });
  } catch {
    cloud = null;
  }
  return {
    local: createLocalAdapter({ listProjects, getProjectMeta, loadProjectBundle }),
    cloud,
    open: createOpenAdapter({
      currentHydration,
      persistBlockReason,
      committed: committedProject,
      buildBundle: (state) => buildProjectBundle(state as Parameters<typeof buildProjectBundle>[0]),
      readFlags: readOpenProjectFlags,
      epoch: options.epoch,
    }),
    liveLookup: getLiveDeviceType,
  };
}
