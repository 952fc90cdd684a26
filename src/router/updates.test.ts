import { describe, expect, it } from "vitest";
import { layoutCables } from "./cableLayoutCore";
import { dragUpdate, keepRouteIdentity, partialUpdate, QUICK_ROUTE_LIMIT } from "./updates";
import { block, blockType, cable } from "./schematic.fixture";

const devices = [
  block("a", 0, 0, 100, 100, { p1: ["right", 0.3], p2: ["right", 0.6], p3: ["bottom", 0.5] }),
  block("b", 400, 0, 100, 100, { p1: ["left", 0.3], p2: ["left", 0.6] }),
  block("c", 0, 400, 100, 100, { p1: ["top", 0.5], p2: ["right", 0.5] }),
  block("d", 400, 400, 100, 100, { p1: ["left", 0.5], p2: ["top", 0.5] }),
];
const connections = [cable("a.p1", "b.p1", { id: "ab" }), cable("a.p3", "c.p1", { id: "ac" }), cable("c.p2", "d.p1", { id: "cd" })];
const base = layoutCables(devices, connections, blockType);
const moved = devices.map((d) => (d.id === "d" ? { ...d, x: d.x + 60, y: d.y - 40 } : d));

describe("dragUpdate", () => {
  it("keeps the routes of untouched cables as they are and quick-routes those on a moved device", () => {
    const routes = dragUpdate(moved, base, connections, ["d"], blockType);
    expect(routes[0]).toBe(base[0]);
    expect(routes[1]).toBe(base[1]);
    expect(routes[2]).not.toBe(base[2]);
    expect(routes[2]!.points.at(-1)).toEqual({ x: 460, y: 410 });
  });

  it("quick-routes a cable whose record changed, and leaves out a new one that touches nothing moved", () => {
    const renamed = { ...connections[0]!, code: "X" };
    const added = cable("b.p2", "d.p2", { id: "bd-new" });
    const routes = dragUpdate(moved, base, [renamed, connections[1]!, added], ["d"], blockType);
    expect(routes.map((r) => r.connection)).toEqual([renamed, connections[1], added]);
    expect(routes[0]).not.toBe(base[0]);
    expect(routes[1]).toBe(base[1]);
    expect(dragUpdate(devices, base, [...connections, cable("b.p2", "a.p2", { id: "ba" })], ["d"], blockType)).toHaveLength(3);
  });
});

describe("partialUpdate", () => {
  it("takes the worker's routes first, keeps unchanged ones and quick-routes the others shown before", () => {
    const workerRoute = { ...base[0]!, d: "from the worker" };
    const routes = partialUpdate(base, devices, moved, connections, [workerRoute], blockType);
    expect(routes[0]).toBe(workerRoute);
    expect(routes[1]).toBe(base[1]);
    expect(routes[2]).not.toBe(base[2]);
    expect(routes[2]!.points.at(-1)).toEqual({ x: 460, y: 410 });
  });

  it("lets a cable not shown before wait, and leaves out the changed ones when there are more than 120", () => {
    const added = cable("b.p2", "d.p2", { id: "new" });
    expect(partialUpdate(base, devices, devices, [...connections, added], [], blockType).map((r) => r.connection.id)).toEqual(["ab", "ac", "cd"]);

    const many = Array.from({ length: QUICK_ROUTE_LIMIT + 1 }, (_, i) => cable("a.p2", "b.p2", { id: `m${i}` }));
    const shown = layoutCables(devices, many, blockType);
    const movedB = devices.map((d) => (d.id === "b" ? { ...d, y: d.y + 10 } : d));
    expect(partialUpdate(shown, devices, movedB, many, [], blockType)).toEqual([]);
    expect(partialUpdate(shown, devices, movedB, many.slice(1), [], blockType)).toHaveLength(QUICK_ROUTE_LIMIT);
  });
});

describe("keepRouteIdentity", () => {
  it("hands back the routes shown before where the new ones equal them", () => {
    const again = layoutCables(devices, connections, blockType);
    const changed = [again[0]!, { ...again[1]!, labelPos: { x: 1, y: 2, vertical: true } }, again[2]!];
    const kept = keepRouteIdentity(base, changed);
    expect(kept[0]).toBe(base[0]);
    expect(kept[1]).toBe(changed[1]);
    expect(kept[2]).toBe(base[2]);
    const unrelated = layoutCables(devices, [cable("a.p2", "b.p2")], blockType);
    expect(keepRouteIdentity(base, unrelated)).toBe(unrelated);
  });
});
