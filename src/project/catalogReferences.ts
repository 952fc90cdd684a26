// References from reducer records to catalog records (racks, DIN panels, drawings, VLANs). A
// catalog record is deleted outside the history, after the reducer action that unassigns it; an
// undo or redo that brings back a reference to such a record clears it again, as the unassign
// action would have. Only references the step brings back are cleared: a dangling reference the
// present already holds (an older document's) is left as it is.
import type { AnyRecord } from "../model/records";
import type { CatalogIds } from "./environment";
import { UNPLACED } from "./reducers/layout";
import { OUT_OF_PANEL, OUT_OF_RACK } from "./reducers/racks";
import type { ProjectState } from "./state";
import { patched, withFields } from "../utils/records";

type Catalog = keyof CatalogIds;

/**
 * How one list refers to catalogs: a field, its catalog, and what clearing it does to the record
 * (null removes the record; `many` fields hold a list of ids, from which the missing ones go).
 */
type ReferenceField = { field: string; catalog: Catalog } & ({ cleared: Readonly<AnyRecord> | null; many?: never } | { many: true; cleared?: never });

const REFERENCES: Readonly<Partial<Record<keyof ProjectState, readonly ReferenceField[]>>> = {
  devices: [
    { field: "rackId", catalog: "racks", cleared: OUT_OF_RACK },
    { field: "dinPanelId", catalog: "dinPanels", cleared: OUT_OF_PANEL },
    { field: "layoutDrawingId", catalog: "drawings", cleared: UNPLACED },
  ],
  // A rack's or panel's accessories are deleted with it.
  rackAccessories: [{ field: "rackId", catalog: "racks", cleared: null }],
  dinPanelAccessories: [{ field: "dinPanelId", catalog: "dinPanels", cleared: null }],
  networkInterfaces: [{ field: "vlanId", catalog: "vlans", cleared: { vlanId: null } }],
  subnets: [{ field: "vlanId", catalog: "vlans", cleared: { vlanId: null } }],
  switchPorts: [
    { field: "untaggedVlanId", catalog: "vlans", cleared: { untaggedVlanId: null } },
    { field: "taggedVlanIds", catalog: "vlans", many: true },
  ],
};

const isMissing = (id: unknown, existing: ReadonlySet<string>): boolean => typeof id === "string" && id !== "" && !existing.has(id);

function hasMissing(record: AnyRecord, fields: readonly ReferenceField[], ids: CatalogIds): boolean {
  return fields.some(({ field, catalog, many }) => {
    const value = record[field];
    return many ? Array.isArray(value) && value.some((id) => isMissing(id, ids[catalog])) : isMissing(value, ids[catalog]);
  });
}

/** The record's references to missing catalog records that `held` (its counterpart in the present) lacks, cleared; null to remove it. */
function clearedRecord(record: AnyRecord, held: AnyRecord | undefined, fields: readonly ReferenceField[], ids: CatalogIds): AnyRecord | null {
  let next = record;
  for (const reference of fields) {
    const { field, catalog } = reference;
    const value = record[field];
    if (reference.many) {
      if (!Array.isArray(value)) continue;
      const heldIds: readonly unknown[] = Array.isArray(held?.[field]) ? (held[field] as unknown[]) : [];
      const returning = (id: unknown) => isMissing(id, ids[catalog]) && !heldIds.includes(id);
      if (value.some(returning)) next = { ...next, [field]: value.filter((id) => !returning(id)) };
      continue;
    }
    if (!isMissing(value, ids[catalog]) || held?.[field] === value) continue;
    if (reference.cleared === null) return null;
    next = patched(next, reference.cleared);
  }
  return next;
}

/** One list of the restored state with the references it brings back cleared; the same list when there are none. */
function clearedList(restored: readonly AnyRecord[], present: readonly AnyRecord[], fields: readonly ReferenceField[], ids: CatalogIds): readonly AnyRecord[] {
  if (restored === present) return restored;
  let byId: Map<unknown, AnyRecord> | null = null;
  let next: AnyRecord[] | null = null;
  for (let index = 0; index < restored.length; index += 1) {
    const record = restored[index]!;
    let cleared: AnyRecord | null = record;
    // Records the step did not touch are the present's own objects.
    if (present[index] !== record && hasMissing(record, fields, ids)) {
      byId ??= new Map(present.map((entry) => [entry.id, entry]));
      const held = typeof record.id === "string" ? byId.get(record.id) : undefined;
      if (held !== record) cleared = clearedRecord(record, held, fields, ids);
    }
    if (cleared !== record) next ??= restored.slice(0, index);
    if (next !== null && cleared !== null) next.push(cleared);
  }
  return next ?? restored;
}

/**
 * The state an undo or redo makes present, with every reference it brings back to a catalog
 * record that no longer exists cleared. References the current present holds stay as they are.
 */
export function clearReturningCatalogReferences(restored: ProjectState, present: ProjectState, ids: CatalogIds): ProjectState {
  const fields: Partial<Record<keyof ProjectState, readonly AnyRecord[]>> = {};
  for (const [key, references] of Object.entries(REFERENCES) as [keyof ProjectState, readonly ReferenceField[]][]) {
    fields[key] = clearedList(restored[key] as readonly AnyRecord[], present[key] as readonly AnyRecord[], references, ids);
  }
  return withFields(restored, fields as Partial<ProjectState>);
}
