// Adding a library type to the open project from the library ("+", the type's panel): one device
// (or kit) near (200, 120), in the zone of a one-zone filter, kept in sight of the filter.
import type { Zone } from "../../model/catalogRecords";
import { presentProjectState } from "../../provider/ProjectProvider";
import type { KitAnswer } from "../../project/api";
import type { ProjectValue } from "../../provider/projectSession";
import { dropZone, filterShowingPlaced } from "../../schematic/view";

/** 200 + a whole 0..40, 120 + a whole 0..40: a little apart from the previous one. */
export function placeForAdded(random: () => number = Math.random): { x: number; y: number } {
  const whole = () => Math.min(40, Math.floor(random() * 41));
  return { x: 200 + whole(), y: 120 + whole() };
}

type AddingProject = Pick<ProjectValue, "zoneFilter" | "devices" | "addDevice" | "setZoneFilter">;

/** A refusal with the kit's issues when its composition is not valid (nothing is added then). */
export function addLibraryTypeToProject(project: AddingProject, zones: readonly Zone[], typeId: string, random: () => number = Math.random): KitAnswer {
  const zone = dropZone(project.zoneFilter, zones);
  const at = placeForAdded(random);
  const before = new Set(project.devices.map((device) => device.id));
  const answer = project.addDevice(typeId, at.x, at.y, zone?.zone, zone?.zoneId ?? null);
  if (!answer.ok) return answer;
  // A device just added is never hidden by the filter.
  const after = presentProjectState();
  let next = after?.zoneFilter ?? null;
  for (const device of after?.devices.filter((entry) => !before.has(entry.id)) ?? []) next = filterShowingPlaced(next, device);
  if (after && next !== after.zoneFilter) project.setZoneFilter(next);
  return answer;
}
