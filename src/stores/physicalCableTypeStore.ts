// The open project's physical cable types, and the type a cable of a given signal type gets by
// default: the one labelled with the signal type's connector.
import { getPortTypes } from "../library/signalTypes";
import type { PhysicalCableType } from "../model/catalogRecords";
import { newId } from "../model/ids";
import type { Connection } from "../model/records";
import { createCatalogStore, requiredName } from "./catalogStore";

export const physicalCableTypeStore = createCatalogStore<PhysicalCableType>({ name: "physicalCableTypes", entityType: "physical_cable_type" });

export const setPhysicalCableTypes = physicalCableTypeStore.hydrate;
export const getPhysicalCableTypes = physicalCableTypeStore.get;

/** The new type's id, or null for an empty label. */
export function addPhysicalCableType(label: string, code = ""): string | null {
  const trimmed = requiredName(label);
  if (trimmed === null) return null;
  return physicalCableTypeStore.add({ id: newId("physicalCableType"), label: trimmed, code: code.trim() });
}

export function updatePhysicalCableType(id: string, patch: Partial<PhysicalCableType>): void {
  physicalCableTypeStore.patch(id, patch);
}

export function removePhysicalCableType(id: string): void {
  physicalCableTypeStore.remove(id);
}

// "—" is how the signal types table says "no connector" (the generic type).
const NO_CONNECTOR = "—";

/** The connector of a known signal type, or null when it has none. */
function connectorOf(signalType: string): string | null {
  const types = getPortTypes();
  if (!types.has(signalType)) return null;
  const connector = types.get(signalType).connector;
  return typeof connector === "string" && connector.trim() !== "" && connector !== NO_CONNECTOR ? connector : null;
}

export interface PhysicalCableTypeCandidate {
  id: string | null;
  label: string;
  code: string;
}

/** The type a cable of this signal type would get, without creating it: the record, a proposal or null. */
export function physicalCableTypeCandidate(signalType: string): PhysicalCableType | PhysicalCableTypeCandidate | null {
  const connector = connectorOf(signalType);
  if (connector === null) return null;
  return physicalCableTypeStore.get().find((type) => type.label === connector) ?? { id: null, label: connector, code: "" };
}

/** The id of the type labelled with the signal type's connector, created when missing; null without connector. */
export function physicalCableTypeForSignal(signalType: string): string | null {
  const candidate = physicalCableTypeCandidate(signalType);
  if (candidate === null) return null;
  return candidate.id ?? addPhysicalCableType(candidate.label);
}

export interface BackfillAccess {
  getConnections: () => readonly Connection[];
  setConnectionFields: (id: string, patch: Partial<Connection>) => unknown;
}

/** Gives every cable without a physical type the default one of its signal type. */
export function backfillPhysicalCableTypes({ getConnections, setConnectionFields }: BackfillAccess): void {
  for (const connection of getConnections()) {
    if (connection.physicalCableTypeId) continue;
    const id = physicalCableTypeForSignal(connection.type);
    if (id !== null) setConnectionFields(connection.id, { physicalCableTypeId: id });
  }
}
