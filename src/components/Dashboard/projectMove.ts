// Moving a cloud project between the owner's personal space and organisations: the destinations,
// the analysis (who loses access, what of the library must be carried, which custom signal types
// the destination lacks), its "Cosa cambia" lines, and the move itself with the library carried
// first. The calls come in as a record so that other implementations (and tests) can be given.
import { CloudError } from "../../cloud/cloudError";
import { translate, translatePlural } from "../../i18n";
import { isCustomSignalType } from "../../library/signalTypes";
import { isRecord, type AnyRecord } from "../../model/records";
import type { ListedMember } from "../../organizations/roles";
import { loadCloudProject } from "../../cloud/cloudProjects";
import { isOrganizationMember, listOrganizationMembers, listProjectMembers, moveProjectAtomic } from "../../cloud/organizations";
import {
  applyCarryOver,
  copiedText,
  copyLibraryWithoutMove,
  pageCarryOverServices,
  planCarryOver,
  portConflictText,
  usedDeviceTypeIds,
  type CarryOverPlan,
  type CarryOverResult,
} from "../../librarySync/carryOver";
import { fetchScopeSignalTypes } from "../../librarySync/scopeSignalTypes";
import { syncLibraryNow } from "../../librarySync/userLibrary";
import { listProjects, loadProjectBundle, setCloudSyncState } from "../../storage/projectStore";
import { isLinkedFor } from "./dashboardRules";

export interface MoveServices {
  listProjectMembers(projectId: string): Promise<ListedMember[]>;
  listOrganizationMembers(organizationId: string): Promise<ListedMember[]>;
  moveProjectAtomic(projectId: string, organizationId: string | null, clientId: string | null): Promise<{ removedMemberIds: string[] }>;
  isOrganizationMember(organizationId: string): Promise<boolean>;
  /** The cloud document followed by the document of every local copy linked to it. */
  loadProjectBundles(cloudProjectId: string): Promise<unknown[]>;
  /** Synchronises the user library now; a failure is ignored by the caller. */
  flushLibrary(): Promise<unknown>;
  planCarryOver(sourceScope: string, destScope: string, typeIds: readonly string[]): Promise<CarryOverPlan>;
  applyCarryOver(destScope: string, plan: CarryOverPlan): Promise<CarryOverResult>;
  /** For each id the scope's library has as a signal type entry: its data. */
  fetchScopeSignalTypes(scope: string, ids: readonly string[]): Promise<Map<string, AnyRecord>>;
  /** Writes the new place into every local copy linked to the cloud project; false when that failed. */
  updateLinkedCopies(cloudProjectId: string, organizationId: string | null, clientId: string | null): Promise<boolean>;
}

export interface MoveProject {
  id: string;
  name: string;
  ownerId: string;
  organizationId: string | null;
  organizationName: string | null;
  clientName: string | null;
}

export interface MoveOrganization {
  id: string;
  name: string;
  myRole: string | null;
}

export interface Destination {
  /** Null for the personal space. */
  organizationId: string | null;
  name: string;
}

export const scopeOf = (organizationId: string | null, ownerId: string): string => (organizationId ? `org:${organizationId}` : `acct:${ownerId}`);

/** Personal (unless already) and every organisation the user owns or administers, except the current one. */
export function moveDestinations(project: MoveProject, organizations: readonly MoveOrganization[]): Destination[] {
  const destinations: Destination[] = project.organizationId === null ? [] : [{ organizationId: null, name: translate("Progetto personale") }];
  for (const organization of organizations) {
    if (organization.id === project.organizationId) continue;
    if (organization.myRole === "owner" || organization.myRole === "admin") destinations.push({ organizationId: organization.id, name: organization.name });
  }
  return destinations;
}

/** The custom signal types the documents use: cables, devices' own ports, the type fallbacks' ports. */
export function usedCustomSignalTypes(documents: readonly unknown[]): string[] {
  const ids = new Set<string>();
  const note = (value: unknown) => {
    if (typeof value === "string" && value !== "" && isCustomSignalType(value)) ids.add(value);
  };
  const notePorts = (ports: unknown) => {
    if (Array.isArray(ports)) for (const port of ports as unknown[]) if (isRecord(port)) note(port.type);
  };
  for (const document of documents) {
    if (!isRecord(document)) continue;
    for (const cable of Array.isArray(document.connections) ? (document.connections as unknown[]) : []) if (isRecord(cable)) note(cable.type);
    for (const device of Array.isArray(document.devices) ? (document.devices as unknown[]) : []) if (isRecord(device)) notePorts(device.customPorts);
    for (const type of Array.isArray(document.deviceTypeFallbacks) ? (document.deviceTypeFallbacks as unknown[]) : []) {
      if (!isRecord(type)) continue;
      notePorts(type.ports);
      notePorts(type.retiredPorts);
      notePorts(type.divergedPorts);
    }
  }
  return [...ids].sort();
}

const trimmed = (value: unknown) => (typeof value === "string" ? value.trim() : value ?? null);
/** What two definitions of a signal type are compared on. */
function signalTypeForm(data: AnyRecord): string {
  const compatible = Array.isArray(data.compatibleWith) ? [...new Set((data.compatibleWith as unknown[]).map(String))].sort() : [];
  return JSON.stringify([
    trimmed(data.label),
    trimmed(data.shortLabel),
    typeof data.color === "string" ? data.color.trim().toLowerCase() : (data.color ?? null),
    trimmed(data.connector),
    data.maxLengthMeters ?? null,
    compatible,
  ]);
}

const signalTypeName = (id: string, data: AnyRecord | undefined) => (typeof data?.label === "string" && data.label.trim() !== "" ? data.label.trim() : id);

export interface SignalTypeCheck {
  missing: string[];
  differing: string[];
}

export async function checkSignalTypes(services: MoveServices, sourceScope: string, destScope: string, documents: readonly unknown[]): Promise<SignalTypeCheck> {
  const ids = usedCustomSignalTypes(documents);
  if (ids.length === 0) return { missing: [], differing: [] };
  const [source, destination] = await Promise.all([services.fetchScopeSignalTypes(sourceScope, ids), services.fetchScopeSignalTypes(destScope, ids)]);
  const missing: string[] = [];
  const differing: string[] = [];
  for (const id of ids) {
    const ours = source.get(id);
    if (!ours) continue;
    const theirs = destination.get(id);
    if (!theirs) missing.push(signalTypeName(id, ours));
    else if (signalTypeForm(ours) !== signalTypeForm(theirs)) differing.push(signalTypeName(id, ours));
  }
  return { missing, differing };
}

export type MoveAnalysis =
  | { kind: "former-member" }
  | {
      kind: "ready";
      plan: CarryOverPlan;
      signalTypes: SignalTypeCheck;
      /** E-mail addresses of the project's members who lose access. */
      losing: string[];
    };

export const formerMemberText = () =>
  translate(
    "Non fai più parte dell'organizzazione in cui si trova il progetto, quindi non posso verificare i suoi tipi personalizzati (dispositivi e segnali) e non lo sposto. Chiedi a un amministratore di riaggiungerti all'organizzazione.",
  );

export const missingSignalTypesText = (names: readonly string[]) =>
  translate(
    "Il progetto usa tipi di segnale personalizzati che la libreria di destinazione non ha: {0}. Aggiungili alla libreria di destinazione (stesso nome) e riprova: non lo sposto così.",
    [names.join(", ")],
  );

async function readLibraryFacts(services: MoveServices, project: MoveProject, destination: Destination) {
  await services.flushLibrary().catch(() => undefined);
  const documents = await services.loadProjectBundles(project.id);
  const sourceScope = scopeOf(project.organizationId, project.ownerId);
  const destScope = scopeOf(destination.organizationId, project.ownerId);
  return { documents, sourceScope, destScope };
}

/** Step 3: refuses a former member; otherwise reads what the move would change. Throws when it cannot tell. */
export async function analyseMove(services: MoveServices, project: MoveProject, destination: Destination): Promise<MoveAnalysis> {
  if (project.organizationId !== null && !(await services.isOrganizationMember(project.organizationId))) return { kind: "former-member" };
  const { documents, sourceScope, destScope } = await readLibraryFacts(services, project, destination);
  const [members, destinationMembers] = await Promise.all([
    services.listProjectMembers(project.id),
    destination.organizationId === null ? Promise.resolve([]) : services.listOrganizationMembers(destination.organizationId),
  ]);
  const staying = new Set(destinationMembers.map((member) => member.userId));
  const losing = members.filter((member) => member.userId !== project.ownerId && !staying.has(member.userId)).map((member) => member.email);
  const [plan, signalTypes] = await Promise.all([
    services.planCarryOver(sourceScope, destScope, usedDeviceTypeIds(documents)),
    checkSignalTypes(services, sourceScope, destScope, documents),
  ]);
  return { kind: "ready", plan, signalTypes, losing };
}

/** Step 4: the "Cosa cambia" lines. */
export function changeLines(project: MoveProject, destination: Destination, analysis: Extract<MoveAnalysis, { kind: "ready" }>): string[] {
  const { plan, signalTypes, losing } = analysis;
  const lines = [
    translate("La libreria dispositivi del progetto sarà quella di {0}: codici prodotto e personalizzazioni seguono la nuova destinazione.", [destination.name]),
  ];
  if (project.clientName) lines.push(translate("Il cliente {0} viene scollegato (un cliente appartiene a una sola organizzazione).", [project.clientName]));
  if (plan.customTypes.length > 0) {
    const names = plan.customTypes.map((entry) => (typeof entry.data.name === "string" && entry.data.name !== "" ? entry.data.name : entry.id)).join(", ");
    lines.push(
      translatePlural(
        plan.customTypes.length,
        "Verrà copiato automaticamente nella libreria di {0} un tipo dispositivo personalizzato usato dal progetto: {1}.",
        "Verranno copiati automaticamente nella libreria di {0} {n} tipi dispositivo personalizzati usati dal progetto: {1}.",
        [destination.name, names],
      ),
    );
  }
  const overrides = plan.overrideInserts.length + plan.overrideMerges.length;
  if (overrides > 0) {
    lines.push(
      translatePlural(
        overrides,
        "Una tua modifica ai dispositivi del progetto (porte, dimensioni…) verrà copiata nella libreria di destinazione; dove la destinazione ha già un suo valore, resta il suo.",
        "{n} tue modifiche ai dispositivi del progetto (porte, dimensioni…) verranno copiate nella libreria di destinazione; dove la destinazione ha già un suo valore, resta il suo.",
      ),
    );
  }
  if (plan.portConflicts.length > 0) lines.push(portConflictText(plan.portConflicts));
  if (plan.unresolved.length > 0) {
    lines.push(
      translatePlural(
        plan.unresolved.length,
        "Un tipo dispositivo usato dal progetto non è risolvibile già ora (non c’è né qui né nella destinazione): lo spostamento non cambia la situazione.",
        "{n} tipi dispositivo usati dal progetto non sono risolvibili già ora (non ci sono né qui né nella destinazione): lo spostamento non cambia la situazione.",
      ),
    );
  }
  if (signalTypes.missing.length > 0) lines.push(missingSignalTypesText(signalTypes.missing));
  if (signalTypes.differing.length > 0) {
    lines.push(
      translate(
        "Alcuni tipi di segnale personalizzati esistono anche nella libreria di destinazione, ma con una definizione diversa: {0}. Dopo lo spostamento valgono le definizioni della destinazione (nome, colore, connettore, lunghezza massima, compatibilità) e la libreria di destinazione non viene modificata.",
        [signalTypes.differing.join(", ")],
      ),
    );
  }
  if (losing.length > 0) {
    lines.push(translatePlural(losing.length, "Una persona con accesso condiviso lo perde: {0}.", "{n} persone con accesso condiviso lo perdono: {0}.", [losing.join(", ")]));
  }
  return lines;
}

export type MoveResult = { ok: true; message: string } | { ok: false; message: string; kind: "conflict" | "server" | "unknown" };

/**
 * Step 6: checks again, carries the library, moves, then updates the local copies. Nothing moves
 * unless every library entry was written; a refusal comes before any write.
 */
export async function runMove(services: MoveServices, project: MoveProject, destination: Destination, clientId: string | null): Promise<MoveResult> {
  try {
    if (project.organizationId !== null && !(await services.isOrganizationMember(project.organizationId))) {
      return { ok: false, message: formerMemberText(), kind: "conflict" };
    }
    const { documents, sourceScope, destScope } = await readLibraryFacts(services, project, destination);
    const signalTypes = await checkSignalTypes(services, sourceScope, destScope, documents);
    if (signalTypes.missing.length > 0) return { ok: false, message: missingSignalTypesText(signalTypes.missing), kind: "conflict" };
    const plan = await services.planCarryOver(sourceScope, destScope, usedDeviceTypeIds(documents));
    const carried = await services.applyCarryOver(destScope, plan);
    if (carried.failures.length > 0) {
      return {
        ok: false,
        message: translatePlural(
          carried.failures.length,
          "Impossibile copiare la libreria nella destinazione ({n} voce). Il progetto non è stato spostato.",
          "Impossibile copiare la libreria nella destinazione ({n} voci). Il progetto non è stato spostato.",
        ),
        kind: "server",
      };
    }
    const assignedClient = destination.organizationId === null ? null : clientId;
    const moved = await services.moveProjectAtomic(project.id, destination.organizationId, assignedClient);
    // The server unlinks the old client, so a copy keeps the assigned one or none.
    const copiesUpdated = await services.updateLinkedCopies(project.id, destination.organizationId, assignedClient).catch(() => false);
    const lines = [translate("\"{0}\" spostato in {1}.", [project.name, destination.name])];
    const copied = copiedText(plan, carried);
    if (copied !== "") lines.push(copied);
    if (plan.portConflicts.length > 0) lines.push(portConflictText(plan.portConflicts));
    const removed = moved.removedMemberIds.length;
    if (removed > 0) lines.push(translatePlural(removed, "Un accesso condiviso rimosso.", "{n} accessi condivisi rimossi."));
    if (!copiesUpdated) lines.push(translate("La copia locale non è stata aggiornata: riapri la lista dei progetti."));
    return { ok: true, message: lines.join(" ") };
  } catch (error) {
    return { ok: false, message: error instanceof Error && error.message ? error.message : translate("Spostamento non riuscito."), kind: error instanceof CloudError && error.kind === "conflict" ? "conflict" : "unknown" };
  }
}

/** The library copy without a move: plans and applies, and says the outcome. */
export type LibraryCopy = (sourceScope: string, destScope: string, typeIds: readonly string[]) => Promise<{ ok: boolean; message: string }>;

/**
 * "Copia libreria" of the organisation page: what the project's documents use, from the user's
 * personal library into the organisation's, without moving anything.
 */
export async function copyProjectLibrary(
  services: Pick<MoveServices, "flushLibrary" | "loadProjectBundles">,
  copy: LibraryCopy,
  userId: string,
  cloudProjectId: string,
  organizationId: string,
): Promise<{ ok: boolean; message: string }> {
  await services.flushLibrary().catch(() => undefined);
  const documents = await services.loadProjectBundles(cloudProjectId);
  return copy(scopeOf(null, userId), scopeOf(organizationId, userId), usedDeviceTypeIds(documents));
}

/** The page's library copy without a move. */
export const pageLibraryCopy: LibraryCopy = (sourceScope, destScope, typeIds) => copyLibraryWithoutMove(pageCarryOverServices(), sourceScope, destScope, typeIds);

/** The page's services: the signed-in account's backend, library and local copies. */
export function pageMoveServices(userId: string): MoveServices {
  // The backend client is made when the move first needs it.
  let carry: ReturnType<typeof pageCarryOverServices> | null = null;
  const carryServices = () => (carry ??= pageCarryOverServices());
  const linkedCopies = async (cloudProjectId: string) =>
    (await listProjects()).filter((meta) => meta.cloudProjectId === cloudProjectId && isLinkedFor(meta, userId));
  return {
    listProjectMembers,
    listOrganizationMembers,
    moveProjectAtomic,
    isOrganizationMember,
    loadProjectBundles: async (cloudProjectId) => {
      const loaded = await loadCloudProject(cloudProjectId);
      const copies = await Promise.all((await linkedCopies(cloudProjectId)).map((meta) => loadProjectBundle(meta.id)));
      return [loaded.bundle, ...copies.filter((copy) => copy !== null)];
    },
    flushLibrary: syncLibraryNow,
    planCarryOver: (source, destination, typeIds) => planCarryOver(carryServices(), source, destination, typeIds),
    applyCarryOver: (destination, plan) => applyCarryOver(carryServices(), destination, plan),
    fetchScopeSignalTypes,
    updateLinkedCopies: async (cloudProjectId, organizationId, clientId) => {
      try {
        for (const meta of await linkedCopies(cloudProjectId)) {
          await setCloudSyncState(meta.id, { cloudOrganizationId: organizationId, cloudClientId: clientId });
        }
        return true;
      } catch {
        return false;
      }
    },
  };
}
