// The schematic canvas's cable routes: a thin binding of the router's canvas session to React.
import { useEffect, useState, useSyncExternalStore } from "react";
import type { Connection } from "../../model/records";
import { CanvasLayoutSession, type CanvasLayout, type CanvasLayoutOptions } from "../../router/canvasLayout";
import type { DeviceTypeResolver, LayoutDevice } from "../../router/types";

/**
 * Routes for the devices and cables shown. `devices` null means a drag is under way: nothing is
 * laid out and the canvas uses the drag update meanwhile.
 */
export function useCableLayout<D extends LayoutDevice, C extends Connection>(
  devices: readonly D[] | null,
  connections: readonly C[],
  resolver: DeviceTypeResolver<D>,
  options?: CanvasLayoutOptions,
): CanvasLayout<C> {
  return useCableLayoutSession(devices, connections, resolver, options)[0];
}

/** The same, with the session, whose `dragRoutes` gives the routes during a drag. */
export function useCableLayoutSession<D extends LayoutDevice, C extends Connection>(
  devices: readonly D[] | null,
  connections: readonly C[],
  resolver: DeviceTypeResolver<D>,
  options?: CanvasLayoutOptions,
): [CanvasLayout<C>, CanvasLayoutSession<D, C>] {
  const [session] = useState(() => new CanvasLayoutSession<D, C>(options));
  useEffect(() => () => session.stop(), [session]);
  useEffect(() => session.request(devices, connections, resolver), [session, devices, connections, resolver]);
  useSyncExternalStore(session.subscribe, session.getSnapshot, session.getSnapshot);
  return [session.view(devices, connections, resolver), session];
}
