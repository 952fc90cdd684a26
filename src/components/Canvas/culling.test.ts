import { describe, expect, it } from "vitest";
import type { CableRoute } from "../../router/types";
import { renderBounds } from "../CanvasKit/navigation";
import { cullScene } from "./culling";

const route = (id: string, x: number): CableRoute =>
  ({ connection: { id }, points: [{ x, y: 0 }, { x: x + 10, y: 0 }], extraPaths: [] }) as unknown as CableRoute;

function scene(count: number) {
  // One device near the origin, the rest far off to the right, 200 apart.
  const devices = Array.from({ length: count }, (_, i) => ({ id: `d${i}`, x: i === 0 ? 0 : 10000 + i * 200 }));
  const routes = [route("near", 0), route("far", 20000), route("kept", 30000)];
  return cullScene({
    devices,
    routes,
    bounds: renderBounds({ x: 0, y: 0, scale: 1 }, 800, 600).rect,
    deviceRect: (d) => ({ x1: d.x, y1: 0, x2: d.x + 100, y2: 60 }),
    deviceId: (d) => d.id,
    keepDevices: new Set(["d5"]),
    keepCables: new Set(["kept"]),
  });
}

describe("culling", () => {
  it("draws everything below 60 devices in view", () => {
    const { devices, routes } = scene(59);
    expect(devices).toHaveLength(59);
    expect(routes).toHaveLength(3);
  });

  it("from 60 devices leaves out what lies far off the render bounds, except what is being worked on", () => {
    const { devices, routes } = scene(60);
    expect(devices.map((d) => d.id)).toEqual(["d0", "d5"]);
    expect(routes.map((r) => r.connection.id)).toEqual(["near", "kept"]);
  });
});
