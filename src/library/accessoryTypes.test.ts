import { beforeEach, describe, expect, it, vi } from "vitest";
import { DIN_ACCESSORY_TYPES, RACK_ACCESSORY_CATALOGUE } from "../data/accessoryCatalogues";
import {
  accessoryTypeManifest,
  deviceFitsCarrier,
  effectiveRackAccessoryType,
  getDinAccessoryType,
  getRackAccessoryType,
  getRackAccessoryTypes,
  rackAccessoryPalette,
  rackCapStyle,
  removeRackAccessoryTypeOverride,
  saveRackAccessoryTypeOverride,
  subscribeRackAccessoryTypes,
} from "./accessoryTypes";
import { createMemoryLibraryStore, installLibraryStore, libraryStore } from "./libraryStore";

beforeEach(() => installLibraryStore(createMemoryLibraryStore()));

describe("rack accessory types", () => {
  it("offers each type in its sizes and the power strip by outlets", () => {
    expect(RACK_ACCESSORY_CATALOGUE.map((entry) => entry.type.id)).toEqual([
      "drawer", "shelf", "bracket-center", "bracket-offset", "bracket-dual", "brush-panel", "blank-panel", "blank-panel-custom", "vented-panel", "power-strip",
    ]);
    const palette = rackAccessoryPalette();
    expect(palette.filter((entry) => entry.typeId === "drawer").map((entry) => entry.name)).toEqual(["Cassetto 1U", "Cassetto 2U", "Cassetto 3U", "Cassetto 4U"]);
    expect(palette.filter((entry) => entry.typeId === "power-strip")).toEqual(
      [6, 7, 8, 10, 12].map((outletCount) => ({ typeId: "power-strip", ru: 1, outletCount, name: `Ciabatta ${outletCount}p` })),
    );
  });

  it("changes a type through its override and brings the catalogue back on restore", () => {
    const listener = vi.fn();
    const stop = subscribeRackAccessoryTypes(listener);
    const before = getRackAccessoryTypes();
    expect(getRackAccessoryTypes()).toBe(before);

    expect(saveRackAccessoryTypeOverride("drawer", { name: "Cassetto ventilato" })).toBe(true);
    expect(saveRackAccessoryTypeOverride("drawer", { color: "#123456", id: "other" })).toBe(true);
    expect(getRackAccessoryType("drawer")).toMatchObject({ id: "drawer", name: "Cassetto ventilato", color: "#123456", capacityWidthMm: 430 });
    expect(getRackAccessoryTypes()).not.toBe(before);
    expect(rackAccessoryPalette()[0]!.name).toBe("Cassetto ventilato 1U");
    expect(listener).toHaveBeenCalledTimes(2);

    libraryStore.put("port_type_override", "lan", { id: "lan", color: "#000000" });
    expect(listener).toHaveBeenCalledTimes(2);

    removeRackAccessoryTypeOverride("drawer");
    expect(getRackAccessoryType("drawer")).toMatchObject({ name: "Cassetto", color: "#57534e" });
    expect(listener).toHaveBeenCalledTimes(3);
    stop();
    expect(saveRackAccessoryTypeOverride("tray", { name: "Vassoio" })).toBe(false);
    expect(getRackAccessoryType("tray")).toBeNull();
  });

  it("draws an instance with its own drawing, else the type's, else none", () => {
    const own = { elements: [] };
    const typeDrawing = { elements: [{ id: "r", kind: "rect", x: 0, y: 0, w: 1, h: 1 }] };
    expect(effectiveRackAccessoryType({ typeId: "shelf" })?.drawing).toBeNull();
    saveRackAccessoryTypeOverride("shelf", { drawing: typeDrawing });
    expect(effectiveRackAccessoryType({ typeId: "shelf" })?.drawing).toEqual(typeDrawing);
    expect(effectiveRackAccessoryType({ typeId: "shelf", customDrawing: own })?.drawing).toBe(own);
    expect(effectiveRackAccessoryType({ typeId: "unknown" })).toBeNull();
  });
});

describe("devices on carriers", () => {
  const drawer = getRackAccessoryType("drawer")!;
  const shelf = getRackAccessoryType("shelf")!;
  const blank = getRackAccessoryType("blank-panel")!;
  it.each([
    ["a 450 mm device in a 430 mm drawer", { physicalWidthMm: 450 }, drawer, false],
    ["a 430 mm device in the drawer", { physicalWidthMm: 430, physicalDepthMm: 280 }, drawer, true],
    ["a device too deep for the drawer", { physicalDepthMm: 300 }, drawer, false],
    ["a device without measures in the drawer", {}, drawer, true],
    ["a 600 mm device on a shelf", { physicalWidthMm: 600, physicalDepthMm: 900 }, shelf, true],
    ["any device on a blanking panel", {}, blank, false],
    ["a wide device where only the depth is limited", { physicalWidthMm: 900, physicalDepthMm: 200 }, { holdsDevices: true, capacityWidthMm: null, capacityDepthMm: 250 }, true],
  ])("%s", (_name, device, carrier, fits) => {
    expect(deviceFitsCarrier(device, carrier)).toBe(fits);
  });
});

describe("DIN accessories, manifest and cap styles", () => {
  it("knows the eleven DIN types by id", () => {
    expect(DIN_ACCESSORY_TYPES.map((type) => `${type.id}:${type.moduleWidth}`)).toEqual([
      "mcb:1", "rcd:2", "rcbo:2", "contactor:2", "timer:2", "surge:2", "terminal-block:1", "modular-socket:1", "indicator-light:1", "meter:4", "din-blank:1",
    ]);
    expect(getDinAccessoryType("meter")).toMatchObject({ name: "Contatore / analizzatore di energia", color: "#0284c7" });
    expect(getDinAccessoryType("drawer")).toBeNull();
  });

  it("records each used accessory type once, with the user's changes", () => {
    saveRackAccessoryTypeOverride("drawer", { name: "Cassetto 19\"" });
    const manifest = accessoryTypeManifest([{ typeId: "drawer" }, { typeId: "drawer" }, { typeId: "nowhere" }], [{ typeId: "mcb" }, { typeId: "__proto__" }]);
    expect(Object.keys(manifest)).toEqual(["drawer", "mcb"]);
    expect(manifest.drawer).toMatchObject({ name: "Cassetto 19\"" });
  });

  it.each([
    [undefined, "fisso"],
    ["ruote", "ruote"],
    ["sportelli", "sportelli"],
    ["girevole", "fisso"],
  ])("draws a rack of cap style %s as %s", (capStyle, id) => {
    expect(rackCapStyle({ capStyle }).id).toBe(id);
  });
});
