import { beforeEach, describe, expect, it, vi } from "vitest";
import { CloudError } from "../cloud/cloudError";
import { createProjectApi } from "../project/api";
import { testStore } from "../project/project.fixture";
import { buildProjectBundle } from "../provider/projectBundle";
import { withFakeDatabases } from "../storage/testing/databases";
import { confirmStageChange, preselectedStage, stageChangeNotice } from "./stageChange";

const cloud = vi.hoisted(() => ({ transitionProjectLifecycle: vi.fn(), createRevisionSnapshot: vi.fn(), getRevisionSnapshot: vi.fn() }));
vi.mock("../cloud/governance", () => cloud);
withFakeDatabases();
beforeEach(() => {
  cloud.transitionProjectLifecycle.mockReset();
  cloud.createRevisionSnapshot.mockReset().mockResolvedValue({ display_number: 1 });
});

describe("the stage-change dialog's rules", () => {
  it.each([
    ["draft", "engineering"],
    ["commissioning", "as_built"],
    ["as_built", "draft"],
  ])("preselects after %s: %s", (from, to) => {
    expect(preselectedStage(from)).toBe(to);
  });

  it.each([
    ["engineering", "draft", "Riapertura di una fase precedente. La cronologia e le revisioni successive restano intatte; indica il motivo (consigliato)."],
    ["draft", "installation", "Salta una o più fasi intermedie."],
    ["draft", "engineering", null],
  ])("notices %s → %s", (from, to, notice) => {
    expect(stageChangeNotice(from, to)).toBe(notice);
  });
});

describe("confirming a stage change", () => {
  function project() {
    const { store } = testStore({ accessRole: "owner" });
    const api = createProjectApi(store);
    const request = (fields: Partial<Parameters<typeof confirmStageChange>[0]> = {}) => ({
      projectId: "p1",
      cloudProjectId: "cloud-1",
      from: store.getState().lifecycle.state,
      to: "installation" as const,
      note: " Saltata ",
      createRevisionFirst: true,
      revisions: store.getState().revisions,
      document: buildProjectBundle(store.getState()),
      addRevision: api.addRevision,
      adoptRevisionNumbers: api.adoptRevisionNumbers,
      setLifecycle: (to: string, note: string | null, seed: string) => api.setLifecycle(to, note, seed),
      ...fields,
    });
    return { store, request };
  }

  it("creates the revision, sends the transition and sets the stage under one event id", async () => {
    const { store, request } = project();
    const from = store.getState().lifecycle.state;
    await confirmStageChange(request());
    const state = store.getState();
    expect(state.lifecycle).toMatchObject({ state: "installation", note: "Saltata" });
    expect(state.revisions[0]).toMatchObject({ kind: "lifecycle", name: `Fine ${from === "draft" ? "Bozza" : "Progettazione"}`, note: "Prima del passaggio a Installazione" });
    const [cloudId, to, note, eventId] = cloud.transitionProjectLifecycle.mock.calls[0]!;
    expect([cloudId, to, note]).toEqual(["cloud-1", "installation", "Saltata"]);
    expect(state.auditEvents.at(-1)).toMatchObject({ id: eventId, type: "lifecycle_changed" });
  });

  it("leaves the stage when the server refuses the transition", async () => {
    const { store, request } = project();
    const before = store.getState().lifecycle;
    cloud.transitionProjectLifecycle.mockRejectedValueOnce(new CloudError("solo proprietario", "forbidden"));
    await expect(confirmStageChange(request({ createRevisionFirst: false }))).rejects.toThrow("solo proprietario");
    expect(store.getState().lifecycle).toBe(before);
  });
});
