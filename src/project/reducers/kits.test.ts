import { describe, expect, it } from "vitest";
import { createProjectApi } from "../api";
import { sampleState, testEnvironment, testStore } from "../project.fixture";
import { projectReducer } from "../reducer";
import type { ProjectState } from "../state";

const env = testEnvironment();

describe("duplicating a kit", () => {
  it("copies each component's device, bound to a new instance, placed only on the schematic", () => {
    const placed = {
      ...sampleState(),
      devices: sampleState().devices.map((device) =>
        device.id === "k1" ? { ...device, rackId: "rack-1", rackPosition: 3, layoutDrawingId: "drawing-1", layoutX: 4, commissioningStatus: "passed", uniqueCode: "K1" } : device,
      ),
    } as ProjectState;
    const next = projectReducer(placed, { type: "DUPLICATE_KIT_INSTANCE", kitInstanceId: "kit-1", newKitInstanceId: "kit-2", deviceIds: ["k1b", "k2b"] }, env);
    expect(next.kitInstances.at(-1)).toEqual({ id: "kit-2", productTypeId: "kit-type", code: null, components: [{ role: "A", deviceId: "k1b" }, { role: "B", deviceId: "k2b" }] });
    expect(next.devices.find((device) => device.id === "k1b")).toMatchObject({
      x: 60,
      y: 60,
      kitInstanceId: "kit-2",
      kitRole: "A",
      rackId: null,
      rackColumn: "full",
      layoutDrawingId: null,
      layoutRotation: 0,
      commissioningStatus: "",
      uniqueCode: "",
      onSchematic: true,
    });
    expect(next.selection).toEqual({ kind: "device", id: "k1b" });
  });

  it("is refused for a kit with integrity findings, and the API says why", () => {
    const { store } = testStore();
    const api = createProjectApi(store, { environment: env });
    expect(api.duplicateKitInstance("kit-404")).toEqual({ ok: false, issues: [{ type: "missing-kit-instance" }] });
    // A member deleted elsewhere leaves the instance listing a device that is gone.
    store.dispatch({ type: "REMOVE_DEVICE", id: "k2" });
    const before = store.getState();
    expect(api.duplicateKitInstance("kit-1")).toEqual({ ok: false, issues: [{ type: "missing-device", kitInstanceId: "kit-1", deviceId: "k2", role: "B" }] });
    expect(projectReducer(before, { type: "DUPLICATE_KIT_INSTANCE", kitInstanceId: "kit-1" }, env)).toBe(before);
  });
});
