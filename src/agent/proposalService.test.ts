import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { HostError } from "./hostError";
import { createProposalIdb } from "./proposalDatabase";
import { canonicalJson, createProposalInbox, type Proposal } from "./proposalInbox";
import { dev, existingTarget, proposalHarness, runWrite, testBundle, testCatalogue } from "./proposals.fixture";

const rename = (label: string, expectLabel: string, id = "cam1") => ({ op: "renameDevice", device: { id }, label, expect: { label: expectLabel } });
const addCam = (ref: string) => ({ op: "addDevice", ref, typeId: "cam", x: 0, y: 0 });

describe("propose", () => {
  it.each([
    ["a key of 7 characters", { idempotencyKey: "short12" }, ["bad_idempotency_key", "idempotencyKey"]],
    ["a key holding a space", { idempotencyKey: "key with space" }, ["bad_idempotency_key", "idempotencyKey"]],
    ["a note of 1,001 characters", { note: ` ${"n".repeat(1001)} ` }, ["bad_note", "note"]],
    ["a note holding a bell", { note: "a\u0007b" }, ["bad_note", "note"]],
    ["a batch the validator refuses", { ops: [] }, ["bad_batch", "ops"]],
    ["a snapshot with devices left unread", { target: existingTarget({ ...testBundle(), devices: [...testBundle().devices, { label: "senza id" }] }) }, null],
    ["a label someone changed", { ops: [rename("Nuovo", "Cam 0")] }, ["stale", "expect.label"]],
    ["a port the type does not list, on the to side", { ops: [addCam("a"), { op: "addConnection", ref: "c", from: { device: { ref: "a" }, port: "lan" }, to: { device: { id: "sw1" }, port: "lan-9" } }] }, ["port_missing", "to.port"]],
    ["a kit type", { ops: [addCam("a"), { op: "addDevice", ref: "k", typeId: "kit", x: 0, y: 0 }] }, ["type_not_supported", "typeId"]],
    ["a new project whose batch does not build", { target: { kind: "new" as const, name: "Villa" }, ops: [{ op: "createZone", ref: "z", name: "Sala", floorName: "Piano 9" }] }, ["floor_missing", "floorName"]],
  ])("refuses %s and stores nothing", async (_name, request, expected) => {
    const harness = proposalHarness();
    const result = await harness.propose({ ops: [rename("Nuovo", "Cam 1")], ...request });
    if (expected === null) {
      // A list the agent could not read whole proves nothing, whatever the ops.
      expect(result).toEqual({ ok: false, error: { code: "snapshot_incomplete", opIndex: null, path: "devices" } });
    } else {
      expect(result).toMatchObject({ ok: false, error: { code: expected[0], path: expected[1] } });
    }
    expect(harness.backend.records.size).toBe(0);
  });

  it("stores a proposal with its read set, catalogue hash, minted ids and effects, and answers its id", async () => {
    const harness = proposalHarness();
    const result = await harness.propose({ ops: [addCam("a"), rename("Ingresso", "Cam 1")], note: "  per la sala  " });
    expect(result).toEqual({
      ok: true,
      proposalId: "pr_0000000000000001",
      state: "pending",
      duplicate: false,
      effects: { devicesAdded: 1, connectionsAdded: 0, devicesChanged: 1, connectionsChanged: 0, zonesAdded: 0, racksAdded: 0, floorsAdded: 0 },
    });
    const [record] = await harness.inbox.list("acc-1");
    expect(record).toMatchObject({
      v: 1,
      kind: "existing",
      note: "per la sala",
      ids: { a: "dev_0000000000000001" },
      scopeKey: JSON.stringify(["acc-1", "cns-1", ["proj-1", null], "key-00001"]),
      target: { localId: "proj-1", cloudId: null, name: "Villa", readSet: { source: "local", counts: expect.objectContaining({ devices: 2 }) } },
    });
    expect(record?.catalogueHash).toMatch(/^[0-9a-f]{64}$/);
    expect(record?.target).toHaveProperty("readSet.signature", expect.stringMatching(/^[0-9a-f]{64}$/));
    expect(record?.bytes).toBeGreaterThan(16);
  });

  it("answers a repeated proposal with the first one's id and current state; another content under one key is refused", async () => {
    const harness = proposalHarness();
    const first = await harness.propose({ ops: [rename("Ingresso", "Cam 1")] });
    if (!first.ok) throw new Error(first.error.code);
    await harness.inbox.transition("acc-1", first.proposalId, "pending", "applying");
    await harness.inbox.transition("acc-1", first.proposalId, "applying", "applied");
    expect(await harness.propose({ ops: [rename("Ingresso", "Cam 1")] })).toMatchObject({ ok: true, proposalId: first.proposalId, state: "applied", duplicate: true });
    expect(await harness.propose({ ops: [rename("Ingresso", "Cam 1")], note: "altro" })).toMatchObject({ ok: false, error: { code: "idempotency_key_reused", path: "idempotencyKey" } });
    expect(harness.backend.records.size).toBe(1);
  });

  it("compares expected labels with what the agent read, spaces around and all", async () => {
    const harness = proposalHarness();
    const bundle = testBundle([dev("d1", "cam", { label: "  Ingresso  " }), dev("d2", "cam", { label: undefined as unknown as string })]);
    const result = await harness.propose({ target: existingTarget(bundle), ops: [rename("A", "Ingresso", "d1"), rename("B", "", "d2")] });
    expect(result.ok).toBe(true);
  });

  it("stores a note of spaces as none, and a new-project proposal without a read set", async () => {
    const harness = proposalHarness();
    await harness.propose({ target: { kind: "new", name: "Villa" }, ops: [{ op: "createZone", ref: "z", name: "Sala" }], note: "   " });
    const [record] = await harness.inbox.list("acc-1");
    expect(record).toMatchObject({ kind: "new", note: null, target: { name: "Villa" }, scopeKey: JSON.stringify(["acc-1", "cns-1", "new", "key-00001"]) });
  });

  it.each([
    ["one consent", { proposalPendingPerConsent: 2 }, {}],
    ["one account", { proposalPendingPerAccount: 2 }, { write: runWrite({ consentId: "cns-2" }) }],
    ["new projects of an account", { proposalNewProjectPendingMax: 2 }, { target: { kind: "new" as const, name: "Villa" } }],
  ])("refuses the proposal past the active quota of %s with limit_exceeded", async (_name, limits, third) => {
    const harness = proposalHarness(limits);
    const newProject = "target" in third;
    const ops = (n: number) => (newProject ? [{ op: "createFloor", ref: "f", name: `P${n}` }] : [rename(`N${n}`, "Cam 1")]);
    for (const n of [1, 2]) {
      const stored = await harness.propose({ idempotencyKey: `key-0000${n}`, ops: ops(n), ...(newProject ? third : {}) });
      expect(stored.ok).toBe(true);
    }
    await expect(harness.propose({ idempotencyKey: "key-00003", ops: ops(3), ...third })).rejects.toEqual(new HostError("limit_exceeded"));
  });

  it("makes room from the oldest terminal record, and forgets keys of terminal records after 30 days", async () => {
    const harness = proposalHarness({ proposalRecordsPerAccount: 2 });
    const first = await harness.propose({ ops: [rename("A", "Cam 1")] });
    if (!first.ok) throw new Error(first.error.code);
    await harness.inbox.transition("acc-1", first.proposalId, "pending", "rejected");
    harness.tick(1000);
    await harness.propose({ idempotencyKey: "key-00002", ops: [rename("B", "Cam 1")] });
    harness.tick(1000);
    expect((await harness.propose({ idempotencyKey: "key-00003", ops: [rename("C", "Cam 1")] })).ok).toBe(true);
    expect((await harness.inbox.list("acc-1")).map((record) => record.id)).toEqual(["pr_0000000000000003", "pr_0000000000000002"]);
    await expect(harness.propose({ idempotencyKey: "key-00004", ops: [rename("D", "Cam 1")] })).rejects.toEqual(new HostError("limit_exceeded"));

    const aged = proposalHarness();
    const old = await aged.propose({ ops: [rename("A", "Cam 1")] });
    if (!old.ok) throw new Error(old.error.code);
    await aged.inbox.transition("acc-1", old.proposalId, "pending", "rejected");
    aged.tick(30 * 24 * 3600 * 1000);
    expect(await aged.propose({ ops: [rename("Z", "Cam 1")] })).toMatchObject({ ok: true, duplicate: false });
  });

  it("fails unauthorized when the grant ends during the call, storing a late loss as revoked", async () => {
    const harness = proposalHarness();
    await expect(harness.propose({ isCurrent: () => false, ops: [rename("A", "Cam 1")] })).rejects.toEqual(new HostError("unauthorized"));
    let calls = 0;
    // Alive through every check before the store, dead right after it.
    const late = () => (calls += 1) < 7;
    await expect(harness.propose({ isCurrent: late, ops: [rename("A", "Cam 1")] })).rejects.toEqual(new HostError("unauthorized"));
    expect([...harness.backend.records.values()].map((record) => record.state)).toEqual(["revoked"]);
  });
});

describe("the proposal inbox", () => {
  async function stored(state: Proposal["state"], extra: Partial<Proposal> = {}) {
    const harness = proposalHarness();
    const result = await harness.propose({ ops: [rename("A", "Cam 1")] });
    if (!result.ok) throw new Error(result.error.code);
    const record = harness.backend.records.get(result.proposalId) as Proposal;
    harness.backend.records.set(record.id, { ...record, state, ...extra });
    return { harness, id: record.id };
  }

  it.each([
    ["applying with the marker", "applying", true, true, "applied"],
    ["applying without it", "applying", true, false, "pending"],
    ["applying without it nor a grant", "applying", false, false, "revoked"],
    ["applying that cannot be checked", "applying", true, null, "conflict"],
    ["pending without a grant", "pending", false, null, "revoked"],
    ["conflict without a grant", "conflict", false, null, "revoked"],
    ["pending with a grant", "pending", true, null, "pending"],
  ] as const)("reconciles a record %s", async (_name, state, authorised, applied, expected) => {
    const { harness, id } = await stored(state);
    const events: unknown[] = [];
    harness.inbox.subscribe((event) => events.push(event));
    const changed = await harness.inbox.reconcile("acc-1", { isAuthorised: () => authorised, wasApplied: () => applied });
    expect((await harness.inbox.get("acc-1", id))?.state).toBe(expected);
    expect(changed).toEqual(expected === state ? [] : [id]);
    expect(events).toEqual(expected === state ? [] : [{ type: "changed", accountId: "acc-1" }]);
  });

  it("leaves a record whose approval runs, and one left applying when told not to settle", async () => {
    const { harness, id } = await stored("applying");
    expect(await harness.inbox.reconcile("acc-1", { isAuthorised: () => false, wasApplied: () => true, isLive: () => true })).toEqual([]);
    expect(await harness.inbox.reconcile("acc-1", { isAuthorised: () => false, settleApplying: false })).toEqual([]);
    expect((await harness.inbox.get("acc-1", id))?.state).toBe("applying");
  });

  it.each([
    ["an unknown record", "pr_x", "pending", "applying", "not_found"],
    ["a record in another state", null, "conflict", "pending", "stale_state"],
    ["a move the state machine forbids", null, "pending", "applied", "bad_transition"],
  ] as const)("refuses a transition of %s", async (_name, id, from, to, code) => {
    const { harness, id: own } = await stored("pending");
    await expect(harness.inbox.transition("acc-1", id ?? own, from, to)).rejects.toMatchObject({ name: "InboxError", code });
  });

  it("keeps the identity fields through a transition's patch", async () => {
    const { harness, id } = await stored("pending");
    const moved = await harness.inbox.transition("acc-1", id, "pending", "applying", { startedAt: 5, id: "other", accountId: "x" } as never);
    expect(moved).toMatchObject({ id, accountId: "acc-1", state: "applying", startedAt: 5 });
  });

  it("stores records in the browser database, per account, independent of the caller's copies", async () => {
    const backend = createProposalIdb(new IDBFactory());
    const inbox = createProposalInbox({ backend, mintId: () => "pr_1" });
    const draft = {
      v: 1 as const,
      accountId: "acc-1",
      consentId: "cns-1",
      clientLabel: "Claude",
      kind: "new" as const,
      scopeKey: "[]",
      idempotencyKey: "key-00001",
      payloadHash: "h",
      catalogueHash: "c",
      target: { name: "Villa" },
      batch: { ops: [], refs: {} },
      ids: {},
      note: null,
      effects: { devicesAdded: 0, connectionsAdded: 0, devicesChanged: 0, connectionsChanged: 0, zonesAdded: 0, racksAdded: 0, floorsAdded: 0 },
    };
    const outcome = await inbox.submit(draft, () => true);
    expect(outcome.status).toBe("created");
    expect(await backend.all("acc-2")).toEqual([]);
    expect((await backend.all("acc-1")).map((record) => record.id)).toEqual(["pr_1"]);
    await inbox.clearAccount("acc-1");
    expect(await backend.all("acc-1")).toEqual([]);
  });
});

describe("the catalogue and canonical JSON", () => {
  it("lists library types by every word, without kits, and captures kits as composite", () => {
    const catalogue = testCatalogue();
    expect(catalogue.list({ query: "ACME s8", offset: 0, limit: 10 })).toEqual({ total: 1, items: [{ id: "sw", name: "Switch 8", manufacturer: "Acme", model: "S8", ru: 1, portCount: 3 }] });
    expect(catalogue.list({ query: "", offset: 0, limit: 10 }).items.map((item) => item.id)).toEqual(["cam", "sw"]);
    expect(catalogue.get("kit")).toBeNull();
    expect(catalogue.captureTypes(["kit", "cam", "cam", "nope"])).toEqual({
      kit: { name: "Kit sala", ru: 1, composite: true, ports: [] },
      cam: { name: "Camera PTZ", ru: 0, composite: false, ports: [{ id: "lan", type: "lan" }] },
    });
    expect(catalogue.compatiblePairs()).toEqual([["lan", "dante"]]);
  });

  it("writes keys sorted by code unit and no spaces", () => {
    expect(canonicalJson({ b: [1, { z: null, a: undefined }], a: "x", B: true })).toBe('{"B":true,"a":"x","b":[1,{"a":null,"z":null}]}');
  });
});
