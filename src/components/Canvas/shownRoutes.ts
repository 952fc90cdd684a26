// Which routes the canvas shows for the router's answer: the exact layout when it is at hand, the
// drag update during a drag (from the routes shown when it began), else the partial update over
// what was shown before. Kept per canvas; answers the same list for the same inputs.
import type { Connection, Device } from "../../model/records";
import type { CanvasLayout } from "../../router/canvasLayout";
import type { CableRoute, DeviceTypeResolver } from "../../router/types";
import { dragUpdate, partialUpdate } from "../../router/updates";

/** The routes during a drag: the layout session's (the worker's when it can), else the drag update here. */
export type DragRoutes = (devices: readonly Device[], cables: readonly Connection[], base: readonly CableRoute[], moved: readonly string[], resolver: DeviceTypeResolver<Device>) => readonly CableRoute[];

export interface DragBase {
  routes: readonly CableRoute[];
  moved: readonly string[];
}

export class ShownRoutes {
  private shown: { routes: readonly CableRoute[]; devices: readonly Device[] } = { routes: [], devices: [] };
  private last: { layout: CanvasLayout; drag: DragBase | null; devices: readonly Device[]; cables: readonly Connection[]; routes: readonly CableRoute[] } | null = null;

  routes(layout: CanvasLayout, drag: DragBase | null, devices: readonly Device[], cables: readonly Connection[], resolver: DeviceTypeResolver<Device>, dragRoutes?: DragRoutes): readonly CableRoute[] {
    const last = this.last;
    if (last && last.layout === layout && last.drag === drag && last.devices === devices && last.cables === cables) return last.routes;
    let routes: readonly CableRoute[];
    if (drag) routes = dragRoutes ? dragRoutes(devices, cables, drag.routes, drag.moved, resolver) : dragUpdate(devices, drag.routes as CableRoute[], cables, drag.moved, resolver);
    else if (layout.exact) routes = layout.exact;
    else routes = partialUpdate(this.shown.routes as CableRoute[], this.shown.devices, devices, cables, layout.partial, resolver);
    this.shown = { routes, devices };
    this.last = { layout, drag, devices, cables, routes };
    return routes;
  }

  /** The routes shown last, for a drag's base. */
  current(): readonly CableRoute[] {
    return this.shown.routes;
  }
}
