import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getLiveDeviceType } from "../../library/deviceLibrary";
import { createMemoryLibraryStore, installLibraryStore, libraryStore } from "../../library/libraryStore";
import { flushAllTypeVersions, typeHistory } from "../../library/libraryWrites";
import { NO_ZONE_KEY } from "../../model/zoneKeys";
import { createProjectApi } from "../../project/api";
import { cable, testStore, ZONES } from "../../project/project.fixture";
import { addLibraryTypeToProject } from "../library/addLibraryType";
import { applyLibraryTypeChange, catalogueRestoreQuestion } from "./libraryTypeHost";

function project() {
  const { store, environment } = testStore();
  return { store, api: createProjectApi(store, { environment }) };
}

const CUSTOM = { id: "custom-amp", name: "Amp", ports: [{ id: "p1", label: "P1", type: "audio", side: "left", offset: 0.5 }], width: 100, height: 60 };

beforeEach(() => {
  vi.useFakeTimers();
  installLibraryStore(createMemoryLibraryStore());
});
afterEach(() => {
  flushAllTypeVersions();
  vi.useRealTimers();
});

describe("changes from the project's type panel", () => {
  it("a catalogue type's change goes into its override, merged", () => {
    const { api } = project();
    applyLibraryTypeChange("ptz-camera", { name: "PTZ" }, api);
    applyLibraryTypeChange("ptz-camera", { wattsMax: 40 }, api);
    expect(libraryStore.get("device_type_override", "ptz-camera")).toEqual({ name: "PTZ", wattsMax: 40 });
    expect(getLiveDeviceType("ptz-camera")).toMatchObject({ name: "PTZ", wattsMax: 40, width: 180 });
  });

  it("a custom type's change replaces its entry with the current type and the patch; an empty member leaves", () => {
    const { api } = project();
    libraryStore.put("custom_device", CUSTOM.id, { ...CUSTOM, physicalWidthMm: 300 });
    applyLibraryTypeChange(CUSTOM.id, { name: "Amp 2", physicalWidthMm: undefined }, api);
    expect(libraryStore.get("custom_device", CUSTOM.id)).toEqual({ ...CUSTOM, name: "Amp 2" });
    expect(typeHistory(CUSTOM.id)).toHaveLength(1);
  });

  it("a change of rack units sends the racks' re-check", () => {
    const { store, api } = project();
    expect(store.getState().devices.find((device) => device.id === "sw")).toMatchObject({ rackId: "rack-1" });
    applyLibraryTypeChange("switch-24p", { name: "Switch" }, api);
    expect(store.getState().devices.find((device) => device.id === "sw")).toMatchObject({ rackId: "rack-1" });
    applyLibraryTypeChange("switch-24p", { ru: 0 }, api);
    expect(store.getState().devices.find((device) => device.id === "sw")?.rackId ?? null).toBeNull();
  });

  it("restoring the catalogue form asks first when a cable sits on a port the catalogue lacks", () => {
    const { store, api } = project();
    const devices = () => store.getState().devices;
    expect(catalogueRestoreQuestion(devices(), store.getState().connections, "ptz-camera")).toBeNull();
    applyLibraryTypeChange("ptz-camera", { ports: [...getLiveDeviceType("ptz-camera")!.ports, { id: "extra", label: "X", type: "lan", side: "top", offset: 0.5 }] }, api);
    const connections = [...store.getState().connections, cable("c-extra", ["cam2", "extra"], ["sw", "lan-9"])];
    expect(catalogueRestoreQuestion(devices(), connections, "ptz-camera")).toMatch(/^Ripristinare l'originale di catalogo\? ATTENZIONE: 1 connessione fa riferimento a una porta aggiunta/);
    const two = [...connections, cable("c-extra2", ["cam1", "extra"], ["sw", "lan-10"])];
    expect(catalogueRestoreQuestion(devices(), two, "ptz-camera")).toMatch(/ATTENZIONE: 2 connessioni fanno riferimento a porte aggiunte/);
  });
});

describe("adding from the library", () => {
  it.each([
    [0, 200, 120],
    [0.9999, 240, 160],
    [0.5, 220, 140],
  ])("with random %d lands at (%d, %d), whole", (random, x, y) => {
    const { store, api } = project();
    addLibraryTypeToProject({ ...api, zoneFilter: null, devices: store.getState().devices }, ZONES, "ptz-camera", () => random);
    expect(store.getState().devices.at(-1)).toMatchObject({ typeId: "ptz-camera", x, y });
  });

  it.each([
    [["zone-b"], { zone: "Ufficio", zoneId: "zone-b" }],
    [["Ufficio"], { zone: "Ufficio" }],
    [[NO_ZONE_KEY], { zoneId: null }],
    [["zone-a", "zone-b"], { zoneId: null }],
  ])("with the filter %j the device gets %j", (filter, zone) => {
    const { store, api } = project();
    addLibraryTypeToProject({ ...api, zoneFilter: filter, devices: store.getState().devices }, ZONES, "ptz-camera", () => 0);
    const added = store.getState().devices.at(-1)!;
    expect({ zone: added.zone ?? "", zoneId: added.zoneId ?? null }).toMatchObject(zone);
    if ("zoneId" in zone && zone.zoneId === null) expect(added.zone ?? "").toBe("");
  });
});
