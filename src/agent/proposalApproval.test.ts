import { describe, expect, it } from "vitest";
import { reduceAgentBatch } from "../agentBatch/apply";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import { testEnvironment, testStore } from "../project/project.fixture";
import { reducerDocumentOf, type ProjectState } from "../project/state";
import type { EditorHandle } from "./editorRegistry";
import type { ProposeTarget } from "./hostApi";
import { createApprovalController, hasAgentProposalMarker, rejectProposal, type ApprovalOutcome, type ProposalEditor, type ProposalProjectStore } from "./proposalApproval";
import { consent, dev, liveLookup, proposalHarness, snapshotOf, testBundle } from "./proposals.fixture";

const LONG = "L".repeat(150);
const rename = (id: string, label: string, expectLabel: string) => ({ op: "renameDevice", device: { id }, label, expect: { label: expectLabel } });

/** An open project in an editor, a local project store, consents and an authority the test can change. */
function world(options: { reduce?: typeof reduceAgentBatch; zones?: ProjectBundle["zones"] } = {}) {
  const harness = proposalHarness();
  const bundle = { ...testBundle([dev("long", "cam", { label: `  ${LONG}  ` })]), ...(options.zones ? { zones: options.zones } : {}) };
  const { store } = testStore({ initialProject: bundle, environment: testEnvironment({ reduceAgentBatch: options.reduce ?? reduceAgentBatch }) });
  const handle: EditorHandle = {
    providerId: "prov-1",
    readState: () => store.getState(),
    canEdit: () => true,
    flush: () => {},
    dispatch: (action) => store.dispatch(action as never),
  };
  const view = { open: true, hydration: { projectId: "proj-1", generation: 1, providerId: "prov-1" } };
  const buildBundle = (state: unknown): ProjectBundle => ({ ...emptyProjectBundle(), ...reducerDocumentOf(state as ProjectState), zones: bundle.zones, racks: bundle.racks });
  const editor: ProposalEditor = {
    current: () => (view.open ? handle : null),
    hydration: () => (view.open ? view.hydration : { projectId: null, generation: 2, providerId: null }),
    persistBlockReason: () => null,
    currentPair: () => (view.open ? { localId: view.hydration.projectId, cloudId: null } : null),
    cloudLink: () => null,
    verifyCloudAccess: () => Promise.resolve({ status: "ok" as const, userId: "acc-1", canEdit: true }),
    stores: () => ({ zones: bundle.zones, floors: [], racks: bundle.racks }),
    buildBundle,
    liveLookup,
  };
  const projects = new Map<string, { name: string; bundle: unknown; agentProposalId?: string }>();
  const faults = { getMeta: 0, failAfterStore: false, beforeCreate: () => {}, creates: 0 };
  const projectStore: ProposalProjectStore = {
    createProject(name, created, { id, guard, agentProposalId }) {
      faults.beforeCreate();
      if (!guard()) return Promise.reject(Object.assign(new Error("aborted"), { code: "aborted" }));
      if (projects.has(id)) return Promise.reject(Object.assign(new Error("id_taken"), { code: "id_taken" }));
      projects.set(id, { name, bundle: created, agentProposalId });
      faults.creates += 1;
      return faults.failAfterStore ? Promise.reject(new Error("interrupted")) : Promise.resolve(id);
    },
    mintId: () => `proj-new-${projects.size + 1}`,
    getMeta(id) {
      if (faults.getMeta > 0) {
        faults.getMeta -= 1;
        return Promise.reject(new Error("disk"));
      }
      return Promise.resolve(projects.get(id));
    },
    loadBundle: (id) => Promise.resolve(projects.get(id)?.bundle ?? null),
  };
  let consents = [consent()];
  const authority = { generation: 0 };
  let owner: string | null = "acc-1";
  const controller = createApprovalController({
    inbox: harness.inbox,
    catalogue: harness.catalogue,
    emptyBundle: emptyProjectBundle,
    getOwner: () => owner,
    consents: { list: () => Promise.resolve(consents) },
    authority,
    now: harness.now,
    store: projectStore,
    editor,
  });
  const openTarget = (): ProposeTarget => ({
    kind: "existing",
    pair: { localId: "proj-1", cloudId: null },
    name: "Villa",
    loadSnapshot: () => Promise.resolve(snapshotOf(buildBundle(store.getState()))),
  });
  async function propose(ops: unknown[], key = "key-00001", target: ProposeTarget = openTarget()): Promise<string> {
    const result = await harness.propose({ idempotencyKey: key, ops, target });
    if (!result.ok) throw new Error(JSON.stringify(result.error));
    return result.proposalId;
  }
  async function previewThenApprove(id: string): Promise<ApprovalOutcome> {
    const shown = await controller.preview("acc-1", id);
    if (shown.status !== "ready") return shown;
    return controller.approve("acc-1", id, shown.preview.hash);
  }
  const state = async (id: string) => (await harness.inbox.get("acc-1", id))?.state;
  return {
    harness,
    store,
    view,
    controller,
    projects,
    faults,
    authority,
    propose,
    previewThenApprove,
    state,
    revoke: () => (consents = []),
    signOut: () => (owner = null),
  };
}

describe("approving a proposal for the open project", () => {
  it("applies what the preview showed as one undoable action, marked applied, long labels matched as agents read them", async () => {
    const w = world();
    const id = await w.propose([rename("long", "Corto", LONG), rename("cam1", "Ingresso", "Cam 1")]);
    const shown = await w.controller.preview("acc-1", id);
    expect(shown).toMatchObject({
      status: "ready",
      preview: { kind: "existing", name: "Villa", counts: { devicesChanged: 2 }, steps: [{ op: "renameDevice", id: "long", to: "Corto" }, { op: "renameDevice", id: "cam1", from: "Cam 1", to: "Ingresso" }] },
    });
    if (shown.status !== "ready") return;
    const outcome = await w.controller.approve("acc-1", id, shown.preview.hash);
    expect(outcome).toMatchObject({ status: "applied", record: { state: "applied", appliedLevel: "memory" } });
    expect(outcome).not.toHaveProperty("warning");
    const labels = (state: ProjectState) => state.devices.filter((device) => ["long", "cam1"].includes(device.id)).map((device) => device.label);
    expect(labels(w.store.getState())).toEqual(["Ingresso", "Corto"]);
    expect(hasAgentProposalMarker(w.store.getState(), id)).toBe(true);
    w.store.dispatch({ type: "UNDO" });
    expect(labels(w.store.getState())).toEqual(["Cam 1", `  ${LONG}  `]);
  });

  it("answers an older preview's hash with the new preview and changes nothing", async () => {
    const w = world();
    const id = await w.propose([rename("cam1", "Ingresso", "Cam 1")]);
    const before = w.store.getState();
    expect(await w.controller.approve("acc-1", id, "0".repeat(64))).toMatchObject({ status: "changed", preview: { counts: { devicesChanged: 1 } } });
    expect(w.store.getState()).toBe(before);
    expect(await w.state(id)).toBe("pending");
  });

  it("waits for the project to be open, then applies", async () => {
    const w = world();
    const id = await w.propose([rename("cam1", "Ingresso", "Cam 1")]);
    w.view.open = false;
    expect(await w.controller.preview("acc-1", id)).toEqual({ status: "pending", reason: "not_open" });
    expect(await w.state(id)).toBe("pending");
    w.view.open = true;
    expect(await w.previewThenApprove(id)).toMatchObject({ status: "applied" });
  });

  it("moves a second proposal of the same read to conflict once the first applied", async () => {
    const w = world();
    const first = await w.propose([rename("cam1", "Ingresso", "Cam 1")], "key-00001");
    const second = await w.propose([rename("sw1", "Centro stella", "Switch")], "key-00002");
    expect(await w.previewThenApprove(first)).toMatchObject({ status: "applied" });
    const devices = w.store.getState().devices;
    expect(await w.controller.preview("acc-1", second)).toEqual({ status: "conflict", reason: "changed" });
    expect(await w.state(second)).toBe("conflict");
    expect(w.store.getState().devices).toBe(devices);
  });

  it("revokes at the next begin when the consent went between preview and approval", async () => {
    const w = world();
    const id = await w.propose([rename("cam1", "Ingresso", "Cam 1")]);
    const shown = await w.controller.preview("acc-1", id);
    w.revoke();
    expect(await w.controller.approve("acc-1", id, shown.status === "ready" ? shown.preview.hash : "")).toEqual({ status: "revoked", reason: "consent" });
    expect(await w.state(id)).toBe("revoked");
  });

  it("answers busy to a second approval of one proposal, and keeps rejection away from it", async () => {
    const w = world();
    const id = await w.propose([rename("cam1", "Ingresso", "Cam 1")]);
    const shown = await w.controller.preview("acc-1", id);
    const hash = shown.status === "ready" ? shown.preview.hash : "";
    const first = w.controller.approve("acc-1", id, hash);
    const [second, rejected] = await Promise.all([w.controller.approve("acc-1", id, hash), w.controller.reject("acc-1", id)]);
    expect([second, rejected]).toEqual([{ status: "busy" }, { status: "busy" }]);
    expect(await first).toMatchObject({ status: "applied" });
  });

  it("numbers an agent's cable by the zone's own prefix, as the editor numbers the user's", async () => {
    const w = world({ zones: [{ id: "zone-a", name: "Sala", cablePrefix: "QX" }] });
    w.store.dispatch({ type: "SET_DEVICE_ZONE", id: "sw1", zone: "Sala", zoneId: "zone-a" });
    w.store.dispatch({ type: "SET_DEVICE_ZONE", id: "long", zone: "Sala", zoneId: "zone-a" });
    const id = await w.propose([{ op: "addConnection", ref: "c", from: { device: { id: "long" }, port: "lan" }, to: { device: { id: "sw1" }, port: "lan-2" } }]);
    expect(await w.previewThenApprove(id)).toMatchObject({ status: "applied" });
    expect(w.store.getState().connections.find((cable) => cable.fromDeviceId === "long")?.code).toMatch(/^QX-/);
  });

  it("applies and warns when the reducer made other records than the preview", async () => {
    const w = world({
      reduce: (state, action) => {
        const next = reduceAgentBatch(state, action);
        return next === state ? state : { ...next, devices: next.devices.map((device) => (device.id === "cam1" ? { ...device, label: `${device.label}!` } : device)) };
      },
    });
    const id = await w.propose([rename("cam1", "Ingresso", "Cam 1")]);
    expect(await w.previewThenApprove(id)).toMatchObject({ status: "applied", warning: "differs", record: { warning: "differs" } });
  });

  it("settles an approval cut short: applying with the marker becomes applied, without it pending", async () => {
    const w = world();
    const id = await w.propose([rename("cam1", "Ingresso", "Cam 1")]);
    await w.harness.inbox.transition("acc-1", id, "pending", "applying");
    const settle = () => w.harness.inbox.reconcile("acc-1", { isAuthorised: () => true, wasApplied: (record) => w.controller.wasApplied(record) });
    await settle();
    expect(await w.state(id)).toBe("pending");
    expect(await w.previewThenApprove(id)).toMatchObject({ status: "applied" });
    // The page closed after the dispatch, before the record was stored as applied.
    const record = (await w.harness.inbox.get("acc-1", id))!;
    w.harness.backend.records.set(id, { ...record, state: "applying" });
    await settle();
    expect(await w.state(id)).toBe("applied");
  });
});

describe("approving a new-project proposal", () => {
  const newTarget: ProposeTarget = { kind: "new", name: "Villa nuova" };
  const ops = [{ op: "createZone", ref: "z", name: "Sala" }, { op: "addDevice", ref: "cam", typeId: "cam", x: 0, y: 0, zoneId: { ref: "z" } }];

  it("creates one local project under its planned id, also when a first attempt was cut short", async () => {
    const w = world();
    const id = await w.propose(ops, "key-00009", newTarget);
    // Stored, but the attempt fails before it can tell: the record goes back to pending.
    w.faults.failAfterStore = true;
    w.faults.getMeta = 1;
    expect(await w.previewThenApprove(id)).toEqual({ status: "pending", reason: "storage" });
    expect((await w.harness.inbox.get("acc-1", id))?.plannedLocalId).toBe("proj-new-1");
    w.faults.failAfterStore = false;
    expect(await w.previewThenApprove(id)).toMatchObject({ status: "applied", record: { createdLocalId: "proj-new-1", appliedLevel: "local" } });
    expect(w.faults.creates).toBe(1);
    expect([...w.projects.keys()]).toEqual(["proj-new-1"]);
    expect(w.projects.get("proj-new-1")).toMatchObject({ name: "Villa nuova", agentProposalId: id, bundle: { zones: [{ name: "Sala" }], titleBlock: { projectName: "Villa nuova" } } });
  });

  it.each([
    ["the account changed before the approval", "before", (w: ReturnType<typeof world>): void => void w.signOut(), { status: "unavailable", reason: "account" }, "pending"],
    ["the authority moved on during the creation", "during", (w: ReturnType<typeof world>): void => void (w.authority.generation += 1), { status: "revoked", reason: "authority" }, "revoked"],
  ] as const)("stops when %s and creates nothing", async (_name, when, change, expected, state) => {
    const w = world();
    const id = await w.propose(ops, "key-00009", newTarget);
    const shown = await w.controller.preview("acc-1", id);
    if (when === "before") change(w);
    else w.faults.beforeCreate = () => change(w);
    expect(await w.controller.approve("acc-1", id, shown.status === "ready" ? shown.preview.hash : "")).toEqual(expected);
    expect(w.projects.size).toBe(0);
    expect(await w.state(id)).toBe(state);
  });
});

describe("rejecting", () => {
  it("works without an agent host, and refuses what is applied or applying", async () => {
    const w = world();
    const id = await w.propose([rename("cam1", "Ingresso", "Cam 1")]);
    const deps = { inbox: w.harness.inbox, getOwner: () => "acc-1" };
    expect(await rejectProposal({ ...deps, getOwner: () => "acc-2" }, "acc-1", id)).toEqual({ status: "unavailable", reason: "account" });
    expect(await rejectProposal(deps, "acc-1", id)).toEqual({ status: "rejected" });
    expect(await rejectProposal(deps, "acc-1", id)).toEqual({ status: "stale", state: "rejected" });
    expect(await rejectProposal(deps, "acc-1", "pr_missing")).toEqual({ status: "stale", state: null });
  });
});
