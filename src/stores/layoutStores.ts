// The device-layout catalogs of the open project: shared cable routes, traced zones, traced
// floors and junctions (risers between traced floors). Add functions store names as given: the
// layout tools name records themselves, and an unnamed outline is still an outline.
import type { Bounds, DrawingCalibration } from "../drawing/types";
import type { CableRoute, Junction, LayoutFloor, LayoutZone } from "../model/catalogRecords";
import { newId } from "../model/ids";
import type { Point } from "../model/records";
import { createCatalogStore, type StoreChanges } from "./catalogStore";
import { dimensionStore } from "./dimensionStore";
import { drawingsStore } from "./drawingsStore";
import { rackStore } from "./rackStore";

export const cableRouteStore = createCatalogStore<CableRoute>({ name: "deviceLayoutRoutes", entityType: "cable_route" });
export const layoutZoneStore = createCatalogStore<LayoutZone>({ name: "deviceLayoutZones", entityType: "device_layout_zone" });
export const layoutFloorStore = createCatalogStore<LayoutFloor>({ name: "deviceLayoutFloors", entityType: "device_layout_floor" });
export const junctionStore = createCatalogStore<Junction>({ name: "deviceLayoutJunctions", entityType: "device_layout_junction" });

export const setCableRoutes = cableRouteStore.hydrate;
export const getCableRoutes = cableRouteStore.get;
export const setLayoutZones = layoutZoneStore.hydrate;
export const getLayoutZones = layoutZoneStore.get;
export const setLayoutFloors = layoutFloorStore.hydrate;
export const getLayoutFloors = layoutFloorStore.get;
export const setJunctions = junctionStore.hydrate;
export const getJunctions = junctionStore.get;

/** New geometry of one outline or route (drawing revision alignment, its undo and redo). */
export interface ShapeMove {
  id: string;
  drawingId: string;
  points: readonly Point[];
}

export type JunctionPoint = Junction["points"][number];

// Next colours are chosen by counting, so deleting a record can repeat a colour; that is fine.
export const LAYOUT_ZONE_COLORS = ["#38bdf8", "#f472b6", "#facc15", "#4ade80", "#f97316", "#a78bfa", "#2dd4bf", "#fb7185"] as const;
export const LAYOUT_FLOOR_COLORS = ["#facc15", "#38bdf8", "#f472b6", "#4ade80", "#f97316", "#a78bfa"] as const;
export const JUNCTION_COLORS = ["#f97316", "#a78bfa", "#4ade80", "#38bdf8", "#f472b6", "#facc15"] as const;

function paletteEntry(palette: readonly string[], count: number): string {
  return palette[count % palette.length]!;
}

function shapeMoves(moves: readonly ShapeMove[]) {
  return moves.map(({ id, drawingId, points }) => ({ id, fields: { drawingId, points: [...points] } }));
}

// Shared cable routes.

export function addCableRoute(route: {
  drawingId: string;
  name: string;
  points: readonly Point[];
  fromZone: string;
  toZone: string;
  signalTypes?: readonly string[];
}): string {
  const { drawingId, name, points, fromZone, toZone, signalTypes = [] } = route;
  return cableRouteStore.add({ id: newId("cableRoute"), drawingId, name, points: [...points], fromZone, toZone, signalTypes: [...signalTypes] });
}

export function renameCableRoute(id: string, name: string): void {
  cableRouteStore.patch(id, { name });
}

export function setCableRoutePoints(id: string, points: Point[]): void {
  cableRouteStore.patch(id, { points });
}

export function setCableRouteZones(id: string, fromZone: string, toZone: string): void {
  cableRouteStore.patch(id, { fromZone, toZone });
}

export function setCableRouteSignalTypes(id: string, signalTypes: string[]): void {
  cableRouteStore.patch(id, { signalTypes });
}

export function moveCableRoutes(moves: readonly ShapeMove[]): void {
  cableRouteStore.patchMany(shapeMoves(moves));
}

export function applyCableRouteChanges(changes: StoreChanges<CableRoute>): void {
  cableRouteStore.applyChanges(changes);
}

export function removeCableRoute(id: string): void {
  cableRouteStore.remove(id);
}

// Traced zones.

export function addLayoutZone(zone: {
  drawingId: string;
  name: string;
  points: readonly Point[];
  color: string;
  zone?: string;
  floorId?: string | null;
}): string {
  const { drawingId, name, points, color } = zone;
  return layoutZoneStore.add({ id: newId("layoutZone"), drawingId, name, points: [...points], color, zone: zone.zone ?? "", floorId: zone.floorId ?? null });
}

export function renameLayoutZone(id: string, name: string): void {
  layoutZoneStore.patch(id, { name });
}

export function setLayoutZonePoints(id: string, points: Point[]): void {
  layoutZoneStore.patch(id, { points });
}

export function setLayoutZoneColor(id: string, color: string): void {
  layoutZoneStore.patch(id, { color });
}

/** Links the traced zone to a project zone by name (empty: none). */
export function setLayoutZoneZone(id: string, zone: string): void {
  layoutZoneStore.patch(id, { zone });
}

export function moveLayoutZones(moves: readonly ShapeMove[]): void {
  layoutZoneStore.patchMany(shapeMoves(moves));
}

export function applyLayoutZoneChanges(changes: StoreChanges<LayoutZone>): void {
  layoutZoneStore.applyChanges(changes);
}

export function removeLayoutZone(id: string): void {
  layoutZoneStore.remove(id);
}

export function nextLayoutZoneColor(drawingId: string): string {
  return paletteEntry(LAYOUT_ZONE_COLORS, layoutZoneStore.get().filter((zone) => zone.drawingId === drawingId).length);
}

// Traced floors.

export function addLayoutFloor(floor: {
  drawingId: string;
  name: string;
  points: readonly Point[];
  color: string;
  floorRefId?: string | null;
  elevationM?: number | null;
}): string {
  const { drawingId, name, points, color } = floor;
  return layoutFloorStore.add({
    id: newId("layoutFloor"),
    drawingId,
    name,
    points: [...points],
    color,
    floorRefId: floor.floorRefId ?? null,
    elevationM: floor.elevationM ?? null,
  });
}

export function renameLayoutFloor(id: string, name: string): void {
  layoutFloorStore.patch(id, { name });
}

export function setLayoutFloorColor(id: string, color: string): void {
  layoutFloorStore.patch(id, { color });
}

export function setLayoutFloorPoints(id: string, points: Point[]): void {
  layoutFloorStore.patch(id, { points });
}

/** Links the traced floor to a project floor (null: none). */
export function setLayoutFloorRef(id: string, floorRefId: string | null): void {
  layoutFloorStore.patch(id, { floorRefId });
}

export function setLayoutFloorElevation(id: string, elevationM: number | null): void {
  layoutFloorStore.patch(id, { elevationM });
}

export function moveLayoutFloors(moves: readonly ShapeMove[]): void {
  layoutFloorStore.patchMany(shapeMoves(moves));
}

export function applyLayoutFloorChanges(changes: StoreChanges<LayoutFloor>): void {
  layoutFloorStore.applyChanges(changes);
}

export function removeLayoutFloor(id: string): void {
  layoutFloorStore.remove(id);
}

export function nextLayoutFloorColor(drawingId: string): string {
  return paletteEntry(LAYOUT_FLOOR_COLORS, layoutFloorStore.get().filter((floor) => floor.drawingId === drawingId).length);
}

/** Even-odd ray test. */
export function polygonContains(polygon: readonly Point[], point: Point): boolean {
  let inside = false;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i, i += 1) {
    const a = polygon[i]!;
    const b = polygon[j]!;
    if (a.y > point.y !== b.y > point.y && point.x < ((b.x - a.x) * (point.y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

/** The first traced floor of the drawing (store order, at least 3 points) that contains the point. */
export function layoutFloorAt(point: Point, drawingId: string): string | null {
  const floor = layoutFloorStore
    .get()
    .find((candidate) => candidate.drawingId === drawingId && candidate.points.length >= 3 && polygonContains(candidate.points, point));
  return floor?.id ?? null;
}

// Junctions: at most one point per traced floor.

export function addJunction(junction: { name: string; color: string; floorId: string; x: number; y: number }): string {
  const { name, color, floorId, x, y } = junction;
  return junctionStore.add({ id: newId("junction"), name, color, points: [{ floorId, x, y }] });
}

export function renameJunction(id: string, name: string): void {
  junctionStore.patch(id, { name });
}

export function setJunctionColor(id: string, color: string): void {
  junctionStore.patch(id, { color });
}

/** Replaces the junction's point on that floor (the new point goes last). */
export function setJunctionPoint(id: string, floorId: string, x: number, y: number): void {
  junctionStore.update(id, (junction) => ({
    ...junction,
    points: [...junction.points.filter((point) => point.floorId !== floorId), { floorId, x, y }],
  }));
}

/** Drops the junction's point on that floor; a junction left without points is removed. */
export function removeJunctionPoint(id: string, floorId: string): void {
  const junction = junctionStore.find(id);
  if (!junction || !junction.points.some((point) => point.floorId === floorId)) return;
  const points = junction.points.filter((point) => point.floorId !== floorId);
  if (points.length === 0) junctionStore.remove(id);
  else junctionStore.patch(id, { points });
}

export function setJunctionPoints(moves: readonly { id: string; points: readonly JunctionPoint[] }[]): void {
  junctionStore.patchMany(moves.map(({ id, points }) => ({ id, fields: { points: [...points] } })));
}

export function applyJunctionChanges(changes: StoreChanges<Junction>): void {
  junctionStore.applyChanges(changes);
}

export function removeJunction(id: string): void {
  junctionStore.remove(id);
}

export function nextJunctionColor(): string {
  return paletteEntry(JUNCTION_COLORS, junctionStore.get().length);
}

/** Layout geometry on both sides of a drawing revision alignment or a rescale of a drawing. */
export interface LayoutGeometry {
  zones: readonly ShapeMove[];
  floors: readonly ShapeMove[];
  routes: readonly ShapeMove[];
  junctions: readonly { id: string; points: readonly JunctionPoint[] }[];
  /** Rack centres (a rescale moves the racks placed on the drawing). */
  racks?: readonly { id: string; layoutX: number | null; layoutY: number | null }[];
  dimensions?: readonly { id: string; a: Point; b: Point; offset: number }[];
  /** The crop and calibration of drawings (with the scale the calibration gives). */
  drawings?: readonly { id: string; crop: Bounds | null; calibration: DrawingCalibration | null; scale: number | null }[];
}

/** Whether applying this side changes any store. */
export function layoutGeometryChangesStores(geometry: LayoutGeometry | null | undefined): boolean {
  if (!geometry) return false;
  return [geometry.zones, geometry.floors, geometry.routes, geometry.junctions, geometry.racks, geometry.dimensions, geometry.drawings].some(
    (list) => Array.isArray(list) && list.length > 0,
  );
}

/** Writes one side back into the stores (undo writes "before", redo "after"). */
export function applyLayoutGeometry(geometry: LayoutGeometry): void {
  moveLayoutZones(geometry.zones ?? []);
  moveLayoutFloors(geometry.floors ?? []);
  moveCableRoutes(geometry.routes ?? []);
  setJunctionPoints(geometry.junctions ?? []);
  if (geometry.racks?.length) rackStore.patchMany(geometry.racks.map(({ id, layoutX, layoutY }) => ({ id, fields: { layoutX, layoutY } })));
  if (geometry.dimensions?.length) dimensionStore.patchMany(geometry.dimensions.map(({ id, a, b, offset }) => ({ id, fields: { a: { ...a }, b: { ...b }, offset } })));
  if (geometry.drawings?.length) drawingsStore.patchMany(geometry.drawings.map(({ id, crop, calibration, scale }) => ({ id, fields: { crop, calibration, scale } })));
}
