// A new device record with the defaults every way of adding one shares (the editor, kits, agent
// batches): the given type, position, label and zone, placed nowhere else.
import { newId } from "./ids";
import type { Device } from "./records";

/** A device as the add action makes it: the given type, position, label and zone, placed nowhere else. */
export function newDevice(fields: { id?: string; typeId: string; label: string; x: number; y: number; zone?: string; zoneId?: string | null }): Device {
  return {
    id: fields.id ?? newId("device"),
    typeId: fields.typeId,
    label: fields.label,
    x: fields.x,
    y: fields.y,
    rotation: 0,
    zone: fields.zone ?? "",
    zoneId: fields.zoneId ?? null,
    extraZones: [],
    extraRotations: {},
    extraPositions: {},
    onSchematic: true,
    rackId: null,
    rackPosition: null,
    rackColumn: "full",
    containerId: null,
    dinPanelId: null,
    dinPanelRow: null,
    dinPanelModuleStart: null,
    layoutDrawingId: null,
    layoutX: null,
    layoutY: null,
    layoutRotation: 0,
    layoutFloorId: null,
    layoutWidthMm: null,
    layoutHeightMm: null,
    commissioningStatus: "",
  };
}
