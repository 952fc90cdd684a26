// How big a device or a rack is on a floor plan, in drawing units. Calibrated drawings use real
// millimetres when both sides are known; everything else falls back to the schematic block size,
// taken as drawing units.
import { mmPerUnit } from "../../drawing/drawingRecord";
import type { Drawing } from "../../drawing/types";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import type { Device, Point } from "../../model/records";

export type PlanScale = Pick<Drawing, "scale" | "units">;

export interface PlanSize {
  width: number;
  height: number;
}

/** A device's plan rectangle before rotation: its anchor is the top-left corner. */
export interface DevicePlanRect extends PlanSize {
  x: number;
  y: number;
  rotation: number;
}

const known = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;
const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** The real footprint in mm as shown for a selected device: its own size, else its type's; null when neither. */
export function deviceRealSize(device: Device): { widthMm: number | null; heightMm: number | null } {
  const type = getEffectiveDeviceTypeCached(device);
  const widthMm = known(device.layoutWidthMm) ? device.layoutWidthMm : known(type.physicalWidthMm) ? type.physicalWidthMm : null;
  const heightMm = known(device.layoutHeightMm) ? device.layoutHeightMm : known(type.physicalHeightMm) ? type.physicalHeightMm : null;
  return { widthMm, heightMm };
}

export function devicePlanSize(device: Device, drawing: PlanScale | null | undefined): PlanSize {
  const scale = drawing ? mmPerUnit(drawing) : null;
  if (scale !== null && scale > 0) {
    const { widthMm, heightMm } = deviceRealSize(device);
    if (widthMm !== null && heightMm !== null) return { width: widthMm / scale, height: heightMm / scale };
  }
  const type = getEffectiveDeviceTypeCached(device);
  return { width: finite(type.width) ? type.width : 0, height: finite(type.height) ? type.height : 0 };
}

export function devicePlanRect(device: Device, drawing: PlanScale | null | undefined): DevicePlanRect {
  const size = devicePlanSize(device, drawing);
  return {
    x: finite(device.layoutX) ? device.layoutX : 0,
    y: finite(device.layoutY) ? device.layoutY : 0,
    rotation: finite(device.layoutRotation) ? device.layoutRotation : 0,
    ...size,
  };
}

/** A rack's footprint: 600 × 800 mm on a calibrated drawing, else 100 × 140 units. */
export function rackFootprintSize(drawing: PlanScale | null | undefined): PlanSize {
  const scale = drawing ? mmPerUnit(drawing) : null;
  return scale !== null && scale > 0 ? { width: 600 / scale, height: 800 / scale } : { width: 100, height: 140 };
}

/** Turns a point about a centre by degrees, clockwise on screen (y downward). */
export function turnPoint(point: Point, centre: Point, degrees: number): Point {
  if (degrees === 0) return point;
  const radians = (degrees * Math.PI) / 180;
  const cos = Math.cos(radians);
  const sin = Math.sin(radians);
  const dx = point.x - centre.x;
  const dy = point.y - centre.y;
  return { x: centre.x + dx * cos - dy * sin, y: centre.y + dx * sin + dy * cos };
}

/** Whether the device has both plan coordinates (the items of a drawing need both). */
export function hasPlanPosition(device: Device): boolean {
  return finite(device.layoutX) && finite(device.layoutY);
}
