// The guided setup's rules that draw nothing: when a step may be left, the working floor and the
// zone to populate it moves on with, the project zones still to trace on a floor, what the canvas
// shows and frames at each step, and the devices of the zone to populate. Plain functions, tested
// in Node; the overlay that works them is not built yet.
import type { Drawing } from "../../drawing/types";
import type { Floor, LayoutFloor, LayoutZone, Zone } from "../../model/catalogRecords";
import type { Device, Point } from "../../model/records";
import { compareNatural } from "../../utils/naturalOrder";
import type { ContentRect } from "../CanvasKit/navigation";

export type WizardStep = "floors" | "zones" | "devices";

const trimmed = (value: unknown) => (typeof value === "string" ? value.trim() : "");

/** A drawing without traced floors cannot leave the first step. */
export const canLeaveFloors = (floors: readonly LayoutFloor[]) => floors.length > 0;

/** "Avanti →" from the floors: the floor chosen before while it exists, else the first traced floor. */
export function workingFloorAfterFloors(kept: string | null, floors: readonly LayoutFloor[]): string | null {
  if (kept !== null && floors.some((floor) => floor.id === kept)) return kept;
  return floors[0]?.id ?? null;
}

/** "Avanti →" from the zones: the zone kept so far, else the working floor's first, else the drawing's first. */
export function zoneToPopulateAfterZones(kept: string | null, workingFloor: string | null, zones: readonly LayoutZone[]): string | null {
  if (kept !== null && zones.some((zone) => zone.id === kept)) return kept;
  return zones.find((zone) => workingFloor !== null && zone.floorId === workingFloor)?.id ?? zones[0]?.id ?? null;
}

/**
 * The project zones still to trace on the working floor: none that a traced zone of this floor
 * links by name, and with the floor linked to a project floor only zones without floor or of it.
 */
export function zonesToTrace(projectZones: readonly Zone[], projectFloors: readonly Floor[], workingFloor: LayoutFloor, tracedZones: readonly LayoutZone[]): Zone[] {
  const linked = new Set(tracedZones.filter((zone) => zone.floorId === workingFloor.id).map((zone) => trimmed(zone.zone)));
  const projectFloor = workingFloor.floorRefId ? projectFloors.find((floor) => floor.id === workingFloor.floorRefId) : undefined;
  const floorName = projectFloor ? trimmed(projectFloor.name) : null;
  return projectZones.filter((zone) => {
    if (linked.has(trimmed(zone.name))) return false;
    return floorName === null || trimmed(zone.floor) === "" || trimmed(zone.floor) === floorName;
  });
}

/** What "✓ Salva zona" stores: the trimmed text as both name and link, on the working floor; null while it cannot save. */
export function wizardZoneToSave(text: string, points: readonly Point[], workingFloor: string | null): { name: string; zone: string; floorId: string } | null {
  const name = text.trim();
  if (points.length < 3 || name === "" || workingFloor === null) return null;
  return { name, zone: name, floorId: workingFloor };
}

export interface WizardContent {
  floors: LayoutFloor[];
  zones: LayoutZone[];
}

/** The traced floors and zones the canvas shows at a step (junctions and placed devices always). */
export function wizardContent(step: WizardStep, floors: readonly LayoutFloor[], zones: readonly LayoutZone[], workingFloor: string | null, zoneToPopulate: string | null, zoneFloor: (zone: LayoutZone) => string | null): WizardContent {
  if (step === "floors") return { floors: [...floors], zones: [] };
  if (step === "zones") return { floors: floors.filter((floor) => floor.id === workingFloor), zones: zones.filter((zone) => workingFloor !== null && zone.floorId === workingFloor) };
  const zone = zones.find((entry) => entry.id === zoneToPopulate);
  if (!zone) return { floors: [], zones: [] };
  const floorId = zoneFloor(zone);
  return { floors: floors.filter((floor) => floor.id === floorId), zones: [zone] };
}

const outline = (points: readonly Point[] | undefined): ContentRect | null =>
  points && points.length >= 3
    ? { x1: Math.min(...points.map((p) => p.x)), y1: Math.min(...points.map((p) => p.y)), x2: Math.max(...points.map((p) => p.x)), y2: Math.max(...points.map((p) => p.y)) }
    : null;

/** The fixed framing of a step: the zone, else the working floor, else the crop or the whole drawing. */
export function wizardFraming(step: WizardStep, drawing: Pick<Drawing, "width" | "height" | "crop">, floors: readonly LayoutFloor[], zones: readonly LayoutZone[], workingFloor: string | null, zoneToPopulate: string | null): ContentRect {
  const sheet: ContentRect = drawing.crop ? { x1: drawing.crop.minX, y1: drawing.crop.minY, x2: drawing.crop.maxX, y2: drawing.crop.maxY } : { x1: 0, y1: 0, x2: drawing.width, y2: drawing.height };
  if (step === "floors") return sheet;
  const floor = outline(floors.find((entry) => entry.id === workingFloor)?.points);
  if (step === "zones") return floor ?? sheet;
  return outline(zones.find((entry) => entry.id === zoneToPopulate)?.points) ?? floor ?? sheet;
}

/** The zone choice of the last step: the drawing's traced zones by name. */
export const zonesByName = (zones: readonly LayoutZone[]) => [...zones].sort((a, b) => compareNatural(a.name, b.name));

/** The project devices of a linked traced zone (by zone name), with how many stand on some drawing. */
export function devicesOfTracedZone(devices: readonly Device[], zone: LayoutZone): { devices: Device[]; placed: number } | null {
  const link = trimmed(zone.zone);
  if (link === "") return null;
  const members = devices.filter((device) => trimmed(device.zone) === link);
  return { devices: members, placed: members.filter((device) => typeof device.layoutDrawingId === "string" && device.layoutDrawingId !== "").length };
}
