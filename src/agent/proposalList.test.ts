import { describe, expect, it } from "vitest";
import type { ApprovalController, ApprovalOutcome, ProposalPreview } from "./proposalApproval";
import { createMemoryProposalBackend, createProposalInbox, type Proposal, type ProposalDraft } from "./proposalInbox";
import { createApprovalRun, createProposalsController, isProjectSaved, planApprovalRun, proposalPersistence, type PersistenceDeps, type ProposalItem } from "./proposalList";

const preview = (hash: string): ProposalPreview => ({ kind: "existing", name: "Villa", counts: {} as ProposalPreview["counts"], steps: [], hash });

function draft(n: number, kind: "new" | "existing" = "existing", localId = "proj-1"): ProposalDraft {
  return {
    v: 1,
    accountId: "acc-1",
    consentId: "cns-1",
    clientLabel: "Claude",
    kind,
    scopeKey: `s${n}`,
    idempotencyKey: `key-0000${n}`,
    payloadHash: "h",
    catalogueHash: "c",
    target: kind === "new" ? { name: `Nuovo ${n}` } : { localId, cloudId: null, name: "Villa", readSet: { source: "local", cloudRevision: null, asOf: null, counts: {}, signature: "s" } },
    batch: { ops: [], refs: {} },
    ids: {},
    note: null,
    effects: { devicesAdded: 0, connectionsAdded: 0, devicesChanged: 1, connectionsChanged: 0, zonesAdded: 0, racksAdded: 0, floorsAdded: 0 },
  };
}

/** A list controller over a memory inbox and an approval whose outcomes the test scripts. */
async function listWith(records: ProposalDraft[], script: (id: string, call: "preview" | "approve") => ApprovalOutcome = () => ({ status: "busy" })) {
  let n = 0;
  const inbox = createProposalInbox({ backend: createMemoryProposalBackend(), mintId: () => `pr_${(n += 1)}`, now: () => 1000 + n });
  for (const record of records) await inbox.submit(record, () => true);
  let owner: string | null = "acc-1";
  const ownerListeners = new Set<(owner: string | null) => void>();
  const calls: string[] = [];
  let created = 0;
  const approval: ApprovalController = {
    preview: (_account, id) => {
      calls.push(`preview:${id}`);
      return Promise.resolve(script(id, "preview"));
    },
    approve: (_account, id, hash) => {
      calls.push(`approve:${id}:${String(hash)}`);
      return Promise.resolve(script(id, "approve"));
    },
    reject: () => Promise.resolve({ status: "rejected" }),
    wasApplied: () => Promise.resolve(null),
  };
  let active: ApprovalController | null = approval;
  const controller = createProposalsController({
    inbox,
    getOwner: () => owner,
    subscribeOwner: (listener) => {
      ownerListeners.add(listener);
      return () => ownerListeners.delete(listener);
    },
    getActiveApproval: () => active,
    persistence: () => "local",
    onProjectCreated: () => (created += 1),
  });
  await controller.refresh();
  return {
    inbox,
    controller,
    calls,
    created: () => created,
    hostOff: () => (active = null),
    setOwner(next: string | null) {
      owner = next;
      for (const listener of ownerListeners) listener(next);
    },
  };
}

describe("the proposal list controller", () => {
  it("asks for a preview before approving, and tells when the host is off", async () => {
    const list = await listWith([draft(1)], (id, call) =>
      call === "preview" ? { status: "ready", preview: preview("h1") } : { status: "applied", record: { id, kind: "existing" } as Proposal },
    );
    await list.controller.approve("pr_1");
    expect(list.controller.getState().notices.pr_1).toEqual({ status: "unavailable", reason: "no_preview" });
    await list.controller.preview("pr_1");
    expect(list.controller.getState()).toMatchObject({ previews: { pr_1: { hash: "h1" } }, notices: {}, busyId: null });
    await list.controller.approve("pr_1");
    expect(list.calls).toEqual(["preview:pr_1", "approve:pr_1:h1"]);
    expect(list.controller.getState().notices.pr_1).toMatchObject({ status: "applied" });
    expect(list.controller.getState().previews).toEqual({});
    list.hostOff();
    await list.controller.preview("pr_1");
    expect(list.controller.getState().notices.pr_1).toEqual({ status: "unavailable", reason: "host_off" });
  });

  it("rejects with the host off", async () => {
    const list = await listWith([draft(1)]);
    list.hostOff();
    await list.controller.reject("pr_1");
    expect(list.controller.getState().notices.pr_1).toEqual({ status: "rejected" });
    expect(list.controller.getState().items.map((item) => item.state)).toEqual(["rejected"]);
  });

  it("approves in bulk: the first of one read applies, the others come back as conflicts, counted apart", async () => {
    let applied = false;
    const list = await listWith([draft(1), draft(2), draft(3, "new")], (id, call) => {
      if (call === "preview") return applied && id !== "pr_3" ? { status: "conflict", reason: "changed" } : { status: "ready", preview: preview(`h-${id}`) };
      applied = true;
      return { status: "applied", record: { id, kind: id === "pr_3" ? "new" : "existing" } as Proposal };
    });
    expect(await list.controller.approveAll(["pr_1", "pr_2", "pr_1", "pr_3"])).toEqual({ applied: 2, total: 3 });
    expect(list.controller.getState().notices).toEqual({
      pr_1: { status: "applied", record: { id: "pr_1", kind: "existing" } },
      pr_2: { status: "conflict", reason: "changed" },
      pr_3: { status: "applied", record: { id: "pr_3", kind: "new" } },
    });
    expect(list.controller.getState()).toMatchObject({ busyId: null, bulk: null });
    expect(list.created()).toBe(1);
  });

  it("tries a changed result at most twice in bulk", async () => {
    const list = await listWith([draft(1)], () => ({ status: "changed", preview: preview("again") }));
    expect(await list.controller.approveAll(["pr_1"])).toEqual({ applied: 0, total: 1 });
    expect(list.calls).toEqual(["preview:pr_1", "approve:pr_1:again", "approve:pr_1:again"]);
    expect(list.controller.getState().notices.pr_1).toEqual({ status: "changed" });
  });

  it("starts over for another account and drops answers of work begun under the old one", async () => {
    const list = await listWith([draft(1)], () => ({ status: "ready", preview: preview("h") }));
    const begun = list.controller.preview("pr_1");
    list.setOwner("acc-2");
    await begun;
    await expect.poll(() => list.controller.getState()).toMatchObject({ owner: "acc-2", loaded: true, items: [], previews: {} });
  });
});

describe("the approve-all run", () => {
  const item = (id: string, kind: "new" | "existing", localId: string | null, state: ProposalItem["state"] = "pending") => ({ id, kind, localId, state }) as ProposalItem;

  it("plans new projects first, then each project's pending changes in first-seen order", () => {
    expect(planApprovalRun([item("a", "existing", "p1"), item("b", "new", null), item("c", "existing", "p2"), item("d", "existing", "p1"), item("e", "existing", null), item("f", "new", null, "conflict")])).toEqual({
      fresh: ["b"],
      groups: [
        { localId: "p1", ids: ["a", "d"] },
        { localId: "p2", ids: ["c"] },
      ],
      total: 4,
    });
  });

  /** A run over a list of three projects' proposals, a shell that opens projects as told, a clock moved by the run's sleeps. */
  async function runWith(options: { opens?: (localId: string) => boolean; onOpen?: (localId: string) => void } = {}) {
    const list = await listWith([draft(1, "existing", "p1"), draft(2, "existing", "p2"), draft(3, "existing", "p3"), draft(4, "new")], (id, call) =>
      call === "preview" ? { status: "ready", preview: preview(id) } : { status: "applied", record: { id, kind: id === "pr_4" ? "new" : "existing" } as Proposal },
    );
    let clock = 0;
    let open: string | null = null;
    const visits: string[] = [];
    const run = createApprovalRun({
      controller: list.controller,
      getOwner: () => list.controller.getState().owner,
      subscribeOwner: () => () => {},
      nav: {
        available: () => true,
        activeId: () => open,
        open: (localId) => {
          visits.push(`open:${localId}`);
          options.onOpen?.(localId);
          if (options.opens?.(localId) === false) return Promise.resolve(true);
          open = localId;
          return Promise.resolve(true);
        },
        leave: () => {
          visits.push(`leave:${String(open)}`);
          open = null;
          return true;
        },
      },
      saved: () => Promise.resolve(true),
      sleep: (ms) => {
        clock += ms;
        return Promise.resolve();
      },
      now: () => clock,
    });
    return { list, run, visits, openNow: (id: string | null) => (open = id) };
  }

  it("approves the new projects, then visits three projects one at a time", async () => {
    const { run, visits } = await runWith();
    expect(await run.start()).toEqual({ status: "done", index: 3, projects: 3, applied: 4, total: 4, reason: null });
    // Newest first, as the list shows them.
    expect(visits).toEqual(["open:p3", "leave:p3", "open:p2", "leave:p2", "open:p1", "leave:p1"]);
  });

  it.each([
    ["a project is open", "not_on_dashboard", 0],
    ["a project does not open in time", "not_opened", 1],
    ["the account signs out", "account_changed", 1],
  ])("ends when %s", async (name, reason, applied) => {
    const world = await runWith({
      opens: (localId) => localId !== "p3",
      onOpen: () => {
        if (name === "the account signs out") world.list.setOwner(null);
      },
    });
    if (name === "a project is open") world.openNow("p9");
    const ended = await world.run.start();
    expect(ended).toMatchObject({ status: "done", reason });
    expect(ended.applied).toBe(applied);
  });
});

describe("persistence of an applied proposal", () => {
  const applied = (kind: "new" | "existing", localId: string | null = "p1") => ({ id: "pr_1", state: "applied", kind, target: { localId } }) as unknown as Proposal;
  const marked = { auditEvents: [{ type: "agent_proposal_applied", meta: { proposalId: "pr_1" } }] };
  const deps = (fields: Partial<PersistenceDeps> = {}): PersistenceDeps => ({
    hydration: () => ({ projectId: "p1", providerId: "prov" }),
    editor: () => ({ providerId: "prov", readState: () => marked }),
    persistenceState: () => ({ localId: "p1", unsaved: false, saving: false, failed: false }),
    sessionLocalId: () => null,
    syncStatus: () => "local-only",
    loadBundle: () => Promise.resolve(null),
    getMeta: () => Promise.resolve({}),
    ...fields,
  });

  it.each([
    ["a new project", applied("new"), deps(), "local"],
    ["a change without a project id", applied("existing", null), deps(), "unknown"],
    ["a change still unsaved in the editor", applied("existing"), deps({ persistenceState: () => ({ localId: "p1", unsaved: true, saving: false, failed: false }) }), "memory"],
    ["a change saved here", applied("existing"), deps(), "local"],
    ["a change saved and synced", applied("existing"), deps({ sessionLocalId: () => "p1", syncStatus: () => "synced" }), "synced"],
    ["a change in a stored bundle", applied("existing"), deps({ editor: () => null, loadBundle: () => Promise.resolve(marked) }), "local"],
    ["a change nowhere to be found", applied("existing"), deps({ editor: () => null }), "unknown"],
  ])("reads %s", async (_name, record, given, level) => {
    expect(await proposalPersistence(record, given)).toBe(level);
  });

  it.each([
    ["unsaved changes", deps({ persistenceState: () => ({ localId: "p1", unsaved: true, saving: false, failed: false }) }), false],
    ["a local project saved", deps(), true],
    ["a cloud project not synced yet", deps({ getMeta: () => Promise.resolve({ cloudProjectId: "c1" }) }), false],
    ["a cloud project synced", deps({ getMeta: () => Promise.resolve({ cloudProjectId: "c1" }), sessionLocalId: () => "p1", syncStatus: () => "synced" }), true],
  ])("tells whether a project with %s is saved", async (_name, given, saved) => {
    expect(await isProjectSaved("p1", given)).toBe(saved);
  });
});
