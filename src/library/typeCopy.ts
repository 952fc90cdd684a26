// Copy from another product: measures, rack units, ports and power taken from a source type
// without ever replacing what the target has. The plan, its preview lines, the intent the type
// page keeps until "Salva" and the check made then.
import { translate } from "../i18n";
import type { DeviceType, Port } from "../model/records";
import { deepEqual } from "../utils/typeSnapshots";
import { isCompositeType } from "../utils/kits";
import { offsetForNewPort } from "./portGeometry";

export type CopyGroup = "dimensions" | "rack" | "physical" | "ports" | "power";

export const COPY_GROUPS: readonly { group: CopyGroup; fields: readonly string[]; ticked: boolean }[] = [
  { group: "dimensions", fields: ["width", "height"], ticked: true },
  { group: "rack", fields: ["ru"], ticked: true },
  { group: "physical", fields: ["physicalWidthMm", "physicalHeightMm", "physicalDepthMm"], ticked: true },
  { group: "ports", fields: ["ports"], ticked: true },
  { group: "power", fields: ["wattsMax", "poeSupplyWatts", "poeDrawWatts"], ticked: false },
];

export const DEFAULT_COPY_GROUPS: readonly CopyGroup[] = COPY_GROUPS.filter((entry) => entry.ticked).map((entry) => entry.group);

export function copyGroupLabel(group: CopyGroup): string {
  switch (group) {
    case "dimensions":
      return translate("Dimensioni");
    case "rack":
      return translate("Rack");
    case "physical":
      return translate("Misure fisiche");
    case "ports":
      return translate("Porte");
    case "power":
      return translate("Alimentazione e PoE");
  }
}

export function copyFieldLabel(field: string): string {
  const labels: Record<string, string> = {
    width: translate("Larghezza schema"),
    height: translate("Altezza schema"),
    ru: translate("Unità rack (RU)"),
    physicalWidthMm: translate("Larghezza (mm)"),
    physicalHeightMm: translate("Altezza (mm)"),
    physicalDepthMm: translate("Profondità (mm)"),
    wattsMax: translate("Watt max"),
    poeSupplyWatts: translate("PoE erogato (W)"),
    poeDrawWatts: translate("PoE assorbito (W)"),
  };
  return labels[field] ?? field;
}

/** Toggles a group, keeping the table's order. */
export function toggleCopyGroup(groups: readonly CopyGroup[], group: CopyGroup): CopyGroup[] {
  const on = new Set(groups);
  if (on.has(group)) on.delete(group);
  else on.add(group);
  return COPY_GROUPS.map((entry) => entry.group).filter((id) => on.has(id));
}

export type CopyBlock = "source-missing" | "target-missing" | "same-type" | "source-composite" | "target-composite";

export interface CopyPlan {
  blocked: CopyBlock | null;
  patch: Partial<DeviceType>;
  changes: { group: CopyGroup; field: string; from: unknown; to: unknown }[];
  skipped: { group: CopyGroup; field: string }[];
  ports: { added: Port[]; alreadyPresent: Port[]; conflicting: Port[] };
  addedIds: string[];
}

const blockedPlan = (blocked: CopyBlock): CopyPlan => ({ blocked, patch: {}, changes: [], skipped: [], ports: { added: [], alreadyPresent: [], conflicting: [] }, addedIds: [] });

export function copyBlockMessage(blocked: CopyBlock): string {
  return blocked === "source-missing" || blocked === "target-missing"
    ? translate("Il prodotto di origine non è più disponibile.")
    : translate("Un prodotto composito (kit) non può ricevere né fornire porte e misure.");
}

const withoutOffset = (port: Port) => {
  const { offset: _offset, ...rest } = port;
  return rest;
};

export function copyPlan(source: DeviceType | null | undefined, target: DeviceType | null | undefined, groups: readonly CopyGroup[]): CopyPlan {
  if (!source || source.unresolved) return blockedPlan("source-missing");
  if (!target) return blockedPlan("target-missing");
  if (source.id === target.id) return blockedPlan("same-type");
  if (isCompositeType(source)) return blockedPlan("source-composite");
  if (isCompositeType(target)) return blockedPlan("target-composite");
  const plan = blockedPlan("same-type");
  plan.blocked = null;
  const ticked = new Set(groups);
  for (const { group, fields } of COPY_GROUPS) {
    if (!ticked.has(group) || group === "ports") continue;
    for (const field of fields) {
      const value = source[field];
      if (typeof value !== "number" || !Number.isFinite(value)) {
        plan.skipped.push({ group, field });
        continue;
      }
      if (value !== target[field]) {
        plan.patch[field] = value;
        plan.changes.push({ group, field, from: target[field], to: value });
      }
    }
  }
  if (ticked.has("ports")) {
    const targetPorts: Port[] = Array.isArray(target.ports) ? target.ports : [];
    const existing = new Map(targetPorts.map((port) => [port.id, port]));
    const seen = new Set<string>();
    const placed: Port[] = [...targetPorts];
    for (const port of Array.isArray(source.ports) ? source.ports : []) {
      if (typeof port?.id !== "string" || port.id === "" || seen.has(port.id)) continue;
      seen.add(port.id);
      const own = existing.get(port.id);
      if (own) {
        (deepEqual(withoutOffset(own), withoutOffset(port)) ? plan.ports.alreadyPresent : plan.ports.conflicting).push(port);
        continue;
      }
      const copy = structuredClone(port);
      if (targetPorts.length > 0) copy.offset = offsetForNewPort(placed, copy.side);
      placed.push(copy);
      plan.ports.added.push(copy);
      plan.addedIds.push(copy.id);
    }
    if (plan.ports.added.length > 0) plan.patch.ports = [...targetPorts, ...plan.ports.added];
  }
  return plan;
}

export const planChangesSomething = (plan: CopyPlan): boolean => plan.blocked === null && Object.keys(plan.patch).length > 0;

const portName = (port: Port) => (typeof port.label === "string" && port.label !== "" && port.label !== port.id ? `${port.label} (${port.id})` : port.id);
const shownValue = (value: unknown) => (value === undefined || value === null ? translate("non impostato") : typeof value === "string" ? value : JSON.stringify(value));

/** The preview's lines, in the order the section shows them. */
export function copyPreviewLines(plan: CopyPlan, groups: readonly CopyGroup[]): string[] {
  if (plan.blocked) return [copyBlockMessage(plan.blocked)];
  const lines = plan.changes.map((change) => `${copyFieldLabel(change.field)}: ${shownValue(change.from)} → ${shownValue(change.to)}`);
  if (plan.skipped.length > 0) lines.push(translate("Non presenti nel prodotto di origine, quindi lasciati invariati: {0}.", [plan.skipped.map((entry) => copyFieldLabel(entry.field)).join(", ")]));
  if (groups.includes("ports")) {
    if (plan.ports.added.length > 0) lines.push(translate("Porte aggiunte: {0}", [plan.ports.added.map(portName).join(", ")]));
    if (plan.ports.alreadyPresent.length > 0) lines.push(translate("Porte già presenti e identiche, invariate: {0}", [plan.ports.alreadyPresent.map(portName).join(", ")]));
    if (plan.ports.conflicting.length > 0)
      lines.push(translate("Non copiate: la stessa sigla esiste già con una definizione diversa ({0}). Restano com'erano.", [plan.ports.conflicting.map(portName).join(", ")]));
  }
  if (!planChangesSomething(plan)) lines.push(translate("Nessuna modifica da applicare."));
  return lines;
}

export interface CopyIntent {
  scope: string | null;
  sourceId: string;
  targetId: string;
  sourceFields: Record<string, unknown>;
}

export function copyIntent(source: DeviceType, plan: CopyPlan, scope: string | null, targetId: string): CopyIntent {
  const sourceFields: Record<string, unknown> = {};
  for (const field of Object.keys(plan.patch)) sourceFields[field] = source[field] === undefined ? null : structuredClone(source[field]);
  return { scope, sourceId: source.id, targetId, sourceFields };
}

export type IntentCheck = { ok: true } | { ok: false; reason: "scope-changed" | "unavailable" | "source-changed" };

export function checkCopyIntent(intent: CopyIntent, scope: string | null, lookup: (id: string) => DeviceType | null): IntentCheck {
  if (intent.scope !== scope) return { ok: false, reason: "scope-changed" };
  const source = lookup(intent.sourceId);
  const target = lookup(intent.targetId);
  const allowed = copyPlan(source, target, []);
  if (allowed.blocked || !source) return { ok: false, reason: "unavailable" };
  for (const [field, value] of Object.entries(intent.sourceFields)) {
    if (!deepEqual(source[field] ?? null, value)) return { ok: false, reason: "source-changed" };
  }
  return { ok: true };
}

export type ApplyCopy = { ok: true; patch: Partial<DeviceType> } | { ok: false; message: string };

/** "Applica copia": the plan again from the live source; a change since the preview stops it. */
export function applyCopy(previewed: CopyPlan, source: DeviceType | null, target: DeviceType, groups: readonly CopyGroup[]): ApplyCopy {
  const again = copyPlan(source, target, groups);
  if (again.blocked || !deepEqual(again.patch, previewed.patch)) return { ok: false, message: translate("Il prodotto di origine è cambiato: controlla di nuovo l'anteprima.") };
  return { ok: true, patch: again.patch };
}
