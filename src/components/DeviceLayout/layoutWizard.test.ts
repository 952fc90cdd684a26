import { describe, expect, it } from "vitest";
import type { Floor, LayoutFloor, LayoutZone, Zone } from "../../model/catalogRecords";
import type { Device } from "../../model/records";
import { canLeaveFloors, devicesOfTracedZone, wizardContent, wizardFraming, wizardZoneToSave, workingFloorAfterFloors, zonesToTrace, zoneToPopulateAfterZones } from "./layoutWizard";

const square = (x: number, y: number, s: number) => [
  { x, y },
  { x: x + s, y },
  { x: x + s, y: y + s },
  { x, y: y + s },
];
const floor = (id: string, fields: Partial<LayoutFloor> = {}): LayoutFloor => ({ id, drawingId: "d1", name: id, points: square(0, 0, 100), color: "#facc15", ...fields });
const traced = (id: string, fields: Partial<LayoutZone> = {}): LayoutZone => ({ id, drawingId: "d1", name: id, points: square(10, 10, 20), color: "#38bdf8", ...fields });

const projectFloors: Floor[] = [
  { id: "p1", name: "P1" },
  { id: "p2", name: "P2" },
];
const projectZones: Zone[] = [
  { id: "z1", name: "Sala Regia", floor: "P1" },
  { id: "z2", name: "Ufficio", floor: "P1" },
  { id: "z3", name: "Magazzino", floor: "P2" },
  { id: "z4", name: "Esterno" },
];

describe("the guided setup's steps", () => {
  it("leaves the floors only with a traced floor, keeping the chosen working floor", () => {
    expect(canLeaveFloors([])).toBe(false);
    expect(canLeaveFloors([floor("f1")])).toBe(true);
    expect(workingFloorAfterFloors(null, [floor("f1"), floor("f2")])).toBe("f1");
    expect(workingFloorAfterFloors("f2", [floor("f1"), floor("f2")])).toBe("f2");
    expect(workingFloorAfterFloors("gone", [floor("f1")])).toBe("f1");
  });

  it("moves on with the kept zone, else the working floor's first, else the drawing's first", () => {
    const zones = [traced("a", { floorId: "f2" }), traced("b", { floorId: "f1" })];
    expect(zoneToPopulateAfterZones("a", "f1", zones)).toBe("a");
    expect(zoneToPopulateAfterZones(null, "f1", zones)).toBe("b");
    expect(zoneToPopulateAfterZones(null, "f3", zones)).toBe("a");
    expect(zoneToPopulateAfterZones(null, "f1", [])).toBeNull();
  });
});

describe("the zones to trace", () => {
  it.each([
    ["an unlinked floor offers every zone", floor("f1"), [], ["Sala Regia", "Ufficio", "Magazzino", "Esterno"]],
    ["a floor linked to P1 hides the P2 zones and keeps the floorless one", floor("f1", { floorRefId: "p1" }), [], ["Sala Regia", "Ufficio", "Esterno"]],
    ["a zone traced on this floor under its name is not offered again", floor("f1", { floorRefId: "p1" }), [traced("t1", { floorId: "f1", zone: "Sala Regia" })], ["Ufficio", "Esterno"]],
    ["a zone traced on another floor still is", floor("f1", { floorRefId: "p1" }), [traced("t1", { floorId: "f2", zone: "Sala Regia" })], ["Sala Regia", "Ufficio", "Esterno"]],
  ])("%s", (_name, working, tracedZones, expected) => {
    expect(zonesToTrace(projectZones, projectFloors, working, tracedZones).map((zone) => zone.name)).toEqual(expected);
  });

  it("stores an edited name as both the name and the link, on the working floor", () => {
    const points = square(0, 0, 10);
    expect(wizardZoneToSave("  Sala Regia B ", points, "f1")).toEqual({ name: "Sala Regia B", zone: "Sala Regia B", floorId: "f1" });
    expect(wizardZoneToSave("Sala", points.slice(0, 2), "f1")).toBeNull();
    expect(wizardZoneToSave("  ", points, "f1")).toBeNull();
    expect(wizardZoneToSave("Sala", points, null)).toBeNull();
  });
});

describe("what each step shows and frames", () => {
  const floors = [floor("f1", { points: square(0, 0, 500) }), floor("f2", { points: square(600, 0, 400) })];
  const zones = [traced("a", { floorId: "f1", points: square(50, 50, 100) }), traced("b", { floorId: "f2", points: square(700, 50, 100) }), traced("c", { points: square(10, 10, 2).slice(0, 2) })];
  const zoneFloor = (zone: LayoutZone) => zone.floorId ?? null;
  const drawing = { width: 1200, height: 800, crop: null };

  it.each([
    ["floors", ["f1", "f2"], []],
    ["zones", ["f2"], ["b"]],
    ["devices", ["f1"], ["a"]],
  ] as const)("at %s shows floors %j and zones %j", (step, shownFloors, shownZones) => {
    const content = wizardContent(step, floors, zones, "f2", "a", zoneFloor);
    expect([content.floors.map((entry) => entry.id), content.zones.map((entry) => entry.id)]).toEqual([shownFloors, shownZones]);
  });

  it.each([
    ["floors: the whole sheet", "floors", drawing, "f1", "a", { x1: 0, y1: 0, x2: 1200, y2: 800 }],
    ["floors: the crop", "floors", { ...drawing, crop: { minX: 10, minY: 20, maxX: 30, maxY: 40 } }, "f1", "a", { x1: 10, y1: 20, x2: 30, y2: 40 }],
    ["zones: the working floor", "zones", drawing, "f2", "a", { x1: 600, y1: 0, x2: 1000, y2: 400 }],
    ["devices: the zone", "devices", drawing, "f2", "a", { x1: 50, y1: 50, x2: 150, y2: 150 }],
    ["devices: a two-point zone falls back to the floor", "devices", drawing, "f1", "c", { x1: 0, y1: 0, x2: 500, y2: 500 }],
    ["devices: no floor either, the sheet", "devices", drawing, null, "c", { x1: 0, y1: 0, x2: 1200, y2: 800 }],
  ] as const)("%s", (_name, step, sheet, working, zone, expected) => {
    expect(wizardFraming(step, sheet, floors, zones, working, zone)).toEqual(expected);
  });

  it("lists the devices of a linked zone by zone name with the placed count, none for an unlinked zone", () => {
    const devices = [
      { id: "a", zone: "Sala Regia", layoutDrawingId: "d2" },
      { id: "b", zone: " Sala Regia " },
      { id: "c", zone: "Ufficio", layoutDrawingId: "d1" },
    ] as unknown as Device[];
    const found = devicesOfTracedZone(devices, traced("t", { zone: "Sala Regia" }))!;
    expect([found.devices.map((device) => device.id), found.placed]).toEqual([["a", "b"], 1]);
    expect(devicesOfTracedZone(devices, traced("t"))).toBeNull();
  });
});
