import { beforeEach, describe, expect, it, vi } from "vitest";
import { createDrawingRecord } from "../drawing/drawingRecord";
import type { Drawing } from "../drawing/types";
import type { Device } from "../model/records";
import {
  applyCadStoreLists,
  collectCadGeometry,
  commitCadTransaction,
  createCadTransaction,
  recordCadDelete,
  recordCadDeviceUpdate,
  recordCadUpsert,
  type CadEditedItem,
  type PlanRect,
} from "./cadTransaction";
import { hydrateCatalogStores } from "./catalogDocument";
import { getDimensions } from "./dimensionStore";
import { getJunctions, getLayoutZones, layoutZoneStore } from "./layoutStores";
import { beginProjectHydration } from "./projectHydration";
import { getRacks, rackStore } from "./rackStore";
import { recordStoreEvents } from "./seams.fixture";

const events = recordStoreEvents(layoutZoneStore, rackStore);

const zoneA = { id: "lz-a", drawingId: "d1", name: "A", points: [{ x: 0, y: 0 }], color: "#38bdf8" };
const zoneB = { id: "lz-b", drawingId: "d1", name: "B", points: [{ x: 5, y: 5 }], color: "#f472b6" };
const rack1 = { id: "rack-1", name: "R", totalU: 42, layoutDrawingId: "d1", layoutX: 50, layoutY: 70 };
const junction = { id: "j-1", name: "J", color: "#f97316", points: [{ floorId: "f1", x: 1, y: 1 }, { floorId: "f2", x: 2, y: 2 }] };
const dim = { id: "dim-1", drawingId: "d1", kind: "aligned", a: { x: 0, y: 0 }, b: { x: 1, y: 0 }, offset: 0, unit: "mm", precision: 0, text: null };

beforeEach(() => {
  beginProjectHydration("proj-cad");
  hydrateCatalogStores({
    deviceLayoutZones: [zoneA, zoneB],
    racks: [rack1],
    deviceLayoutJunctions: [junction],
    deviceLayoutDimensions: [dim],
    deviceLayoutFloors: [
      { id: "floor-west", drawingId: "d1", name: "W", color: "", points: [{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 100, y: 100 }, { x: 0, y: 100 }] },
    ],
  });
  events.length = 0;
});

describe("recording", () => {
  it("keeps the first known content as 'before' however often a record is upserted", () => {
    const tx = createCadTransaction();
    recordCadUpsert(tx, "zone", { ...zoneA, points: [{ x: 1, y: 1 }] });
    recordCadUpsert(tx, "zone", { ...zoneA, points: [{ x: 2, y: 2 }] });
    recordCadUpsert(tx, "zone", { id: "lz-new", drawingId: "d1", name: "N", points: [], color: "" });
    expect(tx.after.zone.upserts.map((z) => z.points)).toEqual([[{ x: 2, y: 2 }], []]);
    expect(tx.before.zone).toEqual({ upserts: [zoneA], deletes: ["lz-new"] });
  });

  it("records a delete with the record to restore, and forgets a record made and deleted in one gesture", () => {
    const tx = createCadTransaction();
    recordCadDelete(tx, "zone", "lz-b");
    recordCadUpsert(tx, "zone", { id: "lz-new", drawingId: "d1", name: "N", points: [], color: "" });
    recordCadDelete(tx, "zone", "lz-new");
    recordCadDelete(tx, "zone", "lz-unknown");
    expect(tx.after.zone).toEqual({ upserts: [], deletes: ["lz-b"] });
    expect(tx.before.zone).toEqual({ upserts: [zoneB], deletes: [] });
  });
});

describe("commit", () => {
  it("commits nothing for a gesture that changed nothing", () => {
    const apply = vi.fn();
    expect(commitCadTransaction(createCadTransaction(), apply, "d1", "g1")).toBe(false);
    expect(apply).not.toHaveBeenCalled();
    expect(events).toEqual([]);
  });

  it("applies the store half, dispatches the device half with both lists, and undoes through 'before'", () => {
    const tx = createCadTransaction();
    const moved = { ...zoneA, points: [{ x: 9, y: 9 }] };
    recordCadUpsert(tx, "zone", moved);
    recordCadDelete(tx, "zone", "lz-b");
    recordCadDeviceUpdate(tx, { id: "dev-1", layoutX: 3 });
    recordCadDeviceUpdate(tx, { id: "dev-1", layoutY: 4 });
    const apply = vi.fn();

    expect(commitCadTransaction(tx, apply, "d1", "g1")).toBe(true);
    expect(getLayoutZones()).toEqual([moved]);
    expect(events).toEqual(["deleted:device_layout_zone:lz-b", "dirty:device_layout_zone:lz-a", "persist", "notify"]);
    const payload = apply.mock.calls[0]![0];
    expect(payload).toMatchObject({ drawingId: "d1", gestureId: "g1", deviceUpdates: [{ id: "dev-1", layoutX: 3, layoutY: 4 }], deviceCopies: [] });
    expect(payload.storesAfter.zone).toEqual({ upserts: [moved], deletes: ["lz-b"] });
    expect(payload.storesAfter.rack).toEqual({ upserts: [], deletes: [] });

    applyCadStoreLists(payload.storesBefore);
    expect(getLayoutZones()).toEqual([zoneA, zoneB]);
    applyCadStoreLists(payload.storesAfter);
    expect(getLayoutZones()).toEqual([moved]);
  });

  it.each([
    ["answers null", () => null],
    ["answers false", () => false],
  ])("changes no store when the project refuses the device half (it %s)", (_name, refuse) => {
    const tx = createCadTransaction();
    recordCadUpsert(tx, "zone", { ...zoneA, points: [{ x: 9, y: 9 }] });
    recordCadDelete(tx, "dimension", "dim-1");
    expect(commitCadTransaction(tx, refuse, "d1", "g1")).toBe(false);
    expect([getLayoutZones(), getDimensions()]).toEqual([[zoneA, zoneB], [dim]]);
    expect(events).toEqual([]);
  });

  it("dispatches a device-only gesture without touching the stores", () => {
    const tx = createCadTransaction();
    recordCadDeviceUpdate(tx, { id: "dev-1", unplace: true });
    const apply = vi.fn();
    expect(commitCadTransaction(tx, apply, "d1")).toBe(true);
    expect(apply.mock.calls[0]![0].gestureId).toBeNull();
    expect(events).toEqual([]);
  });
});

describe("collecting edited geometry", () => {
  const rect = (fields: Partial<PlanRect> = {}): PlanRect => ({ x: 0, y: 0, width: 10, height: 20, rotation: 0, mirrorX: false, mirrorY: false, depth: null, ...fields });
  const device = (fields: Partial<Device>): Device => ({ id: "dev-1", typeId: "t", label: "D", x: 0, y: 0, layoutDrawingId: "d1", layoutFloorId: null, ...fields });
  const item = (kind: CadEditedItem["kind"], id: string, geometry: CadEditedItem["geometry"], extra: Partial<CadEditedItem> = {}): CadEditedItem => ({
    kind,
    id,
    geometry,
    ref: {},
    ...extra,
  });
  function drawing(scale: number | null): Drawing {
    return { ...createDrawingRecord({ sourceType: "image", width: 1000, height: 1000, name: "P" }), id: "d1", scale, units: "cm" };
  }

  it.each([
    ["a plain move into a traced floor", null, device({}), rect(), rect({ x: 20, y: 30, rotation: 90 }), { layoutX: 20, layoutY: 30, layoutRotation: 90, layoutFloorId: "floor-west" }],
    ["a move out of every floor", null, device({ layoutFloorId: "floor-west" }), rect(), rect({ x: 500, y: 500 }), { layoutFloorId: null }],
    ["a mirror switched off", null, device({ layoutMirrorX: true }), rect({ mirrorX: true }), rect({ x: -1 }), { layoutMirrorX: false }],
    ["a resize on a calibrated drawing", 0.5, device({}), rect(), rect({ x: -1, width: 12 }), { layoutWidthMm: 60, layoutHeightMm: 100 }],
    ["a new depth", null, device({}), rect(), rect({ x: -1, depth: 450 }), { layoutDepthMm: 450 }],
  ])("device: %s", (_name, scale, record, before, after, expected) => {
    const tx = createCadTransaction();
    collectCadGeometry(tx, [{ item: item("device", "dev-1", before, { ref: record }), geometry: after }], { drawing: drawing(scale), devices: [record] });
    expect(tx.deviceUpdates).toHaveLength(1);
    expect(tx.deviceUpdates[0]).toMatchObject({ id: "dev-1", ...expected });
  });

  it("leaves out what did not change: size on an uncalibrated drawing, mirror flags never set, an unchanged floor", () => {
    const tx = createCadTransaction();
    const record = device({ layoutFloorId: "floor-west" });
    collectCadGeometry(tx, [{ item: item("device", "dev-1", rect(), { ref: record }), geometry: rect({ x: 5, width: 40 }) }], { drawing: drawing(null), devices: [record] });
    expect(tx.deviceUpdates).toEqual([{ id: "dev-1", layoutX: 5, layoutY: 0, layoutRotation: 0 }]);
  });

  it("moves a rack's centre and puts every device mounted in it there, on its drawing and on the floor under the centre", () => {
    const devices = [
      device({ id: "in", rackId: "rack-1", layoutFloorId: "floor-west" }),
      device({ id: "elsewhere", rackId: "rack-1", layoutDrawingId: "d2" }),
      device({ id: "unplaced", rackId: "rack-1", layoutDrawingId: null }),
      device({ id: "free" }),
    ];
    const tx = createCadTransaction();
    collectCadGeometry(tx, [{ item: item("rack", "rack-1", rect()), geometry: rect({ x: 100, y: 200, width: 60, height: 80 }) }], { drawing: drawing(null), devices });
    expect(tx.after.rack.upserts).toEqual([{ ...rack1, layoutX: 130, layoutY: 240 }]);
    expect(tx.deviceUpdates).toEqual([
      { id: "in", layoutX: 130, layoutY: 240, layoutFloorId: null },
      { id: "elsewhere", layoutX: 130, layoutY: 240, place: true },
      { id: "unplaced", layoutX: 130, layoutY: 240, place: true },
    ]);
    commitCadTransaction(tx, () => {}, "d1");
    expect(getRacks()[0]).toMatchObject({ layoutX: 130, layoutY: 240 });
  });

  it("moves only the junction's point on the item's floor, and sets a dimension's ends and a zone's points", () => {
    const tx = createCadTransaction();
    const points = (list: { x: number; y: number }[]) => ({ kind: "points" as const, points: list, closed: false });
    collectCadGeometry(
      tx,
      [
        { item: item("junction", "j-1", points([{ x: 2, y: 2 }]), { floorId: "f2" }), geometry: points([{ x: 7, y: 8 }]) },
        { item: item("dimension", "dim-1", points([]), {}), geometry: points([{ x: 1, y: 1 }, { x: 4, y: 5 }]) },
        { item: item("zone", "lz-a", points([]), {}), geometry: points([{ x: 3, y: 3 }, { x: 6, y: 6 }, { x: 3, y: 6 }]) },
      ],
      { drawing: drawing(null), devices: [] },
    );
    commitCadTransaction(tx, () => {}, "d1");
    expect(getJunctions()[0]?.points).toEqual([{ floorId: "f1", x: 1, y: 1 }, { floorId: "f2", x: 7, y: 8 }]);
    expect(getDimensions()[0]).toMatchObject({ a: { x: 1, y: 1 }, b: { x: 4, y: 5 } });
    expect(getLayoutZones()[0]?.points).toHaveLength(3);
  });
});
