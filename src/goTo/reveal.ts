// What revealing an object in a view does, as a plan the workspace carries out: the schematic's
// zone filter, selection and focus; the cable schedule's selection; a field screen; or a request
// the addressed view takes up itself.
import type { Connection, Device } from "../model/records";
import { connectionEndpoints } from "../utils/endpoints";
import { deviceZoneKey, isInZoneFilter, type ZoneFilter } from "../utils/zones";
import { fieldRouteOf, type FieldRoute } from "./fieldRoutes";
import type { GoToTarget } from "./targets";
import type { ViewId } from "./views";

/** A reveal another view takes up on its next frame; `seq` tells one request from the next. */
export interface RevealIntent {
  view: ViewId;
  target: GoToTarget;
  seq: number;
}

/** The editor selection a reveal makes (the shape of the project's own). */
export interface RevealSelection {
  kind: "device" | "connection";
  id: string;
}

export type RevealPlan =
  /** `zoneFilter` is set only when it changes; `focus` asks the schematic to bring the selection into view. */
  | { kind: "schematic"; zoneFilter?: ZoneFilter; selection?: RevealSelection; focus: boolean }
  | { kind: "cableList"; selection: RevealSelection }
  | { kind: "field"; route: FieldRoute }
  | { kind: "view"; view: ViewId }
  | { kind: "intent"; view: ViewId }
  | { kind: "none" };

export interface RevealDocument {
  devices: readonly Device[];
  connections: readonly Connection[];
  zoneFilter: ZoneFilter;
}

/** The devices a reveal on the schematic must show: the device, or every end of the cable. */
function involvedDeviceIds(target: GoToTarget, connections: readonly Connection[]): string[] {
  if (target.type === "device") return [target.id];
  const connection = connections.find((entry) => entry.id === target.id);
  if (!connection) return [];
  return connectionEndpoints(connection)
    .map((end) => end.deviceId)
    .filter((id): id is string => id !== null && id !== "");
}

/**
 * The filter with the zones added that it hides of these devices; the same filter when it hides
 * none of them (no filter hides nothing). The key added is one the device itself names, so the
 * filter lets it through whatever the catalog says.
 */
export function widenedZoneFilter(filter: ZoneFilter, deviceIds: readonly string[], devices: readonly Device[]): ZoneFilter {
  if (filter === null) return filter;
  const wanted = new Set(deviceIds);
  const added: string[] = [];
  for (const device of devices) {
    if (!wanted.has(device.id)) continue;
    wanted.delete(device.id);
    if (isInZoneFilter(device, filter)) continue;
    const key = deviceZoneKey(device);
    if (!filter.includes(key) && !added.includes(key)) added.push(key);
  }
  return added.length === 0 ? filter : [...filter, ...added];
}

export function planReveal(target: GoToTarget, view: ViewId, doc: RevealDocument): RevealPlan {
  switch (view) {
    case "schematic": {
      if (target.type === "zone") return { kind: "schematic", zoneFilter: [target.id], focus: false };
      if (target.type !== "device" && target.type !== "connection") return { kind: "view", view };
      const zoneFilter = widenedZoneFilter(doc.zoneFilter, involvedDeviceIds(target, doc.connections), doc.devices);
      return {
        kind: "schematic",
        ...(zoneFilter !== doc.zoneFilter ? { zoneFilter } : {}),
        selection: { kind: target.type, id: target.id },
        focus: true,
      };
    }
    case "cableList":
      return target.type === "connection" ? { kind: "cableList", selection: { kind: "connection", id: target.id } } : { kind: "view", view };
    case "field": {
      const route = target.type === "revision" || target.type === "lifecycle" ? fieldRouteOf({ screen: "history" }) : fieldRouteOf({ screen: target.type, id: target.id });
      return route ? { kind: "field", route } : { kind: "none" };
    }
    case "history":
      return { kind: "view", view };
    default:
      return { kind: "intent", view };
  }
}

/** A sequence number from the clock that still grows when two requests share a millisecond. */
export function nextSeq(previous: number | null, now: number): number {
  return previous !== null && now <= previous ? previous + 1 : now;
}
