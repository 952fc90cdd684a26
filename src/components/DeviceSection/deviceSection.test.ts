import { describe, expect, it } from "vitest";
import type { EffectiveDeviceType } from "../../library/deviceLibrary";
import type { Device, DeviceType } from "../../model/records";
import { cable } from "../../project/project.fixture";
import { analyzePoe } from "../../utils/poe";
import { filteredGuestZones, zoneRows } from "../../utils/zones";
import {
  AMBIGUOUS_ZONE_KEY,
  APPEARANCE_MEMBERS,
  labelOnlyChange,
  libraryTypeFromDevice,
  mountingPatch,
  poePanelOf,
  PROFILE_MEMBERS,
  removalPatch,
  sameTypeCount,
  thermalOf,
  zoneChoiceOf,
} from "./deviceSection";

const device = (id: string, fields: Partial<Device> = {}): Device => ({ id, typeId: "cam", label: id, x: 0, y: 0, ...fields });

describe("zone choice", () => {
  const zones = [
    { id: "z1", name: "Sala", floor: "PT" },
    { id: "z2", name: "Sala", floor: "P1" },
    { id: "z3", name: "Regia" },
  ];
  it.each<[string, Device, string, boolean]>([
    ["a name of one zone, no id", device("d", { zone: "Regia" }), "z3", false],
    ["a name of two zones, no id", device("d", { zone: "Sala" }), AMBIGUOUS_ZONE_KEY, true],
    ["a name of two zones with its id", device("d", { zone: "Sala", zoneId: "z2" }), "z2", false],
    ["no zone", device("d"), "__no_zone__", false],
  ])("%s", (_name, subject, value, warned) => {
    const choice = zoneChoiceOf(subject, zoneRows([subject], zones), zones);
    expect(choice.value).toBe(value);
    expect(choice.warning !== null).toBe(warned);
    expect(choice.options.at(-1)).toEqual({ value: "__no_zone__", label: "Senza zona" });
    if (warned) expect(choice.options[0]).toEqual({ value: AMBIGUOUS_ZONE_KEY, label: "Sala (ambigua — scegli qui sotto)", disabled: true });
  });
});

describe("section rules", () => {
  it("offers Applica a tutti only from the second device of a type", () => {
    expect(sameTypeCount(device("a"), [device("a"), device("x", { typeId: "other" })])).toBe(1);
    expect(sameTypeCount(device("a"), [device("a"), device("b"), device("c")])).toBe(3);
  });

  it.each<[boolean, number, number]>([
    [true, 0, 1],
    [true, 3, 3],
    [false, 3, 0],
  ])("mounting rack=%s from %i U sets %i U", (rack, current, ru) => {
    expect(mountingPatch(rack, current)).toEqual({ customRu: ru });
  });

  it("each restore removes exactly its members", () => {
    expect(Object.keys(removalPatch(PROFILE_MEMBERS)).sort()).toEqual(
      ["customPhysicalDepthMm", "customPhysicalHeightMm", "customPhysicalWidthMm", "customPoeDrawWatts", "customPoeSupplyWatts", "customRu", "customWattsMax"].sort(),
    );
    expect(Object.keys(removalPatch(APPEARANCE_MEMBERS)).sort()).toEqual(["customBorderColor", "customBorderWidth", "customColor", "customIcon", "customTextColor"]);
    expect(Object.values(removalPatch(APPEARANCE_MEMBERS)).every((value) => value === undefined)).toBe(true);
  });

  it("ends the guest placement in every filtered zone where the device is a guest", () => {
    const guest = device("d", { zone: "Sala", zoneId: "z1", extraZones: ["z2", "z3", "z4"] });
    expect(filteredGuestZones(guest, ["z2", "z3"])).toEqual(["z2", "z3"]);
    expect(filteredGuestZones(guest, ["z1", "z2"])).toEqual(["z2"]);
    expect(filteredGuestZones(guest, null)).toEqual([]);
  });
});

describe("PoE panel and thermal block", () => {
  const types: Record<string, DeviceType> = {
    sw: { id: "sw", name: "Switch", poeSupplyWatts: 30, ports: [1, 2, 3].map((n) => ({ id: `p${n}`, label: `P${n}`, type: "lan", side: "top", offset: 0.5 })) },
    cam: { id: "cam", name: "Cam", poeDrawWatts: 12, ports: [{ id: "lan", label: "LAN", type: "lan", side: "top", offset: 0.5 }] },
    box: { id: "box", name: "Box", ports: [] },
  };
  const devices = [device("sw", { typeId: "sw", label: "Switch" }), device("c1"), device("c2"), device("c3"), device("lonely"), device("box", { typeId: "box" })];
  const connections = [cable("a", ["sw", "p1"], ["c1", "lan"]), cable("b", ["sw", "p2"], ["c2", "lan"]), cable("c", ["sw", "p3"], ["c3", "lan"])];
  const analysis = analyzePoe({ devices, connections, getDeviceType: (entry) => types[entry.typeId] ?? null });

  it("shows the budget exceeded on the source, the draw and source on a camera, no source on a lone camera, nothing for others", () => {
    expect(poePanelOf(devices[0]!, analysis, devices)).toMatchObject({ budget: { budget: 30, used: 36, available: -6, exceeded: true }, draw: null, noSource: false });
    expect(poePanelOf(devices[1]!, analysis, devices)).toMatchObject({ budget: null, draw: { watts: 12, source: "Switch", state: "OK" }, noSource: false });
    expect(poePanelOf(devices[4]!, analysis, devices)).toMatchObject({ draw: { source: "—", state: "Nessuna sorgente" }, noSource: true });
    expect(poePanelOf(devices[5]!, analysis, devices)).toBeNull();
  });

  it("shows watts summed from port classes with at most two decimals", () => {
    // Three "PoE" class ports at 12.95 W: the plain sum is 38.849999999999994.
    const classed: Record<string, DeviceType> = {
      sw: { id: "sw", name: "Switch", poeSupplyWatts: 100, ports: [1, 2, 3].map((n) => ({ id: `p${n}`, label: `P${n}`, type: "lan", side: "top", offset: 0.5 })) },
      cam: { id: "cam", name: "Cam", ports: [{ id: "lan", label: "LAN", type: "lan", side: "top", offset: 0.5, poeClass: "PoE" }] },
    };
    const found = analyzePoe({ devices, connections, getDeviceType: (entry) => classed[entry.typeId] ?? null });
    expect(poePanelOf(devices[0]!, found, devices)?.budget).toEqual({ budget: 100, used: 38.85, available: 61.15, exceeded: false });
  });

  const typed = (fields: Partial<DeviceType>): DeviceType => ({ id: "t", name: "t", ports: [], ...fields });
  const lookups = (type: DeviceType | null, effective: DeviceType | null = type) => ({ getDeviceType: () => type, getEffectiveDeviceType: () => effective });
  it.each<[string, Device, ReturnType<typeof lookups>, { label: string; text: string } | null]>([
    ["own watts", device("d", { customWattsMax: 40 }), lookups(typed({ wattsMax: 10 })), { label: "Potenza max dispositivo", text: "40 W · 136 BTU/h" }],
    ["the type's watts", device("d"), lookups(typed({ wattsMax: 40 })), { label: "Potenza max dispositivo", text: "40 W · 136 BTU/h" }],
    ["the PoE draw", device("d"), lookups(typed({}), typed({ poeDrawWatts: 12.95 })), { label: "Stimato da assorbimento PoE", text: "12.95 W · 44 BTU/h" }],
    ["nothing known", device("d"), lookups(typed({})), null],
  ])("thermal from %s", (_name, subject, lookup, expected) => {
    expect(thermalOf(subject, lookup)).toEqual(expected);
  });
});

describe("saving as a library device", () => {
  const effective = {
    id: "cam",
    name: "Cam",
    manufacturer: "",
    model: "M",
    width: 120,
    height: 60,
    ru: 0,
    wattsMax: 0,
    poeDrawWatts: 0,
    poeSupplyWatts: 15,
    physicalWidthMm: 0,
    color: "#123456",
    ports: [{ id: "lan", label: "LAN", type: "lan", side: "top", offset: 0.5 }],
  } as unknown as EffectiveDeviceType;

  it("saves Sala 1 / TX as custom-sala-1-tx- and the time, with the listed fields", () => {
    const now = Date.parse("2026-12-18T01:00:00Z");
    const type = libraryTypeFromDevice(effective, "Sala 1 / TX", now);
    expect(type.id).toBe(`custom-sala-1-tx-${now.toString(36)}`);
    expect(type).toMatchObject({ name: "Sala 1 / TX", category: "custom", manufacturer: "Personalizzato", model: "M", ru: 0, wattsMax: 0, poeSupplyWatts: 15, color: "#123456" });
    expect(type).not.toHaveProperty("poeDrawWatts");
    expect(type).not.toHaveProperty("physicalWidthMm");
    expect(type.ports).toEqual(effective.ports);
    expect(type.ports[0]).not.toBe(effective.ports[0]);
  });
});

describe("label-only changes", () => {
  it.each<[string, (devices: Device[]) => Device[], boolean]>([
    ["the same list", (devices) => devices, true],
    ["a renamed device", (devices) => devices.map((entry, i) => (i === 1 ? { ...entry, label: "New" } : entry)), true],
    ["a moved device", (devices) => devices.map((entry, i) => (i === 1 ? { ...entry, x: 9 } : entry)), false],
    ["a new member", (devices) => devices.map((entry, i) => (i === 1 ? { ...entry, customPoeDrawWatts: 3 } : entry)), false],
    ["a removed device", (devices) => devices.slice(1), false],
  ])("%s", (_name, change, same) => {
    const devices = [device("a"), device("b"), device("c")];
    expect(labelOnlyChange(devices, change(devices))).toBe(same);
  });
});
