import { describe, expect, it } from "vitest";
import type { Rack } from "../model/catalogRecords";
import type { Device, DeviceType, RackAccessory, RackColumn } from "../model/records";
import { alignShifts, distributeShifts } from "./alignDistribute";
import {
  arrangeInContainers,
  buildElevation,
  containerContentLines,
  drawingUnitAt,
  freeColumn,
  logoRecolour,
  planPlacement,
  RACK_DRAG_TYPES,
  readRackPayload,
  type PlacementContext,
} from "./rackLayout";
import type { RackOccupant } from "./racks";

const TYPES = new Map<string, DeviceType>([
  ["one", { id: "one", name: "1U", ru: 1, ports: [] }],
  ["two", { id: "two", name: "2U", ru: 2, ports: [] }],
  ["flat", { id: "flat", name: "0U", ru: 0, ports: [] }],
]);
const RACK: Rack = { id: "r", name: "Rack A", totalU: 42 };
const occupant = (id: string, rackPosition: number, ru: number, column: RackColumn = "full"): RackOccupant => ({ kind: "device", id, rackPosition, ru, column });
const device = (id: string, typeId: string, fields: Partial<Device> = {}): Device => ({ id, typeId, label: `Dev ${id}`, x: 0, y: 0, ...fields });
const accessory = (id: string, typeId: string, rackPosition: number, ru: number, fields: Partial<RackAccessory> = {}): RackAccessory => ({
  id,
  typeId,
  rackId: "r",
  rackPosition,
  ru,
  rackColumn: "full",
  label: id,
  ...fields,
});
const context = (devices: Device[], accessories: RackAccessory[] = [], proposeOnly = false): PlacementContext => ({ devices, accessories, racks: [RACK], proposeOnly, typesById: TYPES });

describe("free column", () => {
  it.each([
    ["2 U on U41 of 42", [], 2, 41, "full"],
    ["2 U on U42 of 42", [], 2, 42, null],
    ["1 U beside a 1 U left half", [occupant("a", 5, 1, "left")], 1, 5, "right"],
    ["1 U beside a 1 U right half", [occupant("a", 5, 1, "right")], 1, 5, "left"],
    ["1 U beside a 2 U half", [occupant("a", 5, 2, "left")], 1, 5, null],
    ["on a whole-width item", [occupant("a", 4, 2)], 1, 5, null],
    ["the item itself is not in the way", [occupant("me", 10, 2)], 2, 11, "full"],
  ] as const)("%s", (_name, occupants, ru, position, expected) => {
    expect(freeColumn(occupants, 42, ru, position, { kind: "device", id: "me" })).toBe(expected);
  });
});

describe("the unit under a point of the real-proportion drawing", () => {
  // 0.45 px/mm: the top cap is 18 px, a unit 20.0025 px.
  it.each([
    ["on the top cap", 10, null],
    ["the first row's top edge", 18, 1],
    ["inside unit 2", 18 + 20.0025 * 1.5, 2],
    ["the last row of 42", 18 + 20.0025 * 41.9, 42],
    ["on the bottom cap", 18 + 20.0025 * 42 + 1, null],
    ["not a number", Number.NaN, null],
  ] as const)("%s", (_name, y, expected) => {
    expect(drawingUnitAt(y, 42)).toBe(expected);
  });
});

describe("placing", () => {
  const drawer = accessory("drawer", "drawer", 10, 2);
  it("puts a 0 U device into the drawer under the row, and nowhere on a free row", () => {
    const ctx = context([device("f", "flat")], [drawer]);
    expect(planPlacement({ kind: "device", deviceId: "f" }, "r", 11, ctx, "Non in rack")).toEqual({ type: "container", deviceId: "f", containerId: "drawer" });
    expect(planPlacement({ kind: "device", deviceId: "f" }, "r", 20, ctx, "Non in rack")).toBeNull();
  });

  it("places a device in the free column, or nothing", () => {
    const ctx = context([device("a", "two"), device("b", "one", { rackId: "r", rackPosition: 5, rackColumn: "left" }), device("c", "one")]);
    expect(planPlacement({ kind: "device", deviceId: "a" }, "r", 41, ctx, "")).toEqual({ type: "deviceSlot", deviceId: "a", rackId: "r", position: 41, column: "full" });
    expect(planPlacement({ kind: "device", deviceId: "a" }, "r", 42, ctx, "")).toBeNull();
    expect(planPlacement({ kind: "device", deviceId: "c" }, "r", 5, ctx, "")).toMatchObject({ column: "right" });
  });

  it("builds a proposer's summary and changes instead of a move", () => {
    const racked = device("a", "two", { label: "Mixer", rackId: "r", rackPosition: 3 });
    const ctx = context([racked, device("b", "one", { label: "Switch" })], [], true);
    expect(planPlacement({ kind: "device", deviceId: "a" }, "r", 20, ctx, "Non in rack")).toEqual({
      type: "proposal",
      proposal: {
        category: "racks",
        targetId: "a",
        summary: 'Mixer: da "Rack A · U3" a "Rack A · U20"',
        changes: { rackId: { from: "r", to: "r" }, rackPosition: { from: 3, to: 20 }, rackColumn: { from: "full", to: "full" } },
      },
    });
    expect(planPlacement({ kind: "device", deviceId: "b" }, "r", 7, ctx, "Non in rack")).toMatchObject({ proposal: { summary: 'Switch: da "Non in rack" a "Rack A · U7"' } });
  });

  it.each([
    [{ typeId: "drawer", ru: 2 }, "Cassetto 2U", undefined],
    [{ typeId: "power-strip", ru: 1, outletCount: 8 }, "Ciabatta 8p", { outletCount: 8 }],
  ])("adds %o labelled %s", (spec, label, extra) => {
    const placed = planPlacement({ kind: "accessorySpec", spec }, "r", 1, context([]), "");
    expect(placed).toMatchObject({ type: "addAccessory", label, column: "full", ru: spec.ru });
    expect(placed && "extra" in placed ? placed.extra : undefined).toEqual(extra);
  });

  it("ignores bad payloads", () => {
    const data = (entries: Record<string, string>) => (type: string) => entries[type] ?? "";
    expect(readRackPayload(data({}))).toBeNull();
    expect(readRackPayload(data({ [RACK_DRAG_TYPES.accessorySpec]: "{not json" }))).toBeNull();
    expect(readRackPayload(data({ [RACK_DRAG_TYPES.accessorySpec]: JSON.stringify({ typeId: "nope", ru: 1 }) }))).toBeNull();
    expect(readRackPayload(data({ [RACK_DRAG_TYPES.accessorySpec]: JSON.stringify({ typeId: "drawer", ru: 0 }) }))).toBeNull();
    expect(readRackPayload(data({ [RACK_DRAG_TYPES.accessorySpec]: JSON.stringify({ typeId: "power-strip", ru: 1 }) }))).toBeNull();
    expect(readRackPayload(data({ "text/plain": "x" }))).toBeNull();
    expect(readRackPayload(data({ [RACK_DRAG_TYPES.device]: "d1" }))).toEqual({ kind: "device", deviceId: "d1" });
    // A device id that names nothing, and an unknown rack, place nothing.
    expect(planPlacement({ kind: "device", deviceId: "ghost" }, "r", 1, context([]), "")).toBeNull();
    expect(planPlacement({ kind: "accessorySpec", spec: { typeId: "drawer", ru: 1 } }, "elsewhere", 1, context([]), "")).toBeNull();
  });
});

describe("schematic elevation", () => {
  it("lists unit 1 at the top, merges covered rows and splits halves", () => {
    const devices = [
      device("big", "two", { rackId: "r", rackPosition: 1, uniqueCode: " SW-01 " }),
      device("l", "one", { rackId: "r", rackPosition: 4, rackColumn: "left" }),
      device("nocode", "one", { rackId: "r", rackPosition: 6, customPartNumber: " " }),
    ];
    const rack = { ...RACK, totalU: 6 };
    const base = { rack, devices, accessories: [], labelScale: 1, contentScale: 1, typesById: TYPES };
    const named = buildElevation({ ...base, labelMode: "name" });
    expect(named.rows.map((row) => (row.kind === "free" ? `free ${row.unit}` : `band ${row.unit}+${row.units}`))).toEqual(["band 1+2", "free 3", "band 4+1", "free 5", "band 6+1"]);
    expect(named.rows[2]).toMatchObject({ full: null, left: { id: "l" }, right: null });
    expect(named.rows[0]).toMatchObject({ full: { label: "Dev big", title: expect.stringMatching(/^U1-U2 · /) } });
    const coded = buildElevation({ ...base, labelMode: "code" });
    expect(coded.rows[0]).toMatchObject({ full: { label: "SW-01" } });
    // No code and no part number: the label.
    expect(coded.rows[4]).toMatchObject({ full: { label: "Dev nocode" } });
    expect(named.width).toBe(240);
    const long = buildElevation({ ...base, devices: [device("x", "one", { rackId: "r", rackPosition: 1, label: "x".repeat(50) })], labelMode: "name", labelScale: 2 });
    expect(long.width).toBeCloseTo(50 * 5.2 * 2 + 34);
  });

  it("lists contents one per line while they fit, else in one line", () => {
    expect(containerContentLines(["a"], 1, 1)).toEqual(["a"]);
    expect(containerContentLines(["a", "b"], 1, 1)).toEqual(["a, b"]);
    expect(containerContentLines(["a", "b", "c"], 2, 1)).toEqual(["a", "b", "c"]);
    expect(containerContentLines(["a", "b", "c", "d"], 2, 1)).toEqual(["a, b, c, d"]);
  });
});

describe("arranging in drawers", () => {
  const flat = (id: string, width: number, x?: number) =>
    device(id, "flat", { containerId: "d1", rackId: "r", customPhysicalWidthMm: width, customPhysicalHeightMm: 40, ...(x !== undefined ? { containerX: x, containerY: 0.5 } : {}) });

  it("lays the devices along the top edge with equal gaps, in their order from the left", () => {
    const result = arrangeInContainers([RACK], [accessory("d1", "drawer", 1, 2)], [flat("b", 100, 0.5), flat("a", 100, 0.1)]);
    const gap = (446 - 200) / 3;
    expect(result.arranged).toBe(1);
    expect(result.moves.map((move) => move.deviceId)).toEqual(["a", "b"]);
    expect(result.moves[0]!.containerX * 450).toBeCloseTo(2 + gap);
    expect(result.moves[1]!.containerX * 450).toBeCloseTo(2 + gap + 100 + gap);
    expect(result.moves[0]!.containerY * 2 * 44.45).toBeCloseTo(2);
  });

  it("skips and reports a drawer whose devices are wider than 446 mm", () => {
    const result = arrangeInContainers([RACK], [accessory("d1", "drawer", 1, 2, { label: "" })], [flat("a", 300), flat("b", 200)]);
    expect(result).toEqual({ moves: [], arranged: 0, skipped: [{ label: "Cassetto", rackName: "Rack A", neededMm: 500, usableMm: 446 }] });
  });

  it("aligns nothing with one box and distributes nothing with two", () => {
    const box = (minX: number) => ({ minX, minY: 0, maxX: minX + 10, maxY: 10 });
    expect(alignShifts([box(5)], "left")).toEqual([{ dx: 0, dy: 0 }]);
    expect(distributeShifts([box(0), box(50)], "x")).toEqual([
      { dx: 0, dy: 0 },
      { dx: 0, dy: 0 },
    ]);
  });
});

describe("panel logo", () => {
  const pixels = (...list: [number, number, number, number][]) => list.flat();
  const clear: [number, number, number, number] = [0, 0, 0, 0];
  it.each([
    ["white on transparent over a light fill", pixels([255, 255, 255, 255], [250, 250, 250, 255], clear, clear), 240, "#0f172a"],
    ["white on transparent over a dark fill", pixels([255, 255, 255, 255], clear), 20, null],
    ["dark on transparent over a dark fill", pixels([10, 10, 10, 255], [20, 20, 20, 255], clear), 20, "#f8fafc"],
    ["no transparency", pixels([255, 255, 255, 255], [255, 255, 255, 255], [255, 255, 255, 255], [255, 255, 255, 255], [255, 255, 255, 255], clear), 240, null],
    ["a colourful logo with no greyish pixel", pixels([255, 0, 0, 255], [0, 0, 255, 255], clear, clear), 240, null],
  ] as const)("%s", (_name, rgba, background, expected) => {
    expect(logoRecolour(rgba, background)).toBe(expected);
  });
});
