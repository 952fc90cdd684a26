import { describe, expect, it } from "vitest";
import type { Connection, Device, DeviceType, KitInstance } from "../model/records";
import { deviceListCount, projectDeviceLists, type DeviceListKey, type DeviceListTypes } from "./specialQueries";

const TYPES: Record<string, Pick<DeviceType, "name" | "category" | "ru">> = {
  cam: { name: "Camera", category: "av", ru: 0 },
  sw: { name: "Switch", category: "networking", ru: 2 },
  zone: { name: "Zona", category: "zone", ru: 0 },
  kit: { name: "Kit sala", category: "av", ru: 0 },
};
const types: DeviceListTypes = { ofDevice: (device) => TYPES[device.typeId] ?? {}, byId: (id) => TYPES[id] ?? null };

const device = (id: string, fields: Partial<Device> = {}): Device => ({
  id,
  typeId: "cam",
  label: id.toUpperCase(),
  x: 0,
  y: 0,
  zoneId: "z1",
  layoutDrawingId: "plan",
  rackId: null,
  ...fields,
});
const cable = (id: string, from: string, to: string, branches: string[] = []): Connection =>
  ({ id, fromDeviceId: from, fromPortId: "p", toDeviceId: to, toPortId: "p", toEndpoints: branches.map((deviceId) => ({ deviceId, portId: "p" })) }) as Connection;

// A small room: a and b cabled, c reached only by a branch end, a zone placeholder and a loose device.
const DEVICES = [
  device("a", { uniqueCode: "CAM-01" }),
  device("b", { typeId: "sw", uniqueCode: "SW-01", onSchematic: false, layoutDrawingId: "" }),
  device("c"),
  device("zp", { typeId: "zone", zoneId: null, zone: "" }),
  device("loose", { zoneId: null, zone: "  " }),
  device("named", { zoneId: null, zone: "Senza zona", rackId: "r1", typeId: "sw" }),
  device("k1", { label: "", uniqueCode: "K-CAM", rackId: "r1", zoneId: "z2" }),
];
const CABLES = [cable("w1", "a", "b", ["c"]), cable("w2", "named", "k1")];
const KITS: KitInstance[] = [{ id: "kit-1", productTypeId: "kit", code: null, components: [{ role: "Cam", deviceId: "k1" }, { role: "Alimentatore", deviceId: null }] }];

const lists = (zoneFilter: readonly string[] | null = null) => projectDeviceLists({ devices: DEVICES, connections: CABLES, kitInstances: KITS, types, zoneFilter });
const ids = (key: DeviceListKey, zoneFilter: readonly string[] | null = null) => lists(zoneFilter).find((list) => list.key === key)!.items.map((item) => item.id);

describe("device lists", () => {
  it.each<[DeviceListKey, string[]]>([
    // The zone placeholder is never isolated; c is touched only by a branch end.
    ["isolated", ["loose"]],
    ["notInLayout", ["b"]],
    ["notOnSchematic", ["b"]],
    // The rack-unit type outside a rack only; a racked one is not listed.
    ["rackExpected", ["b"]],
    // The fixed key decides: a zone whose name reads "Senza zona" is a zone, the placeholder never counts.
    ["noZone", ["loose"]],
  ])("%s", (key, expected) => {
    expect(ids(key)).toEqual(expected);
  });

  it("keeps the six lists in order with their texts", () => {
    expect(lists().map((list) => [list.key, list.title])).toEqual([
      ["isolated", "Dispositivi isolati"],
      ["notInLayout", "Non posizionati nel Device Layout"],
      ["notOnSchematic", "Non presenti nello schema"],
      ["rackExpected", "Da montare in rack"],
      ["noZone", "Senza zona"],
      ["composite", "Kit e componenti"],
    ]);
  });

  it("titles a device by label, else unique code, and adds the rack units", () => {
    const rack = lists().find((list) => list.key === "rackExpected")!.items[0]!;
    expect(rack).toEqual({ type: "device", id: "b", title: "B", subtitle: "SW-01 · 2 U" });
  });

  it("lists a kit with its present and missing components", () => {
    const composite = lists(["z1"]).find((list) => list.key === "composite")!;
    expect(composite.items).toEqual([
      { type: "kit", id: "kit-1", title: "Kit sala", subtitle: "1/2 componenti" },
      { type: "device", id: "k1", title: "K-CAM", subtitle: "K-CAM · Cam di Kit sala · in rack · nascosto dal filtro zone", kitId: "kit-1" },
      { type: "missing", id: "kit-1#1", title: "Alimentatore: componente mancante", subtitle: "Kit sala", kitId: "kit-1" },
    ]);
    // The kit header and the present device count; the missing component does not.
    expect(deviceListCount(composite)).toBe(2);
    // Without a filter nothing is hidden; a kit code wins over the product name.
    const coded = projectDeviceLists({ devices: DEVICES, connections: CABLES, kitInstances: [{ ...KITS[0]!, code: "KIT-7" }], types, zoneFilter: null });
    expect(coded.at(-1)!.items.slice(0, 2).map((item) => item.subtitle)).toEqual(["1/2 componenti", "K-CAM · Cam di KIT-7 · in rack"]);
  });

  it("counts a member whose device was deleted as missing, and says singular for one component", () => {
    const kit: KitInstance = { id: "kit-2", productTypeId: "gone", code: null, components: [{ role: "Solo", deviceId: "deleted" }] };
    const [header, row] = projectDeviceLists({ devices: DEVICES, connections: CABLES, kitInstances: [kit], types, zoneFilter: null }).at(-1)!.items;
    expect(header).toMatchObject({ title: "Kit", subtitle: "0/1 componente" });
    expect(row).toMatchObject({ type: "missing", title: "Solo: componente mancante" });
  });
});
