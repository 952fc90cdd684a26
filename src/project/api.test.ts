import { afterEach, describe, expect, it } from "vitest";
import { getPhysicalCableTypes, physicalCableTypeStore, setPhysicalCableTypes } from "../stores/physicalCableTypeStore";
import { recordStoreEvents } from "../stores/seams.fixture";
import { createProjectApi } from "./api";
import { testStore } from "./project.fixture";

// Saves follow the history's change count and the catalog stores' "persist" notes.
const events = recordStoreEvents(physicalCableTypeStore);

afterEach(() => setPhysicalCableTypes([]));

function project(canEdit = true) {
  setPhysicalCableTypes([]);
  events.length = 0;
  const { store, environment } = testStore({ canEdit });
  return { store, api: createProjectApi(store, { environment }) };
}

describe("cables whose physical type the catalog lacks", () => {
  it.each<[string, boolean, (api: ReturnType<typeof project>["api"]) => unknown]>([
    ["a cable on a project the user cannot edit", false, (api) => api.addConnection("sw", "lan-5", "cam2", "rs232", "lan")],
    ["a cable onto an occupied port", true, (api) => api.addConnection("sw", "lan-1", "cam2", "rs232", "lan")],
    ["a cable onto a branch end", true, (api) => api.addConnection("sw", "lan-5", "cam1", "rs232", "lan")],
    ["a cable from a port to itself", true, (api) => api.addConnection("sw", "lan-5", "sw", "lan-5", "lan")],
    ["spare cables on a project the user cannot edit", false, (api) => api.addSpareConnection("Sala", "Ufficio", "lan", "zone-a", "zone-b", 2)],
  ])("%s: refused, with no new type and nothing to save", (_name, canEdit, add) => {
    const { store, api } = project(canEdit);
    const before = store.getSnapshot().history;
    expect(add(api)).toEqual({ ok: false });
    expect(getPhysicalCableTypes()).toEqual([]);
    expect(store.getSnapshot().history.changeVersion).toBe(before.changeVersion);
    expect(events).toEqual([]);
  });

  it("an accepted cable and accepted spares bring the type once, under the id the cables carry", () => {
    const { store, api } = project();
    expect(api.addConnection("sw", "lan-5", "cam2", "rs232", "lan")).toMatchObject({ ok: true });
    expect(api.addSpareConnection("Sala", "Ufficio", "lan", "zone-a", "zone-b", 2)).toEqual({ ok: true, codes: null });
    const types = getPhysicalCableTypes();
    expect(types).toEqual([{ id: expect.any(String), label: "RJ45", code: "" }]);
    expect(store.getState().connections.slice(3).map((connection) => connection.physicalCableTypeId)).toEqual([types[0]!.id, types[0]!.id, types[0]!.id]);
    expect(events).toEqual([`dirty:physical_cable_type:${types[0]!.id}`, "persist", "notify"]);
  });
});
