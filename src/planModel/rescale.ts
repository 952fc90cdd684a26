// Everything placed on a drawing follows when its file is replaced by one of other dimensions (or
// the user gives the previous file's): devices, cable routes, traced records, junction points,
// racks and dimensions scale with the file, and so do the crop and the calibration points (the
// real distance stays, so the scale per unit follows). All of it is one undo step.
import { getDrawings } from "../stores/drawingsStore";
import { getDimensions } from "../stores/dimensionStore";
import { applyLayoutGeometry, getCableRoutes, getJunctions, getLayoutFloors, getLayoutZones, type LayoutGeometry } from "../stores/layoutStores";
import { getRacks } from "../stores/rackStore";
import type { AlignmentDeviceUpdate } from "../project/actions";
import type { Point } from "../model/records";
import type { LayoutApi } from "./api";

const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

type GeometryLists = { [K in keyof LayoutGeometry]-?: NonNullable<LayoutGeometry[K]>[number][] };
const emptyLists = (): GeometryLists => ({ zones: [], floors: [], routes: [], junctions: [], racks: [], dimensions: [], drawings: [] });

/**
 * Scales the drawing's layout by sx (new width / old width) and sy; answers whether anything
 * changed. Dimension offsets scale by sy when horizontal, sx when vertical and √(sx·sy) when
 * aligned (a guess for unequal factors).
 */
export function rescaleDrawingLayout(api: LayoutApi, drawingId: string, sx: number, sy: number): boolean {
  if (!(sx > 0) || !(sy > 0) || !Number.isFinite(sx) || !Number.isFinite(sy) || (sx === 1 && sy === 1)) return false;
  const scale = (p: Point): Point => ({ x: p.x * sx, y: p.y * sy });
  const before = emptyLists();
  const after = emptyLists();
  const shapes = (list: readonly { id: string; drawingId: string; points: Point[] }[], side: "zones" | "floors" | "routes") => {
    for (const record of list) {
      if (record.drawingId !== drawingId || !Array.isArray(record.points)) continue;
      before[side].push({ id: record.id, drawingId, points: record.points });
      after[side].push({ id: record.id, drawingId, points: record.points.map(scale) });
    }
  };
  shapes(getLayoutZones(), "zones");
  shapes(getLayoutFloors(), "floors");
  shapes(getCableRoutes(), "routes");
  const floorsHere = new Set(getLayoutFloors().filter((floor) => floor.drawingId === drawingId).map((floor) => floor.id));
  for (const junction of getJunctions()) {
    if (!junction.points.some((point) => floorsHere.has(point.floorId))) continue;
    before.junctions.push({ id: junction.id, points: junction.points });
    after.junctions.push({
      id: junction.id,
      points: junction.points.map((point) => (floorsHere.has(point.floorId) ? { ...point, ...scale(point) } : point)),
    });
  }
  const rackCentres = new Map<string, Point>();
  for (const rack of getRacks()) {
    if (rack.layoutDrawingId !== drawingId || !finite(rack.layoutX)) continue;
    const centre = scale({ x: rack.layoutX, y: finite(rack.layoutY) ? rack.layoutY : 0 });
    rackCentres.set(rack.id, centre);
    before.racks.push({ id: rack.id, layoutX: rack.layoutX, layoutY: finite(rack.layoutY) ? rack.layoutY : null });
    after.racks.push({ id: rack.id, layoutX: centre.x, layoutY: centre.y });
  }
  for (const dimension of getDimensions()) {
    if (dimension.drawingId !== drawingId) continue;
    const factor = dimension.kind === "horizontal" ? sy : dimension.kind === "vertical" ? sx : Math.sqrt(sx * sy);
    before.dimensions.push({ id: dimension.id, a: dimension.a, b: dimension.b, offset: dimension.offset });
    after.dimensions.push({ id: dimension.id, a: scale(dimension.a), b: scale(dimension.b), offset: dimension.offset * factor });
  }
  const drawing = getDrawings().find((entry) => entry.id === drawingId);
  if (drawing && (drawing.crop || drawing.calibration)) {
    const crop = drawing.crop ? { minX: drawing.crop.minX * sx, minY: drawing.crop.minY * sy, maxX: drawing.crop.maxX * sx, maxY: drawing.crop.maxY * sy } : null;
    let calibration = drawing.calibration;
    let drawingScale = drawing.scale;
    if (calibration) {
      calibration = { ...calibration, pointA: scale(calibration.pointA), pointB: scale(calibration.pointB) };
      const distance = Math.hypot(calibration.pointB.x - calibration.pointA.x, calibration.pointB.y - calibration.pointA.y);
      drawingScale = distance > 0 ? calibration.realDistance / distance : null;
    }
    before.drawings.push({ id: drawingId, crop: drawing.crop, calibration: drawing.calibration, scale: drawing.scale });
    after.drawings.push({ id: drawingId, crop, calibration, scale: drawingScale });
  }

  const placed = new Set<string>();
  const deviceUpdates: AlignmentDeviceUpdate[] = [];
  for (const device of api.devices) {
    if (device.layoutDrawingId !== drawingId) continue;
    placed.add(device.id);
    // A rack's devices stay on its centre.
    const rackCentre = typeof device.rackId === "string" ? rackCentres.get(device.rackId) : undefined;
    if (rackCentre) deviceUpdates.push({ id: device.id, layoutX: rackCentre.x, layoutY: rackCentre.y });
    else if (finite(device.layoutX) && finite(device.layoutY)) deviceUpdates.push({ id: device.id, layoutX: device.layoutX * sx, layoutY: device.layoutY * sy });
  }
  const connectionUpdates = api.connections
    .filter((cable) => Array.isArray(cable.layoutRoute) && cable.fromDeviceId && cable.toDeviceId && placed.has(cable.fromDeviceId) && placed.has(cable.toDeviceId))
    .map((cable) => ({ id: cable.id, layoutRoute: (cable.layoutRoute as Point[]).map(scale) }));

  if (!api.applyDrawingRevisionAlignment(deviceUpdates, connectionUpdates, before, after)) return false;
  applyLayoutGeometry(after);
  return true;
}
