// What each action means for the rest of the page: the change category that travels with the next
// cloud save, the object a collaborator is told the user is editing, and the permission a
// governance action needs.
import type { Permission } from "../audit/roles";
import { GOVERNANCE_ACTIONS, INTERFACE_ACTIONS, type ActionType, type ProjectAction } from "./actions";

export const CHANGE_CATEGORIES = [
  "devices",
  "connections",
  "racks",
  "electrical_panels",
  "device_layout",
  "cable_routes",
  "project",
  "equipment",
  "commissioning",
  "network",
  "other",
] as const;
export type ChangeCategory = (typeof CHANGE_CATEGORIES)[number];

const FAMILIES: readonly [ChangeCategory | null, readonly ActionType[]][] = [
  [
    "devices",
    [
      "ADD_DEVICE",
      "MOVE_DEVICE",
      "SET_DEVICE_ZONE",
      "SET_DEVICE_SIZE",
      "SET_DEVICE_PART_NUMBER",
      "SET_DEVICE_STYLE",
      "SET_DEVICES_STYLE",
      "PIN_DEVICE_TO_ZONE",
      "UNPIN_DEVICE_FROM_ZONE",
      "ROTATE_DEVICE",
      "SET_DEVICE_PORTS",
      "RENAME_DEVICE",
      "RENAME_ALL_OF_TYPE",
      "REMOVE_DEVICE",
      "REPLACE_DEVICE_TYPE",
      "APPLY_AGENT_BATCH",
    ],
  ],
  ["equipment", ["ADD_KIT_INSTANCE", "REMOVE_KIT_COMPONENT", "REMOVE_KIT_INSTANCE", "DETACH_KIT_COMPONENT", "DUPLICATE_KIT_INSTANCE"]],
  [
    "racks",
    [
      "SET_DEVICE_RACK_SLOT",
      "SET_DEVICE_RACK_COLUMN",
      "SET_DEVICE_CONTAINER",
      "SET_CONTAINER_POSITIONS_BATCH",
      "NORMALIZE_RACK_ASSIGNMENTS",
      "ADD_RACK_ACCESSORY",
      "SET_RACK_ACCESSORY_SLOT",
      "SET_RACK_ACCESSORY_COLUMN",
      "SET_RACK_ACCESSORY_STYLE",
      "REMOVE_RACK_ACCESSORY",
      "UNASSIGN_RACK",
    ],
  ],
  ["electrical_panels", ["SET_DEVICE_DIN_SLOT", "ADD_DIN_ACCESSORY", "RENAME_DIN_ACCESSORY", "REMOVE_DIN_ACCESSORY", "UNASSIGN_DIN_PANEL"]],
  ["device_layout", ["SET_DEVICE_LAYOUT_PLACEMENT", "MOVE_DEVICE_LAYOUT", "ROTATE_DEVICE_LAYOUT", "UNASSIGN_DRAWING"]],
  ["cable_routes", ["SET_CONNECTION_LAYOUT_ROUTE"]],
  [
    "connections",
    [
      "REMAP_PORT_ENDPOINTS",
      "ADD_CONNECTION",
      "ADD_CONNECTION_ENDPOINT",
      "REMOVE_CONNECTION_ENDPOINT",
      "ADD_SPARE_CONNECTION",
      "REPATCH_CONNECTION",
      "REATTACH_CONNECTION",
      "REMOVE_CONNECTION",
      "SET_CONNECTION_CODE",
      "SET_CONNECTION_FIELDS",
      "SET_MANUAL_POINTS",
      "TOGGLE_LOCK",
      "RECOMPUTE_ALL",
      "REMAP_PHYSICAL_CABLE_TYPE",
      "ADD_CABLE_SEGMENT",
      "UPDATE_CABLE_SEGMENT",
      "REMOVE_CABLE_SEGMENT",
      "APPLY_CABLE_SEGMENT_FIELDS",
      "RESTORE_CABLE_SEGMENT_FIELDS",
      "ADD_BRANCH_SEGMENT",
      "UPDATE_BRANCH_SEGMENT",
      "REMOVE_BRANCH_SEGMENT",
      "APPLY_BRANCH_SEGMENT_FIELDS",
      "RESTORE_BRANCH_SEGMENT_FIELDS",
    ],
  ],
  [
    "project",
    [
      "SET_TITLE_BLOCK",
      "SET_CABLE_NUMBERING_MODE",
      "SET_LOCAL_CABLE_TAG_ENABLED",
      "SET_CODE_FORMAT",
      "ADD_CAPTURE_WINDOW",
      "RENAME_CAPTURE_WINDOW",
      "UPDATE_CAPTURE_WINDOW",
      "REMOVE_CAPTURE_WINDOW",
      ...GOVERNANCE_ACTIONS,
    ],
  ],
  [
    "commissioning",
    [
      "SET_DEVICE_COMMISSIONING",
      "COMMISSION_DEVICE",
      "SET_DEVICE_FIELD_DATA",
      "ADD_CABLE_TEST",
      "VERIFY_CABLE",
      "ADD_ISSUE",
      "UPDATE_ISSUE",
      "ADD_ISSUE_COMMENT",
      "REMOVE_ISSUE",
      "ADD_ATTACHMENT",
      "UPDATE_ATTACHMENT",
      "REMOVE_ATTACHMENT",
    ],
  ],
  [
    "network",
    [
      "ADD_NETWORK_INTERFACE",
      "UPDATE_NETWORK_INTERFACE",
      "REMOVE_NETWORK_INTERFACE",
      "ASSIGN_NEXT_IPV4",
      "ADD_SUBNET",
      "UPDATE_SUBNET",
      "REMOVE_SUBNET",
      "SET_SWITCH_PORT",
      "SET_SWITCH_PORTS",
      "UNASSIGN_VLAN",
    ],
  ],
  ["other", ["UNDO", "REDO"]],
  [
    null,
    [
      "UPDATE_DEVICE_POSITIONS_BATCH",
      "ACCEPT_LIVE_PORT_DEFINITIONS",
      "REMOVE_DEVICES_BULK",
      "SET_DEVICE_LAYOUT_SIZE",
      "APPLY_CAD_TRANSACTION",
      "APPLY_DRAWING_REVISION_ALIGNMENT",
      "APPLY_ZONE_WIRING_COPY",
      "SET_CABLE_CODE_TEMPLATE",
      "APPLY_CABLE_CODE_REGENERATION",
      "SET_TRICICLO_BLOCK_SIZE",
      "LOAD_PROJECT",
      ...INTERFACE_ACTIONS,
    ],
  ],
];

/** Every action type with its own change category, or null for none. */
export const ACTION_CATEGORIES: Readonly<Record<ActionType, ChangeCategory | null>> = Object.fromEntries(
  FAMILIES.flatMap(([category, types]) => types.map((type) => [type, category])),
) as Record<ActionType, ChangeCategory | null>;

export const ACTION_TYPES = Object.keys(ACTION_CATEGORIES) as ActionType[];

const STAGE_FIELDS = ["installStatus", "terminationStatus", "labelStatus", "testStatus", "verifyStatus"];

function patchHas(patch: unknown, fields: readonly string[]): boolean {
  return typeof patch === "object" && patch !== null && fields.some((field) => Object.hasOwn(patch, field));
}

/** The categories the action adds to the cloud session's pending ones (none for an unknown type). */
export function actionCategories(action: ProjectAction): ChangeCategory[] {
  switch (action.type) {
    case "SET_DEVICE_STYLE":
      return [patchHas(action.patch, ["commissioningStatus"]) ? "commissioning" : "devices"];
    case "SET_CONNECTION_FIELDS":
      return [patchHas(action.patch, STAGE_FIELDS) ? "commissioning" : "connections"];
    case "APPLY_AGENT_BATCH":
      return ["devices", "connections"];
    default: {
      const category = Object.hasOwn(ACTION_CATEGORIES, action.type) ? ACTION_CATEGORIES[action.type] : null;
      return category ? [category] : [];
    }
  }
}

export interface EditIntentTarget {
  type: "device" | "connection" | "rack" | "electrical_panel";
  id: string;
}

const DEVICE_INTENTS: ReadonlySet<string> = new Set([
  "MOVE_DEVICE",
  "SET_DEVICE_ZONE",
  "SET_DEVICE_SIZE",
  "SET_DEVICE_PART_NUMBER",
  "PIN_DEVICE_TO_ZONE",
  "UNPIN_DEVICE_FROM_ZONE",
  "ROTATE_DEVICE",
  "SET_DEVICE_PORTS",
  "RENAME_DEVICE",
  "SET_DEVICE_RACK_SLOT",
  "SET_DEVICE_RACK_COLUMN",
  "SET_DEVICE_CONTAINER",
  "SET_DEVICE_LAYOUT_PLACEMENT",
  "MOVE_DEVICE_LAYOUT",
  "ROTATE_DEVICE_LAYOUT",
  "SET_DEVICE_DIN_SLOT",
  "SET_DEVICE_COMMISSIONING",
  "COMMISSION_DEVICE",
  "SET_DEVICE_FIELD_DATA",
  "SET_DEVICE_STYLE",
]);

const CONNECTION_INTENTS: ReadonlySet<string> = new Set([
  "ADD_CABLE_TEST",
  "VERIFY_CABLE",
  "REPATCH_CONNECTION",
  "SET_CONNECTION_CODE",
  "SET_MANUAL_POINTS",
  "SET_CONNECTION_LAYOUT_ROUTE",
  "TOGGLE_LOCK",
  "SET_CONNECTION_FIELDS",
]);

const textId = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

/** The existing object this action edits, announced to collaborators; null for none. */
export function editIntentTarget(action: ProjectAction): EditIntentTarget | null {
  const fields = action as unknown as Record<string, unknown>;
  let target: EditIntentTarget | null = null;
  if (DEVICE_INTENTS.has(action.type)) target = { type: "device", id: fields.id as string };
  else if (CONNECTION_INTENTS.has(action.type)) target = { type: "connection", id: fields.id as string };
  else if (action.type === "ADD_RACK_ACCESSORY" || action.type === "SET_RACK_ACCESSORY_SLOT") target = { type: "rack", id: fields.rackId as string };
  else if (action.type === "ADD_DIN_ACCESSORY") target = { type: "electrical_panel", id: fields.dinPanelId as string };
  return target && textId(target.id) ? target : null;
}

/** The permission a governance action needs besides the edit right. */
export const GOVERNANCE_PERMISSIONS: Readonly<Partial<Record<ActionType, Permission>>> = {
  SET_LIFECYCLE: "lifecycle.change",
  ADD_REVISION: "revision.create",
  RESTORE_REVISION: "revision.restore",
  RECORD_AUDIT_EVENT: "members.manage",
  SET_REVISION_NUMBERS: "edit",
};
