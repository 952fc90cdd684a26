import { describe, expect, it } from "vitest";
import { sampleBundle, testEnvironment } from "../project/project.fixture";
import type { ProjectAction } from "../project/actions";
import type { ProjectState } from "../project/state";
import { createProjectStore } from "../project/store";
import { createEditorRegistry, editorHandle, type EditorFunctions } from "./editorRegistry";

describe("the editor handle", () => {
  it("dispatches synchronously through the latest functions and answers the state after the action", () => {
    const store = createProjectStore({ initialProject: sampleBundle(), environment: testEnvironment() });
    let latest: EditorFunctions<ProjectState, ProjectAction> = { readState: store.getState, canEdit: () => false, dispatch: store.dispatch };
    const handle = editorHandle("prov-1", () => latest);
    expect(Object.isFrozen(handle)).toBe(true);
    expect(handle.canEdit()).toBe(false);
    latest = { ...latest, canEdit: () => store.can("edit") };
    expect(handle.canEdit()).toBe(true);
    const after = handle.dispatch({ type: "RENAME_DEVICE", id: "cam1", label: "Ingresso" });
    expect(after).toBe(store.getState());
    expect(after.devices.find((device) => device.id === "cam1")?.label).toBe("Ingresso");
    expect(() => handle.flush()).not.toThrow();
  });
});

describe("editorRegistry", () => {
  it("holds one handle and clears only the one it holds", () => {
    const registry = createEditorRegistry();
    const functions = { readState: () => null, canEdit: () => true, dispatch: () => null };
    const first = editorHandle("prov-1", () => functions);
    const second = editorHandle("prov-2", () => functions);
    registry.publish(first);
    registry.publish(second);
    registry.clear(first);
    expect(registry.current()).toBe(second);
    registry.clear(second);
    expect(registry.current()).toBeNull();
  });
});
