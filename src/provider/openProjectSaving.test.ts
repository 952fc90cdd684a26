import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getLiveDeviceType } from "../library/deviceLibrary";
import { PROJECT_BUNDLE_KEYS, splitProjectBundle, type ProjectBundle } from "../model/bundle";
import { sampleBundle, testEnvironment } from "../project/project.fixture";
import { loadProjectState } from "../project/state";
import { issueLocalWriteGrant, setLocalDataOwner } from "../storage/localDataOwner";
import { createProject, installBrowserProjectStore, installMemoryProjectStore, loadProjectBundle, saveProjectBundle } from "../storage/projectStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { beginProjectHydration, claimProvider, endProjectHydration, lastPersistBlock } from "../stores/projectHydration";
import { addZone } from "../stores/zoneStore";
import { getPersistenceState } from "./mutationBus";
import { bindOpenProjectSaving } from "./openProjectSaving";
import { buildProjectBundle } from "./projectBundle";
import { createProjectSession, type ProjectSession } from "./projectSession";

const SECOND = 1_000;

function opened(): ProjectSession {
  const bundle: ProjectBundle = { ...sampleBundle(), zones: [{ id: "zone-a", name: "Sala" }], racks: [{ id: "rack-1", name: "Rack 1", totalU: 42 }] };
  hydrateCatalogStores(splitProjectBundle(bundle).catalogs);
  const session = createProjectSession({ initialProject: bundle, environment: testEnvironment() });
  claimProvider(session.providerId);
  return session;
}

describe("buildProjectBundle", () => {
  it("writes the 33 keys in saving order from the state and the catalog stores, without interface state", () => {
    beginProjectHydration("proj-bundle");
    const { store, api } = opened();
    api.select({ kind: "device", id: "cam1" });
    api.renameDevice("cam1", "Ingresso");
    addZone("Ufficio");
    const bundle = buildProjectBundle(store.getState());
    expect(Object.keys(bundle)).toEqual(PROJECT_BUNDLE_KEYS);
    expect(bundle.devices).toBe(store.getState().devices);
    expect(bundle.zones.map((zone) => zone.name)).toEqual(["Sala", "Ufficio"]);
    expect(bundle.deviceLayoutJunctions).toEqual([]);
    expect(bundle).not.toHaveProperty("selection");
    expect(bundle).not.toHaveProperty("detachedCables");
    endProjectHydration();
  });

  it("makes the type snapshots again from the types in use and the live library", () => {
    const kit = { id: "kit-type", name: "Kit da parete", ports: [] };
    const state = loadProjectState({ ...sampleBundle(), deviceTypeFallbacks: [{ id: "gone-type", name: "Non più usato" }, kit] });
    const snapshots = buildProjectBundle(state).deviceTypeFallbacks;
    expect(snapshots.map((snapshot) => snapshot.id).sort()).toEqual(["kit-type", "ptz-camera", "switch-24p"]);
    expect(snapshots.find((snapshot) => snapshot.id === "kit-type")).toBe(kit);
    expect(snapshots.find((snapshot) => snapshot.id === "switch-24p")?.name).toBe(getLiveDeviceType("switch-24p")?.name);
  });
});

describe("saving the open project", () => {
  let projectId: string;
  let unbind: (() => void) | null;

  beforeEach(async () => {
    vi.useFakeTimers();
    installMemoryProjectStore();
    setLocalDataOwner("user-a");
    projectId = await createProject("Villa");
    beginProjectHydration(projectId);
    unbind = null;
  });

  afterEach(() => {
    unbind?.();
    endProjectHydration();
    setLocalDataOwner(null);
    installBrowserProjectStore();
    vi.useRealTimers();
  });

  const stored = async () => (await loadProjectBundle(projectId))!;

  it("stores both halves 400 ms after an edit of the reducer or of a catalog store", async () => {
    const { store, api } = opened();
    unbind = bindOpenProjectSaving(projectId, store, { page: null });
    api.renameDevice("cam1", "Ingresso");
    api.select({ kind: "device", id: "cam1" });
    await vi.advanceTimersByTimeAsync(399);
    expect((await stored()).devices).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect((await stored()).devices.find((device) => device.id === "cam1")?.label).toBe("Ingresso");

    addZone("Ufficio");
    expect(getPersistenceState()).toMatchObject({ localId: projectId, unsaved: true });
    await vi.advanceTimersByTimeAsync(400);
    expect((await stored()).zones.map((zone) => zone.name)).toEqual(["Sala", "Ufficio"]);
    expect(getPersistenceState()).toEqual({ localId: projectId, unsaved: false, saving: false, failed: false });
  });

  it("saves nothing while a catalog store is not hydrated for the project, and keeps the reason", async () => {
    const { store, api } = opened();
    beginProjectHydration(projectId);
    unbind = bindOpenProjectSaving(projectId, store, { page: null });
    api.renameDevice("cam1", "Ingresso");
    await vi.advanceTimersByTimeAsync(400);
    expect((await stored()).devices).toEqual([]);
    expect(lastPersistBlock()?.reason).toMatch(/^stores-not-hydrated:racks,zones,/);
    expect(getPersistenceState()).toMatchObject({ unsaved: true, failed: false });
  });

  it("writes the document every 60 s and before the page unloads, besides the scheduler", async () => {
    const page = new EventTarget();
    const { store, api } = opened();
    unbind = bindOpenProjectSaving(projectId, store, { page });
    await vi.advanceTimersByTimeAsync(60 * SECOND);
    expect((await stored()).devices).toHaveLength(5);

    api.renameDevice("cam1", "Ingresso");
    page.dispatchEvent(new Event("beforeunload"));
    await vi.advanceTimersByTimeAsync(0);
    expect((await stored()).devices.find((device) => device.id === "cam1")?.label).toBe("Ingresso");
  });

  it("does not write an unchanged document again, and writes once the history or a catalog store changed", async () => {
    const page = new EventTarget();
    const { store, api } = opened();
    unbind = bindOpenProjectSaving(projectId, store, { page });
    await vi.advanceTimersByTimeAsync(60 * SECOND);
    // A different stored copy shows whether the spare writes touched it.
    const marked = async () => saveProjectBundle(projectId, { ...(await stored()), zones: [] }, issueLocalWriteGrant());
    await marked();
    await vi.advanceTimersByTimeAsync(60 * SECOND);
    page.dispatchEvent(new Event("beforeunload"));
    await vi.advanceTimersByTimeAsync(0);
    expect((await stored()).zones).toEqual([]);

    const changes: [string, () => void][] = [
      ["catalog", () => addZone("Ufficio")],
      ["history", () => api.renameDevice("cam1", "Ingresso")],
    ];
    for (const [what, change] of changes) {
      change();
      page.dispatchEvent(new Event("beforeunload"));
      await vi.advanceTimersByTimeAsync(0);
      expect((await stored()).zones.map((zone) => zone.name), what).toEqual(["Sala", "Ufficio"]);
      await vi.advanceTimersByTimeAsync(400);
      await marked();
    }
  });

  it("stops telling the scheduler when unbound", async () => {
    const { store, api } = opened();
    bindOpenProjectSaving(projectId, store, { page: null })();
    api.renameDevice("cam1", "Ingresso");
    await vi.advanceTimersByTimeAsync(120 * SECOND);
    expect((await stored()).devices).toEqual([]);
    expect(getPersistenceState().localId).toBeNull();
  });
});
