// The messages between the page and the layout worker. Routes travel with the connection's id in
// place of the record; the page puts its own records back.
import type { Connection, Point } from "../model/records";
import type { CableRoute, DeviceTypeResolver, LayoutDevice, LayoutType, RouteShape } from "./types";

export interface WireRoute extends RouteShape {
  connectionId: string;
}

export interface ProgressEntry {
  id: string;
  points: Point[];
  fromMissingPortId: string | null;
  toMissingPortId: string | null;
}

export interface LayoutRequest {
  type: "layout";
  id: string;
  devices: LayoutDevice[];
  connections: Connection[];
  types: [string, LayoutType][];
}

/**
 * A drag update over the worker's last finished layout (`baseId`): the moved devices with their
 * new positions and types. The worker answers the cables it routed again, or `dragMiss` when that
 * layout is not the one it holds.
 */
export interface DragRequest {
  type: "drag";
  id: string;
  baseId: string;
  moved: LayoutDevice[];
  types: [string, LayoutType][];
}

export type PageRequest = LayoutRequest | DragRequest;

export type CableLayoutMessage =
  | PageRequest
  | { type: "progress"; id: string; routed: ProgressEntry[] }
  | { type: "done"; id: string; result: WireRoute[] }
  | { type: "error"; id: string; message: string }
  | { type: "drag"; id: string; routes: WireRoute[] }
  | { type: "dragMiss"; id: string };

export type WorkerAnswer = Exclude<CableLayoutMessage, PageRequest>;

/** The request for a layout: devices as position only, and each device's resolved type. */
export function layoutRequest<D extends LayoutDevice>(
  id: string,
  devices: readonly D[],
  connections: readonly Connection[],
  resolver: DeviceTypeResolver<D>,
): LayoutRequest {
  const types: [string, LayoutType][] = [];
  const seen = new Set<string>();
  for (const device of devices) {
    // The router takes the first of equal ids; so does the table it is sent.
    if (seen.has(device.id)) continue;
    seen.add(device.id);
    const type = resolver(device);
    types.push([device.id, { width: type.width, height: type.height, ports: type.ports ? [...type.ports] : [] }]);
  }
  return {
    type: "layout",
    id,
    devices: devices.map((device) => ({ id: device.id, x: device.x, y: device.y, rotation: device.rotation })),
    connections: [...connections],
    types,
  };
}

/** Positions and types of the devices a drag moves. */
export function dragRequest<D extends LayoutDevice>(id: string, baseId: string, moved: readonly D[], resolver: DeviceTypeResolver<D>): DragRequest {
  return {
    type: "drag",
    id,
    baseId,
    moved: moved.map((device) => ({ id: device.id, x: device.x, y: device.y, rotation: device.rotation })),
    types: moved.map((device) => {
      const type = resolver(device);
      return [device.id, { width: type.width, height: type.height, ports: type.ports ? [...type.ports] : [] }];
    }),
  };
}

/** The resolver a worker uses: the table the page sent. */
export function tableResolver(types: readonly [string, LayoutType][]): DeviceTypeResolver {
  const table = new Map<string, LayoutType>();
  for (const [id, type] of types) if (!table.has(id)) table.set(id, type);
  return (device) => table.get(device.id) ?? { width: 0, height: 0, ports: [] };
}

export function toWire(route: CableRoute): WireRoute {
  const { connection, ...shape } = route;
  return { ...shape, connectionId: connection.id };
}

/** Routes from the worker with the page's own connection records put back. */
export function fromWire<C extends Connection>(routes: readonly WireRoute[], connections: readonly C[]): CableRoute<C>[] {
  const byId = new Map<string, C>();
  for (const connection of connections) if (!byId.has(connection.id)) byId.set(connection.id, connection);
  const out: CableRoute<C>[] = [];
  for (const { connectionId, ...shape } of routes) {
    const connection = byId.get(connectionId);
    if (connection) out.push({ ...shape, connection });
  }
  return out;
}

/** Progress entries as bare routed cables of the page's records. */
export function progressEntries<C extends Connection>(entries: readonly ProgressEntry[], connections: readonly C[]) {
  const byId = new Map<string, C>();
  for (const connection of connections) if (!byId.has(connection.id)) byId.set(connection.id, connection);
  return entries.flatMap(({ id, ...rest }) => {
    const connection = byId.get(id);
    return connection ? [{ connection, ...rest }] : [];
  });
}

export function thrownMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
