import { describe, expect, it, vi } from "vitest";
import { fullBundle } from "../model/fullBundle.fixture";
import { CATALOG_STORES, hydrateCatalogStores } from "./catalogDocument";
import { setDrawings } from "./drawingsStore";
import {
  beginProjectHydration,
  claimProvider,
  currentHydration,
  endProjectHydration,
  guardedBundle,
  lastPersistBlock,
  persistBlockReason,
  PROJECT_STORES,
  storeGenerationOf,
  subscribeHydration,
} from "./projectHydration";

function hydrateAllBut(skip: string): void {
  for (const key of PROJECT_STORES) if (key !== skip) CATALOG_STORES[key].hydrate([]);
}

describe("hydration guard", () => {
  it("has one store per catalog key, in document order, each registered under its key", () => {
    expect(Object.keys(CATALOG_STORES)).toEqual([...PROJECT_STORES]);
    for (const key of PROJECT_STORES) expect(CATALOG_STORES[key].name).toBe(key);
  });

  it("blocks a project whose drawings were not hydrated, until they are", () => {
    const generation = beginProjectHydration("proj-a");
    hydrateAllBut("drawings");
    expect(persistBlockReason("proj-a")).toBe("stores-not-hydrated:drawings");
    setDrawings(null);
    expect(storeGenerationOf("drawings")).toBe(generation);
    expect(persistBlockReason("proj-a")).toBeNull();
  });

  it("names every store a new generation has not hydrated yet", () => {
    beginProjectHydration("proj-a");
    hydrateCatalogStores(fullBundle());
    beginProjectHydration("proj-a");
    CATALOG_STORES.racks.hydrate([]);
    expect(persistBlockReason("proj-a")).toBe(`stores-not-hydrated:${PROJECT_STORES.slice(1).join(",")}`);
  });

  it.each([
    ["no project id", null, "no-project"],
    ["an empty project id", "", "no-project"],
    ["another project", "proj-b", "project-switched"],
    ["the open project", "proj-a", null],
  ])("answers for %s", (_name, projectId, reason) => {
    beginProjectHydration("proj-a");
    hydrateCatalogStores({});
    expect(persistBlockReason(projectId)).toBe(reason);
  });

  it("blocks saving after a second provider claims the project, until it is opened again", () => {
    beginProjectHydration("proj-a");
    hydrateCatalogStores({});
    claimProvider("prov-1");
    claimProvider("prov-1");
    expect(currentHydration()).toMatchObject({ projectId: "proj-a", providerId: "prov-1", reinitialized: false });
    expect(persistBlockReason("proj-a")).toBeNull();
    claimProvider("prov-2");
    expect(persistBlockReason("proj-a")).toBe("provider-reinitialized");
    beginProjectHydration("proj-a");
    hydrateCatalogStores({});
    claimProvider("prov-2");
    expect(persistBlockReason("proj-a")).toBeNull();
  });

  it("ignores claims while no project is open", () => {
    endProjectHydration();
    claimProvider("prov-1");
    expect(currentHydration()).toMatchObject({ projectId: null, providerId: null });
    expect(persistBlockReason("proj-a")).toBe("project-switched");
  });

  it("keeps the last refusal, notifying when its reason changes and when saving is allowed again", () => {
    beginProjectHydration("proj-a");
    const listener = vi.fn();
    const unsubscribe = subscribeHydration(listener);
    const build = vi.fn(() => ({ saved: true }));

    expect(guardedBundle("proj-a", build)).toBeNull();
    expect(guardedBundle("proj-a", build)).toBeNull();
    expect(lastPersistBlock()).toMatchObject({ projectId: "proj-a", reason: expect.stringMatching(/^stores-not-hydrated:racks,/) });
    expect(lastPersistBlock()?.at).toMatch(/^\d{4}-\d\d-\d\dT/);
    expect(listener).toHaveBeenCalledTimes(1);

    expect(guardedBundle("proj-b", build)).toBeNull();
    expect(lastPersistBlock()?.reason).toBe("project-switched");
    expect(listener).toHaveBeenCalledTimes(2);

    hydrateCatalogStores({});
    expect(guardedBundle("proj-a", build)).toEqual({ saved: true });
    expect(lastPersistBlock()).toBeNull();
    expect(listener).toHaveBeenCalledTimes(3);
    expect(build).toHaveBeenCalledTimes(1);
    unsubscribe();
  });

  it("starts every open and close with a new generation and no recorded block", () => {
    const first = beginProjectHydration("proj-a");
    guardedBundle("proj-a", () => null);
    expect(lastPersistBlock()).not.toBeNull();
    endProjectHydration();
    expect(lastPersistBlock()).toBeNull();
    expect(currentHydration().generation).toBe(first + 1);
    expect(beginProjectHydration("proj-b")).toBe(first + 2);
  });
});
