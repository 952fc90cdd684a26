// Racks as the field view shows them: where a device sits (its container's units when it is inside
// one), the occupants of a rack in position order, and the order the rack screen steps through.
import type { Floor, Rack, Zone } from "../../model/catalogRecords";
import { storedText, type Device, type RackAccessory } from "../../model/records";
import { compareNatural } from "../naturalOrder";
import { deviceRackUnits, rackOccupants } from "../racks";
import { groupRowsByFloor, zoneKeyOfName, type ZoneRow } from "../zones";

/** "U" + the first unit, then "–U" + the last when the range has more than one. */
export function unitRangeText(first: number, units: number): string {
  const last = first + Math.max(1, units) - 1;
  return last > first ? `U${first}–U${last}` : `U${first}`;
}

export interface RackPlace {
  rack: Rack;
  /** The units the device, or its container, takes; null without a position. */
  units: string | null;
  /** The container's label when the device is inside another device or an accessory. */
  container: string | null;
  /** Inside something that is not a device with a label (an accessory without one). */
  inContainer: boolean;
}

export function deviceRackPlace(
  device: Device,
  { devicesById, accessories, racks }: { devicesById: ReadonlyMap<string, Device>; accessories: readonly RackAccessory[]; racks: readonly Rack[] },
): RackPlace | null {
  const containerId = storedText(device.containerId);
  const containerDevice = containerId === "" ? undefined : devicesById.get(containerId);
  const containerAccessory = containerId === "" || containerDevice ? undefined : accessories.find((entry) => entry.id === containerId);
  const holder: { rackId?: unknown; rackPosition?: unknown } = containerDevice ?? containerAccessory ?? device;
  const rack = racks.find((entry) => entry.id === holder.rackId);
  if (!rack) return null;
  const position = typeof holder.rackPosition === "number" && Number.isFinite(holder.rackPosition) ? holder.rackPosition : null;
  const ru = containerDevice ? deviceRackUnits(containerDevice).ru : containerAccessory ? Number(containerAccessory.ru) || 1 : deviceRackUnits(device).ru;
  const containerLabel = containerDevice ? storedText(containerDevice.label) : containerAccessory ? storedText(containerAccessory.label) : "";
  return {
    rack,
    units: position === null ? null : unitRangeText(position, ru),
    container: containerLabel === "" ? null : containerLabel,
    inContainer: containerId !== "" && (containerDevice !== undefined || containerAccessory !== undefined),
  };
}

export interface RackOccupantLine {
  kind: "device" | "accessory";
  id: string;
  units: string;
  label: string;
  /** Devices: unique code · type name. */
  device?: Device;
  /** Accessories: the devices inside. */
  contained?: Device[];
}

/** The rack's occupants from the lowest unit up. */
export function rackOccupantLines(rackId: string, devices: readonly Device[], accessories: readonly RackAccessory[]): RackOccupantLine[] {
  const devicesById = new Map(devices.map((device) => [device.id, device]));
  const accessoriesById = new Map(accessories.map((accessory) => [accessory.id, accessory]));
  return rackOccupants(devices, accessories, rackId)
    .slice()
    .sort((a, b) => a.rackPosition - b.rackPosition)
    .map((occupant) => {
      const units = unitRangeText(occupant.rackPosition, occupant.ru);
      if (occupant.kind === "device") {
        const device = devicesById.get(occupant.id)!;
        return { kind: "device", id: occupant.id, units, label: storedText(device.label), device };
      }
      const accessory = accessoriesById.get(occupant.id)!;
      return { kind: "accessory", id: occupant.id, units, label: storedText(accessory.label), contained: devices.filter((device) => device.containerId === occupant.id) };
    });
}

/** The zone key a rack belongs to (its zone name resolved), or null. */
export function rackZoneKey(rack: Rack, zones: readonly Zone[]): string | null {
  const name = storedText(rack.zone).trim();
  return name === "" ? null : zoneKeyOfName(name, zones);
}

/** Racks in floor and zone order (zones as the floor groups list them, racks without zone last), by name within a zone. */
export function racksInFloorOrder(racks: readonly Rack[], rows: readonly ZoneRow[], floors: readonly Floor[], zones: readonly Zone[]): Rack[] {
  const rank = new Map<string, number>();
  groupRowsByFloor(rows, floors)
    .flatMap((group) => group.rows)
    .forEach((row, i) => rank.set(row.key, i));
  const rankOf = (rack: Rack) => {
    const key = rackZoneKey(rack, zones);
    return key === null ? Number.MAX_SAFE_INTEGER : (rank.get(key) ?? Number.MAX_SAFE_INTEGER - 1);
  };
  return racks.slice().sort((a, b) => rankOf(a) - rankOf(b) || compareNatural(storedText(a.name), storedText(b.name)));
}

/**
 * The racks the rack screen steps through: those of the working zone when the rack is among them,
 * else all racks; in floor and zone order.
 */
export function rackSteps(rackId: string, ordered: readonly Rack[], zoneKey: string | null, zones: readonly Zone[]): Rack[] {
  if (zoneKey === null) return [...ordered];
  const inZone = ordered.filter((rack) => rackZoneKey(rack, zones) === zoneKey);
  return inZone.some((rack) => rack.id === rackId) ? inZone : [...ordered];
}
