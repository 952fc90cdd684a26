import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Device, DeviceType, Port, TypeSnapshot } from "../model/records";
import { DEVICE_CATEGORIES } from "./categories";
import { CATALOGUE_TYPES, parseCatalogue } from "./catalogue";
import {
  DEVICE_LIBRARY,
  fallbackRegistryEpoch,
  getDeviceType,
  getEffectiveDeviceType,
  getEffectiveDeviceTypeCached,
  getEffectiveRu,
  getLiveDeviceType,
  libraryDrawingRefreshPatch,
  listCustomDeviceTypes,
  liveRackUnits,
  rearImageAvailable,
  removeDeviceTypeOverride,
  saveCustomDeviceType,
  saveDeviceTypeOverride,
  setProjectDeviceTypeFallbackRegistry,
  stripStardrawGraphics,
  withProjectDeviceTypeFallbacks,
} from "./deviceLibrary";
import { createMemoryLibraryStore, installLibraryStore, libraryStore } from "./libraryStore";

beforeEach(() => installLibraryStore(createMemoryLibraryStore()));
afterEach(() => setProjectDeviceTypeFallbackRegistry(null));

function device(fields: Partial<Device> = {}): Device {
  return { id: "dev-1-a", typeId: "ptz-camera", label: "Cam", x: 0, y: 0, ...fields };
}

function customType(id: string, fields: Partial<DeviceType> = {}): DeviceType {
  return { id, name: `Tipo ${id}`, category: "custom", width: 120, height: 80, color: "#ffffff", ports: [], ...fields };
}

const ASSET = "0a1b2c3d-0000-4000-8000-123456789abc";

describe("built-in types", () => {
  it.each([
    ["switch-24p", "ZNT-NET-0176"],
    ["switch-48p", "ZNT-NET-0177"],
    ["hdmi-matrix-4x4", "ZNT-AV-0004"],
    ["ptz-camera", "ZNT-AV-0757"],
    ["audio-mixer", "ZNT-AV-0001"],
    ["power-amp-2ch", "ZNT-AV-0756"],
    ["speaker-mono", "ZNT-AV-0760"],
    ["speaker-stereo", "ZNT-AV-0761"],
    ["antenna-external", "ZNT-NET-0001"],
    ["router-4g", "ZNT-NET-0173"],
    ["starlink-dish", "ZNT-NET-0174"],
    ["starlink-router", "ZNT-NET-0175"],
    ["fiber-tx", "ZNT-AV-0003"],
    ["fiber-rx", "ZNT-AV-0002"],
    ["rca-source", "ZNT-AV-0759"],
    ["rca-display", "ZNT-AV-0758"],
    ["zone-generic", "ZNT-GEN-0001"],
  ])("%s is the library's entry with part number %s", (id, partNumber) => {
    expect(getDeviceType(id).partNumber).toBe(partNumber);
  });

  it("open the library in table order, made by Generic except the Starlink pair", () => {
    expect(DEVICE_LIBRARY.slice(0, 17).map((type) => type.id)).toEqual([
      "switch-24p", "switch-48p", "hdmi-matrix-4x4", "ptz-camera", "audio-mixer", "power-amp-2ch", "speaker-mono",
      "speaker-stereo", "antenna-external", "router-4g", "starlink-dish", "starlink-router", "fiber-tx", "fiber-rx",
      "rca-source", "rca-display", "zone-generic",
    ]);
    const makers = new Set(DEVICE_LIBRARY.slice(0, 17).filter((t) => !t.id.startsWith("starlink")).map((t) => t.manufacturer));
    expect([...makers]).toEqual(["Generic"]);
    expect(getDeviceType("starlink-dish").manufacturer).toBe("Starlink");
  });

  const port = (typeId: string, portId: string) => getDeviceType(typeId).ports.find((p) => p.id === portId);

  it.each([
    ["switch-24p", "lan-1", { label: "1", type: "lan", side: "top", offset: 0.08 }],
    ["switch-24p", "lan-24", { label: "24", side: "top", offset: 0.92 }],
    ["switch-24p", "uplink-2", { label: "SFP2", side: "right", offset: 0.65 }],
    ["switch-48p", "lan-1", { label: "1", offset: 0.05, speed: "1G" }],
    ["switch-48p", "lan-32", { speed: "1G" }],
    ["switch-48p", "lan-33", { speed: "2.5G" }],
    ["switch-48p", "lan-48", { offset: 0.95, speed: "2.5G" }],
    ["switch-48p", "sfp-3", { label: "SFP3", side: "right", offset: 0.6, speed: "10G" }],
    ["hdmi-matrix-4x4", "in-1", { label: "IN 1", type: "video", side: "left", offset: 0.08 }],
    ["hdmi-matrix-4x4", "out-4", { label: "OUT 4", side: "right", offset: 0.92 }],
    ["audio-mixer", "in-8", { label: "IN8", type: "audio", side: "top" }],
    ["audio-mixer", "out-2", { label: "OUT2", side: "bottom", offset: 0.75 }],
    ["audio-mixer", "dante-1", { label: "DANTE 1", type: "dante", side: "right", offset: 0.2 }],
    ["audio-mixer", "dante-2", { offset: 0.45 }],
    ["zone-generic", "port-1", { label: "P1", type: "any", side: "left", offset: 0.5 }],
  ])("%s port %s", (typeId, portId, expected) => {
    const found = port(typeId, portId);
    expect(found).toBeDefined();
    const { offset, ...rest } = expected as Partial<Port>;
    expect(found).toMatchObject(rest);
    if (offset !== undefined) expect(found!.offset).toBeCloseTo(offset, 12);
  });

  it("carry their sizes and power figures", () => {
    expect(getDeviceType("switch-48p")).toMatchObject({ width: 620, height: 90, ru: 1, wattsMax: 740, isSwitch: true, poeSupplyWatts: 740, portRows: 2 });
    expect(getDeviceType("switch-48p").ports).toHaveLength(53);
    expect(getDeviceType("ptz-camera")).toMatchObject({ poeDrawWatts: 25, ru: 0, color: "#065f46" });
  });
});

describe("the product catalogue file", () => {
  it("keeps device types and leaves other rows out", () => {
    const rows = parseCatalogue(JSON.stringify([
      { id: "imp-av-1", name: "Prodotto", category: "av", ports: [{ id: "p1" }] },
      { id: "imp-av-2", name: "Senza porte" },
      { id: "", name: "Senza id", ports: [] },
      "testo",
    ]));
    expect(rows.map((row) => row.id)).toEqual(["imp-av-1"]);
    expect(() => parseCatalogue("{}")).toThrow(/JSON array/);
  });

  // The part numbers are fixed per category by id order over built-ins and catalogue together;
  // this holds once the whole catalogue is shipped.
  it.skipIf(CATALOGUE_TYPES.length === 0)("numbers every catalogued type by its rank in its category", () => {
    for (const { id: category, partNumberCode } of DEVICE_CATEGORIES) {
      if (!partNumberCode) continue;
      const ids = DEVICE_LIBRARY.filter((type) => type.category === category).map((type) => type.id).sort();
      ids.forEach((id, i) => expect(getDeviceType(id).partNumber).toBe(`ZNT-${partNumberCode}-${String(i + 1).padStart(4, "0")}`));
    }
  });
});

describe("type resolution", () => {
  it("answers an unknown id with the placeholder, never with nothing", () => {
    expect(getLiveDeviceType("mystery")).toBeNull();
    expect(getDeviceType("mystery")).toEqual({
      id: "mystery",
      name: "Dispositivo sconosciuto",
      category: "custom",
      manufacturer: "",
      model: "",
      partNumber: "mystery",
      width: 100,
      height: 60,
      color: "#57534e",
      ru: 0,
      description: "Tipo dispositivo non trovato in questo browser (probabilmente un tipo personalizzato creato su un altro dispositivo/browser).",
      wattsMax: 0,
      ports: [],
      unresolved: true,
    });
  });

  it("merges a built-in type with its override until the override is removed", () => {
    const plain = getDeviceType("ptz-camera");
    saveDeviceTypeOverride("ptz-camera", { color: "#000000" });
    saveDeviceTypeOverride("ptz-camera", { name: "PTZ sala" });
    const merged = getDeviceType("ptz-camera");
    expect(merged).toMatchObject({ id: "ptz-camera", name: "PTZ sala", color: "#000000", wattsMax: 25 });
    expect(getLiveDeviceType("ptz-camera")).toBe(merged);
    removeDeviceTypeOverride("ptz-camera");
    expect(getDeviceType("ptz-camera")).toBe(plain);
  });

  it("never reaches a custom type that shares a built-in id", () => {
    saveCustomDeviceType(customType("router-4g"));
    expect(getDeviceType("router-4g").name).toBe("Router 4G/5G");
  });

  it("finds custom types, and strips display-only port anchors when saving them", () => {
    const ports = [{ id: "p1", label: "P1", type: "lan", side: "top", offset: 0.5, imageAnchor: { x: 0, y: 0, aspect: 1 } } as Port];
    saveCustomDeviceType(customType("mine", { ports }));
    expect(getDeviceType("mine").ports).toEqual([{ id: "p1", label: "P1", type: "lan", side: "top", offset: 0.5 }]);
    expect(listCustomDeviceTypes().map((type) => type.id)).toEqual(["mine"]);
  });

  it("keeps the custom type list while the custom types do not change", () => {
    saveCustomDeviceType(customType("a"));
    const list = listCustomDeviceTypes();
    saveDeviceTypeOverride("ptz-camera", { color: "#000000" });
    expect(listCustomDeviceTypes()).toBe(list);
    saveCustomDeviceType(customType("b"));
    expect(listCustomDeviceTypes()).not.toBe(list);
  });

  it("falls back to the project's snapshots, then to the placeholder", () => {
    const snapshot: TypeSnapshot = { id: "theirs", name: "Tipo di un altro PC", ru: 2, ports: [] };
    setProjectDeviceTypeFallbackRegistry([snapshot]);
    expect(getDeviceType("theirs")).toBe(snapshot);
    expect(getLiveDeviceType("theirs")).toBeNull();
    saveCustomDeviceType(customType("theirs"));
    expect(getDeviceType("theirs").name).toBe("Tipo theirs");
    setProjectDeviceTypeFallbackRegistry([]);
    expect(getDeviceType("mystery").unresolved).toBe(true);
  });

  it("reads a snapshot without name or ports as a usable type", () => {
    setProjectDeviceTypeFallbackRegistry([{ id: "bare" }]);
    expect(getDeviceType("bare")).toMatchObject({ id: "bare", name: "bare", ports: [] });
  });

  it("counts a new fallback epoch only when another list is installed", () => {
    const list: TypeSnapshot[] = [{ id: "x", name: "X", ports: [] }];
    setProjectDeviceTypeFallbackRegistry(list);
    const epoch = fallbackRegistryEpoch();
    setProjectDeviceTypeFallbackRegistry(list);
    expect(fallbackRegistryEpoch()).toBe(epoch);
    setProjectDeviceTypeFallbackRegistry([...list]);
    expect(fallbackRegistryEpoch()).toBe(epoch + 1);
  });

  it("installs another project's snapshots for one call and restores the open project's, even on error", () => {
    const open: TypeSnapshot[] = [{ id: "open", name: "Aperto", ports: [] }];
    setProjectDeviceTypeFallbackRegistry(open);
    const name = withProjectDeviceTypeFallbacks([{ id: "other", name: "Altro", ports: [] }], () => getDeviceType("other").name);
    expect(name).toBe("Altro");
    expect(getDeviceType("open").name).toBe("Aperto");
    expect(() =>
      withProjectDeviceTypeFallbacks(undefined, () => {
        expect(getDeviceType("open").unresolved).toBe(true);
        throw new Error("export failed");
      }),
    ).toThrow("export failed");
    expect(getDeviceType("open").name).toBe("Aperto");
    expect(getDeviceType("other").unresolved).toBe(true);
  });

  it("tells the rack units of live types only", () => {
    saveCustomDeviceType(customType("no-ru"));
    expect([liveRackUnits("switch-24p"), liveRackUnits("speaker-mono"), liveRackUnits("no-ru"), liveRackUnits("mystery")]).toEqual([1, 0, 0, undefined]);
  });
});

describe("graphics filter", () => {
  const asset = { id: "e1", kind: "stardraw-asset", href: "x" };
  const rect = { id: "e2", kind: "rect", x: 0, y: 0, w: 1, h: 1 };

  it.each([
    ["only imported artwork", { elements: [asset] }, null],
    ["imported artwork and a body style", { elements: [asset], bodyStyle: { fill: "#000" } }, { elements: [], bodyStyle: { fill: "#000" } }],
    ["artwork among own elements", { elements: [asset, rect] }, { elements: [rect] }],
  ])("removes %s", (_name, drawing, expected) => {
    expect(stripStardrawGraphics(drawing)).toEqual(expected);
  });

  it("returns a drawing without artwork as the same object", () => {
    const drawing = { elements: [rect] };
    expect(stripStardrawGraphics(drawing)).toBe(drawing);
    expect(stripStardrawGraphics(null)).toBeNull();
  });

  it("applies to every resolved type, and leaves a clean type as it is", () => {
    saveCustomDeviceType(customType("art", { drawing: { elements: [asset, rect] }, stardraw: { id: 1 } }));
    const type = getDeviceType("art");
    expect(type.drawing).toEqual({ elements: [rect] });
    expect(type).not.toHaveProperty("stardraw");
    expect(getDeviceType("art")).toBe(type);
    expect(getDeviceType("audio-mixer")).toBe(DEVICE_LIBRARY[4]);
  });
});

describe("effective type of a placed device", () => {
  it("is the type's values with defaults when the device overrides nothing", () => {
    const type = getEffectiveDeviceType(device());
    expect(type).toMatchObject({
      id: "ptz-camera",
      name: "Telecamera PTZ",
      partNumber: "ZNT-AV-0757",
      width: 180,
      height: 110,
      color: "#065f46",
      textColor: "#f8fafc",
      borderColor: "rgba(255,255,255,0.35)",
      borderWidth: 1,
      ru: 0,
      wattsMax: 25,
      poeDrawWatts: 25,
      source: null,
      drawing: null,
      drawingTop: null,
      rear: null,
      rearImage: null,
    });
    expect(type.ports).toBe(getDeviceType("ptz-camera").ports);
  });

  it("takes every custom field of the device before the type's", () => {
    const customPorts: Port[] = [{ id: "x", label: "X", type: "lan", side: "left", offset: 0.5 }];
    const drawing = { elements: [{ id: "e", kind: "stardraw-asset" }, { id: "r", kind: "rect" }] };
    const type = getEffectiveDeviceType(
      device({
        customWidth: 300,
        customHeight: 200,
        customPartNumber: "PN-CUSTOM",
        customManufacturer: "Acme",
        customModel: "M1",
        customDescription: "Descrizione",
        customColor: "#ffffff",
        customIcon: "camera",
        customBorderColor: "#ff0000",
        customBorderWidth: 3,
        customRu: 4,
        customWattsMax: 99,
        customPoeSupplyWatts: 30,
        customPoeDrawWatts: 0,
        customPhysicalWidthMm: 483,
        customPhysicalHeightMm: 44,
        customPhysicalDepthMm: 250,
        customDrawing: drawing,
        customDrawingTop: { elements: [] },
        customRear: { elements: [] },
        customPorts,
        source: { sourceName: "scheda" },
      }),
    );
    expect(type).toMatchObject({
      width: 300,
      height: 200,
      partNumber: "PN-CUSTOM",
      manufacturer: "Acme",
      model: "M1",
      description: "Descrizione",
      color: "#ffffff",
      textColor: "#0f172a",
      icon: "camera",
      borderColor: "#ff0000",
      borderWidth: 3,
      ru: 4,
      wattsMax: 99,
      poeSupplyWatts: 30,
      poeDrawWatts: 0,
      physicalWidthMm: 483,
      physicalHeightMm: 44,
      physicalDepthMm: 250,
      drawing: { elements: [{ id: "r", kind: "rect" }] },
      drawingTop: { elements: [] },
      rear: { elements: [] },
      source: { sourceName: "scheda" },
    });
    expect(type.ports).toBe(customPorts);
  });

  it("keeps the part number of a custom type, or the device's own over it", () => {
    saveCustomDeviceType(customType("mine", { partNumber: "" }));
    expect(getEffectiveDeviceType(device({ typeId: "mine" })).partNumber).toBe("");
    expect(getEffectiveDeviceType(device({ typeId: "mine", customPartNumber: "MINE-1" })).partNumber).toBe("MINE-1");
  });

  it("shows the rear photo with its port positions only when asked and when the type has them", () => {
    const images = { rear: { assetId: ASSET, mapAspect: 2, ports: [{ portId: "lan", x: 0.25, y: 0.5 }, { portId: "gone", x: 0, y: 0 }] } };
    saveDeviceTypeOverride("ptz-camera", { images });
    const withRear = getEffectiveDeviceType(device({ showRearImage: true }));
    expect(withRear.rearImage).toEqual({ assetId: ASSET, aspect: 2 });
    expect(withRear.ports.find((p) => p.id === "lan")!.imageAnchor).toEqual({ x: 0.25, y: 0.5, aspect: 2 });
    expect(withRear.ports.find((p) => p.id === "hdmi")!.imageAnchor).toBeUndefined();
    expect(getEffectiveDeviceType(device()).rearImage).toBeNull();
    expect(rearImageAvailable(device())).toBe(true);

    saveDeviceTypeOverride("ptz-camera", { images: { rear: { assetId: ASSET, mapAspect: 2, ports: [{ portId: "gone", x: 0, y: 0 }] } } });
    const none = getEffectiveDeviceType(device({ showRearImage: true }));
    expect(none.rearImage).toBeNull();
    expect(none.ports.some((p) => p.imageAnchor)).toBe(false);
    expect(rearImageAvailable(device())).toBe(false);
  });

  it("is remembered per device until the library or the project's snapshots change", () => {
    const placed = device({ typeId: "theirs" });
    const first = getEffectiveDeviceTypeCached(placed);
    expect(first.unresolved).toBe(true);
    expect(getEffectiveDeviceTypeCached(placed)).toBe(first);
    setProjectDeviceTypeFallbackRegistry([{ id: "theirs", name: "Loro", ru: 3, ports: [] }]);
    const second = getEffectiveDeviceTypeCached(placed);
    expect(second.name).toBe("Loro");
    libraryStore.put("port_type_override", "lan", { id: "lan", color: "#000000" });
    expect(getEffectiveDeviceTypeCached(placed)).not.toBe(second);
    expect(getEffectiveRu(placed)).toBe(3);
    expect(getEffectiveRu(device({ customRu: -2 }))).toBe(0);
  });

  it("drops the device's own drawing of a face to show the library's again", () => {
    expect(libraryDrawingRefreshPatch("top")).toEqual({ customDrawingTop: null });
    expect(libraryDrawingRefreshPatch("front")).toEqual({ customDrawing: null });
  });
});
