// The saved document of the open project: the reducer half from the state, the type snapshots made
// again from what the project uses now and the live library, and the twelve catalog lists as the
// stores hold them. Saving, export and cloud upload all write what this builds.
import { getLiveDeviceType } from "../library/deviceLibrary";
import { writeProjectBundle, type ProjectBundle } from "../model/bundle";
import type { ProjectState } from "../project/state";
import { getCatalogDocument } from "../stores/catalogDocument";
import { buildTypeSnapshots } from "../utils/typeSnapshots";

/** The 33 keys in saving order; interface state and the detached-cable memory stay out. */
export function buildProjectBundle(state: ProjectState): ProjectBundle {
  const deviceTypeFallbacks = buildTypeSnapshots({
    devices: state.devices,
    connections: state.connections,
    kitInstances: state.kitInstances,
    currentFallbacks: state.deviceTypeFallbacks,
    resolveLiveType: getLiveDeviceType,
  });
  return writeProjectBundle({ ...state, deviceTypeFallbacks }, getCatalogDocument());
}
