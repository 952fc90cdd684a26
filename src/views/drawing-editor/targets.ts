// What the drawing editor edits and where "Salva disegno" writes it: a library type's front or top
// drawing, a placed device's own drawing, or a rack accessory's own drawing. Resolved live, so a
// target that a sync or a project undo removes turns into "not found".
import { physicalBox, RACK_UNIT_MM, portRowsOf, type DeviceDrawing } from "../../library/deviceDrawing";
import { effectiveRackAccessoryType } from "../../library/accessoryTypes";
import { getEffectiveDeviceType, getLiveDeviceType } from "../../library/deviceLibrary";
import { writeTypePatch } from "../../library/libraryWrites";
import { isRecord, type AnyRecord, type Device, type Port, type RackAccessory } from "../../model/records";

export type DrawingEditorTarget =
  | { kind: "libraryType"; id: string; view?: "top" }
  | { kind: "device"; id: string; view?: "top" }
  | { kind: "accessory"; id: string };

/** The project state's target as this editor reads it; null for anything else. */
export function readTarget(value: unknown): DrawingEditorTarget | null {
  if (!isRecord(value) || typeof value.id !== "string") return null;
  const view = value.view === "top" ? ({ view: "top" } as const) : {};
  if (value.kind === "libraryType" || value.kind === "device") return { kind: value.kind, id: value.id, ...view };
  if (value.kind === "accessory") return { kind: "accessory", id: value.id };
  return null;
}

export interface ResolvedTarget {
  name: string;
  /** The stored drawing the editor starts from (null: none at all). */
  stored: unknown;
  ports: Port[];
  portRows?: number;
  /** Physical size, in millimetres, or schematic units for the top view. */
  box: { widthMm: number; heightMm: number };
  top: boolean;
  typeColor?: string;
  /** The type whose drawing the copy dialog leaves out; null: no copy dialog (accessories). */
  copyExclude: string | null;
}

export interface ProjectTargets {
  devices: readonly Device[];
  rackAccessories: readonly RackAccessory[];
}

function schematicBox(type: { width?: unknown; height?: unknown }): { widthMm: number; heightMm: number } {
  const size = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) && value > 0 ? value : fallback);
  return { widthMm: size(type.width, 160), heightMm: size(type.height, 80) };
}

/** The target as it stands now, or null when it no longer exists. */
export function resolveTarget(target: DrawingEditorTarget, project: ProjectTargets | null): ResolvedTarget | null {
  if (target.kind === "libraryType") {
    const type = getLiveDeviceType(target.id);
    if (!type) return null;
    const top = target.view === "top";
    const ports = Array.isArray(type.ports) ? type.ports : [];
    return {
      name: type.name,
      stored: top ? (type.drawingTop ?? null) : (type.drawing ?? null),
      ports,
      portRows: portRowsOf(type),
      box: top ? schematicBox(type) : physicalBox(type),
      top,
      typeColor: type.color,
      copyExclude: type.id,
    };
  }
  if (!project) return null;
  if (target.kind === "device") {
    const device = project.devices.find((candidate) => candidate.id === target.id);
    if (!device) return null;
    const type = getEffectiveDeviceType(device);
    const top = target.view === "top";
    return {
      name: typeof device.name === "string" && device.name !== "" ? device.name : type.name,
      stored: top ? type.drawingTop : type.drawing,
      ports: type.ports ?? [],
      portRows: portRowsOf(type),
      box: top ? schematicBox(type) : physicalBox(type),
      top,
      typeColor: type.color,
      copyExclude: device.typeId,
    };
  }
  const accessory = project.rackAccessories.find((candidate) => candidate.id === target.id);
  const type = accessory && effectiveRackAccessoryType(accessory);
  if (!accessory || !type) return null;
  const ru = typeof accessory.ru === "number" && accessory.ru > 0 ? accessory.ru : 1;
  return {
    name: accessory.label || type.name,
    stored: type.drawing ?? null,
    ports: [],
    box: { widthMm: 450, heightMm: ru * RACK_UNIT_MM },
    top: false,
    copyExclude: null,
  };
}

export interface ProjectStyleSetters {
  setDeviceStyle(id: string, patch: AnyRecord): void;
  setRackAccessoryStyle(id: string, patch: AnyRecord): void;
}

/**
 * Writes the drawing to its target. A custom type is read again at this moment so that changes
 * made meanwhile (another tab, a sync) are kept; a built-in or catalogue type gets the field merged
 * into its override; a device or an accessory gets one project change.
 */
export function saveToTarget(target: DrawingEditorTarget, drawing: DeviceDrawing, project: ProjectStyleSetters | null): boolean {
  const top = target.kind !== "accessory" && target.view === "top";
  if (target.kind === "libraryType") {
    const field = top ? "drawingTop" : "drawing";
    // Through the library writes, so the type's history records the new drawing.
    return writeTypePatch(target.id, { [field]: drawing });
  }
  if (!project) return false;
  if (target.kind === "device") {
    project.setDeviceStyle(target.id, { [top ? "customDrawingTop" : "customDrawing"]: drawing });
    return true;
  }
  project.setRackAccessoryStyle(target.id, { customDrawing: drawing });
  return true;
}
