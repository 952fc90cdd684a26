// Small schematics for the router's tests: blocks with named ports, cables between them, and the
// resolver that reads the blocks' types.
import type { Connection, Port, PortSide } from "../model/records";
import type { DeviceTypeResolver, LayoutDevice, LayoutType } from "./types";

export interface Block extends LayoutDevice {
  type: LayoutType;
}

/** A block at (x, y), `width` × `height`, with ports written as id → [side, offset]. */
export function block(
  id: string,
  x: number,
  y: number,
  width: number,
  height: number,
  ports: Record<string, [PortSide, number]> = {},
  rotation?: number,
): Block {
  const list: Port[] = Object.entries(ports).map(([portId, [side, offset]]) => ({ id: portId, label: portId, type: "lan", side, offset }));
  return { id, x, y, rotation, type: { width, height, ports: list } };
}

export const blockType: DeviceTypeResolver<Block> = (device) => device.type;

let serial = 0;

/** A cable from device.port to device.port ("a.p1"), with any further fields. */
export function cable(from: string, to: string, fields: Partial<Connection> = {}): Connection {
  const [fromDeviceId, fromPortId] = from.split(".");
  const [toDeviceId, toPortId] = to.split(".");
  serial += 1;
  return {
    id: fields.id ?? `c${serial}`,
    fromDeviceId: fromDeviceId ?? null,
    fromPortId: fromPortId ?? null,
    toDeviceId: toDeviceId ?? null,
    toPortId: toPortId ?? null,
    type: "lan",
    code: fields.code ?? `C${serial}`,
    ...fields,
  };
}

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 0x1_0000_0000;
  };
}

/**
 * A schematic laid out as a site drawing is: blocks in rows per zone with room between them,
 * most cables between neighbours, some across the sheet; some rotated blocks, branches, manual
 * routes, segments and missing ports. The same for a seed on every run.
 */
export function generatedSchematic(deviceCount: number, cableCount: number, seed = 7): { devices: Block[]; connections: Connection[] } {
  const random = seeded(seed);
  const sides: PortSide[] = ["top", "right", "bottom", "left"];
  const perRow = Math.max(4, Math.round(Math.sqrt(deviceCount * 1.6)));
  const devices: Block[] = [];
  for (let i = 0; i < deviceCount; i += 1) {
    const width = 120 + 20 * Math.floor(random() * 10);
    const height = 60 + 10 * Math.floor(random() * 8);
    const ports: Record<string, [PortSide, number]> = {};
    const portCount = 2 + Math.floor(random() * 10);
    for (let p = 0; p < portCount; p += 1) ports[`p${p + 1}`] = [sides[Math.floor(random() * 4)]!, 0.1 + 0.8 * random()];
    const column = i % perRow;
    const row = Math.floor(i / perRow);
    const rotation = random() < 0.08 ? 90 * (1 + Math.floor(random() * 3)) : 0;
    devices.push(
      block(`d${i}`, column * 360 + Math.round(random() * 60), row * 260 + Math.round(random() * 40), width, height, ports, rotation),
    );
  }
  const portIds = (device: Block) => (device.type.ports ?? []).map((port) => port.id);
  const connections: Connection[] = [];
  for (let i = 0; i < cableCount; i += 1) {
    const from = devices[Math.floor(random() * deviceCount)]!;
    // Mostly a neighbour within two rows and columns; sometimes anywhere.
    const near = random() < 0.85;
    const index = devices.indexOf(from);
    const offset = near ? Math.floor(random() * 5 - 2) + perRow * Math.floor(random() * 5 - 2) : Math.floor(random() * deviceCount);
    const to = devices[(((index + offset) % deviceCount) + deviceCount) % deviceCount]!;
    const fromPorts = portIds(from);
    const toPorts = portIds(to);
    const fields: Partial<Connection> = { id: `k${i}`, code: `K${i}` };
    const kind = random();
    if (kind < 0.03) fields.toEndpoints = [{ id: `b${i}`, deviceId: devices[Math.floor(random() * deviceCount)]!.id, portId: "p1" }];
    else if (kind < 0.05) fields.manualPoints = [{ x: from.x, y: from.y }, { x: from.x + 40, y: to.y - 30 }, { x: to.x, y: to.y }];
    else if (kind < 0.1) {
      fields.installStatus = "posato";
      fields.segments = [{ id: `s${i}`, startFraction: 0.4, endFraction: 1, overrides: { installStatus: "da_posare" } }];
    }
    connections.push({
      id: fields.id!,
      fromDeviceId: from.id,
      fromPortId: random() < 0.01 ? "gone" : fromPorts[Math.floor(random() * fromPorts.length)]!,
      toDeviceId: to.id,
      toPortId: toPorts[Math.floor(random() * toPorts.length)]!,
      type: "lan",
      code: fields.code!,
      ...fields,
    });
  }
  return { devices, connections };
}
