import { describe, expect, it } from "vitest";
import {
  CATALOG_BUNDLE_KEYS,
  emptyProjectBundle,
  PROJECT_BUNDLE_KEYS,
  REDUCER_BUNDLE_KEYS,
  splitProjectBundle,
  writeProjectBundle,
  type ProjectBundle,
} from "./bundle";
import { fullBundle } from "./fullBundle.fixture";
import { normalizeProjectBundle } from "./normalize";

/** Stored text -> load -> the two halves -> save -> stored text. */
function roundTrip(text: string): string {
  const loaded = normalizeProjectBundle(JSON.parse(text), { liveRackUnits: () => 1 });
  const { reducer, catalogs } = splitProjectBundle(loaded);
  return JSON.stringify(writeProjectBundle(reducer, catalogs));
}

describe("project bundle", () => {
  it("writes the 33 keys in the saving order: reducer keys, snapshots, then the catalogs", () => {
    expect(PROJECT_BUNDLE_KEYS).toHaveLength(33);
    expect(REDUCER_BUNDLE_KEYS).toHaveLength(21);
    expect(REDUCER_BUNDLE_KEYS.at(-1)).toBe("deviceTypeFallbacks");
    expect(CATALOG_BUNDLE_KEYS).toEqual([
      "racks",
      "zones",
      "floors",
      "vlans",
      "dinPanels",
      "drawings",
      "deviceLayoutRoutes",
      "deviceLayoutZones",
      "deviceLayoutFloors",
      "deviceLayoutJunctions",
      "deviceLayoutDimensions",
      "physicalCableTypes",
    ]);
    expect(Object.keys(fullBundle())).toEqual(PROJECT_BUNDLE_KEYS);
  });

  it("loses nothing through load and save of a fully populated document", () => {
    const text = JSON.stringify(fullBundle());
    const saved = roundTrip(text);
    expect(saved).toBe(text);
    expect(Object.keys(JSON.parse(saved))).toEqual(PROJECT_BUNDLE_KEYS);
    expect(roundTrip(saved)).toBe(text);
  });

  it("leaves fields of newer versions inside records untouched", () => {
    const bundle = fullBundle();
    const future = { ...bundle, devices: [{ ...bundle.devices[0]!, futureField: { a: [1, 2] } }] };
    const saved = JSON.parse(roundTrip(JSON.stringify(future))) as ProjectBundle;
    expect(saved.devices[0]).toEqual(future.devices[0]);
  });

  it("starts a new project with 32 keys and saves it with 33, junctions empty", () => {
    const empty = emptyProjectBundle();
    expect(Object.keys(empty)).toEqual(PROJECT_BUNDLE_KEYS.filter((key) => key !== "deviceLayoutJunctions"));
    expect(empty.titleBlock).toEqual({
      projectName: "",
      client: "",
      organizationName: "",
      location: "",
      drawnBy: "",
      date: "",
      revision: "",
      scale: "",
      drawingNumber: "",
      orderNumber: "",
      cadFile: "",
      revisionNote: "",
      notes: "",
      logoDataUrl: null,
      customerLogoDataUrl: null,
    });
    expect(empty.lifecycle).toEqual({ state: "draft", since: null, by: null, note: null });
    expect(empty.codeFormat).toEqual([
      { source: "floor", style: "initials" },
      { source: "zone", style: "initials" },
    ]);
    const saved = JSON.parse(roundTrip(JSON.stringify(empty))) as ProjectBundle;
    expect(Object.keys(saved)).toEqual(PROJECT_BUNDLE_KEYS);
    expect(saved.deviceLayoutJunctions).toEqual([]);
    expect({ ...saved, deviceLayoutJunctions: undefined }).toEqual({ ...empty, deviceLayoutJunctions: undefined });
  });

  it("writes only the document's keys, whatever else the halves carry", () => {
    const { reducer, catalogs } = splitProjectBundle(fullBundle());
    const state = { ...reducer, selection: { kind: "device", id: "x" }, detachedCables: [] };
    expect(Object.keys(writeProjectBundle(state, catalogs))).toEqual(PROJECT_BUNDLE_KEYS);
  });
});
