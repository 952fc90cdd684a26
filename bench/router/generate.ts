// Schematics for the router benchmark, the same on every run (seeded). Laid out as a site's system
// schematic is: zones side by side, each with its devices in rows around a rack, most cables
// inside a zone (to a neighbour or to the zone's rack), some from a zone's rack to the main rack
// across the sheet; a few blocks turned, a few manual routes, branches and segments.
import { runOffset } from "../../src/library/portGeometry";
import type { Connection, Port, PortSide } from "../../src/model/records";
import type { LayoutDevice, LayoutType } from "../../src/router/types";

export interface BenchDevice extends LayoutDevice {
  type: LayoutType;
}

export const benchType = (device: BenchDevice): LayoutType => device.type;

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 0x1_0000_0000;
  };
}

const SIDES: readonly PortSide[] = ["top", "right", "bottom", "left"];

function ports(counts: Record<PortSide, number>): Port[] {
  return SIDES.flatMap((side) =>
    Array.from({ length: counts[side] }, (_, i) => ({ id: `${side}-${i + 1}`, label: `${i + 1}`, type: "lan", side, offset: runOffset(i, counts[side]) })),
  );
}

export function benchSchematic(deviceCount: number, cableCount: number): { devices: BenchDevice[]; connections: Connection[] } {
  const random = seeded(deviceCount * 7919 + cableCount);
  const perZone = 30;
  const zoneCount = Math.ceil(deviceCount / perZone);
  const zonesPerRow = Math.ceil(Math.sqrt(zoneCount));
  const devices: BenchDevice[] = [];
  const zoneOf: number[] = [];
  const racks: BenchDevice[] = [];
  for (let i = 0; i < deviceCount; i += 1) {
    const zone = Math.floor(i / perZone);
    const slot = i % perZone;
    const zoneX = (zone % zonesPerRow) * 1500;
    const zoneY = Math.floor(zone / zonesPerRow) * 1300;
    const rack = slot === 0;
    const width = rack ? 320 : 120 + 20 * Math.floor(random() * 5);
    const height = rack ? 90 : 60 + 10 * Math.floor(random() * 4);
    const type: LayoutType = {
      width,
      height,
      ports: rack
        ? ports({ top: 24, right: 2, bottom: 12, left: 2 })
        : ports({ top: 1 + Math.floor(random() * 3), right: 1 + Math.floor(random() * 3), bottom: Math.floor(random() * 2), left: 1 + Math.floor(random() * 3) }),
    };
    const column = rack ? 2 : (slot - 1) % 6;
    const row = rack ? 0 : 1 + Math.floor((slot - 1) / 6);
    const device: BenchDevice = {
      id: `dev-${i}`,
      x: zoneX + column * 230 + Math.round(random() * 30),
      y: zoneY + row * 210 + Math.round(random() * 30),
      rotation: !rack && random() < 0.05 ? 180 : 0,
      type,
    };
    devices.push(device);
    zoneOf.push(zone);
    if (rack) racks.push(device);
  }
  const mainRack = racks[Math.floor(racks.length / 2)]!;
  const portOf = (device: BenchDevice) => {
    const list = device.type.ports ?? [];
    return list[Math.floor(random() * list.length)]!.id;
  };
  const connections: Connection[] = [];
  for (let i = 0; i < cableCount; i += 1) {
    const fromIndex = Math.floor(random() * deviceCount);
    const from = devices[fromIndex]!;
    const zone = zoneOf[fromIndex]!;
    const kind = random();
    let to: BenchDevice;
    if (kind < 0.55) to = devices[Math.min(deviceCount - 1, zone * perZone + 1 + Math.floor(random() * (perZone - 1)))]!;
    else if (kind < 0.93) to = racks[zone]!;
    else to = mainRack;
    const connection: Connection = {
      id: `cbl-${i}`,
      fromDeviceId: from.id,
      fromPortId: portOf(from),
      toDeviceId: to.id,
      toPortId: portOf(to),
      type: "lan",
      code: `Z${zone}-${String(i + 1).padStart(3, "0")}`,
      installStatus: "posato",
    };
    const extra = random();
    if (extra < 0.02) connection.toEndpoints = [{ id: `br-${i}`, deviceId: devices[zone * perZone + 1]?.id ?? to.id, portId: "left-1" }];
    else if (extra < 0.04) connection.manualPoints = [{ x: 0, y: 0 }, { x: from.x - 40, y: from.y }, { x: from.x - 40, y: to.y + 120 }, { x: 0, y: 0 }];
    else if (extra < 0.1) connection.segments = [{ id: `seg-${i}`, startFraction: 0.5, endFraction: 1, overrides: { installStatus: "da_posare" } }];
    connections.push(connection);
  }
  return { devices, connections };
}

/**
 * A crowded room for the drag update: a rack amid a field of blocks with 120 cables to the blocks
 * around it, so that moving the rack re-routes them among about 80 obstacles each, and as many
 * more cables between the blocks as asked, which keep their routes.
 */
export function dragScene(stayingCount: number): { devices: BenchDevice[]; connections: Connection[]; moving: Connection[]; rack: BenchDevice } {
  const random = seeded(4242);
  const devices: BenchDevice[] = [];
  const rack: BenchDevice = { id: "rack", x: 1400, y: 1100, type: { width: 320, height: 90, ports: ports({ top: 48, right: 8, bottom: 48, left: 8 }) } };
  devices.push(rack);
  for (let row = 0; row < 24; row += 1) {
    for (let column = 0; column < 18; column += 1) {
      const x = column * 180 + Math.round(random() * 20);
      const y = row * 100 + Math.round(random() * 10);
      if (Math.abs(x - 1500) < 260 && Math.abs(y - 1130) < 140) continue;
      devices.push({ id: `b-${row}-${column}`, x, y, type: { width: 110, height: 50, ports: ports({ top: 1, right: 1, bottom: 1, left: 1 }) } });
    }
  }
  const nearest = devices
    .slice(1)
    .map((device) => ({ device, distance: Math.hypot(device.x - rack.x, device.y - rack.y) }))
    .sort((a, b) => a.distance - b.distance)
    .slice(0, 120);
  const rackPorts = (rack.type.ports ?? []).map((port) => port.id);
  const moving: Connection[] = nearest.map(({ device }, i) => ({
    id: `drag-${i}`,
    fromDeviceId: rack.id,
    fromPortId: rackPorts[i % rackPorts.length]!,
    toDeviceId: device.id,
    toPortId: SIDES[i % 4] + "-1",
    type: "lan",
    code: `R-${i + 1}`,
  }));
  // The rest of the room's cables, between its blocks: they keep their routes during the drag.
  const field = devices.slice(1);
  const staying: Connection[] = Array.from({ length: stayingCount }, (_, i) => {
    const from = field[Math.floor(random() * field.length)]!;
    const to = field[Math.min(field.length - 1, field.indexOf(from) + 1 + Math.floor(random() * 20))]!;
    return { id: `field-${i}`, fromDeviceId: from.id, fromPortId: `${SIDES[i % 4]}-1`, toDeviceId: to.id, toPortId: `${SIDES[(i + 2) % 4]}-1`, type: "lan", code: `F-${i + 1}` };
  });
  return { devices, connections: [...moving, ...staying], moving, rack };
}
