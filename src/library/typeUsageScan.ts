// Who uses a port of a library type: the open project and every local project, counted the way
// the port removal counts them, and whether the port may go. The project store is passed in, so
// this module reads no storage of its own; bundles are loaded one at a time.
import { translate, translatePlural } from "../i18n";
import type { Connection, Device } from "../model/records";
import { connectionEndpoints, portRemovalImpact } from "../utils/endpoints";

export interface UsageProjectMeta {
  id: string;
  name?: string;
  cloudProjectId?: string;
}

export interface UsageScanStore {
  listProjects(): Promise<readonly UsageProjectMeta[]>;
  loadProjectBundle(id: string): Promise<{ devices?: readonly Device[]; connections?: readonly Connection[] } | null>;
  /** The signed-in user's cloud projects; null when nobody is signed in. */
  listCloudProjects: (() => Promise<readonly { id: string }[]>) | null;
}

export interface OpenProjectUsage {
  projectId: string;
  name: string;
  devices: readonly Device[];
  connections: readonly Connection[];
}

export interface ProjectPortUsage {
  projectId: string;
  name: string;
  open: boolean;
  affectedDeviceIds: string[];
  affectedConnections: { connectionId: string; code: string; fields: string[] }[];
  connectionCount: number;
}

export interface TypeUsageReport {
  complete: boolean;
  incompleteReasons: string[];
  projects: ProjectPortUsage[];
  projectCount: number;
  connectionCount: number;
}

export interface DeletionVerdict {
  allowed: boolean;
  reason: "referenced" | "unreferenced" | "incomplete";
  message: string;
}

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

function usageIn(projectId: string, name: string, open: boolean, devices: readonly Device[], connections: readonly Connection[], typeId: string, portId: string): ProjectPortUsage {
  const impact = portRemovalImpact(devices, connections, { kind: "type", typeId }, portId);
  return { projectId, name, open, ...impact };
}

/** The usage report of one port of a type over the open project and every local project. */
export async function scanTypePortUsage(typeId: string, portId: string, store: UsageScanStore, open: OpenProjectUsage | null): Promise<TypeUsageReport> {
  const reasons: string[] = [];
  const projects: ProjectPortUsage[] = [];
  if (open) projects.push(usageIn(open.projectId, open.name, true, open.devices, open.connections, typeId, portId));

  let metas: readonly UsageProjectMeta[] = [];
  try {
    metas = await store.listProjects();
  } catch (error) {
    reasons.push(translate("Elenco progetti non leggibile: {0}", [errorText(error)]));
  }
  for (const meta of metas) {
    if (open && meta.id === open.projectId) continue;
    const name = meta.name || meta.id;
    let bundle;
    try {
      bundle = await store.loadProjectBundle(meta.id);
    } catch (error) {
      reasons.push(translate("\"{0}\" non leggibile: {1}", [name, errorText(error)]));
      continue;
    }
    if (!bundle) {
      reasons.push(translate("\"{0}\" non disponibile", [name]));
      continue;
    }
    projects.push(usageIn(meta.id, name, false, bundle.devices ?? [], bundle.connections ?? [], typeId, portId));
  }

  // The local list cannot know cloud projects never downloaded here: the cloud list tells.
  if (store.listCloudProjects) {
    try {
      const linked = new Set(metas.flatMap((meta) => (meta.cloudProjectId ? [meta.cloudProjectId] : [])));
      const missing = (await store.listCloudProjects()).filter((row) => !linked.has(row.id)).length;
      if (missing > 0) reasons.push(translatePlural(missing, "{n} progetto cloud non scaricato su questo dispositivo", "{n} progetti cloud non scaricati su questo dispositivo"));
    } catch (error) {
      reasons.push(translate("Elenco progetti non leggibile: {0}", [errorText(error)]));
    }
  }

  const used = projects.filter((project) => project.connectionCount > 0);
  return {
    complete: reasons.length === 0,
    incompleteReasons: reasons,
    projects: used,
    projectCount: used.length,
    connectionCount: used.reduce((sum, project) => sum + project.connectionCount, 0),
  };
}

export function deletionVerdict(report: TypeUsageReport): DeletionVerdict {
  if (!report.complete) {
    return {
      allowed: false,
      reason: "incomplete",
      message: translate(
        "Impossibile verificare tutti i progetti che usano questo tipo ({0}). L'eliminazione è bloccata: un cavo in un progetto non verificabile perderebbe la sua porta.",
        [report.incompleteReasons.join("; ")],
      ),
    };
  }
  if (report.connectionCount > 0) {
    const projects = translatePlural(report.projectCount, "{n} progetto", "{n} progetti");
    return {
      allowed: false,
      reason: "referenced",
      message: translatePlural(report.connectionCount, "{n} cavo fa riferimento a questa porta in {0}.", "{n} cavi fanno riferimento a questa porta in {0}.", [projects]),
    };
  }
  return { allowed: true, reason: "unreferenced", message: "" };
}

/** Each project's name (else id) in double quotes with its cable count: "\"P2\" (3)". */
export function projectUsageList(projects: readonly ProjectPortUsage[]): string {
  return projects.map((project) => `"${project.name || project.projectId}" (${project.connectionCount})`).join(", ");
}

export type PortDeletionOutcome =
  | { kind: "remove" }
  | { kind: "dialog"; open: ProjectPortUsage; others: ProjectPortUsage[] }
  | { kind: "message"; message: string };

/** What the editor does with a verdict. */
export function portDeletionOutcome(report: TypeUsageReport, verdict: DeletionVerdict): PortDeletionOutcome {
  if (verdict.allowed) return { kind: "remove" };
  if (verdict.reason === "incomplete") return { kind: "message", message: verdict.message };
  const open = report.projects.find((project) => project.open);
  const others = report.projects.filter((project) => !project.open);
  if (open) return { kind: "dialog", open, others };
  return {
    kind: "message",
    message: translate("{0} Progetti interessati: {1}. Aprili e ricollega quei cavi prima di eliminare la porta.", [verdict.message, projectUsageList(others)]),
  };
}

/** The verdict's outcome for a port of a type; a scan that throws cancels the deletion. */
export async function typePortDeletion(scan: () => Promise<TypeUsageReport>): Promise<PortDeletionOutcome> {
  let report: TypeUsageReport;
  try {
    report = await scan();
  } catch (error) {
    return { kind: "message", message: translate("Impossibile verificare quali progetti usano questa porta ({0}). Eliminazione annullata.", [errorText(error)]) };
  }
  return portDeletionOutcome(report, deletionVerdict(report));
}

/** The ports a removed port's cable ends may move to: free on every affected device. */
export function replacementPorts<P extends { id: string }>(
  ports: readonly P[],
  removedPortId: string,
  affectedDeviceIds: readonly string[],
  connections: readonly Connection[],
): P[] {
  const affected = new Set(affectedDeviceIds);
  const taken = new Set<string>();
  for (const connection of connections) {
    for (const end of connectionEndpoints(connection)) if (end.deviceId !== null && affected.has(end.deviceId) && end.portId !== null) taken.add(end.portId);
  }
  return ports.filter((port) => port.id !== removedPortId && !taken.has(port.id));
}
