// The editor's own state: selection, schematic modes and view filters. Never recorded in the
// history, never audited, allowed without the edit right.
import type { ActionType } from "../actions";
import { MODE_FIELDS, type ModeField, type ProjectState } from "../state";
import type { Handler, HandlerTable } from "./handler";
import { withField, withFields } from "../../utils/records";

const NOTHING: readonly string[] = Object.freeze([]);

function withMode(state: ProjectState, mode: ModeField, value: boolean): ProjectState {
  if (!value) return withField(state, mode, false);
  const fields: Partial<ProjectState> = { boundaryPickBranchId: null };
  for (const field of MODE_FIELDS) fields[field] = field === mode;
  return withFields(state, fields);
}

const modeHandler =
  (mode: ModeField): Handler<ActionType> =>
  (state, action) =>
    withMode(state, mode, (action as { value?: unknown }).value === true);

function toggled(list: readonly string[], key: string): readonly string[] {
  return list.includes(key) ? list.filter((entry) => entry !== key) : [...list, key];
}

function sameList(a: readonly string[] | null, b: readonly string[] | null): boolean {
  return a === b || (a !== null && b !== null && a.length === b.length && a.every((entry, i) => entry === b[i]));
}

export const interfaceHandlers: HandlerTable = {
  SELECT: (state, { selection }) => {
    const next = selection && typeof selection.id === "string" ? { kind: selection.kind, id: selection.id } : null;
    const ids = next?.kind === "device" ? [next.id] : NOTHING;
    const same = state.selection?.kind === next?.kind && state.selection?.id === next?.id && sameList(state.selectedDeviceIds, ids);
    return same ? state : { ...state, selection: next, selectedDeviceIds: ids };
  },
  SET_DEVICE_SELECTION: (state, { ids }) => {
    const list = Array.isArray(ids) ? ids.filter((id): id is string => typeof id === "string") : NOTHING;
    const last = list[list.length - 1];
    const same = sameList(state.selectedDeviceIds, list) && (last === undefined ? state.selection === null : state.selection?.kind === "device" && state.selection.id === last);
    return same ? state : { ...state, selectedDeviceIds: list, selection: last === undefined ? null : { kind: "device", id: last } };
  },
  TOGGLE_DEVICE_SELECTION: (state, { id }) => {
    const list = toggled(state.selectedDeviceIds, id);
    const last = list[list.length - 1];
    return { ...state, selectedDeviceIds: list, selection: last === undefined ? null : { kind: "device", id: last } };
  },
  SET_EDIT_MODE: modeHandler("editMode"),
  SET_SIZE_EDIT_MODE: modeHandler("sizeEditMode"),
  SET_PORT_EDIT_MODE: modeHandler("portEditMode"),
  SET_CLICK_CONNECT_MODE: modeHandler("clickConnectMode"),
  SET_MULTI_SELECT_MODE: modeHandler("multiSelectMode"),
  SET_PAN_MODE: modeHandler("panMode"),
  SET_BOUNDARY_PICK_MODE: (state, { value, branchId }) => {
    if (value !== true) return withFields(state, { boundaryPickMode: false, boundaryPickBranchId: null });
    const fields: Partial<ProjectState> = { boundaryPickBranchId: branchId ?? null, boundaryDraft: null };
    for (const field of MODE_FIELDS) fields[field] = field === "boundaryPickMode";
    return withFields(state, fields);
  },
  SET_BOUNDARY_DRAFT: (state, { draft }) => withField(state, "boundaryDraft", draft ?? null),
  SET_DRAWING_EDITOR_TARGET: (state, { target }) => withField(state, "drawingEditorTarget", target ?? null),
  SET_PORT_SHAPE_EDITOR_TYPE: (state, { typeId }) => withField(state, "portShapeEditorTypeId", typeId ?? null),
  // From no filter a key starts a filter of that key alone; removing the last key shows no zone.
  TOGGLE_ZONE_FILTER: (state, { zone }) => (typeof zone === "string" ? withField(state, "zoneFilter", toggled(state.zoneFilter ?? NOTHING, zone)) : state),
  CLEAR_ZONE_FILTER: (state) => withField(state, "zoneFilter", null),
  SET_ZONE_FILTER: (state, { zones }) => {
    const next = Array.isArray(zones) ? zones.filter((zone): zone is string => typeof zone === "string") : null;
    return sameList(state.zoneFilter, next) ? state : { ...state, zoneFilter: next };
  },
  TOGGLE_CABLE_TYPE_VISIBILITY: (state, { cableType }) =>
    typeof cableType === "string" ? withField(state, "hiddenCableTypes", toggled(state.hiddenCableTypes, cableType)) : state,
};
