import { describe, expect, it } from "vitest";
import { emptyProjectBundle } from "../model/bundle";
import { createAgentHost, type ProposalSources } from "./agentHost";
import { getActiveApproval, type ProposalEditor, type ProposalProjectStore } from "./proposalApproval";
import { createMemoryProposalBackend, createProposalInbox, type ProposalDraft } from "./proposalInbox";
import { testCatalogue } from "./proposals.fixture";
import { createConsentStore } from "./consents";
import type { RelayClient, RelayReplyArgs } from "./nativeRelay";

function hostWith(proposals: ProposalSources | null = null) {
  let owner: string | null = "acct-1";
  const ownerListeners = new Set<(owner: string | null) => void>();
  const consents = createConsentStore();
  const replies: RelayReplyArgs[] = [];
  let onEvent: (message: unknown) => void = () => undefined;
  const relay: RelayClient = {
    start: (options) => {
      onEvent = options.onEvent;
      return Promise.resolve(47821);
    },
    setTokens: () => Promise.resolve(),
    respond: (reply) => {
      replies.push(reply);
      return Promise.resolve();
    },
    stats: () => Promise.resolve({}),
    stop: () => Promise.resolve(),
  };
  const host = createAgentHost({
    consents,
    getOwner: () => owner,
    subscribeOwner: (listener) => {
      ownerListeners.add(listener);
      return () => ownerListeners.delete(listener);
    },
    local: { listAll: () => Promise.resolve([]), getMeta: () => Promise.resolve(null), loadBundle: () => Promise.resolve(null) },
    cloud: null,
    openFor: () => ({ openProjectId: () => null, readOpen: () => ({ status: "not-open" }) as never }),
    spawn: () => {
      throw new Error("no sandbox in this test");
    },
    relay,
    liveLookup: () => null,
    proposals,
    version: "1.2.4",
  });
  const setOwner = (next: string | null) => {
    owner = next;
    for (const listener of ownerListeners) listener(next);
  };
  return { host, consents, replies, setOwner, send: (message: unknown) => onEvent(message) };
}

describe("the agent host", () => {
  it("answers an agent's initialize through the gateway and the protocol server", async () => {
    const { host, consents, replies, send } = hostWith();
    const { token } = await consents.create({ accountId: "acct-1", clientLabel: "Claude", scope: "all", ttlMs: 3_600_000 });
    await host.start();
    const initialize = { jsonrpc: "2.0", id: 1, method: "initialize", params: { protocolVersion: "2025-06-18", capabilities: {}, clientInfo: { name: "t", version: "1" } } };
    send({
      type: "request",
      id: 1,
      token,
      headers: [
        ["content-type", "application/json"],
        ["accept", "application/json, text/event-stream"],
      ],
      body: JSON.stringify(initialize),
    });
    await expect.poll(() => replies.length).toBe(1);
    const reply = replies[0] as RelayReplyArgs;
    expect(reply.status).toBe(200);
    expect(reply.headers).toContainEqual(["content-type", "application/json"]);
    expect(JSON.parse(reply.body)).toMatchObject({ id: 1, result: { serverInfo: { name: "zunta", version: "1.2.4" }, capabilities: { tools: {} } } });
    await host.stop();
  });

  it("takes the previous account's consents away when the signed-in account changes", async () => {
    const { host, consents, setOwner } = hostWith();
    await consents.create({ accountId: "acct-1", clientLabel: "Claude", scope: "all", ttlMs: 3_600_000 });
    await host.start();
    setOwner("acct-2");
    await expect.poll(() => consents.list("acct-1")).toEqual([]);
    await host.stop();
  });

  it("stops once and refuses to start again", async () => {
    const { host } = hostWith();
    await host.start();
    const first = host.stop();
    expect(host.stop()).toBe(first);
    await first;
    await expect(host.start()).rejects.toThrow("stopped");
    expect(host.gateway.status().state).toBe("off");
  });
});

describe("the agent host's proposals", () => {
  const draft = (consentId: string, accountId = "acct-1"): ProposalDraft => ({
    v: 1,
    accountId,
    consentId,
    clientLabel: "Claude",
    kind: "new",
    scopeKey: `[${consentId}]`,
    idempotencyKey: "key-00001",
    payloadHash: "h",
    catalogueHash: "c",
    target: { name: "Villa" },
    batch: { ops: [], refs: {} },
    ids: {},
    note: null,
    effects: { devicesAdded: 0, connectionsAdded: 0, devicesChanged: 0, connectionsChanged: 0, zonesAdded: 0, racksAdded: 0, floorsAdded: 0 },
  });

  function proposalHost() {
    const inbox = createProposalInbox({ backend: createMemoryProposalBackend() });
    const editor = { current: () => null, hydration: () => ({ projectId: null, generation: 0, providerId: null }) } as unknown as ProposalEditor;
    const store = { getMeta: () => Promise.resolve(undefined), loadBundle: () => Promise.resolve(null) } as unknown as ProposalProjectStore;
    const world = hostWith({ inbox, catalogue: testCatalogue(), emptyBundle: emptyProjectBundle, store, editor });
    const states = async (account = "acct-1") => (await inbox.list(account)).map((record) => record.state);
    return { ...world, inbox, states };
  }

  it("registers its approval while it runs, and suspends the owner's proposals when it stops", async () => {
    const { host, consents, inbox, states } = proposalHost();
    const { consent } = await consents.create({ accountId: "acct-1", clientLabel: "Claude", scope: "all", ttlMs: 3_600_000, capabilities: { proposeExisting: false, proposeNewProject: true } });
    await inbox.submit(draft(consent.consentId), () => true);
    expect(getActiveApproval()).toBe(host.approval);
    await host.start();
    await host.stop();
    expect(getActiveApproval()).toBeNull();
    expect(await states()).toEqual(["revoked"]);
  });

  it("revokes proposals whose consent is revoked, and the previous account's when the account changes", async () => {
    const { host, consents, inbox, states, setOwner } = proposalHost();
    const grant = { clientLabel: "Claude", scope: "all" as const, ttlMs: 3_600_000, capabilities: { proposeExisting: false, proposeNewProject: true } };
    const first = await consents.create({ accountId: "acct-1", ...grant });
    const second = await consents.create({ accountId: "acct-1", ...grant });
    await inbox.submit(draft(first.consent.consentId), () => true);
    await inbox.submit(draft(second.consent.consentId), () => true);
    await consents.revoke("acct-1", first.consent.consentId);
    await expect.poll(() => states()).toEqual(expect.arrayContaining(["revoked", "pending"]));
    setOwner("acct-2");
    await expect.poll(() => states()).toEqual(["revoked", "revoked"]);
    await host.stop();
  });
});
