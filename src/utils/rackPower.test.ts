import { describe, expect, it } from "vitest";
import type { Device, RackAccessory } from "../model/records";
import { cable } from "../project/project.fixture";
import { deviceHeat, HEAT_SOURCES, heatTotals, rackOutlets, rackPoeBudgets, rackPower, roundTo2 } from "./rackPower";

// Built-in types: "audio-mixer" 60 W, "switch-24p" 370 W with 370 W of PoE, "ptz-camera" 25 W drawing 25 W.
const device = (id: string, typeId: string, fields: Partial<Device> = {}): Device => ({ id, typeId, label: id, x: 0, y: 0, rackId: "r1", rackPosition: 1, ...fields });
const mixers = (count: number) => Array.from({ length: count }, (_, i) => device(`m${i}`, "audio-mixer", { rackPosition: i + 1 }));
const strip = (id: string, outletCount: number): RackAccessory => ({ id, typeId: "power-strip", rackId: "r1", rackPosition: 40, ru: 1, label: "Ciabatta", outletCount });

describe("rack outlets", () => {
  it.each([
    ["no strip, 8 per strip", 9, 8, [], { outletCount: 9, stripCount: 2, outletsPerStrip: 8, capacity: null, shortfall: null }],
    ["a stored 0 per strip counts as 8", 9, 0, [], { stripCount: 2, outletsPerStrip: 8 }],
    ["no device, no strip", 0, 8, [], { outletCount: 0, stripCount: 0 }],
    ["strips of 8 and 12 against 22 devices", 22, 8, [strip("s1", 8), strip("s2", 12)], { stripCount: 2, capacity: 20, shortfall: 2, outletsPerStrip: null }],
    ["a strip without count counts 8", 8, 8, [{ ...strip("s1", 8), outletCount: undefined }], { capacity: 8, shortfall: 0 }],
  ] as const)("%s", (_name, count, perStrip, strips, expected) => {
    expect(rackOutlets(mixers(count), [], "r1", perStrip, strips)).toMatchObject(expected);
  });

  it("needs no outlet for a device fed over PoE from its own rack, one for a device fed from another rack", () => {
    const devices = [device("sw", "switch-24p"), device("cam", "ptz-camera", { rackPosition: 2 }), device("far", "ptz-camera", { rackId: "r2" })];
    const connections = [cable("c1", ["sw", "lan-1"], ["cam", "lan"]), cable("c2", ["sw", "lan-2"], ["far", "lan"])];
    expect(rackOutlets(devices, connections, "r1").devices.map((entry) => entry.deviceId)).toEqual(["sw"]);
    expect(rackOutlets(devices, connections, "r2").devices.map((entry) => entry.deviceId)).toEqual(["far"]);
    // The switch's budget counts both cameras cabled to it, whichever rack they sit in.
    expect(rackPoeBudgets(devices, connections, "r1")).toEqual([
      {
        deviceId: "sw",
        label: "sw",
        supplyWatts: 370,
        usedWatts: 50,
        remainingWatts: 320,
        overBudget: false,
        draws: [
          { deviceId: "cam", label: "cam", watts: 25 },
          { deviceId: "far", label: "far", watts: 25 },
        ],
      },
    ]);
  });
});

describe("heat and power", () => {
  it("takes the explicit watts (a 0 included), else the PoE draw, else unknown", () => {
    expect(deviceHeat(device("a", "audio-mixer", { customWattsMax: 0 }))).toEqual({ heatWatts: 0, btuPerHour: 0, source: HEAT_SOURCES.EXPLICIT_WATTS_MAX });
    expect(deviceHeat(device("a", "audio-mixer"))).toMatchObject({ heatWatts: 60, source: HEAT_SOURCES.EXPLICIT_WATTS_MAX });
    const lookups = { getDeviceType: () => ({ id: "t", name: "T", ports: [] }), getEffectiveDeviceType: () => ({ id: "t", name: "T", ports: [], poeDrawWatts: 12 }) };
    expect(deviceHeat(device("a", "t"), lookups)).toMatchObject({ heatWatts: 12, source: HEAT_SOURCES.POE_DRAW_FALLBACK });
    expect(deviceHeat(device("a", "no-such-type"))).toEqual({ heatWatts: null, btuPerHour: null, source: HEAT_SOURCES.UNKNOWN });
    const totals = heatTotals([device("a", "audio-mixer"), device("b", "no-such-type")]);
    expect(totals).toMatchObject({ knownWatts: 60, knownDeviceCount: 1, unknownDeviceCount: 1 });
    expect(Math.round(totals.knownBtuPerHour)).toBe(205);
  });

  it("sums the rack's effective watts with overrides, contained devices included", () => {
    const devices = [device("a", "audio-mixer", { customWattsMax: 12.345 }), device("b", "audio-mixer", { containerId: "drawer" }), device("c", "audio-mixer", { rackId: "r2" })];
    expect(rackPower(devices, "r1").totalWatts).toBeCloseTo(72.345);
    expect(roundTo2(72.345000001)).toBe(72.35);
  });
});
