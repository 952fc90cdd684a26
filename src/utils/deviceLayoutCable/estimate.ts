// Estimated cable lengths on floor plans: on one floor along the cable's route, a matched shared
// route or a straight line; between floors through the first junction that links them. Many
// estimates at once (the schedule, exports) share one index of a project snapshot, so a cable
// costs the same however many routes and junctions the project has.
import { unitToMetres } from "../../drawing/drawingRecord";
import type { Drawing } from "../../drawing/types";
import { currentLocale, translate } from "../../i18n";
import type { CableRoute, Junction, LayoutFloor } from "../../model/catalogRecords";
import type { Connection, Device, Point } from "../../model/records";
import { cablePolyline, hasLayoutRoute, pinPosition, polylineLength } from "./pins";

export type EstimateDrawing = Pick<Drawing, "id" | "scale" | "units">;
type FloorLike = Pick<LayoutFloor, "id" | "drawingId" | "elevationM">;

/** The estimate of one cable as the layout view and the schedule show it. */
export interface CableEstimate {
  id: string;
  code: string;
  hasRoute: boolean;
  estimatedLengthMeters: number | null;
  estimatedLengthLabel: string;
  sharedRouteName: string | null;
}

/** Metres per drawing unit of a calibrated drawing; null without a scale. */
export function metresPerUnit(drawing: Pick<Drawing, "scale" | "units">): number | null {
  if (typeof drawing.scale !== "number" || !Number.isFinite(drawing.scale) || drawing.scale <= 0) return null;
  return drawing.scale * unitToMetres(drawing.units);
}

const distance = (a: Point, b: Point) => Math.hypot(a.x - b.x, a.y - b.y);
const text = (value: unknown) => (typeof value === "string" ? value : "");

/**
 * The traced floor a device stands on: its `layoutFloorId`, except a floor known to lie on another
 * drawing (documents saved before placing cleared it keep such stale floors).
 */
export function effectiveFloorId(device: Device, floorsById: ReadonlyMap<string, FloorLike>): string | null {
  const id = typeof device.layoutFloorId === "string" && device.layoutFloorId !== "" ? device.layoutFloorId : null;
  if (id === null) return null;
  const floor = floorsById.get(id);
  return floor && floor.drawingId !== device.layoutDrawingId ? null : id;
}

function floorMap(floors: readonly FloorLike[] | ReadonlyMap<string, FloorLike>): ReadonlyMap<string, FloorLike> {
  return floors instanceof Map ? floors : new Map((floors as readonly FloorLike[]).map((floor) => [floor.id, floor]));
}

/** True when either device has no floor or both have the same. */
export function sameFloor(a: Device, b: Device, floors: readonly FloorLike[] | ReadonlyMap<string, FloorLike>): boolean {
  const byId = floorMap(floors);
  const floorA = effectiveFloorId(a, byId);
  const floorB = effectiveFloorId(b, byId);
  return floorA === null || floorB === null || floorA === floorB;
}

function samePair(route: CableRoute, zoneA: string, zoneB: string): boolean {
  const from = text(route.fromZone);
  const to = text(route.toZone);
  return (from === zoneA && to === zoneB) || (from === zoneB && to === zoneA);
}

function firstOfType<R extends CableRoute>(candidates: readonly R[], signalType: string): R | null {
  return candidates.find((route) => Array.isArray(route.signalTypes) && route.signalTypes.includes(signalType)) ?? candidates[0] ?? null;
}

/** Among the routes on the drawing for that pair of zones (either order): the first of the signal type, else the first. */
export function matchSharedRoute<R extends CableRoute>(routes: readonly R[], drawingId: string, zoneA: string, zoneB: string, signalType: string): R | null {
  return firstOfType(
    routes.filter((route) => route.drawingId === drawingId && samePair(route, zoneA, zoneB)),
    signalType,
  );
}

/** "12.3 m": one decimal. */
export function lengthLabel(metres: number | null): string {
  return metres === null ? "—" : `${metres.toFixed(1)} m`;
}

/** The selected cable's line in the layout view: the label's one decimal, in the interface's own decimal sign. */
export function estimateText(estimate: Pick<CableEstimate, "estimatedLengthMeters" | "sharedRouteName">, locale: string = currentLocale): string {
  if (estimate.estimatedLengthMeters === null) return translate("Calibra questo disegno per stimare la lunghezza.");
  const via = estimate.sharedRouteName === null ? "" : ` ${translate("(via {0})", [estimate.sharedRouteName])}`;
  const length = new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 1, useGrouping: false }).format(estimate.estimatedLengthMeters);
  return translate("Lunghezza stimata: {0}{1}", [`${length} m`, via]);
}

export interface LengthInput {
  from: Device | undefined;
  to: Device | undefined;
  connection: Connection;
  drawingsById: ReadonlyMap<string, EstimateDrawing>;
  floorsById: ReadonlyMap<string, FloorLike>;
  /** A shared route matched for this cable, if any. */
  sharedRoute?: CableRoute | null;
  /** The first junction in store order with a point on both floors. */
  junctionBetween(floorA: string, floorB: string): Junction | null;
  /** A route's own length in drawing units (an index keeps them). */
  routeLength?(route: CableRoute): number;
}

export interface LengthAnswer {
  metres: number | null;
  /** The shared route the length ran along. */
  via: CableRoute | null;
}

const NO_LENGTH: LengthAnswer = { metres: null, via: null };

/** The estimated length in metres of one cable; null whenever something needed is missing. */
export function estimatedLength(input: LengthInput): LengthAnswer {
  const { from, to, connection, drawingsById, floorsById } = input;
  if (!from || !to || typeof from.layoutDrawingId !== "string" || typeof to.layoutDrawingId !== "string") return NO_LENGTH;
  const drawingA = drawingsById.get(from.layoutDrawingId);
  const drawingB = drawingsById.get(to.layoutDrawingId);
  if (!drawingA || !drawingB) return NO_LENGTH;
  const floorA = effectiveFloorId(from, floorsById);
  const floorB = effectiveFloorId(to, floorsById);
  if (drawingA === drawingB && (floorA === null || floorB === null || floorA === floorB)) {
    const perUnit = metresPerUnit(drawingA);
    if (perUnit === null) return NO_LENGTH;
    if (hasLayoutRoute(connection)) return { metres: polylineLength(cablePolyline(connection, from, to, drawingA)) * perUnit, via: null };
    const a = pinPosition(from, connection.type, drawingA);
    const b = pinPosition(to, connection.type, drawingA);
    const route = input.sharedRoute;
    if (route && Array.isArray(route.points) && route.points.length >= 2) {
      const first = route.points[0]!;
      const last = route.points[route.points.length - 1]!;
      const [entry, exit] = distance(a, last) < distance(a, first) ? [last, first] : [first, last];
      const along = input.routeLength ? input.routeLength(route) : polylineLength(route.points);
      return { metres: (distance(a, entry) + along + distance(b, exit)) * perUnit, via: route };
    }
    return { metres: distance(a, b) * perUnit, via: null };
  }
  // Between floors: pins to the junction on each floor, plus the difference of elevations.
  if (floorA === null || floorB === null) return NO_LENGTH;
  const tracedA = floorsById.get(floorA);
  const tracedB = floorsById.get(floorB);
  if (!tracedA || !tracedB || typeof tracedA.elevationM !== "number" || typeof tracedB.elevationM !== "number") return NO_LENGTH;
  const perUnitA = metresPerUnit(drawingA);
  const perUnitB = metresPerUnit(drawingB);
  if (perUnitA === null || perUnitB === null) return NO_LENGTH;
  const junction = input.junctionBetween(floorA, floorB);
  const pointA = junction?.points.find((point) => point.floorId === floorA);
  const pointB = junction?.points.find((point) => point.floorId === floorB);
  if (!pointA || !pointB) return NO_LENGTH;
  const metres =
    distance(pinPosition(from, connection.type, drawingA), pointA) * perUnitA +
    Math.abs(tracedA.elevationM - tracedB.elevationM) +
    distance(pinPosition(to, connection.type, drawingB), pointB) * perUnitB;
  return { metres, via: null };
}

/** What one snapshot of the project holds for estimates. */
export interface LengthSnapshot {
  devices: readonly Device[];
  drawings: readonly EstimateDrawing[];
  routes: readonly CableRoute[];
  floors: readonly FloorLike[];
  junctions: readonly Junction[];
}

export interface LengthIndex {
  /**
   * The estimate of one cable. The shared route is looked for only for a cable without a route of
   * its own whose first device is placed, on that device's drawing: among `shownRoutes` when given
   * (the layout view), else among all (the schedule).
   */
  estimate(connection: Connection, shownRoutes?: readonly CableRoute[]): CableEstimate;
}

const zoneName = (device: Device) => text(device.zone).trim();

/** One index per snapshot; build it again when the snapshot changes. */
export function createLengthIndex(snapshot: LengthSnapshot): LengthIndex {
  const devicesById = new Map(snapshot.devices.map((device) => [device.id, device]));
  const drawingsById = new Map(snapshot.drawings.map((drawing) => [drawing.id, drawing]));
  const floorsById = new Map(snapshot.floors.map((floor) => [floor.id, floor]));
  // Routes by drawing and unordered pair of zones, in store order.
  const pairKey = (drawingId: string, zoneA: string, zoneB: string) => (zoneA <= zoneB ? `${drawingId}\u0000${zoneA}\u0000${zoneB}` : `${drawingId}\u0000${zoneB}\u0000${zoneA}`);
  const routesByPair = new Map<string, CableRoute[]>();
  for (const route of snapshot.routes) {
    const key = pairKey(route.drawingId, text(route.fromZone), text(route.toZone));
    const list = routesByPair.get(key);
    if (list) list.push(route);
    else routesByPair.set(key, [route]);
  }
  // Junctions by floor, in store order; pairs answered once.
  const junctionsByFloor = new Map<string, Junction[]>();
  for (const junction of snapshot.junctions) {
    for (const floorId of new Set(junction.points.map((point) => point.floorId))) {
      const list = junctionsByFloor.get(floorId);
      if (list) list.push(junction);
      else junctionsByFloor.set(floorId, [junction]);
    }
  }
  const lengths = new Map<CableRoute, number>();
  const routeLength = (route: CableRoute) => {
    let length = lengths.get(route);
    if (length === undefined) lengths.set(route, (length = polylineLength(route.points)));
    return length;
  };
  const pairs = new Map<string, Junction | null>();
  const junctionBetween = (floorA: string, floorB: string): Junction | null => {
    const key = `${floorA}\u0000${floorB}`;
    let found = pairs.get(key);
    if (found === undefined) {
      found = (junctionsByFloor.get(floorA) ?? []).find((junction) => junction.points.some((point) => point.floorId === floorB)) ?? null;
      pairs.set(key, found);
    }
    return found;
  };

  return {
    estimate(connection, shownRoutes) {
      const from = connection.fromDeviceId ? devicesById.get(connection.fromDeviceId) : undefined;
      const to = connection.toDeviceId ? devicesById.get(connection.toDeviceId) : undefined;
      let sharedRoute: CableRoute | null = null;
      if (!hasLayoutRoute(connection) && from && to && typeof from.layoutDrawingId === "string") {
        const zoneA = zoneName(from);
        const zoneB = zoneName(to);
        sharedRoute = shownRoutes
          ? matchSharedRoute(shownRoutes, from.layoutDrawingId, zoneA, zoneB, connection.type)
          : firstOfType(routesByPair.get(pairKey(from.layoutDrawingId, zoneA, zoneB)) ?? [], connection.type);
      }
      const { metres, via } = estimatedLength({ from, to, connection, drawingsById, floorsById, sharedRoute, junctionBetween, routeLength });
      return {
        id: connection.id,
        code: connection.code,
        hasRoute: hasLayoutRoute(connection),
        estimatedLengthMeters: metres,
        estimatedLengthLabel: lengthLabel(metres),
        sharedRouteName: via ? text(via.name) : null,
      };
    },
  };
}
