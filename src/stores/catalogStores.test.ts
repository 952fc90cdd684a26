import { beforeEach, describe, expect, it, vi } from "vitest";
import { splitProjectBundle, writeProjectBundle } from "../model/bundle";
import type { Rack } from "../model/catalogRecords";
import { fullBundle } from "../model/fullBundle.fixture";
import type { Connection } from "../model/records";
import { CATALOG_STORES, getCatalogDocument, hydrateCatalogStores } from "./catalogDocument";
import { addDinPanel, getDinPanels, setDinPanelModulesPerRow, setDinPanelRows } from "./dinPanelStore";
import { getDrawings } from "./drawingsStore";
import { addFloor, getFloors, updateFloor } from "./floorStore";
import {
  addJunction,
  addLayoutZone,
  applyLayoutGeometry,
  getJunctions,
  getLayoutZones,
  junctionStore,
  layoutFloorAt,
  layoutZoneStore,
  moveLayoutZones,
  nextJunctionColor,
  nextLayoutFloorColor,
  nextLayoutZoneColor,
  removeJunctionPoint,
  setJunctionPoint,
  setLayoutFloors,
  setLayoutZones,
  setJunctions,
} from "./layoutStores";
import {
  addPhysicalCableType,
  backfillPhysicalCableTypes,
  getPhysicalCableTypes,
  physicalCableTypeCandidate,
  physicalCableTypeForSignal,
  physicalCableTypeStore,
  setPhysicalCableTypes,
} from "./physicalCableTypeStore";
import { beginProjectHydration, PROJECT_STORES } from "./projectHydration";
import { addRack, applyRackChanges, getRacks, placeRackOnLayout, rackStore, removeRack, renameRack, setRackTotalU, setRacks } from "./rackStore";
import { recordStoreEvents } from "./seams.fixture";
import { getVlans, setVlans, sortVlansForDisplay, upsertVlan, vlanStore } from "./vlanStore";
import { addZone, getZones, renameZonesFloor, updateZone, zoneColorOf, zoneStore } from "./zoneStore";

const events = recordStoreEvents(rackStore, zoneStore, vlanStore, layoutZoneStore, junctionStore, physicalCableTypeStore);

function rack(id: string, fields: Partial<Rack> = {}): Rack {
  return { id, name: id, totalU: 10, zone: "", ...fields };
}

const square = (x: number, y: number, size: number) => [
  { x, y },
  { x: x + size, y },
  { x: x + size, y: y + size },
  { x, y: y + size },
];

beforeEach(() => {
  beginProjectHydration("proj-test");
  hydrateCatalogStores({});
  events.length = 0;
});

describe("hydration from a document and back", () => {
  it("gives every list back as it came, dimensions normalised, marking nothing and saving nothing", () => {
    const bundle = fullBundle();
    hydrateCatalogStores(bundle);
    const catalogs = getCatalogDocument();
    expect(Object.keys(catalogs)).toEqual([...PROJECT_STORES]);
    for (const key of PROJECT_STORES) {
      if (key !== "deviceLayoutDimensions") expect(catalogs[key], key).toBe(bundle[key]);
    }
    expect(catalogs.deviceLayoutDimensions).toEqual([{ ...bundle.deviceLayoutDimensions[0], kind: "aligned", text: null }]);
    expect(writeProjectBundle(splitProjectBundle(bundle).reducer, catalogs)).toEqual({
      ...bundle,
      deviceLayoutDimensions: catalogs.deviceLayoutDimensions,
    });
    expect(events.filter((event) => event !== "notify")).toEqual([]);
    expect(events).toHaveLength(6);
  });

  it.each([
    ["a missing list", {}, []],
    ["a list of the wrong kind", { racks: "x", drawings: { a: 1 } }, []],
  ])("hydrates %s as an empty list (the VLANs as the default VLAN)", (_name, document, expected) => {
    hydrateCatalogStores(fullBundle());
    hydrateCatalogStores(document);
    expect(getRacks()).toEqual(expected);
    expect(getDrawings()).toEqual(expected);
    expect(getVlans()).toEqual([{ id: "vlan-1", number: 1, name: "Default", color: "#64748b" }]);
  });

  it("keeps an empty VLAN list empty and drops entries that are not records", () => {
    hydrateCatalogStores({ vlans: [], zones: [null, { id: "zone-1", name: "A" }, 3] });
    expect(getVlans()).toEqual([]);
    expect(getZones()).toEqual([{ id: "zone-1", name: "A" }]);
  });
});

describe("change notifications", () => {
  beforeEach(() => {
    setRacks([rack("rack-1"), rack("rack-2")]);
    setVlans([{ id: "vlan-1", number: 1, name: "Default", color: "#64748b" }]);
    setLayoutZones([{ id: "lz-1", drawingId: "d1", name: "A", points: [], color: "#38bdf8" }]);
    setJunctions([{ id: "j-1", name: "J", color: "#f97316", points: [{ floorId: "f1", x: 1, y: 1 }] }]);
    events.length = 0;
  });

  it.each<[string, () => void, string[]]>([
    ["an edit announces an intent", () => renameRack("rack-1", "B"), ["intent:rack:rack-1", "dirty:rack:rack-1", "persist", "notify"]],
    ["a removal", () => removeRack("rack-2"), ["deleted:rack:rack-2", "persist", "notify"]],
    ["an upsert of a known VLAN", () => upsertVlan("vlan-1", { name: "LAN" }), ["intent:vlan:vlan-1", "dirty:vlan:vlan-1", "persist", "notify"]],
    ["an upsert of a new VLAN", () => upsertVlan("vlan-9", { number: 9, name: "Ospiti" }), ["dirty:vlan:vlan-9", "persist", "notify"]],
    [
      "a batch move, once for the batch and only for known records",
      () => moveLayoutZones([{ id: "lz-1", drawingId: "d2", points: [{ x: 1, y: 1 }] }, { id: "lz-9", drawingId: "d2", points: [] }]),
      ["dirty:device_layout_zone:lz-1", "persist", "notify"],
    ],
    ["removing a junction's last point removes it", () => removeJunctionPoint("j-1", "f1"), ["deleted:device_layout_junction:j-1", "persist", "notify"]],
  ])("%s", (_name, act, expected) => {
    act();
    expect(events).toEqual(expected);
  });

  it.each<[string, () => unknown]>([
    ["a zone without a name", () => addZone("   ")],
    ["a floor without a name", () => addFloor("")],
    ["a rack without a name", () => addRack(" \t")],
    ["a DIN panel without a name", () => addDinPanel("")],
    ["a cable type without a label", () => addPhysicalCableType("  ", "X")],
    ["an unknown id", () => renameRack("rack-9", "B")],
    ["a value the record already has", () => renameRack("rack-1", "rack-1")],
    ["a rack size that is not a number", () => setRackTotalU("rack-1", Number.NaN)],
    ["empty apply changes", () => applyRackChanges({ upserts: [], deletes: [] })],
    ["an empty batch move", () => moveLayoutZones([])],
    ["a junction point on a floor the junction is not on", () => removeJunctionPoint("j-1", "f9")],
  ])("says nothing for %s", (_name, act) => {
    const before = getRacks();
    expect(act() ?? null).toBeNull();
    expect(events).toEqual([]);
    expect(getRacks()).toBe(before);
  });

  it("adds with a trimmed name, marking the new record dirty", () => {
    const id = addZone("  Sala  ", "Piano 1");
    expect(getZones()).toEqual([{ id, name: "Sala", floor: "Piano 1", code: "" }]);
    expect(id).toMatch(/^zone-[0-9a-z]+-[0-9a-z]{1,4}$/);
    expect(events).toEqual([`dirty:zone:${id}`, "persist", "notify"]);
  });
});

describe("apply changes", () => {
  it("replaces in place, appends new ids, removes deletes and leaves the rest untouched", () => {
    const [r1, r2, r3] = [rack("rack-1"), rack("rack-2"), rack("rack-3")];
    setRacks([r1, r2, r3]);
    events.length = 0;
    const r2b = rack("rack-2", { name: "B" });
    const r4 = rack("rack-4");
    applyRackChanges({ upserts: [r4, r2b], deletes: ["rack-1", "rack-x"] });
    expect(getRacks()).toEqual([r2b, r3, r4]);
    expect(getRacks()[1]).toBe(r3);
    expect(events).toEqual(["deleted:rack:rack-1", "deleted:rack:rack-x", "dirty:rack:rack-4", "dirty:rack:rack-2", "persist", "notify"]);
  });
});

describe("racks", () => {
  it.each([
    [0, 1],
    [75, 60],
    [41.6, 42],
    [-3, 1],
    [12.5, 13],
  ])("setRackTotalU(%s) stores %s", (units, expected) => {
    setRacks([rack("rack-1")]);
    setRackTotalU("rack-1", units);
    expect(getRacks()[0]?.totalU).toBe(expected);
  });

  it("adds a 42-unit rack, places it on a drawing and takes it off again", () => {
    const id = addRack("Rack A", "Regia")!;
    expect(getRacks()).toEqual([{ id, name: "Rack A", totalU: 42, zone: "Regia" }]);
    placeRackOnLayout(id, "d1", 10, 20);
    expect(getRacks()[0]).toMatchObject({ layoutDrawingId: "d1", layoutX: 10, layoutY: 20 });
    placeRackOnLayout(id, null);
    expect(getRacks()[0]).toMatchObject({ layoutDrawingId: null, layoutX: null, layoutY: null });
  });
});

describe("DIN panels, floors and zones", () => {
  it("fills DIN panel defaults and keeps rows within 1..20 and modules at least 1", () => {
    const id = addDinPanel(" Quadro ")!;
    expect(getDinPanels()).toEqual([{ id, name: "Quadro", mounting: "surface", rows: 3, modulesPerRow: 12, zone: "" }]);
    setDinPanelRows(id, 25.2);
    setDinPanelModulesPerRow(id, 0);
    expect(getDinPanels()[0]).toMatchObject({ rows: 20, modulesPerRow: 1 });
    setDinPanelRows(id, 0);
    expect(getDinPanels()[0]?.rows).toBe(1);
  });

  it("sets both fields of a floor and merges a zone patch", () => {
    const floor = addFloor("Piano 1", "P1")!;
    updateFloor(floor, { name: "Piano terra", code: "PT" });
    expect(getFloors()).toEqual([{ id: floor, name: "Piano terra", code: "PT" }]);
    const zone = addZone("Sala", "Piano 1", "S")!;
    updateZone(zone, { color: "#10b981", id: "other" });
    expect(getZones()).toEqual([{ id: zone, name: "Sala", floor: "Piano 1", code: "S", color: "#10b981" }]);
  });

  it("moves the zones of a renamed floor to its new name", () => {
    const [a, b, c] = [addZone("A", "Piano 1")!, addZone("B", "Piano 2")!, addZone("C", "Piano 1")!];
    events.length = 0;
    renameZonesFloor("Piano 1", "Piano terra");
    expect(getZones().map((zone) => [zone.id, zone.floor])).toEqual([
      [a, "Piano terra"],
      [b, "Piano 2"],
      [c, "Piano terra"],
    ]);
    expect(events).toEqual([`dirty:zone:${a}`, `dirty:zone:${c}`, "persist", "notify"]);
  });

  it.each([
    ["#38BDF8", "#38bdf8"],
    ["#10b981", "#10b981"],
    ["#fff", null],
    ["38bdf8", null],
    ["#38bdf8 ", null],
    [undefined, null],
  ])("reads the zone colour %s as %s", (stored, shown) => {
    expect(zoneColorOf(stored)).toBe(shown);
  });
});

describe("VLANs", () => {
  it("orders by number, VLANs without a number last, then by name", () => {
    const vlans = [
      { id: "a", number: 20, name: "Voce", color: "" },
      { id: "b", number: Number.NaN, name: "Zeta", color: "" },
      { id: "c", number: 3, name: "Video 10", color: "" },
      { id: "d", number: 3, name: "Video 2", color: "" },
      { id: "e", name: "Alfa", color: "" } as never,
    ];
    expect(sortVlansForDisplay(vlans).map((vlan) => vlan.id)).toEqual(["d", "c", "a", "e", "b"]);
  });
});

describe("layout records", () => {
  it("gives the eighth layout zone of a drawing #fb7185 and the ninth #38bdf8 again", () => {
    addLayoutZone({ drawingId: "other", name: "", points: [], color: "#000000" });
    const colors: string[] = [];
    for (let i = 0; i < 9; i += 1) {
      const color = nextLayoutZoneColor("d1");
      colors.push(color);
      addLayoutZone({ drawingId: "d1", name: `Z${i}`, points: [], color });
    }
    expect(colors[7]).toBe("#fb7185");
    expect(colors[8]).toBe("#38bdf8");
    expect(getLayoutZones()[1]).toMatchObject({ zone: "", floorId: null, name: "Z0" });
  });

  it("counts layout floors per drawing and junctions over all", () => {
    setLayoutFloors(Array.from({ length: 7 }, (_, i) => ({ id: `lf-${i}`, drawingId: "d1", name: "", points: [], color: "" })));
    expect(nextLayoutFloorColor("d1")).toBe("#38bdf8");
    expect(nextLayoutFloorColor("d2")).toBe("#facc15");
    addJunction({ name: "J", color: "#f97316", floorId: "f1", x: 0, y: 0 });
    expect(nextJunctionColor()).toBe("#a78bfa");
  });

  it("finds the first traced floor of the drawing with at least three points around the point", () => {
    setLayoutFloors([
      { id: "line", drawingId: "d1", name: "", points: [{ x: -50, y: -50 }, { x: 50, y: 50 }], color: "" },
      { id: "other-drawing", drawingId: "d2", name: "", points: square(0, 0, 100), color: "" },
      { id: "big", drawingId: "d1", name: "", points: square(0, 0, 100), color: "" },
      { id: "small", drawingId: "d1", name: "", points: square(10, 10, 10), color: "" },
    ]);
    expect(layoutFloorAt({ x: 15, y: 15 }, "d1")).toBe("big");
    expect(layoutFloorAt({ x: 15, y: 15 }, "d2")).toBe("other-drawing");
    expect(layoutFloorAt({ x: 150, y: 15 }, "d1")).toBeNull();
  });

  it("keeps one junction point per floor, the newest last", () => {
    const id = addJunction({ name: "Cavedio", color: "#f97316", floorId: "f1", x: 1, y: 2 });
    setJunctionPoint(id, "f2", 3, 4);
    setJunctionPoint(id, "f1", 5, 6);
    expect(getJunctions()[0]?.points).toEqual([
      { floorId: "f2", x: 3, y: 4 },
      { floorId: "f1", x: 5, y: 6 },
    ]);
    removeJunctionPoint(id, "f2");
    expect(getJunctions()[0]?.points).toEqual([{ floorId: "f1", x: 5, y: 6 }]);
  });

  it("writes an alignment's geometry back into the four stores", () => {
    setLayoutZones([{ id: "lz-1", drawingId: "d1", name: "A", points: [], color: "" }]);
    setJunctions([{ id: "j-1", name: "J", color: "", points: [] }]);
    applyLayoutGeometry({
      zones: [{ id: "lz-1", drawingId: "d2", points: [{ x: 1, y: 2 }] }],
      floors: [],
      routes: [],
      junctions: [{ id: "j-1", points: [{ floorId: "f1", x: 3, y: 4 }] }],
    });
    expect(getLayoutZones()[0]).toMatchObject({ drawingId: "d2", points: [{ x: 1, y: 2 }] });
    expect(getJunctions()[0]?.points).toEqual([{ floorId: "f1", x: 3, y: 4 }]);
  });
});

describe("physical cable types", () => {
  it("answers null for a signal type without a connector and creates nothing", () => {
    expect(physicalCableTypeForSignal("any")).toBeNull();
    expect(physicalCableTypeForSignal("no-such-signal")).toBeNull();
    expect(physicalCableTypeCandidate("any")).toBeNull();
    expect(getPhysicalCableTypes()).toEqual([]);
    expect(events).toEqual([]);
  });

  it("proposes the connector's type without creating it, and creates it once when asked for", () => {
    expect(physicalCableTypeCandidate("video")).toEqual({ id: null, label: "HDMI", code: "" });
    expect(getPhysicalCableTypes()).toEqual([]);
    const id = physicalCableTypeForSignal("lan");
    expect(physicalCableTypeForSignal("dante")).toBe(id);
    expect(getPhysicalCableTypes()).toEqual([{ id, label: "RJ45", code: "" }]);
    expect(physicalCableTypeCandidate("lan")).toBe(getPhysicalCableTypes()[0]);
  });

  it("backfills only cables without a type whose signal has a connector", () => {
    setPhysicalCableTypes([{ id: "pct-rj45", label: "RJ45", code: "UTP" }]);
    const cable = (id: string, type: string, physicalCableTypeId?: string): Connection => ({
      id,
      type,
      code: "",
      fromDeviceId: null,
      fromPortId: null,
      toDeviceId: null,
      toPortId: null,
      physicalCableTypeId,
    });
    const setConnectionFields = vi.fn();
    backfillPhysicalCableTypes({
      getConnections: () => [cable("c1", "lan"), cable("c2", "lan", "pct-own"), cable("c3", "any"), cable("c4", "video")],
      setConnectionFields,
    });
    const hdmi = getPhysicalCableTypes().find((type) => type.label === "HDMI")?.id;
    expect(setConnectionFields.mock.calls).toEqual([
      ["c1", { physicalCableTypeId: "pct-rj45" }],
      ["c4", { physicalCableTypeId: hdmi }],
    ]);
  });

  it("trims label and code", () => {
    const id = addPhysicalCableType(" Cat6 ", " C6 ");
    expect(getPhysicalCableTypes()).toEqual([{ id, label: "Cat6", code: "C6" }]);
  });
});

describe("store registry", () => {
  it("marks changes under each store's entity type", () => {
    expect(Object.fromEntries(PROJECT_STORES.map((key) => [key, CATALOG_STORES[key].entityType]))).toEqual({
      racks: "rack",
      zones: "zone",
      floors: "floor",
      vlans: "vlan",
      dinPanels: "electrical_panel",
      drawings: "drawing",
      deviceLayoutRoutes: "cable_route",
      deviceLayoutZones: "device_layout_zone",
      deviceLayoutFloors: "device_layout_floor",
      deviceLayoutJunctions: "device_layout_junction",
      deviceLayoutDimensions: "device_layout_dimension",
      physicalCableTypes: "physical_cable_type",
    });
  });
});
