import { describe, expect, it } from "vitest";
import { DeviceObstacles, planCable } from "./cable";
import { createCableLayoutJob, layoutCables, pointOnPath, quickRouteCables } from "./cableLayoutCore";
import { indexDevices, portEnd } from "./geometry";
import { labelWidth } from "./labels";
import { pathCache } from "./pathCache";
import { pathText } from "./pathText";
import { block, blockType, cable, generatedSchematic, type Block } from "./schematic.fixture";

function plan(devices: Block[], from: string, to: string) {
  const placed = indexDevices(devices, blockType);
  const [fromId, fromPort] = from.split(".");
  const [toId, toPort] = to.split(".");
  const a = placed.get(fromId!)!;
  const b = placed.get(toId!)!;
  return planCable(portEnd(a, fromPort), a, portEnd(b, toPort), b, { obstacles: new DeviceObstacles(placed.values()), runs: { within: () => [] } });
}

describe("stubs", () => {
  it("gives two facing ports 20 apart stubs of 10 that meet, and a straight cable", () => {
    const devices = [block("a", 0, 0, 100, 100, { p: ["right", 0.5] }), block("b", 120, 0, 100, 100, { p: ["left", 0.5] })];
    const stubs = plan(devices, "a.p", "b.p");
    expect([stubs.fromLength, stubs.toLength]).toEqual([10, 10]);
    expect(stubs.start).toEqual({ x: 110, y: 50 });
    expect(stubs.goal).toEqual({ x: 110, y: 50 });
    expect(layoutCables(devices, [cable("a.p", "b.p")], blockType)[0]!.points).toEqual([
      { x: 100, y: 50 },
      { x: 120, y: 50 },
    ]);
  });

  it("gives a port buried in another block's obstacle no stub, and leaves its own block ungrown", () => {
    const devices = [
      block("a", 0, 0, 100, 100, { p: ["right", 0.5] }),
      // Its obstacle (grown by 20) reaches x = 90, past a's port at x = 100.
      block("c", 110, 0, 100, 100),
      block("b", 0, 400, 100, 100, { p: ["top", 0.5] }),
    ];
    const stubs = plan(devices, "a.p", "b.p");
    expect(stubs.fromLength).toBe(0);
    expect(stubs.toLength).toBe(30);
    expect(stubs.obstacles).toContainEqual({ left: 0, top: 0, right: 100, bottom: 100 });
    expect(stubs.obstacles).toContainEqual({ left: -20, top: 380, right: 120, bottom: 520 });
  });

  it.each([
    ["ahead and far: 30", 400, 30],
    ["ahead and near: half the way", 40, 20],
    ["behind: 30", -300, 30],
  ])("is %s", (_case, otherX, expected) => {
    const devices = [block("a", 0, 0, 100, 100, { p: ["right", 0.5] }), block("b", 100 + otherX, 200, 100, 100, { p: ["left", 0.5] })];
    expect(plan(devices, "a.p", "b.p").fromLength).toBe(expected);
  });
});

describe("a full layout", () => {
  it("shifts the later of two cables along one corridor by 24 away from the earlier, 12 straight at its ports", () => {
    const devices = [
      block("a", 0, 0, 100, 200, { p1: ["right", 0.5], p2: ["right", 0.525] }),
      block("b", 300, 0, 100, 200, { p1: ["left", 0.5], p2: ["left", 0.525] }),
    ];
    const [first, second] = layoutCables(devices, [cable("a.p1", "b.p1"), cable("a.p2", "b.p2")], blockType);
    expect(first!.points).toEqual([
      { x: 100, y: 100 },
      { x: 300, y: 100 },
    ]);
    // The neighbour lies 5 above (mean offset -5), so the shift goes down: 105 + 24.
    expect(second!.points).toEqual([
      { x: 100, y: 105 },
      { x: 112, y: 105 },
      { x: 112, y: 129 },
      { x: 288, y: 129 },
      { x: 288, y: 105 },
      { x: 300, y: 105 },
    ]);
    expect(first!.labelPos).toEqual({ x: 200, y: 100, vertical: false });
  });

  it("puts the hop on the later of two crossing cables only", () => {
    const devices = [
      block("c", 150, -300, 100, 100, { p: ["bottom", 0.5] }),
      block("d", 150, 400, 100, 100, { p: ["top", 0.5] }),
      block("a", 0, 50, 50, 100, { p: ["right", 0.5] }),
      block("b", 350, 50, 50, 100, { p: ["left", 0.5] }),
    ];
    const [vertical, horizontal] = layoutCables(devices, [cable("c.p", "d.p"), cable("a.p", "b.p")], blockType);
    expect(vertical!.points).toEqual([
      { x: 200, y: -200 },
      { x: 200, y: 400 },
    ]);
    expect(vertical!.hopPoints).toEqual([]);
    expect(vertical!.d).toBe("M 200 -200 L 200 400");
    expect(horizontal!.hopPoints).toEqual([{ x: 200, y: 100 }]);
    expect(horizontal!.d).toBe(`M 50 100 L 193 100 Q 200 ${100 + 1.6 * 7} 207 100 L 350 100`);
  });

  it("keeps a manual route between the live ports, without its first and last stored points and past obstacles", () => {
    const devices = [
      block("a", 0, 0, 100, 100, { p: ["right", 0.5] }),
      block("wall", 150, -100, 50, 400),
      block("b", 400, 0, 100, 100, { p: ["left", 0.5] }),
    ];
    const manual = cable("a.p", "b.p", {
      manualPoints: [
        { x: 999, y: 999 },
        { x: 250, y: 50 },
        { x: 250, y: 300 },
        { x: -999, y: -999 },
      ],
    });
    expect(layoutCables(devices, [manual], blockType)[0]!.points).toEqual([
      { x: 100, y: 50 },
      { x: 250, y: 50 },
      { x: 250, y: 300 },
      { x: 400, y: 50 },
    ]);
  });

  it("routes a missing port to the block's centre and says which, and leaves out a cable whose device is gone", () => {
    const devices = [
      block("a", 0, 0, 100, 60, { p: ["right", 0.5] }, 90),
      block("b", 300, 0, 100, 60, { p: ["left", 0.5] }),
    ];
    const routes = layoutCables(devices, [cable("b.p", "a.gone", { id: "missing-port" }), cable("a.p", "nowhere.p", { id: "gone" })], blockType);
    expect(routes.map((route) => route.connection.id)).toEqual(["missing-port"]);
    const [route] = routes;
    expect(route!.points.at(-1)).toEqual({ x: 50, y: 30 });
    expect([route!.fromMissingPortId, route!.toMissingPortId]).toEqual([null, "gone"]);
  });

  it("draws a cable to be laid on part of its length as dashed and plain spans with markers at the bounds", () => {
    const devices = [block("a", 0, 0, 100, 100, { p: ["right", 0.5] }), block("b", 300, 0, 100, 100, { p: ["left", 0.5] })];
    const segment = (overrides: object) => [{ id: "s1", startFraction: 0.5, endFraction: 1, overrides }];
    const [mixed, sameStyle, otherType] = layoutCables(
      devices,
      [
        cable("a.p", "b.p", { id: "mixed", installStatus: "posato", segments: segment({ installStatus: "da_posare" }) }),
        cable("a.p", "b.p", { id: "same", installStatus: "posato", segments: segment({ installStatus: "posato" }) }),
        cable("a.p", "b.p", { id: "type", installStatus: "posato", physicalCableTypeId: "utp", segments: segment({ physicalCableTypeId: "ftp" }) }),
      ],
      blockType,
    );
    const spans = mixed!.renderSegments!;
    expect(spans.map((s) => [s.startFraction, s.endFraction, s.installStatus, s.style])).toEqual([
      [0, 0.5, "posato", { key: "normal", dash: null }],
      [0.5, 1, "da_posare", { key: "da_posare", dash: "2 2" }],
    ]);
    const [, end] = mixed!.points;
    expect(spans[1]!.points.at(-1)).toEqual(end);
    expect(mixed!.segmentMarkers.map((m) => m.fraction)).toEqual([0.5, 1]);
    expect(mixed!.segmentMarkers[0]).toEqual(expect.objectContaining({ x: expect.any(Number), y: expect.any(Number) }));
    expect(sameStyle!.renderSegments).toBeNull();
    expect(otherType!.renderSegments!.map((s) => [s.physicalCableTypeId, s.physicalTypeDiffers])).toEqual([
      ["utp", false],
      ["ftp", true],
    ]);
  });

  it("routes each branch from the cable's source port, keyed by its id or its legacy key", () => {
    const devices = [
      block("a", 0, 0, 100, 100, { p: ["right", 0.5] }),
      block("b", 300, 0, 100, 100, { p: ["left", 0.5] }),
      block("c", 300, 300, 100, 100, { p: ["left", 0.5] }),
    ];
    const branched = cable("a.p", "b.p", {
      toEndpoints: [
        { id: "br-1", deviceId: "c", portId: "p" },
        { deviceId: "c", portId: "nope" },
        { deviceId: "gone", portId: "p" },
      ],
    });
    const [route] = layoutCables(devices, [branched], blockType);
    expect(route!.extraPaths.map((b) => [b.branchId, b.missingPortId, b.points[0], b.points.at(-1)])).toEqual([
      ["br-1", null, { x: 100, y: 50 }, { x: 300, y: 350 }],
      ["legacy:c:nope", "nope", { x: 100, y: 50 }, { x: 350, y: 350 }],
    ]);
  });
});

describe("path text", () => {
  const bump = 1.6 * 7;
  it.each([
    ["+x bumps towards +y", [{ x: 0, y: 0 }, { x: 100, y: 0 }], { x: 50, y: 0 }, `M 0 0 L 43 0 Q 50 ${bump} 57 0 L 100 0`],
    ["-x bumps towards -y", [{ x: 100, y: 0 }, { x: 0, y: 0 }], { x: 50, y: 0 }, `M 100 0 L 57 0 Q 50 ${-bump} 43 0 L 0 0`],
    ["+y bumps towards -x", [{ x: 0, y: 0 }, { x: 0, y: 100 }], { x: 0, y: 50 }, `M 0 0 L 0 43 Q ${-bump} 50 0 57 L 0 100`],
    ["-y bumps towards +x", [{ x: 0, y: 100 }, { x: 0, y: 0 }], { x: 0, y: 50 }, `M 0 100 L 0 57 Q ${bump} 50 0 43 L 0 0`],
  ])("%s", (_case, points, hop, expected) => {
    expect(pathText(points, [hop])).toBe(expected);
  });

  it("rounds corners by 8 at most, keeps a corner 9 clear of a hop and makes it sharp when that leaves nothing", () => {
    const corner = [
      { x: 0, y: 0 },
      { x: 100, y: 0 },
      { x: 100, y: 100 },
    ];
    expect(pathText(corner)).toBe("M 0 0 L 92 0 Q 100 0 100 8 L 100 100");
    expect(pathText(corner, [{ x: 88, y: 0 }])).toBe(`M 0 0 L 81 0 Q 88 ${bump} 95 0 L 97 0 Q 100 0 100 3 L 100 100`);
    expect(pathText(corner, [{ x: 95, y: 0 }])).toBe(`M 0 0 L 91 0 Q 95 ${1.6 * 4} 99 0 L 100 0 L 100 100`);
  });

  it("keeps the corners of a run shorter than 16 sharp and writes nothing for fewer than two points", () => {
    expect(pathText([{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 50 }])).toBe("M 0 0 L 10 0 L 10 50");
    expect(pathText([{ x: 5, y: 5 }, { x: 5, y: 5 }])).toBe("");
  });
});

describe("labels", () => {
  it.each([
    ["a code of three characters", "ABC", 28],
    ["an empty code", "", 16],
    ["no code at all", undefined, 22],
  ])("are sized for %s", (_case, code, width) => {
    const connection = cable("a.p", "b.p");
    if (code === undefined) delete (connection as { code?: string }).code;
    else connection.code = code;
    expect(labelWidth(connection)).toBe(width);
  });

  it("still label a cable whose only straight run is shorter than its label", () => {
    const devices = [block("a", 0, 0, 100, 100, { p: ["right", 0.5] }), block("b", 110, 0, 100, 100, { p: ["left", 0.5] })];
    const [route] = layoutCables(devices, [cable("a.p", "b.p", { code: "A-LONG-CODE" })], blockType);
    expect(route!.labelPos).toEqual({ x: 105, y: 50, vertical: false });
  });
});

describe("pointOnPath", () => {
  it.each([
    ["on the second piece", { x: 110, y: 50 }, { fraction: 0.75, projectedPoint: { x: 100, y: 50 }, distancePx: 10, totalLength: 200 }],
    ["before the start", { x: -30, y: 0 }, { fraction: 0, projectedPoint: { x: 0, y: 0 }, distancePx: 30, totalLength: 200 }],
  ])("projects a point %s", (_case, point, expected) => {
    const route = [
      { x: 0, y: 0 },
      { x: 100, y: 0 },
      { x: 100, y: 100 },
    ];
    expect(pointOnPath(route, point)).toEqual(expected);
  });

  it("gives fraction 0 and no length for a single point", () => {
    expect(pointOnPath([{ x: 3, y: 4 }], { x: 0, y: 0 })).toEqual({ fraction: 0, projectedPoint: { x: 3, y: 4 }, distancePx: 5, totalLength: 0 });
  });
});

describe("the same project, the same drawing", () => {
  it("whether laid out at once, one cable per slice, or again from the path cache", () => {
    const { devices, connections } = generatedSchematic(30, 60, 3);
    pathCache.clear();
    const atOnce = layoutCables(devices, connections, blockType);
    expect(pathCache.misses).toBeGreaterThan(0);
    const sliced = createCableLayoutJob(devices, connections, blockType);
    let slices = 0;
    while (!sliced.step(0)) slices += 1;
    expect(slices).toBeGreaterThanOrEqual(connections.length - 1);
    expect(sliced.result).toEqual(atOnce);
    pathCache.clear();
    expect(layoutCables(devices, connections, blockType)).toEqual(atOnce);
  }, 30_000);

  it("finishes the layout when a block has no position", () => {
    // Its port lies at no number, so no two costs of its searches compare.
    const lost = { ...block("e", 200, 100, 60, 60, { p: ["left", 0.5] }), y: undefined as unknown as number };
    const blocks = [block("a", 0, 0, 100, 60, { p: ["right", 0.5] }), lost, block("b", 400, 200, 100, 60, { p: ["left", 0.5] })];
    const routes = layoutCables(blocks, [cable("a.p", "e.p"), cable("e.p", "b.p")], blockType);
    expect(routes.map((route) => route.points.length > 0)).toEqual([true, true]);
  });

  it("quick-routes past 80 window obstacles in the simple form, through what stands in the way", () => {
    const ends = [
      block("a", 0, 0, 100, 100, { p: ["right", 0.5] }),
      block("wall", 200, 0, 50, 100),
      block("b", 300, 300, 100, 100, { p: ["top", 0.5] }),
    ];
    const crowd = (count: number) => Array.from({ length: count }, (_, i) => block(`x${i}`, 600 + (i % 10) * 5, 400 + Math.floor(i / 10) * 5, 2, 2));
    const simple = [
      { x: 100, y: 50 },
      { x: 350, y: 50 },
      { x: 350, y: 300 },
    ];
    const [crowded] = quickRouteCables([...ends, ...crowd(80)], [], [cable("a.p", "b.p")], blockType);
    expect(crowded!.points).toEqual(simple);
    const [searched] = quickRouteCables([...ends, ...crowd(77)], [], [cable("a.p", "b.p")], blockType);
    expect(searched!.points).not.toEqual(simple);
    expect(searched!.points.at(-1)).toEqual({ x: 350, y: 300 });
  });
});
