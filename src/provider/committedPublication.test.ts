import { describe, expect, it } from "vitest";
import { createCommittedPublisher } from "../agent/committedProject";
import type { HydrationState } from "../stores/projectHydration";
import { publishCommittedState } from "./committedPublication";

const hydrated: HydrationState = { projectId: "proj-1", generation: 4, providerId: "prov-1", reinitialized: false };

describe("publishCommittedState", () => {
  it.each([
    ["outside the desktop build", false, hydrated],
    ["with no project hydrated", true, { ...hydrated, projectId: null }],
    ["for another provider's project", true, { ...hydrated, providerId: "prov-2" }],
  ])("publishes nothing %s", (_name, desktop, hydration) => {
    const publisher = createCommittedPublisher();
    expect(publishCommittedState("prov-1", { devices: [] }, { desktop: () => desktop, hydration: () => hydration, publisher })).toBeUndefined();
    expect(publisher.read()).toBeNull();
  });

  it("publishes the state frozen with the hydration's project and generation, cleared by its clean-up", () => {
    const publisher = createCommittedPublisher();
    const state = { devices: [] };
    const cleanUp = publishCommittedState("prov-1", state, { desktop: () => true, hydration: () => hydrated, publisher });
    expect(publisher.read()).toEqual({ projectId: "proj-1", generation: 4, providerId: "prov-1", state });
    expect(publisher.read()?.state).toBe(state);
    expect(Object.isFrozen(publisher.read())).toBe(true);
    cleanUp?.();
    expect(publisher.read()).toBeNull();
  });
});
