import { describe, expect, it } from "vitest";
import type { Device, DeviceType, RackAccessory, RackColumn } from "../model/records";
import { deviceRackUnits, isRackSlotTaken, parseOverrideNumber, rackCapacity, rackConflicts, rackOccupants, unmountableUnknownDevices } from "./racks";

const TYPES = new Map<string, DeviceType>([
  ["one", { id: "one", name: "1U", ru: 1, ports: [] }],
  ["two", { id: "two", name: "2U", ru: 2, ports: [] }],
  ["flat", { id: "flat", name: "0U", ports: [] }],
]);
const racked = (id: string, typeId: string, rackPosition: number, rackColumn: RackColumn = "full", fields: Partial<Device> = {}): Device => ({
  id,
  typeId,
  label: id,
  x: 0,
  y: 0,
  rackId: "r",
  rackPosition,
  rackColumn,
  ...fields,
});
const ids = (list: { id: string }[]) => list.map((entry) => entry.id);

describe("rack units", () => {
  it("takes the device's override, else its type's units, unknown without a type", () => {
    expect(deviceRackUnits(racked("a", "two", 1, "full", { customRu: -3 }), TYPES)).toEqual({ ru: 0, known: true });
    expect(deviceRackUnits(racked("a", "two", 1), TYPES)).toEqual({ ru: 2, known: true });
    expect(deviceRackUnits(racked("a", "flat", 1), TYPES)).toEqual({ ru: 0, known: true });
    expect(deviceRackUnits(racked("a", "mystery", 1), TYPES)).toEqual({ ru: 0, known: false });
  });

  it.each<[unknown, number, number | null]>([
    ["", 1, null],
    [undefined, 1, null],
    ["abc", 1, null],
    ["2.6", 1, 3],
    [-4, 1, 0],
    [-4, 0, null],
    [1, 1, null],
  ])("an override of %j against default %s stores %s", (input, fallback, stored) => {
    expect(parseOverrideNumber(input, fallback)).toBe(stored);
  });

  it("lists racked devices of unknown type that take no units apart", () => {
    const devices = [racked("a", "mystery", 1), racked("b", "mystery", 2, "full", { containerId: "shelf" }), racked("c", "flat", 3)];
    expect(ids(unmountableUnknownDevices(devices, TYPES))).toEqual(["a"]);
  });
});

describe("occupancy and conflicts", () => {
  it.each<[string, Device[], string[]]>([
    ["half-width pair side by side", [racked("l", "one", 10, "left"), racked("r", "one", 10, "right")], []],
    ["half-width pair of different heights", [racked("l", "one", 10, "left"), racked("r", "two", 10, "right")], ["l", "r"]],
    ["half-width pair starting apart", [racked("l", "two", 10, "left"), racked("r", "two", 11, "right")], ["l", "r"]],
    ["same column", [racked("l", "one", 10, "left"), racked("r", "one", 10, "left")], ["l", "r"]],
    ["full width over half width", [racked("f", "two", 9), racked("r", "one", 10, "right")], ["f", "r"]],
    ["units next to each other", [racked("a", "two", 1), racked("b", "one", 3)], []],
  ])("%s", (_name, devices, overlapping) => {
    expect(ids(rackConflicts(devices, [], "r", 42, TYPES).overlapping)).toEqual(overlapping);
  });

  it("counts units outside the rack and shared units, accessories included", () => {
    const accessories: RackAccessory[] = [{ id: "shelf", typeId: "s", rackId: "r", rackPosition: 40, ru: 2, label: "Mensola" }];
    const devices = [racked("top", "two", 42), racked("low", "one", 0), racked("mid", "two", 39), racked("inside", "two", 40, "full", { containerId: "shelf" })];
    expect(ids(rackOccupants(devices, accessories, "r", TYPES))).toEqual(["top", "low", "mid", "shelf"]);
    expect(ids(rackConflicts(devices, accessories, "r", 42, TYPES).outOfBounds)).toEqual(["top", "low"]);
    const { capacity, overlap } = rackCapacity(devices, accessories, "r", 42, TYPES);
    expect([...capacity]).toEqual([
      ["r|device:top", 1],
      ["r|device:low", 1],
    ]);
    expect([...overlap]).toEqual([["r|accessory:shelf|device:mid", 1]]);
  });

  it("finds a start unit taken unless the occupant can share it", () => {
    const occupants = rackOccupants([racked("l", "two", 10, "left")], [], "r", TYPES);
    expect(isRackSlotTaken({ id: "n", rackPosition: 10, rackColumn: "right" }, occupants)).toBe(false);
    expect(isRackSlotTaken({ id: "n", rackPosition: 11, rackColumn: "right" }, occupants)).toBe(true);
    expect(isRackSlotTaken({ id: "n", rackPosition: 10, rackColumn: "full" }, occupants)).toBe(true);
    expect(isRackSlotTaken({ id: "l", rackPosition: 10, rackColumn: "left" }, occupants)).toBe(false);
  });
});
