import { describe, expect, it } from "vitest";
import { createAgentAuthority } from "./authority";
import { createAgentBudget } from "./budget";
import { createConsentStore } from "./consents";
import { HostError } from "./hostError";
import { agentLimits } from "./limits";

const base = { accountId: "acct-1", clientLabel: "Claude", projects: [{ localId: "proj-1", cloudId: null }, { localId: "proj-2", cloudId: "c-2" }], ttlMs: 3_600_000 };

function setUp(options: { now?: () => number } = {}) {
  const consents = createConsentStore({ now: options.now });
  let owner: string | null = "acct-1";
  const ownerListeners = new Set<(owner: string | null) => void>();
  const authority = createAgentAuthority({
    consents,
    getOwner: () => owner,
    subscribeOwner: (listener) => {
      ownerListeners.add(listener);
      return () => ownerListeners.delete(listener);
    },
    now: options.now,
  });
  const signIn = (next: string | null) => {
    owner = next;
    for (const listener of ownerListeners) listener(next);
  };
  return { consents, authority, signIn };
}

describe("tickets", () => {
  it("name the consent's projects by references that hide their ids, differ between consents and stay put", async () => {
    const { consents, authority } = setUp();
    const first = await consents.create(base);
    const second = await consents.create(base);
    const a = await authority.begin(first.token);
    const again = await authority.begin(first.token);
    const b = await authority.begin(second.token);
    expect(a?.consent).toEqual(first.consent);
    expect(a?.refs.map((handle) => handle.pair)).toEqual(base.projects);
    const refs = a?.refs.map((handle) => handle.ref) ?? [];
    for (const ref of refs) expect(ref).toMatch(/^p_[0-9a-f]{24}$/);
    expect(again?.refs.map((handle) => handle.ref)).toEqual(refs);
    expect(b?.refs.map((handle) => handle.ref)).not.toContain(refs[0]);
    expect(await a?.refOf({ localId: "proj-1", cloudId: null })).toBe(refs[0]);
    expect(JSON.stringify(a?.refs.map((handle) => handle.ref))).not.toContain("proj");
  });

  it("are new after every start of agent access", async () => {
    const { consents, authority } = setUp();
    const { token } = await consents.create(base);
    const other = createAgentAuthority({ consents, getOwner: () => "acct-1", subscribeOwner: () => () => undefined });
    expect((await other.begin(token))?.refs[0]?.ref).not.toBe((await authority.begin(token))?.refs[0]?.ref);
    expect(other.epoch).not.toBe(authority.epoch);
  });

  it.each([
    ["a revocation", async ({ consents }: ReturnType<typeof setUp>, consentId: string) => void (await consents.revoke("acct-1", consentId))],
    ["a narrowing", async ({ consents }: ReturnType<typeof setUp>, consentId: string) => void (await consents.restrict("acct-1", consentId, [base.projects[0]]))],
    ["another account signing in", async ({ signIn }: ReturnType<typeof setUp>) => signIn("acct-2")],
    ["a cloud credential failure", async ({ authority }: ReturnType<typeof setUp>) => authority.noteCloudAuthError()],
    ["agent access switched off", async ({ authority }: ReturnType<typeof setUp>) => authority.shutdown()],
  ])("are aborted by %s", async (_name, act) => {
    const setup = setUp();
    const { consent, token } = await setup.consents.create(base);
    const ticket = await setup.authority.begin(token);
    expect(ticket?.isCurrent()).toBe(true);
    const generation = setup.authority.generation;
    await act(setup, consent.consentId);
    expect(ticket?.isCurrent()).toBe(false);
    expect(ticket?.signal.aborted).toBe(true);
    expect(() => ticket?.assertCurrent()).toThrow(new HostError("unauthorized"));
    expect(setup.authority.generation).toBeGreaterThan(generation);
  });

  it("are not aborted when another consent is created, and follow the caller's signal", async () => {
    const { consents, authority } = setUp();
    const { token } = await consents.create(base);
    const caller = new AbortController();
    const ticket = await authority.begin(token, { signal: caller.signal });
    await consents.create(base);
    expect(ticket?.isCurrent()).toBe(true);
    caller.abort();
    expect(ticket?.isCurrent()).toBe(false);
  });

  it("are refused for an expired consent, a wrong token, nobody signed in, and after shut-down", async () => {
    let now = 0;
    const setup = setUp({ now: () => now });
    const { token } = await setup.consents.create({ ...base, ttlMs: 60_000 });
    expect(await setup.consents.findByToken("acct-1", token)).not.toBeNull();
    now = 60_000;
    expect(await setup.authority.begin(token)).toBeNull();
    now = 0;
    // One character changed: a token ending in "0" gets a "1".
    expect(await setup.authority.begin(`${token.slice(0, -1)}${token.endsWith("0") ? "1" : "0"}`)).toBeNull();
    setup.signIn(null);
    expect(await setup.authority.begin(token)).toBeNull();
    setup.signIn("acct-1");
    const ticket = await setup.authority.begin(token);
    now = 60_000;
    expect(ticket?.isCurrent()).toBe(false);
    now = 0;
    setup.authority.shutdown();
    expect(await setup.authority.begin(token)).toBeNull();
  });
});

describe("the agent budget", () => {
  const limits = agentLimits();

  it.each([
    ["the 17th read of one execute", (charge: ReturnType<ReturnType<typeof createAgentBudget>>) => charge.attempt(), 16],
    ["the 101st check unit of one execute", (charge: ReturnType<ReturnType<typeof createAgentBudget>>) => charge.checks(1), 100],
    ["a second discovery in one execute", (charge: ReturnType<ReturnType<typeof createAgentBudget>>) => charge.discovery(), 1],
    ["the 6th proposal of one execute", (charge: ReturnType<ReturnType<typeof createAgentBudget>>) => charge.proposal(), 5],
  ])("refuses %s", (_name, charge, allowed) => {
    const execute = createAgentBudget({ limits, now: () => 0 })("c1");
    for (let i = 0; i < allowed; i += 1) charge(execute);
    expect(() => charge(execute)).toThrow(new HostError("limit_exceeded"));
  });

  it("refuses the 201st read of a consent in ten minutes, spread over executes, and starts afresh after", () => {
    let now = 0;
    const budget = createAgentBudget({ limits, now: () => now });
    for (let execute = 0; execute < 20; execute += 1) {
      const counters = budget("c1");
      for (let i = 0; i < 10; i += 1) counters.attempt();
      now += 1_000;
    }
    expect(() => budget("c1").attempt()).toThrow(new HostError("limit_exceeded"));
    expect(() => budget("c2").attempt()).not.toThrow();
    now = 600_000;
    expect(() => budget("c1").attempt()).not.toThrow();
  });

  it("keeps a refused charge counted and reports what one execute used", () => {
    const budget = createAgentBudget({ limits: agentLimits({ maxBytesInPerExecute: 100 }), now: () => 0 });
    const counters = budget("c1");
    counters.bytes(60);
    expect(() => counters.bytes(41)).toThrow(HostError);
    expect(counters.used()).toEqual({ bytes: 101, attempts: 0, checks: 0, proposals: 0, discoveries: 0 });
  });
});
