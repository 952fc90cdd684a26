// A large project for the load/save benchmark, the same on every run (seeded). Close to a real
// site: repeated zone names on different floors, some devices named by zone text only (as older
// projects store them), racked devices, cables with segments and branches, a long audit log.
import { BUILTIN_DEVICE_TYPES } from "../../src/library/builtinDeviceTypes";
import { emptyProjectBundle, type ProjectBundle } from "../../src/model/bundle";
import type { Connection, Device } from "../../src/model/records";

export interface ProjectSize {
  devices: number;
  connections: number;
}

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 0x1_0000_0000;
  };
}

export function generateProject({ devices: deviceCount, connections: connectionCount }: ProjectSize): ProjectBundle {
  const random = seeded(42);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)]!;

  const floors = Array.from({ length: 10 }, (_, i) => ({ id: `floor-f${i}`, name: `Piano ${i}`, code: `P${i}` }));
  const zones = floors.flatMap((floor, f) =>
    Array.from({ length: 20 }, (_, z) => ({ id: `zone-f${f}z${z}`, name: `Zona ${z + 1}`, floor: floor.name, code: `Z${z + 1}` })),
  );
  const racks = Array.from({ length: 50 }, (_, i) => ({ id: `rack-r${i}`, name: `Rack ${i + 1}`, totalU: 42, zone: pick(zones).name }));

  const devices: Device[] = Array.from({ length: deviceCount }, (_, i) => {
    const type = BUILTIN_DEVICE_TYPES[i % BUILTIN_DEVICE_TYPES.length]!;
    const zone = pick(zones);
    const kind = random();
    const device: Device = {
      id: `dev-${i + 1}-${i.toString(36).padStart(5, "0")}`,
      typeId: type.id,
      label: `${type.name} ${i + 1}`,
      uniqueCode: `D${i + 1}`,
      x: Math.round(random() * 20_000),
      y: Math.round(random() * 20_000),
      rotation: 0,
      // Most devices carry their zone id; some only a legacy name, a few no zone at all.
      zone: kind < 0.95 ? (kind < 0.8 ? zone.name : `Locale ${i % 300}`) : "",
      zoneId: kind < 0.8 ? zone.id : null,
      extraZones: random() < 0.05 ? [pick(zones).id] : [],
      extraRotations: {},
      extraPositions: {},
      onSchematic: true,
      rackId: null,
      rackPosition: null,
      rackColumn: "full",
      containerId: null,
      layoutDrawingId: null,
      layoutX: null,
      layoutY: null,
      layoutRotation: 0,
      commissioningStatus: "",
    };
    if (random() < 0.1) Object.assign(device, { rackId: pick(racks).id, rackPosition: 1 + Math.floor(random() * 40) });
    return device;
  });

  const portsOf = new Map(BUILTIN_DEVICE_TYPES.map((type) => [type.id, type.ports]));
  const endpoint = () => {
    const device = pick(devices);
    return { device, port: pick(portsOf.get(device.typeId)!) };
  };
  const connections: Connection[] = Array.from({ length: connectionCount }, (_, i) => {
    const from = endpoint();
    const to = endpoint();
    const connection: Connection = {
      id: `cbl-${i + 1}-${i.toString(36).padStart(5, "0")}`,
      fromDeviceId: from.device.id,
      fromPortId: from.port.id,
      toDeviceId: to.device.id,
      toPortId: to.port.id,
      type: from.port.type,
      code: `P1Z${i % 20}-${String(i + 1).padStart(2, "0")}`,
      physicalCableTypeId: "pct-utp",
      manualPoints: random() < 0.2 ? [{ x: 1, y: 2 }, { x: 3, y: 4 }] : null,
      layoutRoute: null,
      locked: false,
      installStatus: pick(["", "da_posare", "posato"]),
      terminationStatus: "",
      labelStatus: "",
      testStatus: "",
    };
    if (random() < 0.1) {
      connection.segments = [{ id: `cseg-s${i}`, startFraction: 0.4, endFraction: 1, overrides: { installStatus: "posato" } }];
    }
    if (random() < 0.05) {
      const branch = endpoint();
      connection.toEndpoints = [{ id: `branch-b${i}`, deviceId: branch.device.id, portId: branch.port.id }];
    }
    return connection;
  });

  return {
    ...emptyProjectBundle(),
    devices,
    connections,
    networkInterfaces: devices.slice(0, 2000).map((device, i) => ({ id: `nif-${i}`, deviceId: device.id, portId: null, ipv4: `10.0.${i >> 8}.${i & 255}` })),
    switchPorts: devices.slice(0, 2000).map((device, i) => ({ id: `swp:${device.id}:${i}`, deviceId: device.id, portId: "lan-1" })),
    auditEvents: Array.from({ length: 5000 }, (_, i) => ({ id: `evt-a${i}`, type: "device_added", domain: "devices", at: "2025-01-01T00:00:00.000Z" })),
    lifecycle: { state: "engineering", since: null, by: null, note: null },
    racks,
    zones,
    floors,
    vlans: [{ id: "vlan-1", number: 1, name: "Default", color: "#64748b" }],
    physicalCableTypes: [{ id: "pct-utp", label: "RJ45", code: "UTP" }],
    deviceLayoutJunctions: [],
  };
}
