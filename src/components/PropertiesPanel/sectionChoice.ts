// Which section the properties panel shows for the editor's selection, and what the
// multi-selection section's rear-image button does.
import type { Connection, Device } from "../../model/records";
import type { Selection } from "../../project/state";

export type PropertiesSection =
  | { kind: "multi"; deviceIds: readonly string[] }
  | { kind: "device"; device: Device }
  | { kind: "connection"; connection: Connection }
  | { kind: "libraryType"; typeId: string }
  | { kind: "hint" };

export interface SelectionFacts {
  selection: Selection | null;
  selectedDeviceIds: readonly string[];
  devices: readonly Device[];
  connections: readonly Connection[];
}

/** The first that applies: several devices, a device that exists, a cable that exists, a library type, the hint. */
export function chooseSection({ selection, selectedDeviceIds, devices, connections }: SelectionFacts): PropertiesSection {
  if (selectedDeviceIds.length >= 2) return { kind: "multi", deviceIds: selectedDeviceIds };
  if (selection?.kind === "device") {
    const device = devices.find((entry) => entry.id === selection.id);
    if (device) return { kind: "device", device };
  } else if (selection?.kind === "connection") {
    const connection = connections.find((entry) => entry.id === selection.id);
    if (connection) return { kind: "connection", connection };
  } else if (selection?.kind === "libraryType") {
    return { kind: "libraryType", typeId: selection.id };
  }
  return { kind: "hint" };
}

export interface RearImageToggle {
  /** The selected devices that have a rear image available. */
  deviceIds: string[];
  /** The value of `showRearImage` the button sets. */
  show: boolean;
}

/** The rear-image button of a multi-selection; null when no selected device has a rear image. */
export function rearImageToggle(
  selectedIds: readonly string[],
  devices: readonly Device[],
  rearImageAvailable: (device: Device) => boolean,
): RearImageToggle | null {
  const wanted = new Set(selectedIds);
  const withImage = devices.filter((device) => wanted.has(device.id) && rearImageAvailable(device));
  if (withImage.length === 0) return null;
  const allShown = withImage.every((device) => device.showRearImage === true);
  return { deviceIds: withImage.map((device) => device.id), show: !allShown };
}
