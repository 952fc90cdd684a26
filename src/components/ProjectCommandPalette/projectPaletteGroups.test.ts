import { describe, expect, it, vi } from "vitest";
import type { Device, KitInstance } from "../../model/records";
import { emptyLifecycle } from "../../model/lifecycle";
import type { NavigationObjectRef } from "../../storage/navigationPrefs";
import type { DeviceListTypes } from "../../utils/specialQueries";
import type { PaletteGroup } from "../CommandPalette/paletteModel";
import { LIST_ROW_LIMIT, projectPaletteData, projectPaletteGroups, type ProjectPaletteActions, type ProjectPaletteDocument, type ProjectPaletteInput } from "./projectPaletteGroups";

const types: DeviceListTypes = { ofDevice: () => ({ category: "av", ru: 0 }), byId: (id) => (id === "kit-type" ? { name: "Kit sala" } : null) };
const device = (id: string, label: string, fields: Partial<Device> = {}): Device => ({ id, typeId: "x", label, x: 0, y: 0, zoneId: "z", ...fields });

function documentOf(devices: Device[], kitInstances: KitInstance[] = []): ProjectPaletteDocument {
  return {
    devices,
    connections: [{ id: "c1", type: "lan", code: "CV-001", fromDeviceId: "sw", fromPortId: "p", toDeviceId: "cam", toPortId: "p" }],
    kitInstances,
    issues: [],
    racks: [{ id: "r1", name: "Rack sala", totalU: 42 }],
    zones: [],
    networkInterfaces: [],
    subnets: [],
    vlans: [],
    revisions: [{ id: "rev1", number: 1, name: "Swap", createdAt: 0 }],
    lifecycle: emptyLifecycle(),
  };
}

// A switch in a rack and on a floor plan, a camera cabled to it, a kit with one member present.
const DEVICES = [
  device("sw", "Switch core", { uniqueCode: "SW-01", rackId: "r1", layoutDrawingId: "plan" }),
  device("cam", "Camera hall", { uniqueCode: "CAM-01" }),
  device("k1", "Kit cam", { kitInstanceId: "kit" }),
];
const KITS: KitInstance[] = [{ id: "kit", productTypeId: "kit-type", code: null, components: [{ role: "Cam", deviceId: "k1" }, { role: "PSU", deviceId: null }] }];

function setup(fields: Partial<ProjectPaletteInput> = {}, devices = DEVICES) {
  const actions: ProjectPaletteActions = { reveal: vi.fn(), openView: vi.fn(), recordRecent: vi.fn(), toggleFavorite: vi.fn(), forget: vi.fn(), enterList: vi.fn() };
  const input: ProjectPaletteInput = {
    query: "",
    data: projectPaletteData(documentOf(devices, KITS), null, types),
    phone: false,
    favorites: [],
    recents: [],
    enteredList: null,
    actions,
    ...fields,
  };
  return { actions, groups: projectPaletteGroups(input) };
}

const group = (groups: PaletteGroup[], key: string) => groups.find((entry) => entry.key === key)!;
const nonEmpty = (groups: PaletteGroup[]) => groups.filter((entry) => entry.items.length > 0 || entry.note).map((entry) => entry.label);

describe("the project palette's groups", () => {
  it("orders the search results by type, then the caller's groups, then the views containing the query", () => {
    const ask: PaletteGroup = { key: "ask", label: "Chiedi a Zunta", items: [{ key: "ask", title: "Chiedi a Zunta", actions: [] }] };
    const { groups } = setup({ query: "c", extraGroups: [ask] });
    expect(nonEmpty(groups)).toEqual(["Dispositivi", "Cavi", "Rack", "Ciclo di vita", "Chiedi a Zunta", "Vai a"]);
    expect(group(groups, "views").items.map((item) => [item.title, item.subtitle])).toContainEqual(["System Schematic", "Vista"]);
    expect(group(groups, "views").items.some((item) => item.title === "Network / IP Plan")).toBe(false);
  });

  it("offers the device's views with their labels, the field screen first on a phone", () => {
    const titles = (phone: boolean) =>
      group(setup({ query: "SW-01", phone }).groups, "search:device").items[0]!.actions.map((action) => action.label);
    expect(titles(false)).toEqual(["System Schematic", "Rack Layout", "Device Layout", "Scheda"]);
    expect(titles(true)).toEqual(["Scheda", "System Schematic", "Rack Layout", "Device Layout"]);
  });

  it("records a device run as recent with its title, but not a revision", () => {
    const { groups, actions } = setup({ query: "sw" });
    group(groups, "search:device").items[0]!.actions[1]!.run();
    expect(actions.recordRecent).toHaveBeenCalledWith({ type: "device", id: "sw", title: "Switch core" });
    expect(actions.reveal).toHaveBeenCalledWith({ type: "device", id: "sw" }, "rack");
    vi.mocked(actions.recordRecent).mockClear();
    group(groups, "search:revision").items[0]!.actions[0]!.run();
    expect(actions.reveal).toHaveBeenLastCalledWith({ type: "revision", id: "rev1" }, "history");
    expect(actions.recordRecent).not.toHaveBeenCalled();
    expect(group(groups, "search:revision").items[0]!.favorite).toBeUndefined();
  });

  it("shows a deleted favourite struck through with only Rimuovi, and titles objects from the index", () => {
    const favorites: NavigationObjectRef[] = [
      { type: "device", id: "gone", title: "Old camera" },
      { type: "device", id: "sw", title: "Stale title" },
    ];
    const { groups, actions } = setup({ favorites, recents: [{ type: "connection", id: "c1", title: "" }] });
    const [gone, sw] = group(groups, "favorites").items;
    expect(gone).toMatchObject({ title: "Old camera", missing: true, badge: "Dispositivo", favorite: { on: true } });
    expect(gone!.actions.map((action) => action.label)).toEqual(["Rimuovi"]);
    gone!.actions[0]!.run();
    expect(actions.forget).toHaveBeenCalledWith({ type: "device", id: "gone", title: "Old camera" });
    expect(sw).toMatchObject({ title: "Switch core", badge: "Dispositivo" });
    expect(group(groups, "recents").items[0]).toMatchObject({ title: "CV-001", badge: "Cavo", favorite: { on: false } });
  });

  it("lists the ready-made lists with their counts, and keeps the window open to enter one", () => {
    const { groups, actions } = setup();
    const find = group(groups, "find").items;
    // The kit header and its present member count; the missing component does not.
    expect(find.find((item) => item.key === "find:composite")!.title).toBe("Kit e componenti · 2");
    expect(find.find((item) => item.key === "find:isolated")!.title).toBe("Dispositivi isolati · 1");
    const show = find[0]!.actions[0]!;
    expect(show).toMatchObject({ label: "Mostra", keepOpen: true });
    show.run();
    expect(actions.enterList).toHaveBeenCalledWith("isolated");
  });

  it("inside a list: the way back, the device count in both numbers, kit rows, and the query filter", () => {
    const inside = setup({ enteredList: "composite" }).groups;
    expect(inside.map((entry) => entry.label)).toEqual(["Trova · Kit e componenti", "1 dispositivo"]);
    expect(inside[0]!.items[0]).toMatchObject({ title: "← Tutte le ricerche", actions: [{ label: "Indietro", keepOpen: true }] });
    expect(inside[1]!.items.map((item) => [item.title, item.badge, item.actions.length])).toEqual([
      ["Kit sala", "Kit", 0],
      ["   Kit cam", undefined, 2],
      ["   PSU: componente mancante", undefined, 0],
    ]);
    expect(setup({ enteredList: "notInLayout", query: "cam" }).groups[1]!.label).toBe("2 dispositivi");
  });

  it("shows at most 300 rows of a list", () => {
    const many = Array.from({ length: 320 }, (_, i) => device(`d${i}`, `Device ${i}`));
    const rows = setup({ enteredList: "isolated" }, many).groups[1]!;
    expect(rows.label).toBe("320 dispositivi");
    expect(rows.items).toHaveLength(LIST_ROW_LIMIT);
  });
});
