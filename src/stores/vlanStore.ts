// The open project's VLANs. The store starts with the default VLAN and goes back to it when a
// document has no VLAN list at all; an empty list is kept empty.
import type { Vlan } from "../model/catalogRecords";
import { DEFAULT_VLAN_ID } from "../model/ids";
import { compareNatural } from "../utils/naturalOrder";
import { createCatalogStore } from "./catalogStore";

/** A stored value, never translated. */
export function defaultVlans(): Vlan[] {
  return [{ id: DEFAULT_VLAN_ID, number: 1, name: "Default", color: "#64748b" }];
}

export const vlanStore = createCatalogStore<Vlan>({ name: "vlans", entityType: "vlan", missingList: defaultVlans });

export const setVlans = vlanStore.hydrate;
export const getVlans = vlanStore.get;

/** Merges the fields into the VLAN with this id (an edit), or appends a new VLAN with it. */
export function upsertVlan(id: string, fields: Partial<Vlan>): string {
  if (vlanStore.find(id)) vlanStore.patch(id, fields);
  else vlanStore.add({ ...fields, id } as Vlan);
  return id;
}

export function removeVlan(id: string): void {
  vlanStore.remove(id);
}

function vlanNumber(vlan: Vlan): number | null {
  return typeof vlan.number === "number" && Number.isFinite(vlan.number) ? vlan.number : null;
}

/** Display order: by number (VLANs without a number last), then by name. */
export function sortVlansForDisplay(vlans: readonly Vlan[]): Vlan[] {
  return [...vlans].sort((a, b) => {
    const x = vlanNumber(a);
    const y = vlanNumber(b);
    if (x !== y) {
      if (x === null) return 1;
      if (y === null) return -1;
      return x - y;
    }
    return compareNatural(String(a.name ?? ""), String(b.name ?? ""));
  });
}

export function vlansById(vlans: readonly Vlan[]): ReadonlyMap<string, Vlan> {
  return new Map(vlans.map((vlan) => [vlan.id, vlan]));
}

/**
 * Deletes a VLAN: first the project drops every reference to it (an undoable step), then the
 * store forgets the definition, which undo does not bring back. The network view and the VLAN
 * editor both delete through here.
 */
export function deleteVlan(id: string, unassignVlan: (vlanId: string) => void): void {
  unassignVlan(id);
  removeVlan(id);
}
