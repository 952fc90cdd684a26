// Which cables and shared routes the layout view shows under its two toggles ("Mostra cavi
// locali", "Mostra cavi fra zone"), and what turning both off does to the view.
import type { CableRoute } from "../../model/catalogRecords";
import type { Connection, Device } from "../../model/records";
import { isLocalCable } from "../cableCodes";

export interface CableToggles {
  local: boolean;
  betweenZones: boolean;
}

export const BOTH_TOGGLES_ON: CableToggles = { local: true, betweenZones: true };

const text = (value: unknown) => (typeof value === "string" ? value : "");

type RackPlacement = { id: string; layoutDrawingId?: unknown; layoutX?: unknown };

/** Whether the device stands on the drawing, itself or inside a rack placed there. */
export function isOnDrawing(device: Device, drawingId: string, racksById: ReadonlyMap<string, RackPlacement>): boolean {
  if (device.layoutDrawingId === drawingId) return true;
  const rack = typeof device.rackId === "string" ? racksById.get(device.rackId) : undefined;
  return !!rack && rack.layoutDrawingId === drawingId && typeof rack.layoutX === "number";
}

/** Both ends in one zone (by id when either has one, else by equal non-empty names). */
export function isLocalBetween(a: Device, b: Device): boolean {
  return isLocalCable(text(a.zone), text(b.zone), a.zoneId ?? null, b.zoneId ?? null);
}

/** The cables the view shows on the drawing: both devices on it, and the toggle of their kind on. */
export function shownCables<C extends Connection>(
  connections: readonly C[],
  devices: readonly Device[],
  racks: readonly RackPlacement[],
  drawingId: string,
  toggles: CableToggles,
): C[] {
  if (!toggles.local && !toggles.betweenZones) return [];
  const racksById = new Map(racks.map((rack) => [rack.id, rack]));
  const onDrawing = new Map<string, Device>();
  for (const device of devices) if (isOnDrawing(device, drawingId, racksById)) onDrawing.set(device.id, device);
  return connections.filter((connection) => {
    const from = connection.fromDeviceId ? onDrawing.get(connection.fromDeviceId) : undefined;
    const to = connection.toDeviceId ? onDrawing.get(connection.toDeviceId) : undefined;
    if (!from || !to) return false;
    return isLocalBetween(from, to) ? toggles.local : toggles.betweenZones;
  });
}

export function isLocalRoute(route: Pick<CableRoute, "fromZone" | "toZone">): boolean {
  const from = text(route.fromZone);
  return from !== "" && from === text(route.toZone);
}

/** The shared routes of the drawing the view shows. */
export function shownRoutes<R extends CableRoute>(routes: readonly R[], drawingId: string, toggles: CableToggles): R[] {
  return routes.filter((route) => route.drawingId === drawingId && (isLocalRoute(route) ? toggles.local : toggles.betweenZones));
}

/** The rail offers the two route tools only while a toggle is on. */
export function routeToolsShown(toggles: CableToggles): boolean {
  return toggles.local || toggles.betweenZones;
}

/** The part of the view's state the toggles touch. */
export interface RouteViewState<Tool extends string = string> {
  tool: Tool;
  selectedRouteId: string | null;
  sharedRouteDraft: unknown;
}

/**
 * The view after the toggles change: with both off, no shared route stays selected, the shared-route
 * draft is dropped and a route tool gives way to `pan`. Anything else keeps the state as it is.
 */
export function withCableToggles<S extends RouteViewState>(state: S, toggles: CableToggles): S {
  if (routeToolsShown(toggles)) return state;
  const tool = state.tool === "route" || state.tool === "shared-route" ? "pan" : state.tool;
  if (state.selectedRouteId === null && state.sharedRouteDraft === null && tool === state.tool) return state;
  return { ...state, tool, selectedRouteId: null, sharedRouteDraft: null };
}
