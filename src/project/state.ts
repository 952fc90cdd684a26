// The state of the project reducer: the 21 document keys it holds, the memory of detached cables,
// and the interface state of the open editor (selection, schematic modes, filters). Only the
// document keys are ever saved.
import { REDUCER_BUNDLE_KEYS, splitProjectBundle, type ProjectBundle, type ReducerDocument } from "../model/bundle";
import { normalizeProjectBundle, type NormalizeOptions } from "../model/normalize";
import type { DetachedCable } from "../utils/detachedCables";
import type { ZoneFilter } from "../utils/zones";
import { migrateLegacyNetwork } from "../utils/network/legacy";

export type SelectionKind = "device" | "connection" | "libraryType";

export interface Selection {
  kind: SelectionKind;
  id: string;
}

export const MODE_FIELDS = ["editMode", "sizeEditMode", "portEditMode", "clickConnectMode", "boundaryPickMode", "multiSelectMode", "panMode"] as const;
export type ModeField = (typeof MODE_FIELDS)[number];

export interface InterfaceState extends Record<ModeField, boolean> {
  selection: Selection | null;
  selectedDeviceIds: readonly string[];
  boundaryPickBranchId: string | null;
  boundaryDraft: unknown;
  drawingEditorTarget: unknown;
  portShapeEditorTypeId: string | null;
  /** Zone keys shown on the schematic; null shows every zone, an empty list none. */
  zoneFilter: ZoneFilter;
  /** Signal types hidden on the schematic. */
  hiddenCableTypes: readonly string[];
}

export interface ProjectState extends ReducerDocument, InterfaceState {
  detachedCables: readonly DetachedCable[];
}

const NOTHING: readonly never[] = Object.freeze([]);

export function initialInterfaceState(): InterfaceState {
  return {
    selection: null,
    selectedDeviceIds: NOTHING,
    editMode: false,
    sizeEditMode: false,
    portEditMode: false,
    clickConnectMode: false,
    boundaryPickMode: false,
    multiSelectMode: false,
    panMode: false,
    boundaryPickBranchId: null,
    boundaryDraft: null,
    drawingEditorTarget: null,
    portShapeEditorTypeId: null,
    zoneFilter: null,
    hiddenCableTypes: NOTHING,
  };
}

/** The reducer state of a normalised document: its reducer half, nothing selected, no mode on. */
export function projectStateOf(bundle: ProjectBundle): ProjectState {
  return { ...splitProjectBundle(bundle).reducer, ...initialInterfaceState(), detachedCables: NOTHING };
}

/** A stored, downloaded or restored document as reducer state (the catalog stores are hydrated first). */
export function loadProjectState(raw: unknown, options: NormalizeOptions = {}): ProjectState {
  return projectStateOf(normalizeProjectBundle(raw, { migrateLegacyNetwork, ...options }));
}

/** The 21 saved keys of the state. */
export function reducerDocumentOf(state: ProjectState): ReducerDocument {
  const document: Record<string, unknown> = {};
  for (const key of REDUCER_BUNDLE_KEYS) document[key] = state[key];
  return document as unknown as ReducerDocument;
}
