// Every change of the reducer-held half of the project is one of these actions: an upper-case type
// and its payload. The payload of each action type is listed here once; the reducer, the history,
// the category table and the project API all take their types from this map.
import type { AuditContext } from "../audit/events";
import type { LayoutGeometry } from "../stores/layoutStores";
import type { CadDeviceCopy, CadDeviceUpdate, CadStoreLists } from "../stores/cadTransaction";
import type {
  AnyRecord,
  CableCodeTemplate,
  CableSegment,
  CodeFormatPart,
  Connection,
  Point,
  Port,
  RackColumn,
} from "../model/records";
import type { CableNumberingMode } from "../model/bundle";
import type { SegmentField, SegmentFieldValues } from "../utils/cableSegments";
import type { ReplacementRequest } from "../utils/typeReplacement";
import type { Selection } from "./state";

export interface PortEnd {
  deviceId: string;
  portId: string;
}

export interface PositionMove {
  deviceId: string;
  x: number;
  y: number;
  zone?: string | null;
}

/** A cable to be made by a zone wiring copy. */
export interface CableDraft {
  fromDeviceId: string;
  fromPortId: string;
  toDeviceId: string;
  toPortId: string;
  type: string;
  code?: string | null;
  fromZone?: string;
  toZone?: string;
  fromZoneId?: string | null;
  toZoneId?: string | null;
  physicalCableTypeId?: string | null;
}

export interface KitComponentDraft {
  role: string;
  label?: string;
  deviceTypeId: string;
}

export interface AlignmentDeviceUpdate {
  id: string;
  layoutDrawingId?: string | null;
  layoutX?: number | null;
  layoutY?: number | null;
  layoutRotation?: number;
  layoutFloorId?: string | null;
}

export interface RevisionRestore {
  revision: AnyRecord;
  snapshot: unknown;
  preRestore?: AnyRecord | null;
}

export interface AuditEventDraftPayload {
  type: string;
  domain: string;
  target?: AnyRecord | null;
  summary?: string;
  meta?: AnyRecord;
}

type Patch = Readonly<AnyRecord>;
type Stamp = { at: string; by?: unknown };

export interface ActionPayloads {
  // Devices on the schematic.
  ADD_DEVICE: { typeId: string; x: number; y: number; label: string; zone?: string; zoneId?: string | null; id?: string };
  MOVE_DEVICE: { id: string; x: number; y: number; zone?: string | null };
  UPDATE_DEVICE_POSITIONS_BATCH: { moves: readonly PositionMove[] };
  SET_DEVICE_ZONE: { id: string; zone?: string; zoneId?: string | null };
  SET_DEVICE_SIZE: { id: string; width: number; height: number };
  SET_DEVICE_PART_NUMBER: { id: string; partNumber: string };
  SET_DEVICE_STYLE: { id: string; patch: Patch };
  SET_DEVICES_STYLE: { ids: readonly string[]; patch: Patch };
  PIN_DEVICE_TO_ZONE: { id: string; zone: string };
  UNPIN_DEVICE_FROM_ZONE: { id: string; zone: string };
  ROTATE_DEVICE: { id: string; zone?: string | null };
  SET_DEVICE_PORTS: { id: string; ports: readonly Port[] };
  REMAP_PORT_ENDPOINTS: { deviceIds: readonly string[]; oldPortId: string; newPortId: string };
  ACCEPT_LIVE_PORT_DEFINITIONS: { typeId: string; portIds: readonly string[]; livePorts: readonly Port[] };
  RENAME_DEVICE: { id: string; label: string };
  RENAME_ALL_OF_TYPE: { typeId: string; label: string };
  REMOVE_DEVICE: { id: string };
  REMOVE_DEVICES_BULK: { deviceIds: readonly string[] };
  REPLACE_DEVICE_TYPE: { request: ReplacementRequest; deviceId: string };
  // Kits.
  ADD_KIT_INSTANCE: {
    productTypeId: string;
    parentLabel: string;
    components: readonly KitComponentDraft[];
    x: number;
    y: number;
    zone?: string;
    zoneId?: string | null;
    kitInstanceId?: string;
    deviceIds?: readonly string[];
  };
  REMOVE_KIT_COMPONENT: { kitInstanceId: string; deviceId: string };
  REMOVE_KIT_INSTANCE: { kitInstanceId: string; deviceIds: readonly string[] };
  DETACH_KIT_COMPONENT: { kitInstanceId: string; deviceId: string };
  DUPLICATE_KIT_INSTANCE: { kitInstanceId: string; newKitInstanceId?: string; deviceIds?: readonly (string | undefined)[] };
  // Racks.
  SET_DEVICE_RACK_SLOT: { id: string; rackId: string | null; rackPosition?: number | null; rackColumn?: RackColumn | null };
  SET_DEVICE_RACK_COLUMN: { id: string; column: RackColumn };
  SET_DEVICE_CONTAINER: { id: string; containerId: string | null };
  SET_CONTAINER_POSITIONS_BATCH: { moves: readonly { deviceId: string; containerX: number; containerY: number }[] };
  NORMALIZE_RACK_ASSIGNMENTS: Record<never, never>;
  ADD_RACK_ACCESSORY: {
    typeId: string;
    rackId: string | null;
    rackPosition: number | null;
    ru: number;
    label: string;
    rackColumn?: RackColumn | null;
    extra?: Patch;
    id?: string;
  };
  SET_RACK_ACCESSORY_SLOT: { id: string; rackId: string | null; rackPosition?: number | null; rackColumn?: RackColumn | null };
  SET_RACK_ACCESSORY_COLUMN: { id: string; column: RackColumn };
  SET_RACK_ACCESSORY_STYLE: { id: string; patch: Patch };
  REMOVE_RACK_ACCESSORY: { id: string };
  UNASSIGN_RACK: { rackId: string };
  // Electrical panels.
  SET_DEVICE_DIN_SLOT: { id: string; dinPanelId: string | null; row: number | null; moduleStart: number | null };
  ADD_DIN_ACCESSORY: { typeId: string; dinPanelId: string | null; row: number; moduleStart: number; moduleWidth: number; label: string; id?: string };
  RENAME_DIN_ACCESSORY: { id: string; label: string };
  REMOVE_DIN_ACCESSORY: { id: string };
  UNASSIGN_DIN_PANEL: { dinPanelId: string };
  // Floor plan.
  SET_DEVICE_LAYOUT_PLACEMENT: { id: string; drawingId: string | null; x?: number | null; y?: number | null };
  MOVE_DEVICE_LAYOUT: { id: string; x: number; y: number; layoutFloorId?: string | null };
  ROTATE_DEVICE_LAYOUT: { id: string };
  SET_DEVICE_LAYOUT_SIZE: { id: string; widthMm: number | null; heightMm: number | null };
  APPLY_CAD_TRANSACTION: {
    drawingId: string;
    deviceUpdates: readonly CadDeviceUpdate[];
    deviceCopies: readonly CadDeviceCopy[];
    storesBefore: CadStoreLists;
    storesAfter: CadStoreLists;
    gestureId?: string | null;
  };
  UNASSIGN_DRAWING: { drawingId: string };
  APPLY_DRAWING_REVISION_ALIGNMENT: {
    deviceUpdates: readonly AlignmentDeviceUpdate[];
    connectionUpdates: readonly { id: string; layoutRoute: Point[] | null }[];
    nonReducerBefore: LayoutGeometry | null;
    nonReducerAfter: LayoutGeometry | null;
  };
  SET_CONNECTION_LAYOUT_ROUTE: { id: string; points: Point[] | null };
  // Cables.
  ADD_CONNECTION: {
    fromDeviceId: string;
    fromPortId: string;
    toDeviceId: string;
    toPortId: string;
    signalType: string;
    physicalCableTypeId?: string | null;
    code?: string | null;
    id?: string;
  };
  APPLY_ZONE_WIRING_COPY: { connections: readonly CableDraft[] };
  ADD_CONNECTION_ENDPOINT: { connectionId: string; deviceId: string; portId: string };
  REMOVE_CONNECTION_ENDPOINT: { connectionId: string; deviceId: string; portId: string };
  ADD_SPARE_CONNECTION: {
    fromZone: string;
    toZone: string;
    signalType: string;
    fromZoneId?: string | null;
    toZoneId?: string | null;
    quantity: unknown;
    physicalCableTypeId?: string | null;
    codes?: readonly string[] | null;
  };
  REPATCH_CONNECTION: { id: string; end: "from" | "to"; deviceId: string; portId: string; signalType?: string | null };
  REATTACH_CONNECTION: { connection: Connection };
  REMOVE_CONNECTION: { id: string; keep?: PortEnd | null };
  SET_CONNECTION_CODE: { id: string; code: string };
  SET_CONNECTION_FIELDS: { id: string; patch: Patch };
  SET_MANUAL_POINTS: { id: string; points: Point[] | null; zone?: string | null };
  TOGGLE_LOCK: { id: string };
  RECOMPUTE_ALL: Record<never, never>;
  REMAP_PHYSICAL_CABLE_TYPE: { oldId: string; newId: string | null };
  // Segments and branches.
  ADD_CABLE_SEGMENT: { id: string; segment: Partial<CableSegment> };
  UPDATE_CABLE_SEGMENT: { id: string; segmentId: string; patch: Partial<CableSegment> };
  REMOVE_CABLE_SEGMENT: { id: string; segmentId: string };
  APPLY_CABLE_SEGMENT_FIELDS: { id: string; fraction: number; fieldValues: SegmentFieldValues };
  RESTORE_CABLE_SEGMENT_FIELDS: { id: string; fraction: number; fields: readonly SegmentField[] };
  ADD_BRANCH_SEGMENT: { connectionId: string; branchId: string; segment: Partial<CableSegment> };
  UPDATE_BRANCH_SEGMENT: { connectionId: string; branchId: string; segmentId: string; patch: Partial<CableSegment> };
  REMOVE_BRANCH_SEGMENT: { connectionId: string; branchId: string; segmentId: string };
  APPLY_BRANCH_SEGMENT_FIELDS: { connectionId: string; branchId: string; fraction: number; fieldValues: SegmentFieldValues };
  RESTORE_BRANCH_SEGMENT_FIELDS: { connectionId: string; branchId: string; fraction: number; fields: readonly SegmentField[] };
  // Project settings and print areas.
  SET_TITLE_BLOCK: { patch: Patch };
  SET_CABLE_NUMBERING_MODE: { mode: CableNumberingMode; regenerateExisting?: boolean };
  SET_LOCAL_CABLE_TAG_ENABLED: { enabled: boolean };
  SET_CODE_FORMAT: { codeFormat: readonly CodeFormatPart[]; regenerateExisting?: boolean };
  SET_CABLE_CODE_TEMPLATE: { template: CableCodeTemplate | null };
  APPLY_CABLE_CODE_REGENERATION: { plan: AnyRecord };
  SET_TRICICLO_BLOCK_SIZE: { size: number; regenerateExisting?: boolean };
  ADD_CAPTURE_WINDOW: { name: string; x: number; y: number; width: number; height: number; id?: string };
  RENAME_CAPTURE_WINDOW: { id: string; name: string };
  UPDATE_CAPTURE_WINDOW: { id: string; patch: Patch };
  REMOVE_CAPTURE_WINDOW: { id: string };
  // Commissioning.
  SET_DEVICE_COMMISSIONING: { id: string; patch: Patch } & Stamp;
  COMMISSION_DEVICE: { id: string } & Stamp;
  SET_DEVICE_FIELD_DATA: { id: string; patch: Patch } & Stamp;
  ADD_CABLE_TEST: { id: string; record: AnyRecord } & Stamp;
  VERIFY_CABLE: { id: string } & Stamp;
  ADD_ISSUE: { issue: AnyRecord } & Stamp;
  UPDATE_ISSUE: { id: string; patch: Patch } & Stamp;
  ADD_ISSUE_COMMENT: { id: string; comment: { id: string; text: string } } & Stamp;
  REMOVE_ISSUE: { id: string };
  ADD_ATTACHMENT: { attachment: AnyRecord } & Stamp;
  UPDATE_ATTACHMENT: { id: string; patch: Patch };
  REMOVE_ATTACHMENT: { id: string };
  // Network.
  ADD_NETWORK_INTERFACE: { iface: AnyRecord } & Stamp;
  UPDATE_NETWORK_INTERFACE: { id: string; patch: Patch } & Stamp;
  REMOVE_NETWORK_INTERFACE: { id: string };
  ASSIGN_NEXT_IPV4: { id: string; subnetId?: string | null } & Stamp;
  ADD_SUBNET: { subnet: AnyRecord };
  UPDATE_SUBNET: { id: string; patch: Patch };
  REMOVE_SUBNET: { id: string };
  SET_SWITCH_PORT: { deviceId: string; portId: string; patch: Patch };
  SET_SWITCH_PORTS: { entries: readonly { deviceId: string; portId: string; patch: Patch }[] };
  UNASSIGN_VLAN: { vlanId: string };
  // Governance.
  SET_LIFECYCLE: { to: string; note?: string | null };
  RECORD_AUDIT_EVENT: { draft: AuditEventDraftPayload };
  ADD_REVISION: { revision: AnyRecord };
  RESTORE_REVISION: RevisionRestore;
  SET_REVISION_NUMBERS: { numbers: Readonly<Record<string, unknown>> };
  // Interface.
  SELECT: { selection: Selection | null };
  SET_DEVICE_SELECTION: { ids?: readonly string[] | null };
  TOGGLE_DEVICE_SELECTION: { id: string };
  SET_EDIT_MODE: { value: boolean };
  SET_SIZE_EDIT_MODE: { value: boolean };
  SET_PORT_EDIT_MODE: { value: boolean };
  SET_CLICK_CONNECT_MODE: { value: boolean };
  SET_MULTI_SELECT_MODE: { value: boolean };
  SET_PAN_MODE: { value: boolean };
  SET_BOUNDARY_PICK_MODE: { value: boolean; branchId?: string | null };
  SET_BOUNDARY_DRAFT: { draft: unknown };
  SET_DRAWING_EDITOR_TARGET: { target: unknown };
  SET_PORT_SHAPE_EDITOR_TYPE: { typeId: string | null };
  TOGGLE_ZONE_FILTER: { zone: string };
  CLEAR_ZONE_FILTER: Record<never, never>;
  SET_ZONE_FILTER: { zones: readonly string[] | null };
  TOGGLE_CABLE_TYPE_VISIBILITY: { cableType: string };
  // The whole project.
  LOAD_PROJECT: { data: unknown };
  UNDO: Record<never, never>;
  REDO: Record<never, never>;
  APPLY_AGENT_BATCH: { batch: unknown; ids?: unknown; catalogue?: unknown; base?: unknown; proposalId?: string; agentClient?: string };
}

export type ActionType = keyof ActionPayloads;

/** Fields any action may carry: the seed of its audit event ids, and the context the pipeline stamps. */
export interface ActionMeta {
  auditSeed?: string;
  auditContext?: AuditContext;
}

export type ActionOf<T extends ActionType> = { type: T } & ActionPayloads[T] & ActionMeta;
export type ProjectAction = { [T in ActionType]: ActionOf<T> }[ActionType];

/** Never recorded in the history, never audited, allowed without the edit right. */
export const INTERFACE_ACTIONS: ReadonlySet<ActionType> = new Set<ActionType>([
  "SELECT",
  "SET_DEVICE_SELECTION",
  "TOGGLE_DEVICE_SELECTION",
  "SET_EDIT_MODE",
  "SET_SIZE_EDIT_MODE",
  "SET_PORT_EDIT_MODE",
  "SET_CLICK_CONNECT_MODE",
  "SET_BOUNDARY_PICK_MODE",
  "SET_MULTI_SELECT_MODE",
  "SET_PAN_MODE",
  "SET_BOUNDARY_DRAFT",
  "SET_DRAWING_EDITOR_TARGET",
  "SET_PORT_SHAPE_EDITOR_TYPE",
  "TOGGLE_ZONE_FILTER",
  "CLEAR_ZONE_FILTER",
  "SET_ZONE_FILTER",
  "TOGGLE_CABLE_TYPE_VISIBILITY",
]);

/** Lifecycle, revisions and audit records: they take no undo step. */
export const GOVERNANCE_ACTIONS: ReadonlySet<ActionType> = new Set<ActionType>([
  "SET_LIFECYCLE",
  "ADD_REVISION",
  "RESTORE_REVISION",
  "RECORD_AUDIT_EVENT",
  "SET_REVISION_NUMBERS",
]);

export function isInterfaceAction(action: { type: string }): boolean {
  return INTERFACE_ACTIONS.has(action.type as ActionType);
}

export function isGovernanceAction(action: { type: string }): boolean {
  return GOVERNANCE_ACTIONS.has(action.type as ActionType);
}
