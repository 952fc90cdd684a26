import { describe, expect, it, vi } from "vitest";
import type { ProjectAction } from "./actions";
import { createProjectApi } from "./api";
import { historyShortcut } from "./keyboard";
import { testStore } from "./project.fixture";

const move: ProjectAction = { type: "MOVE_DEVICE", id: "cam1", x: 9, y: 9 };
const select: ProjectAction = { type: "SELECT", selection: { kind: "device", id: "cam2" } };

describe("refusal by rights", () => {
  it.each<[string, string, boolean, ProjectAction, boolean]>([
    ["an owner edits", "owner", true, move, true],
    ["an owner without the edit right cannot edit", "owner", false, move, false],
    ["a viewer cannot edit", "viewer", true, move, false],
    ["a technician cannot edit", "technician", true, move, false],
    ["a viewer can select", "viewer", false, select, true],
    ["a viewer can load", "viewer", false, { type: "LOAD_PROJECT", data: {} }, true],
    ["an editor adds revisions", "editor", true, { type: "ADD_REVISION", revision: { id: "rev-1", number: 1 } }, true],
    ["an editor cannot change the stage", "editor", true, { type: "SET_LIFECYCLE", to: "installation" }, false],
    ["an editor cannot restore a revision", "editor", true, { type: "RESTORE_REVISION", revision: { id: "r" }, snapshot: {} }, false],
    ["an editor cannot record member events", "editor", true, { type: "RECORD_AUDIT_EVENT", draft: { type: "x", domain: "project" } }, false],
    ["an owner changes the stage", "org-admin", true, { type: "SET_LIFECYCLE", to: "installation" }, true],
    ["an unknown role can do nothing to the document", "guest", true, move, false],
  ])("%s", (_name, accessRole, canEdit, action, applied) => {
    const { store } = testStore({ accessRole, canEdit });
    const before = store.getState();
    expect(store.dispatch(action) !== before).toBe(applied);
  });

  it("undo and redo need the edit right: a user whose right was taken away cannot change the project through them", () => {
    const { store } = testStore();
    store.dispatch(move);
    store.dispatch({ type: "UNDO" });
    expect(store.canRedo()).toBe(true);
    store.setCanEdit(false);
    expect([store.canUndo(), store.canRedo()]).toEqual([false, false]);
    const before = store.getState();
    store.dispatch({ type: "REDO" });
    store.dispatch({ type: "UNDO" });
    expect(store.getState()).toBe(before);
    store.setAccessRole("editor");
    store.setCanEdit(true);
    store.dispatch({ type: "REDO" });
    expect(store.getState().devices.find((entry) => entry.id === "cam1")!.x).toBe(9);
  });
});

describe("the pipeline", () => {
  it("stamps the audit context: time from the clock, the current actor, the given seed; event ids follow the seed", () => {
    const { store } = testStore();
    store.dispatch({
      type: "ADD_KIT_INSTANCE",
      productTypeId: "kit",
      parentLabel: "Kit",
      components: [
        { role: "A", deviceTypeId: "ptz-camera" },
        { role: "B", deviceTypeId: "ptz-camera" },
      ],
      x: 0,
      y: 0,
      auditSeed: "seed1",
    });
    const events = store.getState().auditEvents;
    expect(events.map((event) => [event.id, event.type])).toEqual([
      ["evt-seed1", "device_added"],
      ["evt-seed1-1", "device_added"],
    ]);
    expect(events[0]).toMatchObject({ at: "2025-03-01T10:00:00.000Z", actor: { kind: "user", id: "u-1", name: "Ada" } });
  });

  it("tells the cloud and presence about each action whether or not the reducer changes anything", () => {
    const calls: string[] = [];
    const hooks = {
      loadStarting: () => calls.push("load"),
      changeDispatched: () => calls.push("change"),
      categoriesRecorded: (categories: readonly string[]) => calls.push(`categories:${categories.join("+")}`),
      editIntent: ({ type, id }: { type: string; id: string }) => calls.push(`intent:${type}:${id}`),
    };
    const { store } = testStore({ hooks });
    const actions: ProjectAction[] = [
      { type: "SET_DEVICE_STYLE", id: "cam1", patch: { commissioningStatus: "planned" } },
      { type: "SET_CONNECTION_FIELDS", id: "c1", patch: { notes: "x" } },
      { type: "APPLY_AGENT_BATCH", batch: { ops: [] } },
      { type: "ADD_RACK_ACCESSORY", typeId: "shelf", rackId: "rack-1", rackPosition: 1, ru: 1, label: "S" },
      { type: "MOVE_DEVICE", id: "missing", x: 1, y: 1 },
      select,
      { type: "LOAD_PROJECT", data: {} },
    ];
    for (const action of actions) store.dispatch(action);
    expect(calls).toEqual([
      "change",
      "categories:commissioning",
      "intent:device:cam1",
      "change",
      "categories:connections",
      "intent:connection:c1",
      "change",
      "categories:devices+connections",
      "change",
      "categories:racks",
      "intent:rack:rack-1",
      "change",
      "categories:devices",
      "intent:device:missing",
      "load",
    ]);
  });

  it("dispatches synchronously and notifies subscribers once per change, not for a refused action", () => {
    const { store } = testStore();
    const listener = vi.fn();
    store.subscribe(listener);
    const next = store.dispatch(move);
    expect(next).toBe(store.getState());
    expect(next.devices.find((entry) => entry.id === "cam1")!.x).toBe(9);
    store.dispatch(move);
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe("undo and redo keys", () => {
  const key = (keyName: string, mods: { ctrl?: boolean; meta?: boolean; shift?: boolean } = {}) => ({
    key: keyName,
    ctrlKey: mods.ctrl ?? false,
    metaKey: mods.meta ?? false,
    shiftKey: mods.shift ?? false,
  });

  it.each([
    ["Ctrl+Z", key("z", { ctrl: true }), "undo"],
    ["Cmd+Z", key("Z", { meta: true }), "undo"],
    ["Ctrl+Y", key("y", { ctrl: true }), "redo"],
    ["Ctrl+Shift+Z", key("Z", { ctrl: true, shift: true }), "redo"],
    ["Z alone", key("z"), null],
    ["Ctrl+X", key("x", { ctrl: true }), null],
  ])("%s", (_name, event, command) => {
    const { store } = testStore();
    store.dispatch(move);
    store.dispatch({ type: "MOVE_DEVICE", id: "cam2", x: 1, y: 1 });
    store.dispatch({ type: "UNDO" });
    expect(historyShortcut(event, store, null)).toBe(command);
  });

  it("are the text field's own while one has the focus, and off while an editor is open or the project is not editable", () => {
    const { store } = testStore();
    store.dispatch(move);
    const undoKey = key("z", { ctrl: true });
    expect(historyShortcut(undoKey, store, { tagName: "INPUT" })).toBeNull();
    expect(historyShortcut(undoKey, store, { tagName: "TEXTAREA" })).toBeNull();
    store.dispatch({ type: "SET_PORT_SHAPE_EDITOR_TYPE", typeId: "t" });
    expect(historyShortcut(undoKey, store, null)).toBeNull();
    store.dispatch({ type: "SET_PORT_SHAPE_EDITOR_TYPE", typeId: null });
    store.setCanEdit(false);
    expect(historyShortcut(undoKey, store, null)).toBeNull();
  });
});

describe("verified operations", () => {
  function api(canEdit = true) {
    const { store, environment } = testStore({ canEdit });
    return { store, api: createProjectApi(store, { environment }) };
  }

  it.each<[string, (project: ReturnType<typeof createProjectApi>) => unknown, unknown, boolean]>([
    ["field patch equal to the cable", (p) => p.setConnectionFields("c1", { code: "C1" }), { ok: true }, false],
    ["field patch of a missing cable", (p) => p.setConnectionFields("nope", { code: "X" }), { ok: false, reason: "connection_missing" }, false],
    ["field patch", (p) => p.setConnectionFields("c1", { code: "X", installStatus: "posato" }), { ok: true }, true],
    ["field patch the reducer cannot apply", (p) => p.setConnectionFields("c1", { id: "other" }), { ok: false, reason: "not_applied" }, false],
    ["re-patch onto the port it uses", (p) => p.repatchConnection("c1", "to", "cam1", "lan"), { ok: true }, false],
    ["re-patch onto a missing device", (p) => p.repatchConnection("c1", "to", "ghost", "lan"), { ok: false, reason: "device_missing" }, false],
    ["re-patch onto a missing port", (p) => p.repatchConnection("c1", "to", "cam2", "nope"), { ok: false, reason: "port_missing" }, false],
    ["re-patch onto a branch end", (p) => p.repatchConnection("c1", "to", "cam1", "rs232"), { ok: false, reason: "port_occupied" }, false],
    ["re-patch of an unknown end", (p) => p.repatchConnection("c1", "middle" as "to", "cam2", "hdmi"), { ok: false, reason: "connection_missing" }, false],
    ["re-patch", (p) => p.repatchConnection("c1", "to", "cam2", "hdmi", "video"), { ok: true }, true],
    ["rack slot in a missing rack", (p) => p.setDeviceRackSlot("sw", "rack-9", 1), { ok: false, reason: "rack_missing" }, false],
    ["rack slot for a device of no rack units", (p) => p.setDeviceRackSlot("cam1", "rack-1", 1), { ok: false, reason: "not_mountable" }, false],
    ["rack slot where the device is", (p) => p.setDeviceRackSlot("sw", "rack-1", 10, "full"), { ok: true }, false],
    ["rack slot", (p) => p.setDeviceRackSlot("sw", "rack-1", 20, "left"), { ok: true }, true],
  ])("%s", (_name, run, verdict, dispatched) => {
    const { store, api: project } = api();
    const before = store.getSnapshot().history.changeVersion;
    expect(run(project)).toEqual(verdict);
    expect(store.getSnapshot().history.changeVersion > before).toBe(dispatched);
  });

  it("answers not_editable without looking further when the project is not editable", () => {
    expect(api(false).api.setConnectionFields("nope", { code: "X" })).toEqual({ ok: false, reason: "not_editable" });
  });

  it("a CAD transaction's copies get ids before dispatching and the API answers them", () => {
    const { store, api: project } = api();
    const ids = project.applyCadTransaction({
      drawingId: "drawing-1",
      deviceUpdates: [],
      deviceCopies: [{ sourceId: "cam2", layoutX: 1, layoutY: 1 }],
      storesBefore: {} as never,
      storesAfter: {} as never,
      gestureId: null,
    });
    expect(ids).toHaveLength(1);
    expect(store.getState().devices.at(-1)!.id).toBe(ids![0]);
  });
});
