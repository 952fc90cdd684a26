// Renaming and deleting a catalogue zone, as the zone tab and the project overview both do it:
// member devices follow a rename, and go back to no zone when their zone is deleted.
import { translate } from "../../i18n";
import type { Zone } from "../../model/catalogRecords";
import type { Device } from "../../model/records";
import { removeZone, updateZone, zoneStore } from "../../stores/zoneStore";
import { zoneRowsWithDevices } from "../../utils/zones";
import type { useConfirm } from "../ConfirmProvider";

export interface ZoneActionsProject {
  devices: readonly Device[];
  setDevicesStyle(ids: readonly string[], patch: Record<string, unknown>): void;
  unpinDeviceFromZone(id: string, zone: string): void;
}

/** For each catalogue zone, the devices certainly in it (ambiguous names left out) and those only pinned to it. */
export function zoneMembership(devices: readonly Device[], zones: readonly Zone[]): (zoneId: string) => { members: Device[]; borrowed: Device[] } {
  const { byRowKey } = zoneRowsWithDevices(devices, zones);
  const borrowedBy = new Map<string, Device[]>();
  for (const device of devices) {
    if (!Array.isArray(device.extraZones)) continue;
    for (const key of device.extraZones) borrowedBy.set(key, [...(borrowedBy.get(key) ?? []), device]);
  }
  return (zoneId) => ({
    members: (byRowKey.get(zoneId) ?? []).filter((member) => !member.ambiguous).map((member) => member.device),
    borrowed: borrowedBy.get(zoneId) ?? [],
  });
}

/** Writes the zone's fields (a field set to undefined is removed); a new name is carried to its member devices. */
export function renameCatalogueZone(project: ZoneActionsProject, zone: Zone, patch: Partial<Zone> & { name: string }, memberIds: readonly string[]): void {
  const removed = Object.keys(patch).filter((key) => patch[key] === undefined && key in zone);
  const kept = Object.fromEntries(Object.entries(patch).filter(([, value]) => value !== undefined)) as Partial<Zone>;
  if (removed.length === 0) updateZone(zone.id, kept);
  else {
    zoneStore.update(zone.id, (record) => {
      const next: Zone = { ...record, ...kept, id: record.id };
      for (const key of removed) delete next[key];
      return next;
    });
  }
  if (memberIds.length > 0 && patch.name !== zone.name) project.setDevicesStyle(memberIds, { zone: patch.name });
}

/** Asks, then deletes the zone: its devices go back to no zone and lose their pins to it. */
export async function deleteCatalogueZone(
  project: ZoneActionsProject,
  zone: Zone,
  label: string,
  { members, borrowed }: { members: readonly Device[]; borrowed: readonly Device[] },
  confirm: ReturnType<typeof useConfirm>,
): Promise<boolean> {
  if ((await confirm(translate('Eliminare la zona "{0}"? I dispositivi assegnati torneranno a "Senza zona".', [label]))) !== true) return false;
  const ids = members.map((device) => device.id);
  if (ids.length > 0) project.setDevicesStyle(ids, { zone: "", zoneId: null });
  for (const device of borrowed) project.unpinDeviceFromZone(device.id, zone.id);
  removeZone(zone.id);
  return true;
}
