// The placement operations of the floor plan: each issues the calls its row of the model asks for
// and answers what becomes selected. Devices change through the project API; racks move as CAD
// transactions (one undo step each, a drag one step under its gesture id); traced records through
// their stores.
import { mmPerUnit } from "../drawing/drawingRecord";
import type { Drawing } from "../drawing/types";
import type { Rack } from "../model/catalogRecords";
import type { Point } from "../model/records";
import { collectCadGeometry, commitCadTransaction, createCadTransaction, recordCadDeviceUpdate, recordCadUpsert } from "../stores/cadTransaction";
import { removeDrawing } from "../stores/drawingsStore";
import {
  addCableRoute,
  addJunction,
  addLayoutFloor,
  addLayoutZone,
  getLayoutFloors,
  layoutFloorAt,
  nextJunctionColor,
  nextLayoutFloorColor,
  nextLayoutZoneColor,
  setCableRoutePoints,
  setJunctionPoint,
  setLayoutFloorPoints,
  setLayoutZonePoints,
} from "../stores/layoutStores";
import { getRacks, rackStore } from "../stores/rackStore";
import { hasPlanPosition, rackFootprintSize, type LayoutPort } from "../utils/deviceLayoutCable";
import type { LayoutApi } from "./api";
import type { PlanRect } from "./geometry";

/** The record that becomes selected (the view keeps one selection per kind). */
export type PlacementSelection = { kind: "rack" | "junction" | "zone" | "floor" | "route"; id: string } | null;

const deviceOf = (api: LayoutApi, id: string) => api.devices.find((device) => device.id === id);

/** A floor id that names a traced floor of that drawing. */
function isFloorOf(floorId: unknown, drawingId: string): boolean {
  return typeof floorId === "string" && getLayoutFloors().some((floor) => floor.id === floorId && floor.drawingId === drawingId);
}

/**
 * Drops the device at p: the anchor goes there (the rotation stays), and the traced floor under p
 * becomes its floor. Outside every floor a floor of this drawing stays, but a floor of another
 * drawing goes: it would mix two drawings' coordinates in lengths between floors.
 */
export function placeDevice(api: LayoutApi, deviceId: string, drawingId: string, p: Point): PlacementSelection {
  const device = deviceOf(api, deviceId);
  api.setDeviceLayoutPlacement(deviceId, drawingId, p.x, p.y);
  const floor = layoutFloorAt(p, drawingId);
  if (floor !== null) api.setDeviceStyle(deviceId, { layoutFloorId: floor });
  else if (device && typeof device.layoutFloorId === "string" && !isFloorOf(device.layoutFloorId, drawingId)) api.setDeviceStyle(deviceId, { layoutFloorId: null });
  return null;
}

/** One pointer move of a device drag; the floor is written only when it changes (leaving every floor writes null). */
export function dragDevice(api: LayoutApi, deviceId: string, drawingId: string, x: number, y: number): void {
  const device = deviceOf(api, deviceId);
  const floor = layoutFloorAt({ x, y }, drawingId);
  if (floor !== ((device?.layoutFloorId as string | null | undefined) ?? null)) api.moveDeviceLayout(deviceId, x, y, floor);
  else api.moveDeviceLayout(deviceId, x, y);
}

export function rotateDevice90(api: LayoutApi, deviceId: string): void {
  api.rotateDeviceLayout(deviceId);
}

/** "✕ Rimuovi dal disegno": unplaced, off its floor, rotation reset. */
export function removeDeviceFromDrawing(api: LayoutApi, deviceId: string): void {
  api.setDeviceLayoutPlacement(deviceId, null);
}

/** A new plan size in drawing units: real millimetres on a calibrated drawing, else the schematic size. */
export function resizeDevice(api: LayoutApi, deviceId: string, drawing: Pick<Drawing, "scale" | "units">, width: number, height: number): void {
  const scale = mmPerUnit(drawing);
  if (scale !== null) api.setDeviceLayoutSize(deviceId, width * scale, height * scale);
  else api.setDeviceSize(deviceId, width, height);
}

/** Moves the pin of one signal type along the outline. */
export function movePin(api: LayoutApi, deviceId: string, signalType: string, pin: LayoutPort): void {
  const device = deviceOf(api, deviceId);
  const current = device && typeof device.layoutPorts === "object" && device.layoutPorts !== null ? (device.layoutPorts as Record<string, unknown>) : {};
  api.setDeviceStyle(deviceId, { layoutPorts: { ...current, [signalType]: { side: pin.side, offset: pin.offset } } });
}

function rackItem(rack: Rack, drawing: Drawing, centre: Point) {
  const { width, height } = rackFootprintSize(drawing);
  const geometry: PlanRect = { x: centre.x - width / 2, y: centre.y - height / 2, width, height, rotation: 0, mirrorX: false, mirrorY: false, depth: null };
  return { item: { kind: "rack" as const, id: rack.id, geometry, ref: rack }, geometry };
}

/** Writes the rack's centre and puts its devices there, on its drawing; one transaction (merged under a gesture id). */
function writeRack(api: LayoutApi, rack: Rack, drawing: Drawing, centre: Point, gestureId: string | null): boolean {
  const tx = createCadTransaction();
  collectCadGeometry(tx, [rackItem(rack, drawing, centre)], { drawing, devices: api.devices });
  return commitCadTransaction(tx, api.applyCadTransaction, drawing.id, gestureId);
}

/** Places the rack at p with its devices, as one undo step; the rack becomes selected. */
export function placeRack(api: LayoutApi, rackId: string, drawing: Drawing, p: Point): PlacementSelection {
  const rack = rackStore.find(rackId);
  if (!rack) return null;
  writeRack(api, rack, drawing, p, null);
  return { kind: "rack", id: rackId };
}

/** One pointer move of a rack drag: a CAD move of the rack item under the drag's gesture id. */
export function dragRack(api: LayoutApi, rackId: string, drawing: Drawing, centre: Point, gestureId: string): void {
  const rack = rackStore.find(rackId);
  if (!rack || rack.layoutDrawingId !== drawing.id) return;
  writeRack(api, rack, drawing, centre, gestureId);
}

/** Takes the rack and its devices off the drawing, as one undo step. */
export function removeRackFromDrawing(api: LayoutApi, rackId: string): boolean {
  const rack = getRacks().find((entry) => entry.id === rackId);
  if (!rack || typeof rack.layoutDrawingId !== "string") return false;
  const tx = createCadTransaction();
  recordCadUpsert(tx, "rack", { ...rack, layoutDrawingId: null, layoutX: null, layoutY: null });
  for (const device of api.devices) if (device.rackId === rackId && device.layoutDrawingId != null) recordCadDeviceUpdate(tx, { id: device.id, unplace: true });
  return commitCadTransaction(tx, api.applyCadTransaction, rack.layoutDrawingId, null);
}

/** A new junction at p, only inside a traced floor; it becomes selected. */
export function addJunctionAt(name: string, drawingId: string, p: Point): PlacementSelection {
  const floorId = layoutFloorAt(p, drawingId);
  if (floorId === null) return null;
  return { kind: "junction", id: addJunction({ name, color: nextJunctionColor(), floorId, x: p.x, y: p.y }) };
}

/** The junction's point on the traced floor under p (replacing one there), only inside a floor. */
export function addJunctionPointAt(junctionId: string, drawingId: string, p: Point): PlacementSelection {
  const floorId = layoutFloorAt(p, drawingId);
  if (floorId === null) return null;
  setJunctionPoint(junctionId, floorId, p.x, p.y);
  return { kind: "junction", id: junctionId };
}

export function saveTracedZone(zone: { drawingId: string; name: string; points: readonly Point[]; zone?: string; floorId?: string | null }): PlacementSelection {
  const floorId = zone.floorId || (zone.points[0] ? layoutFloorAt(zone.points[0], zone.drawingId) : null);
  const id = addLayoutZone({ drawingId: zone.drawingId, name: zone.name, points: zone.points, color: nextLayoutZoneColor(zone.drawingId), zone: zone.zone ?? "", floorId });
  return { kind: "zone", id };
}

/** Saves the floor, then gives it to every device placed inside it (outside placed racks) whose floor differs. */
export function saveTracedFloor(api: LayoutApi, floor: { drawingId: string; name: string; points: readonly Point[]; floorRefId?: string | null }): PlacementSelection {
  const devices = api.devices;
  const id = addLayoutFloor({ drawingId: floor.drawingId, name: floor.name, points: floor.points, color: nextLayoutFloorColor(floor.drawingId), floorRefId: floor.floorRefId ?? null });
  const placedRacks = new Set(getRacks().filter((rack) => rack.layoutDrawingId === floor.drawingId && typeof rack.layoutX === "number").map((rack) => rack.id));
  for (const device of devices) {
    if (device.layoutDrawingId !== floor.drawingId || !hasPlanPosition(device)) continue;
    if (typeof device.rackId === "string" && placedRacks.has(device.rackId)) continue;
    const found = layoutFloorAt({ x: device.layoutX as number, y: device.layoutY as number }, floor.drawingId);
    if (found !== null && found !== (device.layoutFloorId ?? null)) api.setDeviceStyle(device.id, { layoutFloorId: found });
  }
  return { kind: "floor", id };
}

export function saveSharedRoute(route: { drawingId: string; name: string; points: readonly Point[]; fromZone: string; toZone: string; signalTypes?: readonly string[] }): PlacementSelection {
  return { kind: "route", id: addCableRoute(route) };
}

/** Vertex edits outside the CAD tools (the layout wizard): straight to the store. */
export function setShapePoints(kind: "zone" | "floor" | "route", id: string, points: Point[]): void {
  if (kind === "zone") setLayoutZonePoints(id, points);
  else if (kind === "floor") setLayoutFloorPoints(id, points);
  else setCableRoutePoints(id, points);
}

/** A cable's route on the plan; null removes it. */
export function setCableRoute(api: LayoutApi, connectionId: string, points: Point[] | null): void {
  api.setConnectionLayoutRoute(connectionId, points);
}

/**
 * After the confirmation: the drawing's devices are unplaced (and lose their floor), then the
 * drawing goes. Its traced records, dimensions and placed racks stay in their stores.
 */
export function deleteDrawing(api: LayoutApi, drawingId: string): void {
  api.unassignDrawing(drawingId);
  removeDrawing(drawingId);
}
