import { beforeEach, describe, expect, it, vi } from "vitest";
import { createMemoryLibraryStore, installLibraryStore, libraryStore } from "./libraryStore";
import {
  arePortsCompatible,
  BUILT_IN_PORT_TYPES,
  cableSignalType,
  createCustomPortType,
  getPortTypes,
  isCustomSignalType,
  removeCustomPortType,
  savePortTypeOverride,
} from "./signalTypes";

beforeEach(() => installLibraryStore(createMemoryLibraryStore()));

describe("built-in signal types", () => {
  it("are the 32 types in table order", () => {
    expect(BUILT_IN_PORT_TYPES.map((type) => type.id)).toEqual([
      "lan", "phone", "dante", "video", "audio", "speaker", "speaker-terminal", "antenna", "optical", "rca", "starlink",
      "control", "power", "any", "sfp", "displayport", "vga", "composite", "sdi", "rf-coax", "euroblock", "jack",
      "toslink", "spdif", "usb", "knx", "dali", "relay", "serial", "iec-c14", "iec-c20", "powercon",
    ]);
  });

  it.each([
    ["lan", { label: "LAN / Rete", connector: "RJ45", shortLabel: "RJ45", color: "#2563eb", maxLengthMeters: 90 }],
    ["speaker-terminal", { connector: "Morsetti a pressione/vite", shortLabel: "SPK MORS", maxLengthMeters: 30 }],
    ["antenna", { impedanceOhm: 50, shape: { kind: "circle", widthMm: 16, heightMm: 16, color: "#78716c", borderColor: "#0f172a", borderWidth: 0.5 } }],
    ["sdi", { label: "Video SDI (BNC 75 Ω)", shortLabel: "SDI", impedanceOhm: 75 }],
    ["power", { maxLengthMeters: 3, shape: { kind: "rect", widthMm: 20, heightMm: 15, color: "#ef4444", borderColor: "#0f172a", borderWidth: 0.5 } }],
  ])("%s carries its table values", (id, expected) => {
    expect(getPortTypes().get(id)).toMatchObject(expected);
  });

  it("leave the maximum length out where there is no limit, and give Starlink its fixed length", () => {
    const types = getPortTypes();
    for (const id of ["starlink", "any", "sdi", "knx", "dali", "relay"]) expect(types.get(id)).not.toHaveProperty("maxLengthMeters");
    expect(types.get("starlink").fixedLengthMeters).toBe(25);
  });
});

describe("the merged table", () => {
  it("answers an undefined id with the unknown type, which is not a member", () => {
    const types = getPortTypes();
    expect(types.get("hdbaset")).toMatchObject({
      id: "hdbaset",
      label: "Segnale sconosciuto (hdbaset)",
      connector: "?",
      shortLabel: "?",
      color: "#94a3b8",
      maxLengthMeters: null,
      shape: { kind: "rect", widthMm: 10, heightMm: 10, color: "#94a3b8" },
    });
    expect(types.has("hdbaset")).toBe(false);
    expect(types.size).toBe(32);
  });

  it("is the same object until the stored overrides change", () => {
    const first = getPortTypes();
    expect(getPortTypes()).toBe(first);
    libraryStore.put("custom_device", "my-type", { id: "my-type", name: "X", ports: [] });
    expect(getPortTypes()).toBe(first);
    savePortTypeOverride("lan", { color: "#000000" });
    const second = getPortTypes();
    expect(second).not.toBe(first);
    expect(second.get("lan")).toMatchObject({ color: "#000000", label: "LAN / Rete" });
    expect(first.get("lan").color).toBe("#2563eb");
  });

  it("follows the built-ins with the custom types", () => {
    savePortTypeOverride("hdbaset", { label: "HDBaseT", connector: "RJ45", shortLabel: "HDBT", color: "#111111" });
    const types = getPortTypes();
    expect([...types.ids()].slice(-2)).toEqual(["powercon", "hdbaset"]);
    expect(types.get("hdbaset")).toMatchObject({ id: "hdbaset", label: "HDBaseT" });
  });
});

describe("overrides and custom types", () => {
  it("stores a field set to unset as null, merged into the stored entry with its id", () => {
    savePortTypeOverride("lan", { color: "#000000" });
    savePortTypeOverride("lan", { maxLengthMeters: undefined });
    expect(libraryStore.get("port_type_override", "lan")).toEqual({ id: "lan", color: "#000000", maxLengthMeters: null });
    expect(getPortTypes().get("lan").maxLengthMeters).toBeNull();
  });

  it("never deletes a built-in type, but deletes a custom one", () => {
    savePortTypeOverride("lan", { color: "#000000" });
    removeCustomPortType("lan");
    expect(libraryStore.get("port_type_override", "lan")).toBeDefined();
    const id = createCustomPortType("Bus 485")!;
    removeCustomPortType(id);
    expect(getPortTypes().has(id)).toBe(false);
    expect(isCustomSignalType("lan")).toBe(false);
    expect(isCustomSignalType(id)).toBe(true);
  });

  it("numbers the ids of custom types that collide, with a counter starting at 0", async () => {
    vi.resetModules();
    const store = await import("./libraryStore");
    const signals = await import("./signalTypes");
    store.installLibraryStore(store.createMemoryLibraryStore());
    expect(signals.createCustomPortType("HDBaseT")).toBe("hdbaset");
    expect(signals.createCustomPortType("  HDBaseT ")).toBe("hdbaset-1");
    expect(signals.createCustomPortType("LAN")).toBe("lan-2");
    expect(signals.createCustomPortType("!!!")).toBe("tipo-3");
    expect(signals.createCustomPortType("   ")).toBeNull();
    expect(signals.getPortTypes().get("hdbaset")).toEqual({
      id: "hdbaset",
      label: "HDBaseT",
      shortLabel: "HDBASET",
      connector: "",
      color: "#38bdf8",
      maxLengthMeters: null,
    });
  });
});

describe("compatibility", () => {
  it.each([
    ["lan", "lan", true],
    ["any", "video", true],
    ["video", "any", true],
    ["lan", "dante", true],
    ["dante", "lan", true],
    ["speaker", "speaker-terminal", true],
    ["speaker-terminal", "speaker", true],
    ["lan", "video", false],
    ["dante", "speaker", false],
    ["mystery", "lan", false],
  ])("%s with %s: %s", (a, b, expected) => {
    expect(arePortsCompatible(a, b)).toBe(expected);
  });

  it("follows a type's compatibleWith in either direction", () => {
    expect(arePortsCompatible("lan", "video")).toBe(false);
    savePortTypeOverride("video", { compatibleWith: ["lan"] });
    expect(arePortsCompatible("lan", "video")).toBe(true);
    expect(arePortsCompatible("video", "lan")).toBe(true);
  });

  it.each([
    ["any", "any", "any"],
    ["any", "video", "video"],
    ["video", "any", "video"],
    ["lan", "dante", "dante"],
    ["speaker-terminal", "speaker", "speaker"],
    ["dante", "speaker", "dante"],
    ["video", "audio", "video"],
  ])("a cable between %s and %s is %s", (a, b, expected) => {
    expect(cableSignalType(a, b)).toBe(expected);
  });
});
