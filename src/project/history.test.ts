import { beforeEach, describe, expect, it, vi } from "vitest";
import { applyCadStoreLists, CAD_STORE_KINDS, type CadStoreLists } from "../stores/cadTransaction";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { getLayoutZones } from "../stores/layoutStores";
import { beginProjectHydration } from "../stores/projectHydration";
import type { ProjectAction } from "./actions";
import { mergeKey, sideRecordsOf } from "./history";
import { sampleBundle, sampleState, testEnvironment, testStore } from "./project.fixture";

const move = (x: number): ProjectAction => ({ type: "MOVE_DEVICE", id: "cam1", x, y: 0 });

function lists(zones: Partial<CadStoreLists["zone"]> = {}): CadStoreLists {
  const out = {} as CadStoreLists;
  for (const kind of CAD_STORE_KINDS) out[kind] = { upserts: [], deletes: [] };
  out.zone = { upserts: [], deletes: [], ...zones };
  return out;
}

const zone = (id: string, x: number) => ({ id, drawingId: "drawing-1", name: id, points: [{ x, y: 0 }], color: "#fff" });

describe("merging a gesture into one undo step", () => {
  it.each([
    ["30 moves 50 ms apart", 50, 1],
    ["30 moves 500 ms apart: each merge moves the clock on", 500, 1],
    ["moves 600 ms apart", 600, 30],
  ])("%s make %i step(s)", (_name, gap, steps) => {
    const { store, environment } = testStore();
    for (let i = 1; i <= 30; i += 1) {
      environment.tick(gap);
      store.dispatch(move(i));
    }
    const { history } = store.getSnapshot();
    expect([history.past.length, history.changeVersion]).toEqual([steps, 30]);
    store.dispatch({ type: "UNDO" });
    expect(store.getState().devices.find((entry) => entry.id === "cam1")!.x).toBe(steps === 1 ? 0 : 29);
  });

  it("a pause of 600 ms splits a drag into two steps", () => {
    const { store, environment } = testStore();
    store.dispatch(move(1));
    environment.tick(100);
    store.dispatch(move(2));
    environment.tick(600);
    store.dispatch(move(3));
    expect(store.getSnapshot().history.past).toHaveLength(2);
  });

  it("style patches merge only with the same fields; a selection in between does not break a gesture", () => {
    const { store, environment } = testStore();
    store.dispatch({ type: "SET_DEVICE_STYLE", id: "cam1", patch: { customColor: "#111" } });
    store.dispatch({ type: "SELECT", selection: { kind: "device", id: "cam1" } });
    environment.tick(100);
    store.dispatch({ type: "SET_DEVICE_STYLE", id: "cam1", patch: { customColor: "#222" } });
    environment.tick(100);
    store.dispatch({ type: "SET_DEVICE_STYLE", id: "cam1", patch: { notes: "x" } });
    expect(store.getSnapshot().history.past).toHaveLength(2);
  });

  it.each<[string, ProjectAction, string | null]>([
    ["an issue's title", { type: "UPDATE_ISSUE", id: "i1", patch: { title: "A" }, at: "" }, "UPDATE_ISSUE:i1:title"],
    ["an issue's status", { type: "UPDATE_ISSUE", id: "i1", patch: { status: "closed" }, at: "" }, null],
    ["a CAD transaction without a gesture", { type: "APPLY_CAD_TRANSACTION", drawingId: "d", deviceUpdates: [], deviceCopies: [], storesBefore: lists(), storesAfter: lists() }, null],
    ["switch port notes", { type: "SET_SWITCH_PORT", deviceId: "sw", portId: "lan-1", patch: { notes: "n", mode: "access" } }, "SET_SWITCH_PORT:sw:lan-1:notes"],
    ["a switch port's mode", { type: "SET_SWITCH_PORT", deviceId: "sw", portId: "lan-1", patch: { mode: "trunk" } }, null],
    ["manual points in a zone", { type: "SET_MANUAL_POINTS", id: "c1", points: [], zone: "z" }, "SET_MANUAL_POINTS:c1"],
    ["a title block patch", { type: "SET_TITLE_BLOCK", patch: { date: "", client: "" } }, "SET_TITLE_BLOCK:client,date"],
  ])("merge key of %s", (_name, action, key) => {
    expect(mergeKey(action, sampleState())).toBe(key);
  });
});

describe("what takes no undo step", () => {
  it("selecting changes neither the stacks nor the change count", () => {
    const { store } = testStore();
    store.dispatch({ type: "SELECT", selection: { kind: "device", id: "cam2" } });
    expect(store.getSnapshot().history).toMatchObject({ past: { length: 0 }, changeVersion: 0 });
  });

  it("adding a revision leaves the stacks; restoring one empties them", () => {
    const { store } = testStore();
    store.dispatch(move(5));
    store.dispatch({ type: "ADD_REVISION", revision: { id: "rev-1", number: 1 } });
    expect(store.getSnapshot().history).toMatchObject({ past: { length: 1 }, changeVersion: 2 });
    store.dispatch({ type: "RESTORE_REVISION", revision: { id: "rev-1", number: 1 }, snapshot: {} });
    expect(store.getSnapshot().history).toMatchObject({ past: { length: 0 }, future: { length: 0 }, lastKey: null, lastTime: 0, changeVersion: 3 });
  });

  it("loading empties both stacks without counting a change", () => {
    const { store } = testStore();
    store.dispatch(move(5));
    store.dispatch({ type: "UNDO" });
    store.dispatch({ type: "LOAD_PROJECT", data: { devices: [] } });
    expect(store.getSnapshot().history).toMatchObject({ past: { length: 0 }, future: { length: 0 }, changeVersion: 2 });
  });
});

describe("undo and redo", () => {
  it("an undo after a lifecycle change restores the design but keeps the lifecycle, the revisions and the audit log", () => {
    const { store } = testStore();
    store.dispatch(move(5));
    store.dispatch({ type: "SET_LIFECYCLE", to: "installation", auditSeed: "life" });
    store.dispatch({ type: "ADD_REVISION", revision: { id: "rev-1", number: 1 } });
    const before = store.getState();
    store.dispatch({ type: "UNDO" });
    const after = store.getState();
    expect(after.devices.find((entry) => entry.id === "cam1")!.x).toBe(0);
    expect([after.lifecycle, after.revisions]).toEqual([before.lifecycle, before.revisions]);
    expect(after.auditEvents.slice(0, -1)).toEqual(before.auditEvents);
    expect(after.auditEvents.at(-1)).toMatchObject({ type: "edit_undone", domain: "edit", target: null, summary: "Modifica annullata (Annulla)" });
    store.dispatch({ type: "REDO" });
    expect(store.getState().devices.find((entry) => entry.id === "cam1")!.x).toBe(5);
    expect(store.getState().auditEvents.at(-1)).toMatchObject({ type: "edit_redone", summary: "Modifica ripristinata (Ripeti)" });
  });

  it("undo and redo with empty stacks do nothing", () => {
    const { store } = testStore();
    const before = store.getSnapshot();
    store.dispatch({ type: "UNDO" });
    store.dispatch({ type: "REDO" });
    expect(store.getSnapshot()).toBe(before);
  });
});

describe("store side-records", () => {
  beforeEach(() => {
    beginProjectHydration("proj-history");
    hydrateCatalogStores({ deviceLayoutZones: [zone("lz-1", 0)] });
  });

  it("undoing a CAD gesture puts the zone back in its store; redoing moves it again; a merged gesture goes back to its start", () => {
    const { store, environment } = testStore({ environment: testEnvironment({ applyCadStoreLists }) });
    const step = (x: number, previous: number) => {
      const before = lists({ upserts: [zone("lz-1", previous)] });
      const after = lists({ upserts: [zone("lz-1", x)] });
      applyCadStoreLists(after);
      store.dispatch({ type: "APPLY_CAD_TRANSACTION", drawingId: "drawing-1", deviceUpdates: [], deviceCopies: [], storesBefore: before, storesAfter: after, gestureId: "g1" });
      environment.tick(100);
    };
    step(10, 0);
    step(20, 10);
    expect(store.getSnapshot().history.past).toHaveLength(1);
    store.dispatch({ type: "UNDO" });
    expect(getLayoutZones()[0]!.points).toEqual([{ x: 0, y: 0 }]);
    store.dispatch({ type: "REDO" });
    expect(getLayoutZones()[0]!.points).toEqual([{ x: 20, y: 0 }]);
  });

  it("a merged gesture keeps each record's first 'before' and its last 'after', a record deleted later staying deleted", () => {
    const { store, environment } = testStore();
    const tx = (before: CadStoreLists, after: CadStoreLists) =>
      store.dispatch({ type: "APPLY_CAD_TRANSACTION", drawingId: "drawing-1", deviceUpdates: [], deviceCopies: [], storesBefore: before, storesAfter: after, gestureId: "g" });
    tx(lists({ upserts: [zone("a", 0)], deletes: ["n"] }), lists({ upserts: [zone("a", 1), zone("n", 5)] }));
    environment.tick(10);
    tx(lists({ upserts: [zone("a", 1), zone("b", 0)] }), lists({ upserts: [zone("a", 2), zone("b", 1)], deletes: ["n"] }));
    const cad = sideRecordsOf(store.getState())!.cad!;
    expect(cad.before.zone).toEqual({ upserts: [zone("a", 0), zone("b", 0)], deletes: ["n"] });
    expect(cad.after.zone).toEqual({ upserts: [zone("a", 2), zone("b", 1)], deletes: ["n"] });
  });

  it.each<[string, ProjectAction[]]>([
    ["a selection", [{ type: "SELECT", selection: { kind: "device", id: "cam2" } }]],
    ["a lifecycle change", [{ type: "SET_LIFECYCLE", to: "as_built" }]],
    ["an undo and a redo of a later edit", [move(3), { type: "UNDO" }]],
  ])("an alignment and a CAD gesture stay undoable after %s", (_name, between) => {
    const applyLayout = vi.fn();
    const applyCad = vi.fn();
    const { store } = testStore({ environment: testEnvironment({ applyLayoutGeometry: applyLayout, applyCadStoreLists: applyCad }) });
    const geometry = (x: number) => ({ zones: [{ id: "lz-1", drawingId: "drawing-1", points: [{ x, y: 0 }] }], floors: [], routes: [], junctions: [] });
    store.dispatch({ type: "APPLY_DRAWING_REVISION_ALIGNMENT", deviceUpdates: [{ id: "cam2", layoutX: 50 }], connectionUpdates: [], nonReducerBefore: geometry(0), nonReducerAfter: geometry(50) });
    const cadBefore = lists({ upserts: [zone("lz-2", 0)] });
    const cadAfter = lists({ upserts: [zone("lz-2", 9)] });
    store.dispatch({ type: "APPLY_CAD_TRANSACTION", drawingId: "drawing-1", deviceUpdates: [{ id: "cam2", layoutY: 9 }], deviceCopies: [], storesBefore: cadBefore, storesAfter: cadAfter });
    for (const action of between) store.dispatch(action);
    applyCad.mockClear();
    store.dispatch({ type: "UNDO" });
    expect(applyCad).toHaveBeenLastCalledWith(cadBefore);
    store.dispatch({ type: "UNDO" });
    expect(applyLayout).toHaveBeenLastCalledWith(geometry(0));
    store.dispatch({ type: "REDO" });
    expect(applyLayout).toHaveBeenLastCalledWith(geometry(50));
    store.dispatch({ type: "REDO" });
    expect(applyCad).toHaveBeenLastCalledWith(cadAfter);
    expect(store.getState().devices.find((entry) => entry.id === "cam2")).toMatchObject({ layoutX: 50, layoutY: 9 });
  });
});

describe("undo never brings back a reference to a deleted catalog record", () => {
  const onPanel: ProjectAction[] = [
    { type: "SET_DEVICE_DIN_SLOT", id: "cam1", dinPanelId: "panel-1", row: 1, moduleStart: 1 },
    { type: "ADD_DIN_ACCESSORY", typeId: "t", dinPanelId: "panel-1", row: 1, moduleStart: 3, moduleWidth: 1, label: "L" },
  ];
  it.each<[string, ProjectAction[], ProjectAction, "racks" | "drawings" | "vlans" | "dinPanels", string, (state: ReturnType<typeof sampleState>) => unknown]>([
    ["a rack", [], { type: "UNASSIGN_RACK", rackId: "rack-1" }, "racks", "rack-1", (state) => [state.devices[0]!.rackId, state.rackAccessories]],
    ["a DIN panel", onPanel, { type: "UNASSIGN_DIN_PANEL", dinPanelId: "panel-1" }, "dinPanels", "panel-1", (state) => [state.devices[1]!.dinPanelId, state.dinPanelAccessories]],
    ["a drawing", [], { type: "UNASSIGN_DRAWING", drawingId: "drawing-1" }, "drawings", "drawing-1", (state) => state.devices[2]!.layoutDrawingId],
    ["a VLAN", [], { type: "UNASSIGN_VLAN", vlanId: "vlan-9" }, "vlans", "vlan-9", (state) => [state.networkInterfaces[0]!.vlanId, state.switchPorts[0]!.untaggedVlanId]],
  ])("%s unassigned, then deleted from its catalog", (_name, setup, unassign, catalog, id, references) => {
    const { store, environment } = testStore();
    environment.ids[catalog].add(id);
    for (const action of setup) store.dispatch(action);
    store.dispatch(unassign);
    const cleared = references(store.getState());
    environment.ids[catalog].delete(id);
    store.dispatch({ type: "UNDO" });
    expect(references(store.getState())).toEqual(cleared);
    expect(store.getSnapshot().history.future).toHaveLength(1);
    store.dispatch({ type: "REDO" });
    expect(references(store.getState())).toEqual(cleared);
  });

  it("an undo after loading a document with dangling references leaves them as they were", () => {
    const bundle = sampleBundle();
    bundle.devices = [{ ...bundle.devices[0]!, rackId: "rack-gone" }, ...bundle.devices.slice(1)];
    bundle.rackAccessories = [{ ...bundle.rackAccessories[0]!, rackId: "rack-gone" }];
    bundle.switchPorts = [{ ...bundle.switchPorts[0]!, untaggedVlanId: "vlan-gone", taggedVlanIds: ["vlan-gone", "vlan-1"] }];
    const { store } = testStore({ initialProject: bundle });
    const references = () => [store.getState().devices[0], store.getState().rackAccessories, store.getState().switchPorts];
    const loaded = references();
    store.dispatch(move(5));
    // An edit of the very device that holds the dangling reference.
    store.dispatch({ type: "RENAME_DEVICE", id: "sw", label: "Core" });
    store.dispatch({ type: "UNDO" });
    expect(references()).toEqual(loaded);
    store.dispatch({ type: "UNDO" });
    store.dispatch({ type: "REDO" });
    expect(references()).toEqual(loaded);
  });

  it("a record that still exists is restored as usual", () => {
    const { store } = testStore();
    store.dispatch({ type: "UNASSIGN_RACK", rackId: "rack-1" });
    store.dispatch({ type: "UNDO" });
    expect([store.getState().devices[0]!.rackId, store.getState().rackAccessories]).toEqual(["rack-1", sampleState().rackAccessories]);
  });
});
