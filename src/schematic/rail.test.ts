import { describe, expect, it } from "vitest";
import type { Device } from "../model/records";
import { arrangeMoves, type ArrangeCommand } from "./arrange";
import { orthogonalizedChange, orthogonalizeRoute } from "./orthogonalize";
import { devicesInArea, resizeArea } from "./printAreas";
import { applySavedView, createSavedViewStore, normalizeSavedView, parseSavedViews } from "./savedViews";
import { canStepTextScale, stepTextScale, textScalePercent } from "./textScale";
import { dimmedDeviceIds, facetOptions, facetValuesByDevice, NO_FILTERS } from "./visualFilters";
import type { PlacedDevice } from "./view";

const entry = (id: string, x: number, y: number, extra: Partial<Device> = {}, guest = false): PlacedDevice => {
  const device = { id, typeId: "t", label: id, x, y, ...extra } as Device;
  return { device, placed: device, guest };
};
const input = (selected: PlacedDevice[], size = { width: 40, height: 20 }) => ({ selected, sizeOf: () => size, oneZone: "z1" });

describe("arranging selected blocks", () => {
  it("refuses to distribute two blocks and puts the middle of three equal blocks half-way", () => {
    const distribute: ArrangeCommand = { kind: "distribute", axis: "x" };
    expect(arrangeMoves(distribute, input([entry("a", 0, 0), entry("b", 300, 0)]))).toEqual([]);
    const moves = arrangeMoves(distribute, input([entry("a", 0, 0), entry("c", 300, 50), entry("b", 60, 10)]));
    expect(moves).toEqual([{ deviceId: "b", x: 150, y: 10, zone: null }]);
  });

  it("mirrors centres about the selection's box, keeps rotations, and a guest keeps the view's zone", () => {
    // A turned 40 × 20 block is 20 wide: its box runs 10..30 around the centre 20.
    const turned = entry("r", 0, 0, { rotation: 90 });
    const guest = entry("g", 200, 0, {}, true);
    const moves = arrangeMoves({ kind: "mirror", axis: "x" }, input([turned, guest]));
    // Box of the selection: 10..240, middle 125; centres 20 → 230, 220 → 30.
    expect(moves).toEqual([
      { deviceId: "r", x: 210, y: 0, zone: null },
      { deviceId: "g", x: 10, y: 0, zone: "z1" },
    ]);
    expect(moves.some((move) => "rotation" in move)).toBe(false);
  });

  it("aligns to the smallest left edge of the turned boxes, leaving the block already there", () => {
    const moves = arrangeMoves({ kind: "align", mode: "left" }, input([entry("a", 0, 0, { rotation: 90 }), entry("b", 100, 40)]));
    expect(moves).toEqual([{ deviceId: "b", x: 10, y: 40, zone: null }]);
  });
});

describe("orthogonalizing a route", () => {
  it("keeps an orthogonal route's long runs and drops only short jogs and redundant points", () => {
    const route = [
      { x: 0, y: 0 },
      { x: 50, y: 0 },
      { x: 100, y: 0 }, // collinear
      { x: 100, y: 8 }, // jog of 8
      { x: 200, y: 8 },
      { x: 200, y: 100 },
      { x: 200, y: 100.001 }, // near-duplicate
      { x: 260, y: 100 },
    ];
    expect(orthogonalizeRoute(route)).toEqual([
      { x: 0, y: 0 },
      { x: 200, y: 0 },
      { x: 200, y: 100 },
      { x: 260, y: 100 },
    ]);
  });

  it("keeps a jog of 12 or more and a route that is already clean", () => {
    const clean = [
      { x: 0, y: 0 },
      { x: 100, y: 0 },
      { x: 100, y: 12 },
      { x: 200, y: 12 },
    ];
    expect(orthogonalizeRoute(clean)).toEqual(clean);
    // Unchanged, nothing is saved; without a jog under 12 it is.
    expect(orthogonalizedChange(clean)).toBeNull();
    expect(orthogonalizedChange([...clean.slice(0, 2), { x: 100, y: 11 }, { x: 200, y: 11 }, { x: 200, y: 100 }])).toEqual([clean[0], { x: 200, y: 0 }, { x: 200, y: 100 }]);
  });

  it("simplifies a diagonal route and turns it into corners, the ends put back exactly", () => {
    const route = [
      { x: 0.3, y: -10.2 },
      { x: 50, y: 52 }, // within 12 of the chord: dropped
      { x: 100, y: 100 },
      { x: 300, y: 130 },
    ];
    const result = orthogonalizeRoute(route);
    expect(result[0]).toEqual({ x: 0.3, y: -10.2 });
    expect(result[result.length - 1]).toEqual({ x: 300, y: 130 });
    for (let i = 1; i < result.length; i++) {
      const [a, b] = [result[i - 1]!, result[i]!];
      expect(a.x === b.x || a.y === b.y).toBe(true);
    }
    // (0.3,-10.2)→(100,100) is higher than wide: y first; (100,100)→(300,130) is wider: x first.
    expect(result).toEqual([
      { x: 0.3, y: -10.2 },
      { x: 0.3, y: 100 },
      { x: 300, y: 100 },
      { x: 300, y: 130 },
    ]);
  });

  it("moves the next run at the start, where the port cannot move", () => {
    const route = [
      { x: 0, y: 0 },
      { x: 40, y: 0 },
      { x: 40, y: 5 },
      { x: 120, y: 5 },
      { x: 120, y: 80 },
      { x: 200, y: 80 },
    ];
    expect(orthogonalizeRoute(route)).toEqual([
      { x: 0, y: 0 },
      { x: 120, y: 0 },
      { x: 120, y: 80 },
      { x: 200, y: 80 },
    ]);
  });
});

describe("text sizes", () => {
  it.each([
    [1, 1, 1.1],
    [1, -1, 0.9],
    [0.55, -1, 0.5],
    [0.5, -1, 0.5],
    [1.95, 1, 2],
    [2, 1, 2],
    [1.234, 1, 1.35],
  ] as const)("%d stepped by %d is %d", (value, direction, next) => {
    expect(stepTextScale(value, direction)).toBeCloseTo(next, 10);
  });

  it("stops at 50 % and 200 %", () => {
    expect([canStepTextScale(0.5, -1), canStepTextScale(0.55, -1), canStepTextScale(2, 1), canStepTextScale(1.95, 1)]).toEqual([false, true, false, true]);
    expect([textScalePercent(0.1), textScalePercent(7), textScalePercent("x")]).toEqual([50, 200, 100]);
  });
});

describe("saved views", () => {
  const stored = (extra: Record<string, unknown> = {}) => ({
    id: "sv-1",
    name: " Rack ",
    viewport: { x: 10, y: 20, scale: 4 },
    zoneFilter: ["z-a", "z-gone", "Vecchia"],
    filters: { racks: ["r1", "r-gone", "__none__"], vlans: ["v-gone"], manufacturers: ["Acme", 3] },
    layers: { cableLabels: false, cables: "no" },
    ...extra,
  });
  const context = { zoneKeys: new Set(["z-a", "Vecchia"]), minScale: 0.3, maxScale: 2.5, rackIds: new Set(["r1"]), vlanIds: new Set<string>() };

  it("opens with the zones that still exist, the scale clamped and filters on existing records", () => {
    const view = normalizeSavedView(stored())!;
    expect(view.name).toBe("Rack");
    expect(view.layers).toEqual({ cables: true, cableLabels: false, portCaptions: true, portNumbers: true, partNumbers: true });
    const applied = applySavedView(view, context);
    expect(applied).toMatchObject({ viewport: { x: 10, y: 20, scale: 2.5 }, zoneFilter: ["z-a", "Vecchia"], droppedZones: 1 });
    expect(applied.filters).toMatchObject({ racks: ["r1", "__none__"], vlans: [], manufacturers: ["Acme"] });
    expect(applySavedView(normalizeSavedView(stored({ zoneFilter: ["z-gone"] }))!, context)).toMatchObject({ zoneFilter: null, droppedZones: 1 });
  });

  it("reads a stored list leniently", () => {
    expect(parseSavedViews("{")).toEqual([]);
    expect(parseSavedViews('{"id":"x"}')).toEqual([]);
    const list = parseSavedViews(
      JSON.stringify([stored(), stored(), stored({ id: "b", viewport: { x: 0, y: 0, scale: 0 } }), stored({ id: "c", name: "  " }), 7, stored({ id: "d" })]),
    );
    expect(list.map((view) => view.id)).toEqual(["sv-1", "d"]);
  });

  it("refuses a 51st view instead of dropping it, replaces one of the same id, and tells other tabs' changes", () => {
    const values = new Map<string, string>();
    const storage = { getItem: (key: string) => values.get(key) ?? null, setItem: (key: string, value: string) => void values.set(key, value) };
    const events = new EventTarget() as unknown as Window;
    const store = createSavedViewStore({ storage: () => storage, events });
    const view = (i: number) => normalizeSavedView(stored({ id: `v${i}`, name: `Vista ${i}` }))!;
    for (let i = 1; i <= 50; i++) expect(store.save("p", view(i))).toEqual({ ok: true });
    expect(store.save("p", view(51))).toEqual({ ok: false, reason: "full" });
    expect(store.save("p", { ...view(7), name: "Sette" })).toEqual({ ok: true });
    expect(store.list("p")).toHaveLength(50);
    expect(store.list("p")[6]!.name).toBe("Sette");
    let told = 0;
    const stop = store.subscribe(() => (told += 1));
    values.set("zunta-saved-views:p", "[]");
    events.dispatchEvent(Object.assign(new Event("storage"), { key: "zunta-saved-views:p" }));
    expect([told, store.list("p").length]).toEqual([1, 0]);
    stop();
  });
});

describe("presentation filters", () => {
  const devices = [
    { id: "a", typeId: "t", label: "a", x: 0, y: 0, rackId: "r1", commissioningStatus: "passed" },
    { id: "b", typeId: "t", label: "b", x: 0, y: 0, containerId: "a" },
    { id: "c", typeId: "t", label: "c", x: 0, y: 0 },
  ] as Device[];
  const values = facetValuesByDevice({
    devices,
    issues: [{ id: "i", status: "open", links: [{ type: "device", id: "c" }] }, { id: "j", status: "closed", links: [{ type: "device", id: "a" }] }],
    networkInterfaces: [{ deviceId: "a", subnetId: "s1" }, { deviceId: "a", vlanId: "v2" }],
    subnets: [{ id: "s1", vlanId: "v1" }],
    manufacturerOf: (device) => (device.id === "c" ? "  " : " Acme "),
  });

  it("gives each device its values, the container's rack included", () => {
    expect(values.get("a")).toEqual({ racks: ["r1"], manufacturers: ["Acme"], commissioning: ["passed"], issues: ["none"], vlans: ["v1", "v2"] });
    expect(values.get("b")).toMatchObject({ racks: ["r1"], vlans: ["__none__"] });
    expect(values.get("c")).toMatchObject({ racks: ["__none__"], manufacturers: ["__none__"], issues: ["open"], commissioning: [""] });
  });

  it("dims what fails any facet with a choice, one value of a facet being enough", () => {
    expect(dimmedDeviceIds(devices, values, NO_FILTERS)).toBeNull();
    expect(dimmedDeviceIds(devices, values, { ...NO_FILTERS, vlans: ["v2", "__none__"] })).toEqual(new Set());
    expect(dimmedDeviceIds(devices, values, { ...NO_FILTERS, racks: ["r1"], issues: ["none"] })).toEqual(new Set(["c"]));
  });

  it("counts the options, no-value last", () => {
    const options = facetOptions(devices, values, { racks: [{ id: "r1", name: "Rack 10", totalU: 42 }], vlans: [{ id: "v1", number: 10, name: "Voce", color: "" }] });
    expect(options.racks).toEqual([
      { value: "r1", label: "Rack 10", count: 2 },
      { value: "__none__", label: "Non in rack", count: 1 },
    ]);
    expect(options.vlans.map((option) => option.label)).toEqual(["(VLAN eliminata)", "VLAN 10 · Voce", "Nessuna VLAN"]);
  });
});

describe("resizing a print area", () => {
  const area = { x: 100, y: 100, width: 200, height: 120 };
  it.each([
    ["se", 30, 10, { x: 100, y: 100, width: 230, height: 130 }],
    ["nw", 20, 20, { x: 120, y: 120, width: 180, height: 100 }],
    ["w", 500, 0, { x: 260, y: 100, width: 40, height: 120 }],
    ["n", 0, 500, { x: 100, y: 180, width: 200, height: 40 }],
    ["e", -500, 0, { x: 100, y: 100, width: 40, height: 120 }],
    ["s", 0, -500, { x: 100, y: 100, width: 200, height: 40 }],
    ["ne", -300, 300, { x: 100, y: 180, width: 40, height: 40 }],
  ] as const)("by %s (%d, %d) stops at 40", (handle, dx, dy, expected) => {
    expect(resizeArea(area, handle, dx, dy)).toEqual(expected);
  });

  it("seeds the devices whose block centre lies inside", () => {
    const blocks = [
      { id: "in", x: 110, y: 110 },
      { id: "edge", x: 300, y: 220 },
      { id: "out", x: 301, y: 150 },
    ];
    expect(devicesInArea(blocks, (block) => block, area)).toEqual(["in", "edge"]);
  });
});
