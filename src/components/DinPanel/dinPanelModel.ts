// The electrical panel view's local kinds: the selection, the armed item for tap placement, and
// the devices that wait to be placed.
import type { Device } from "../../model/records";

export type DinSelection = { kind: "panel" | "device" | "accessory"; id: string } | null;

export type DinArmedItem = { kind: "device"; deviceId: string; label: string } | { kind: "accessoryType"; typeId: string; label: string };

/** DIN-mountable devices on no panel, in project order. */
export function unplacedDinDevices(devices: readonly Device[]): Device[] {
  return devices.filter((device) => device.dinMountable === true && (typeof device.dinPanelId !== "string" || device.dinPanelId === ""));
}
