// The page's single set of proposal sources: the inbox over the browser database, the catalogue
// over the built-in library, the empty bundle, the local project store and the open editor as the
// approval reaches them. Loaded with the agent host, never at start-up.
import { emptyProjectBundle } from "../model/bundle";
import { fetchCloudAccess } from "../cloud/cloudProjects";
import { DEVICE_LIBRARY, getLiveDeviceType } from "../library/deviceLibrary";
import { arePortsCompatible, getPortTypes } from "../library/signalTypes";
import { buildProjectBundle } from "../provider/projectBundle";
import { getSessionLocalId, getSyncState } from "../provider/syncState";
import { createProject, getProjectMeta, loadProjectBundle, mintProjectId } from "../storage/projectStore";
import { getFloors } from "../stores/floorStore";
import { currentHydration, persistBlockReason } from "../stores/projectHydration";
import { getRacks } from "../stores/rackStore";
import { getZones } from "../stores/zoneStore";
import type { ProposalSources } from "./agentHost";
import { editorRegistry } from "./editorRegistry";
import type { AgentLimits } from "./limits";
import type { ProposalEditor, ProposalProjectStore } from "./proposalApproval";
import { createProposalCatalogue } from "./proposalCatalogue";
import { createProposalIdb } from "./proposalDatabase";
import { createProposalInbox } from "./proposalInbox";

type Sources = Required<ProposalSources>;

/** The open project as the approval reaches it, bound to this page's modules. */
export const pageProposalEditor: ProposalEditor = {
  current: () => editorRegistry.current(),
  hydration: currentHydration,
  persistBlockReason,
  currentPair() {
    const hydration = currentHydration();
    if (hydration.projectId === null) return null;
    // The sync state speaks for this project only when its session is this project's.
    const cloudId = getSessionLocalId() === hydration.projectId ? (getSyncState().cloudProjectId ?? null) : undefined;
    return { localId: hydration.projectId, cloudId };
  },
  async cloudLink(localId) {
    const meta = await getProjectMeta(localId);
    if (meta === undefined) return undefined;
    return typeof meta.cloudProjectId === "string" && meta.cloudProjectId !== "" ? meta.cloudProjectId : null;
  },
  verifyCloudAccess: fetchCloudAccess,
  stores: () => ({ zones: getZones(), floors: getFloors(), racks: getRacks() }),
  buildBundle: (state) => buildProjectBundle(state as Parameters<typeof buildProjectBundle>[0]),
  liveLookup: getLiveDeviceType,
};

export const pageProposalStore: ProposalProjectStore = {
  createProject: (name, bundle, options) => createProject(name, bundle, options),
  mintId: () => mintProjectId(),
  getMeta: getProjectMeta,
  loadBundle: (id) => loadProjectBundle(id),
};

let single: Sources | null = null;

/** Created on the first call; later calls answer the same sources whatever their argument. */
export function getProposalSources(options: { limits?: Partial<AgentLimits> } = {}): Sources {
  single ??= {
    inbox: createProposalInbox({ backend: createProposalIdb(), limits: options.limits }),
    catalogue: createProposalCatalogue({
      listIds: () => DEVICE_LIBRARY.map((type) => type.id),
      lookup: getLiveDeviceType,
      portTypeIds: () => [...getPortTypes().ids()],
      arePortsCompatible,
      limits: options.limits,
    }),
    emptyBundle: emptyProjectBundle,
    store: pageProposalStore,
    editor: pageProposalEditor,
  };
  return single;
}
