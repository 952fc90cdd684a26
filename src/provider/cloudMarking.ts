// Which records of the reducer half changed for the cloud: after each change of the document, a
// record that is new or no longer the very same object is dirty, an id that disappeared is
// deleted, and a change of one of the project settings marks the project meta. State is never
// changed in place, so identity tells exactly what a change touched.
import type { ReducerBundleKey } from "../model/bundle";
import { isRecord } from "../model/records";
import type { ProjectState } from "../project/state";
import type { EntityRef } from "../stores/seams";

/** The lists of the reducer half and the entity type each record is marked under. */
export const REDUCER_ENTITY_TYPES = {
  devices: "device",
  connections: "connection",
  rackAccessories: "rack_accessory",
  dinPanelAccessories: "din_accessory",
  captureWindows: "capture_window",
  kitInstances: "kit_instance",
  deviceTypeFallbacks: "device_type_fallback",
  issues: "issue",
  attachments: "attachment",
  networkInterfaces: "network_interface",
  subnets: "subnet",
  switchPorts: "switch_port",
  auditEvents: "audit_event",
  revisions: "revision",
} as const satisfies Partial<Record<ReducerBundleKey, string>>;

/** The project settings; `cableCodeTemplate` is not one of them. */
export const PROJECT_META_KEYS = ["titleBlock", "cableNumberingMode", "localCableTagEnabled", "codeFormat", "tricicloBlockSize", "lifecycle"] as const satisfies readonly ReducerBundleKey[];

type EntityListKey = keyof typeof REDUCER_ENTITY_TYPES;
const ENTITY_LISTS = Object.keys(REDUCER_ENTITY_TYPES) as EntityListKey[];

export interface CloudMarks {
  dirty: EntityRef[];
  deleted: EntityRef[];
  metaDirty: boolean;
}

const idOf = (record: unknown): string | null => (isRecord(record) && typeof record.id === "string" && record.id !== "" ? record.id : null);

// A list's records by id, kept per list object: the previous list is asked again at the next change.
const indexes = new WeakMap<readonly unknown[], Map<string, unknown>>();

function indexOf(list: readonly unknown[]): Map<string, unknown> {
  let index = indexes.get(list);
  if (!index) {
    index = new Map();
    for (const record of list) {
      const id = idOf(record);
      if (id !== null && !index.has(id)) index.set(id, record);
    }
    indexes.set(list, index);
  }
  return index;
}

const listOf = (value: unknown): readonly unknown[] => (Array.isArray(value) ? value : []);

/** What changed for the cloud between two states of the reducer half. */
export function cloudMarksBetween(before: ProjectState, after: ProjectState): CloudMarks {
  const marks: CloudMarks = { dirty: [], deleted: [], metaDirty: false };
  for (const key of ENTITY_LISTS) {
    if (before[key] === after[key]) continue;
    const type = REDUCER_ENTITY_TYPES[key];
    const previous = indexOf(listOf(before[key]));
    const next = indexOf(listOf(after[key]));
    for (const [id, record] of next) if (previous.get(id) !== record) marks.dirty.push({ type, id });
    for (const id of previous.keys()) if (!next.has(id)) marks.deleted.push({ type, id });
  }
  marks.metaDirty = PROJECT_META_KEYS.some((key) => before[key] !== after[key]);
  return marks;
}

export interface CloudMarkSink {
  markEntityDirty(ref: EntityRef): void;
  markEntityDeleted(ref: EntityRef): void;
  markProjectMetaDirty(): void;
}

/**
 * Follows one open project: `observe` is given every new state; `loadStarting` makes the next
 * change only record its values (a loaded document is not a change to send).
 */
export function createCloudMarker(initial: ProjectState, sink: () => CloudMarkSink) {
  let recorded = initial;
  let loading = false;
  const documentChanged = (state: ProjectState) =>
    ENTITY_LISTS.some((key) => state[key] !== recorded[key]) || PROJECT_META_KEYS.some((key) => state[key] !== recorded[key]);
  return {
    loadStarting(): void {
      loading = true;
    },
    observe(state: ProjectState): void {
      if (state === recorded) return;
      if (loading) {
        loading = false;
        recorded = state;
        return;
      }
      if (!documentChanged(state)) return;
      const before = recorded;
      recorded = state;
      const marks = cloudMarksBetween(before, state);
      const out = sink();
      for (const ref of marks.dirty) out.markEntityDirty(ref);
      for (const ref of marks.deleted) out.markEntityDeleted(ref);
      if (marks.metaDirty) out.markProjectMetaDirty();
    },
  };
}
