// The project's side of the type editor: where a change of a library type goes (at once into the
// library), and the usage scan of a port over this device's projects.
import { listCloudProjects } from "../../cloud/cloudProjects";
import { translatePlural } from "../../i18n";
import { catalogueForm, writeTypePatch } from "../../library/libraryWrites";
import { scanTypePortUsage, type TypeUsageReport, type UsageScanStore } from "../../library/typeUsageScan";
import type { Connection, Device, DeviceType } from "../../model/records";
import { getLocalDataOwner } from "../../storage/localDataOwner";
import { listProjects, loadProjectBundle } from "../../storage/projectStore";
import { typePortChangeImpact } from "../../utils/endpoints";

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

/**
 * The question asked before a catalogue type goes back to its catalogue form, when cable ends of
 * the open project sit on ports the catalogue form lacks; null when nothing needs asking.
 */
export function catalogueRestoreQuestion(devices: readonly Device[], connections: readonly Connection[], typeId: string): string | null {
  const original = catalogueForm(typeId);
  if (!original) return null;
  const affected = typePortChangeImpact(devices, connections, typeId, original.ports ?? []).connectionCount;
  if (affected === 0) return null;
  return translatePlural(
    affected,
    "Ripristinare l'originale di catalogo? ATTENZIONE: {n} connessione fa riferimento a una porta aggiunta da questa personalizzazione, che non esiste nell'originale — dopo il ripristino Project Health la segnalerà come porta non più presente nel tipo (con il nome della porta originale) per un ricollegamento manuale. Anche altri progetti che usano questo tipo possono esserne interessati.",
    "Ripristinare l'originale di catalogo? ATTENZIONE: {n} connessioni fanno riferimento a porte aggiunte da questa personalizzazione, che non esistono nell'originale — dopo il ripristino Project Health le segnalerà come porte non più presenti nel tipo (con il nome della porta originale) per un ricollegamento manuale. Anche altri progetti che usano questo tipo possono esserne interessati.",
  );
}
