// The undo history around the project reducer: the states before and after each recorded change,
// rapid repetitions of one gesture merged into one step, governance kept out of the undo stack,
// and the catalog-store lists that two actions change beside the reducer carried with the states
// so undo and redo can put the stores back. The stacks keep each step as what it changed
// (`undoStack.ts`), so the history grows with the edits, not with the project.
import { appendAuditEvents, type AuditDraft } from "../audit/events";
import { diffAuditEvents } from "../audit/diff";
import { isRecord } from "../model/records";
import { applyCadStoreLists, CAD_STORE_KINDS, type CadStoreLists } from "../stores/cadTransaction";
import type { StoreChanges, StoreRecord } from "../stores/catalogStore";
import { applyLayoutGeometry, type LayoutGeometry } from "../stores/layoutStores";
import { isGovernanceAction, isInterfaceAction, type ActionOf, type ProjectAction } from "./actions";
import { clearReturningCatalogReferences } from "./catalogReferences";
import { storeEnvironment, type ReducerEnvironment } from "./environment";
import { projectReducer } from "./reducer";
import type { ProjectState } from "./state";
import { emptyStack, popState, pushState, type UndoStack } from "./undoStack";

export const MERGE_WINDOW_MS = 600;

export interface History {
  /** Earlier states; its top is the state an undo brings back. */
  past: UndoStack<ProjectState, SideRecords>;
  present: ProjectState;
  /** Undone states; its top is the state a redo brings back. */
  future: UndoStack<ProjectState, SideRecords>;
  lastKey: string | null;
  lastTime: number;
  /** Counts changes of the project (not loads, not interface actions); local saving follows it. */
  changeVersion: number;
}

export interface HistoryEnvironment extends ReducerEnvironment {
  now(): number;
  applyCadStoreLists(lists: CadStoreLists): void;
  applyLayoutGeometry(geometry: LayoutGeometry): void;
}

export const storeHistoryEnvironment: HistoryEnvironment = { ...storeEnvironment, now: () => Date.now(), applyCadStoreLists, applyLayoutGeometry };

/** Catalog-store content needed to move a state back and forth, kept beside the state it belongs to. */
export interface SideRecords {
  cad?: { before: CadStoreLists; after: CadStoreLists };
  alignment?: { before: LayoutGeometry | null; after: LayoutGeometry | null };
}

// Keyed by state identity: a state that is dropped takes its records with it.
const sideRecords = new WeakMap<ProjectState, SideRecords>();

export function sideRecordsOf(state: ProjectState): SideRecords | undefined {
  return sideRecords.get(state);
}

function attach(state: ProjectState, records: SideRecords | undefined): void {
  if (records && (records.cad || records.alignment)) sideRecords.set(state, records);
}

const push = (stack: History["past"], state: ProjectState) => pushState(stack, state, sideRecordsOf);
const pop = (stack: History["past"]) => popState(stack, attach);
const noSteps = () => emptyStack<ProjectState, SideRecords>();

const NO_EVENTS: readonly never[] = Object.freeze([]);

/**
 * A state as the undo stacks keep it. Undo and redo always take the audit log of the present, so
 * the stacks do not keep their own: the log grows for the project's whole life, and a copy of it
 * per step would be most of what the history holds.
 */
function stacked(state: ProjectState): ProjectState {
  if (state.auditEvents.length === 0) return state;
  const entry = { ...state, auditEvents: NO_EVENTS };
  attach(entry, sideRecordsOf(state));
  return entry;
}

export function createHistory(present: ProjectState): History {
  return { past: noSteps(), present, future: noSteps(), lastKey: null, lastTime: 0, changeVersion: 0 };
}

// Merge keys.

const patchKeys = (patch: unknown) => (isRecord(patch) ? Object.keys(patch).sort().join(",") : "");

function switchPortNotesOnly(present: ProjectState, action: ActionOf<"SET_SWITCH_PORT">): boolean {
  if (!isRecord(action.patch)) return false;
  const record = present.switchPorts.find((entry) => entry.deviceId === action.deviceId && entry.portId === action.portId);
  return Object.entries(action.patch).every(([key, value]) => key === "notes" || JSON.stringify(record?.[key]) === JSON.stringify(value));
}

/** The key under which repetitions of the action merge into one undo step; null never merges. */
export function mergeKey(action: ProjectAction, present: ProjectState): string | null {
  switch (action.type) {
    case "MOVE_DEVICE":
    case "MOVE_DEVICE_LAYOUT":
    case "SET_DEVICE_SIZE":
    case "SET_DEVICE_LAYOUT_SIZE":
    case "SET_MANUAL_POINTS":
    case "SET_CONNECTION_LAYOUT_ROUTE":
    case "SET_DEVICE_PORTS":
      return `${action.type}:${action.id}`;
    case "APPLY_CAD_TRANSACTION":
      return action.gestureId ? `${action.type}:${action.gestureId}` : null;
    case "SET_TITLE_BLOCK":
      return `${action.type}:${patchKeys(action.patch)}`;
    case "SET_DEVICE_STYLE":
    case "SET_CONNECTION_FIELDS":
    case "SET_RACK_ACCESSORY_STYLE":
    case "SET_DEVICE_FIELD_DATA":
    case "UPDATE_ATTACHMENT":
    case "UPDATE_NETWORK_INTERFACE":
    case "UPDATE_SUBNET":
      return `${action.type}:${action.id}:${patchKeys(action.patch)}`;
    case "UPDATE_ISSUE": {
      const keys = isRecord(action.patch) ? Object.keys(action.patch) : [];
      return keys.every((key) => key === "title" || key === "description") ? `${action.type}:${action.id}:${patchKeys(action.patch)}` : null;
    }
    case "NORMALIZE_RACK_ASSIGNMENTS":
      return action.type;
    case "SET_SWITCH_PORT":
      return switchPortNotesOnly(present, action) ? `${action.type}:${action.deviceId}:${action.portId}:notes` : null;
    default:
      return null;
  }
}

// CAD store lists of merged gestures.

function combineBefore(earlier: StoreChanges<StoreRecord>, later: StoreChanges<StoreRecord>): StoreChanges<StoreRecord> {
  const known = new Set([...earlier.upserts.map((record) => record.id), ...earlier.deletes]);
  return {
    upserts: [...earlier.upserts, ...later.upserts.filter((record) => !known.has(record.id))],
    deletes: [...earlier.deletes, ...later.deletes.filter((id) => !known.has(id))],
  };
}

function combineAfter(earlier: StoreChanges<StoreRecord>, later: StoreChanges<StoreRecord>): StoreChanges<StoreRecord> {
  const upserts = new Map(earlier.upserts.map((record) => [record.id, record]));
  const deletes = new Set(earlier.deletes);
  for (const record of later.upserts) {
    upserts.set(record.id, record);
    deletes.delete(record.id);
  }
  for (const id of later.deletes) {
    upserts.delete(id);
    deletes.add(id);
  }
  return { upserts: [...upserts.values()], deletes: [...deletes] };
}

function combineCadLists(earlier: SideRecords["cad"], later: NonNullable<SideRecords["cad"]>): NonNullable<SideRecords["cad"]> {
  if (!earlier) return later;
  const before = {} as CadStoreLists;
  const after = {} as CadStoreLists;
  for (const kind of CAD_STORE_KINDS) {
    before[kind] = combineBefore(earlier.before[kind], later.before[kind]);
    after[kind] = combineAfter(earlier.after[kind], later.after[kind]);
  }
  return { before, after };
}

// Undo and redo.

const UNDONE: AuditDraft = { type: "edit_undone", domain: "edit", target: null, summary: "Modifica annullata (Annulla)", meta: {}, coalesce: "edit_undone" };
const REDONE: AuditDraft = { type: "edit_redone", domain: "edit", target: null, summary: "Modifica ripristinata (Ripeti)", meta: {}, coalesce: "edit_redone" };

/**
 * A state of the stacks made present again: the design of `target`, the governance record
 * (lifecycle, revisions, audit log) of the current present, no reference brought back to a
 * catalog record that is gone, and the event of the step.
 */
function restoredState(target: ProjectState, current: ProjectState, action: ProjectAction, draft: AuditDraft, env: HistoryEnvironment): ProjectState {
  const governed = { ...target, lifecycle: current.lifecycle, revisions: current.revisions, auditEvents: current.auditEvents };
  const cleared = clearReturningCatalogReferences(governed, current, env.catalogIds());
  const next = { ...cleared, auditEvents: appendAuditEvents(cleared.auditEvents, [draft], action.auditContext) };
  attach(next, sideRecordsOf(target));
  return next;
}

function undo(history: History, action: ProjectAction, env: HistoryEnvironment): History {
  const target = history.past.top;
  if (!target) return history;
  const records = sideRecordsOf(history.present);
  if (records?.alignment?.before) env.applyLayoutGeometry(records.alignment.before);
  if (records?.cad) env.applyCadStoreLists(records.cad.before);
  return {
    past: pop(history.past),
    present: restoredState(target, history.present, action, UNDONE, env),
    future: push(history.future, stacked(history.present)),
    lastKey: null,
    lastTime: 0,
    changeVersion: history.changeVersion + 1,
  };
}

function redo(history: History, action: ProjectAction, env: HistoryEnvironment): History {
  const target = history.future.top;
  if (!target) return history;
  const records = sideRecordsOf(target);
  if (records?.cad) env.applyCadStoreLists(records.cad.after);
  if (records?.alignment?.after) env.applyLayoutGeometry(records.alignment.after);
  return {
    past: push(history.past, stacked(history.present)),
    present: restoredState(target, history.present, action, REDONE, env),
    future: pop(history.future),
    lastKey: null,
    lastTime: 0,
    changeVersion: history.changeVersion + 1,
  };
}

/** The history after one action (the dispatch pipeline has already checked rights and stamped the audit context). */
export function historyReducer(history: History, action: ProjectAction, env: HistoryEnvironment = storeHistoryEnvironment): History {
  if (action.type === "UNDO") return undo(history, action, env);
  if (action.type === "REDO") return redo(history, action, env);
  const { present } = history;
  if (action.type === "LOAD_PROJECT") {
    return { ...history, present: projectReducer(present, action, env), past: noSteps(), future: noSteps(), lastKey: null };
  }
  let next = projectReducer(present, action, env);
  if (next === present) return history;
  if (isGovernanceAction(action)) {
    attach(next, sideRecordsOf(present));
    const restart = action.type === "RESTORE_REVISION" ? { past: noSteps(), future: noSteps(), lastKey: null, lastTime: 0 } : {};
    return { ...history, ...restart, present: next, changeVersion: history.changeVersion + 1 };
  }
  if (isInterfaceAction(action)) {
    attach(next, sideRecordsOf(present));
    return { ...history, present: next };
  }
  const drafts = diffAuditEvents(present, next, action);
  if (drafts.length > 0 && action.auditContext) next = { ...next, auditEvents: appendAuditEvents(next.auditEvents, drafts, action.auditContext) };
  const now = env.now();
  const key = mergeKey(action, present);
  const merges = key !== null && key === history.lastKey && now - history.lastTime < MERGE_WINDOW_MS;
  if (action.type === "APPLY_DRAWING_REVISION_ALIGNMENT") {
    attach(next, { alignment: { before: action.nonReducerBefore ?? null, after: action.nonReducerAfter ?? null } });
  }
  if (action.type === "APPLY_CAD_TRANSACTION") {
    const lists = { before: action.storesBefore, after: action.storesAfter };
    attach(next, { cad: merges ? combineCadLists(sideRecordsOf(present)?.cad, lists) : lists });
  }
  if (merges) return { ...history, present: next, lastTime: now, changeVersion: history.changeVersion + 1 };
  return { past: push(history.past, stacked(present)), present: next, future: noSteps(), lastKey: key, lastTime: now, changeVersion: history.changeVersion + 1 };
}
