// The project's side of the type editor: where a change of a library type goes (at once into the
// library), and the usage scan of a port over this device's projects.
import { listCloudProjects } from "../../cloud/cloudProjects";
import { writeTypePatch } from "../../library/libraryWrites";
import { scanTypePortUsage, type TypeUsageReport, type UsageScanStore } from "../../library/typeUsageScan";
import type { Connection, Device, DeviceType } from "../../model/records";
import { getLocalDataOwner } from "../../storage/localDataOwner";
import { listProjects, loadProjectBundle } from "../../storage/projectStore";

/** A change reaches the library at once; a change of rack units asks the project to re-check its racks. */
export function applyLibraryTypeChange(typeId: string, patch: Partial<DeviceType>, project: { normalizeRackAssignments(): void }): boolean {
  const written = writeTypePatch(typeId, patch);
  if (written && Object.hasOwn(patch, "ru")) project.normalizeRackAssignments();
  return written;
}

/** The local project store, and the signed-in user's cloud list (none while signed out). */
export function deviceUsageStore(): UsageScanStore {
  return {
    listProjects,
    loadProjectBundle: (id) => loadProjectBundle(id),
    listCloudProjects: getLocalDataOwner() === null ? null : listCloudProjects,
  };
}

export function scanOpenProjectUsage(
  typeId: string,
  portId: string,
  open: { projectId: string | null; devices: readonly Device[]; connections: readonly Connection[] },
  store: UsageScanStore = deviceUsageStore(),
): Promise<TypeUsageReport> {
  const current = open.projectId === null ? null : { projectId: open.projectId, name: open.projectId, devices: open.devices, connections: open.connections };
  return scanTypePortUsage(typeId, portId, store, current);
}
