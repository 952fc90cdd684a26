// Revision alignment: the similarity transform that carries two picked points of one drawing onto
// their matches on another, and what it moves of the content placed on the first (devices, cable
// routes, traced zones and floors, shared routes, junction points).
import { translate } from "../i18n";
import { pointInPolygon } from "../library/portGeometry";
import type { CableRoute, Junction, LayoutFloor, LayoutZone } from "../model/catalogRecords";
import type { Connection, Device, Point } from "../model/records";
import { unitToMetres } from "./drawingRecord";

export interface SimilarityTransform {
  scale: number;
  rotationRad: number;
  translationX: number;
  translationY: number;
}

export type SolveResult = { ok: true; transform: SimilarityTransform } | { ok: false; reason: "old-points-too-close" | "new-points-too-close" };

const TOO_CLOSE = 0.000001;

export function solveFailureText(reason: "old-points-too-close" | "new-points-too-close"): string {
  return reason === "old-points-too-close"
    ? translate("I punti A/B sul disegno originale sono troppo vicini tra loro: sceglili più distanti.")
    : translate("I punti A'/B' sul nuovo disegno sono troppo vicini tra loro: sceglili più distanti.");
}

/** The transform taking A onto A′ and B onto B′ (v / u as complex numbers gives scale and turn). */
export function solveSimilarityTransform(a: Point, b: Point, a2: Point, b2: Point): SolveResult {
  const ux = b.x - a.x;
  const uy = b.y - a.y;
  const vx = b2.x - a2.x;
  const vy = b2.y - a2.y;
  const uu = ux * ux + uy * uy;
  if (Math.sqrt(uu) < TOO_CLOSE) return { ok: false, reason: "old-points-too-close" };
  if (Math.hypot(vx, vy) < TOO_CLOSE) return { ok: false, reason: "new-points-too-close" };
  const re = (vx * ux + vy * uy) / uu;
  const im = (vy * ux - vx * uy) / uu;
  const scale = Math.hypot(re, im);
  const rotationRad = Math.atan2(im, re);
  const cos = Math.cos(rotationRad);
  const sin = Math.sin(rotationRad);
  return {
    ok: true,
    transform: {
      scale,
      rotationRad,
      translationX: a2.x - scale * (a.x * cos - a.y * sin),
      translationY: a2.y - scale * (a.x * sin + a.y * cos),
    },
  };
}

export function applySimilarity(point: Point, t: SimilarityTransform): Point {
  const cos = Math.cos(t.rotationRad);
  const sin = Math.sin(t.rotationRad);
  return {
    x: t.scale * (point.x * cos - point.y * sin) + t.translationX,
    y: t.scale * (point.x * sin + point.y * cos) + t.translationY,
  };
}

export function applySimilarityToPoints(points: readonly Point[], t: SimilarityTransform): Point[] {
  return points.map((point) => applySimilarity(point, t));
}

/** How far the transformed C lands from C′, in target drawing units. */
export function checkPointError(c: Point, c2: Point, t: SimilarityTransform): number {
  const moved = applySimilarity(c, t);
  return Math.hypot(moved.x - c2.x, moved.y - c2.y);
}

/** The check error as shown: millimetres on a calibrated target, else drawing units ("px"), one decimal. */
export function formatCheckPointError(error: number, target: { scale: number | null; units: string }): string {
  if (typeof target.scale === "number" && Number.isFinite(target.scale) && target.scale > 0) {
    return `${(error * target.scale * unitToMetres(target.units) * 1000).toFixed(1)} mm`;
  }
  return `${error.toFixed(1)} px`;
}

export const ALIGNMENT_CATEGORIES = ["devices", "zones", "routes", "junctions", "floors"] as const;
export type AlignmentCategory = (typeof ALIGNMENT_CATEGORIES)[number];

export interface AlignmentCounts {
  devices: number;
  zones: number;
  /** Shared routes plus cable routes. */
  routes: number;
  junctions: number;
  floors: number;
}

export interface LayoutLists {
  devices: readonly Device[];
  connections: readonly Connection[];
  zones: readonly LayoutZone[];
  floors: readonly LayoutFloor[];
  junctions: readonly Junction[];
  routes: readonly CableRoute[];
}

export interface DrawingContent {
  devices: Device[];
  connections: Connection[];
  zones: LayoutZone[];
  floors: LayoutFloor[];
  routes: CableRoute[];
  junctions: Junction[];
  counts: AlignmentCounts;
}

function routeOf(connection: Connection): Point[] | null {
  return Array.isArray(connection.layoutRoute) ? connection.layoutRoute : null;
}

export function collectDrawingContent(drawingId: string, lists: LayoutLists): DrawingContent {
  const devices = lists.devices.filter((device) => device.layoutDrawingId === drawingId);
  const deviceIds = new Set(devices.map((device) => device.id));
  const connections = lists.connections.filter(
    (connection) =>
      (routeOf(connection)?.length ?? 0) > 2 &&
      connection.fromDeviceId !== null &&
      connection.toDeviceId !== null &&
      deviceIds.has(connection.fromDeviceId) &&
      deviceIds.has(connection.toDeviceId),
  );
  const zones = lists.zones.filter((zone) => zone.drawingId === drawingId);
  const floors = lists.floors.filter((floor) => floor.drawingId === drawingId);
  const routes = lists.routes.filter((route) => route.drawingId === drawingId);
  const floorIds = new Set(floors.map((floor) => floor.id));
  const junctions = lists.junctions.filter((junction) => Array.isArray(junction.points) && junction.points.some((point) => floorIds.has(point.floorId)));
  return {
    devices,
    connections,
    zones,
    floors,
    routes,
    junctions,
    counts: { devices: devices.length, zones: zones.length, routes: routes.length + connections.length, junctions: junctions.length, floors: floors.length },
  };
}

export interface ShapeUpdate {
  id: string;
  drawingId: string;
  points: Point[];
}

export interface JunctionUpdate {
  id: string;
  points: Junction["points"];
}

export interface DeviceAlignmentUpdate {
  id: string;
  layoutDrawingId: string;
  layoutX: number;
  layoutY: number;
  layoutRotation: number;
  layoutFloorId: string | null;
}

export interface AlignmentUpdates {
  deviceUpdates: DeviceAlignmentUpdate[];
  connectionUpdates: { id: string; layoutRoute: Point[] }[];
  zoneUpdates: ShapeUpdate[];
  floorUpdates: ShapeUpdate[];
  routeUpdates: ShapeUpdate[];
  junctionUpdates: JunctionUpdate[];
  counts: AlignmentCounts;
}

export interface AlignmentInput extends LayoutLists {
  sourceDrawingId: string;
  targetDrawingId: string;
  transform: SimilarityTransform;
  selectedCategories: ReadonlySet<AlignmentCategory> | readonly AlignmentCategory[];
}

/** Degrees reduced into [0, 360). */
function normalizeDegrees(degrees: number): number {
  const reduced = degrees % 360;
  const positive = reduced < 0 ? reduced + 360 : reduced;
  // Float error can leave 360 itself (or -0) after the reduction.
  return positive >= 360 || Object.is(positive, -0) ? 0 : positive;
}

export function buildAlignmentUpdates(input: AlignmentInput): AlignmentUpdates {
  const { sourceDrawingId, targetDrawingId, transform } = input;
  const selected = new Set(input.selectedCategories);
  const content = collectDrawingContent(sourceDrawingId, input);
  const move = (points: readonly Point[]) => applySimilarityToPoints(points, transform);
  const shapes = (list: readonly { id: string; points: Point[] }[]): ShapeUpdate[] =>
    list.map((shape) => ({ id: shape.id, drawingId: targetDrawingId, points: move(Array.isArray(shape.points) ? shape.points : []) }));

  const floorUpdates = selected.has("floors") ? shapes(content.floors) : [];
  // A device lands on the first traced floor containing it: the moved floors first, then those already on the target.
  const candidateFloors = [
    ...floorUpdates,
    ...input.floors.filter((floor) => floor.drawingId === targetDrawingId).map((floor) => ({ id: floor.id, points: Array.isArray(floor.points) ? floor.points : [] })),
  ].filter((floor) => floor.points.length >= 3);
  const floorAt = (point: Point) => candidateFloors.find((floor) => pointInPolygon(point, floor.points))?.id ?? null;

  const degrees = (transform.rotationRad * 180) / Math.PI;
  const deviceUpdates = selected.has("devices")
    ? content.devices.map((device) => {
        const to = applySimilarity({ x: Number(device.layoutX ?? 0), y: Number(device.layoutY ?? 0) }, transform);
        const rotation = typeof device.layoutRotation === "number" ? device.layoutRotation : 0;
        return { id: device.id, layoutDrawingId: targetDrawingId, layoutX: to.x, layoutY: to.y, layoutRotation: normalizeDegrees(rotation + degrees), layoutFloorId: floorAt(to) };
      })
    : [];

  const sourceFloorIds = new Set(content.floors.map((floor) => floor.id));
  return {
    deviceUpdates,
    connectionUpdates: selected.has("routes") ? content.connections.map((connection) => ({ id: connection.id, layoutRoute: move(routeOf(connection) ?? []) })) : [],
    zoneUpdates: selected.has("zones") ? shapes(content.zones) : [],
    floorUpdates,
    routeUpdates: selected.has("routes") ? shapes(content.routes) : [],
    // Junction points follow the source's floors whether or not the floors themselves move.
    junctionUpdates: selected.has("junctions")
      ? content.junctions.map((junction) => ({
          id: junction.id,
          points: junction.points.map((point) => (sourceFloorIds.has(point.floorId) ? { ...point, ...applySimilarity(point, transform) } : point)),
        }))
      : [],
    counts: content.counts,
  };
}

export interface AlignmentGeometry {
  zones: ShapeUpdate[];
  floors: ShapeUpdate[];
  routes: ShapeUpdate[];
  junctions: JunctionUpdate[];
}

/** The four stores' side of the action: the records as they are now, one per update, and the updates. */
export function alignmentSnapshots(
  updates: AlignmentUpdates,
  lists: Pick<LayoutLists, "zones" | "floors" | "routes" | "junctions">,
): { nonReducerBefore: AlignmentGeometry; nonReducerAfter: AlignmentGeometry } {
  const before = <T extends { id: string }, R>(records: readonly T[], wanted: readonly { id: string }[], copy: (record: T) => R): R[] => {
    const byId = new Map(records.map((record) => [record.id, record]));
    return wanted.flatMap((update) => {
      const record = byId.get(update.id);
      return record ? [copy(record)] : [];
    });
  };
  const shape = (record: { id: string; drawingId: string; points: Point[] }): ShapeUpdate => ({
    id: record.id,
    drawingId: record.drawingId,
    points: record.points.map((point) => ({ ...point })),
  });
  return {
    nonReducerBefore: {
      zones: before(lists.zones, updates.zoneUpdates, shape),
      floors: before(lists.floors, updates.floorUpdates, shape),
      routes: before(lists.routes, updates.routeUpdates, shape),
      junctions: before(lists.junctions, updates.junctionUpdates, (record) => ({ id: record.id, points: record.points.map((point) => ({ ...point })) })),
    },
    nonReducerAfter: { zones: updates.zoneUpdates, floors: updates.floorUpdates, routes: updates.routeUpdates, junctions: updates.junctionUpdates },
  };
}

/** The records an alignment touches, as cloud entities, for the presence check before applying. */
export function alignmentAffectedRecords(updates: AlignmentUpdates): { type: string; id: string }[] {
  return [
    ...updates.deviceUpdates.map(({ id }) => ({ type: "device", id })),
    ...updates.connectionUpdates.map(({ id }) => ({ type: "connection", id })),
    ...updates.zoneUpdates.map(({ id }) => ({ type: "device_layout_zone", id })),
    ...updates.floorUpdates.map(({ id }) => ({ type: "device_layout_floor", id })),
    ...updates.routeUpdates.map(({ id }) => ({ type: "cable_route", id })),
    ...updates.junctionUpdates.map(({ id }) => ({ type: "device_layout_junction", id })),
  ];
}
