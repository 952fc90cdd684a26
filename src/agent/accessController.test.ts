import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { MemoryStorage } from "../storage/testing/fakes";
import {
  buildClientSetup,
  buildProjectChoices,
  choicePairs,
  createAgentAccessController,
  type AgentAccessDeps,
  type ControllerHost,
  type PersistedAgentAccess,
  type ProjectChoices,
} from "./accessController";
import { createConsentIdb } from "./consentDatabase";
import { createConsentStore, type ConsentStore } from "./consents";
import { startDesktopMcp } from "./desktopMcp";
import type { GatewayStatus } from "./relayGateway";
import { restoreAgentAccess } from "./start";

const ACCOUNT = "acct-1";

/** A host over a real consent store whose gateway answers a fixed status. */
function fakeHost(consents: ConsentStore, status: GatewayStatus = { state: "on", port: 47821, code: null }): ControllerHost & { stopped: number } {
  const listeners = new Set<(status: GatewayStatus) => void>();
  return {
    consents,
    stopped: 0,
    gateway: {
      start: () => Promise.resolve(status),
      stop: () => Promise.resolve(),
      status: () => status,
      subscribe: (listener) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      sync: () => Promise.resolve(),
    },
  };
}

/** The consent database over a fresh fake IndexedDB, as the page's switch and store use it. */
function persistedOver(consents: ConsentStore, idb = createConsentIdb(new IDBFactory(), new MemoryStorage())): PersistedAgentAccess & { idb: typeof idb } {
  return {
    idb,
    isSwitchedOn: () => idb.isSwitchedOn(),
    setSwitchedOn: (value) => idb.setSwitchedOn(value),
    clear: () => consents.clearAll(),
    settle: () => consents.settle(),
  };
}

function controllerWith(overrides: Partial<AgentAccessDeps> & { consents?: ConsentStore; status?: GatewayStatus } = {}) {
  let owner: string | null = ACCOUNT;
  const ownerListeners = new Set<(owner: string | null) => void>();
  const consents = overrides.consents ?? createConsentStore();
  let builds = 0;
  const deps: AgentAccessDeps = {
    start: () => {
      builds += 1;
      return Promise.resolve(fakeHost(consents, overrides.status));
    },
    stop: () => Promise.resolve(),
    getOwner: () => owner,
    subscribeOwner: (listener) => {
      ownerListeners.add(listener);
      return () => ownerListeners.delete(listener);
    },
    persisted: persistedOver(consents),
    loadChoices: () => Promise.resolve({ items: buildProjectChoices({ locals: [{ id: "p1", name: "Villa" }] }), cloudAvailable: true }),
    ...overrides,
  };
  const controller = createAgentAccessController(deps);
  const setOwner = (next: string | null) => {
    owner = next;
    for (const listener of ownerListeners) listener(next);
  };
  return { controller, consents, deps, setOwner, builds: () => builds };
}

const grant = { label: "Claude", choiceKeys: ["l:p1"], ttl: "day" };

describe("switching agent access", () => {
  it("a fresh switch-on starts with no consents, stores the switch and lists the owner's consents", async () => {
    const { controller, consents, deps } = controllerWith();
    await consents.create({ accountId: ACCOUNT, clientLabel: "Old", scope: "all", ttlMs: 3_600_000 });
    await controller.enable();
    expect(controller.getState()).toMatchObject({ enabled: true, busy: false, error: null, consents: [], host: { state: "on", port: 47821 } });
    expect(await deps.persisted?.isSwitchedOn()).toBe(true);
    await controller.loadChoices();
    expect((await controller.createConsent(grant)).ok).toBe(true);
    await expect.poll(() => controller.getState().consents.length).toBe(1);
    expect(controller.getState().consents[0]).not.toHaveProperty("tokenHash");
  });

  it("with a taken port is on, with the gateway's error, and remembers the switch for the next start", async () => {
    const { controller, deps } = controllerWith({ status: { state: "error", port: null, code: "port_in_use" } });
    await controller.enable();
    expect(controller.getState()).toMatchObject({ enabled: true, error: null, host: { state: "error", code: "port_in_use" } });
    expect(await deps.persisted?.isSwitchedOn()).toBe(true);
  });

  it("a host that cannot be built ends in start_failed and leaves the switch as it was", async () => {
    const { controller, deps } = controllerWith({ start: () => Promise.reject(new Error("The MCP host runs in the desktop app only")) });
    await controller.enable();
    expect(controller.getState()).toMatchObject({ enabled: false, busy: false, error: "start_failed", host: { state: "off" } });
    expect(await deps.persisted?.isSwitchedOn()).toBe(false);
  });

  it("switching off revokes every consent, and its failures end in stop_failed with every step still run", async () => {
    let stopped = 0;
    const { controller, consents, deps } = controllerWith({ stop: () => Promise.reject(new Error("busy port")).finally(() => void (stopped += 1)) });
    await controller.enable();
    await controller.loadChoices();
    await controller.createConsent(grant);
    await controller.disable();
    expect(controller.getState()).toMatchObject({ enabled: false, busy: false, consents: [], choices: null, error: "stop_failed" });
    expect(stopped).toBe(1);
    expect(await consents.list(ACCOUNT)).toEqual([]);
    expect(await deps.persisted?.isSwitchedOn()).toBe(false);
  });

  it("restores with the previous run's consents, but wipes them when a write was left unfinished", async () => {
    const marker = new MemoryStorage();
    const factory = new IDBFactory();
    const idb = createConsentIdb(factory, marker);
    const consents = createConsentStore({ storage: idb });
    const { consent } = await consents.create({ accountId: ACCOUNT, clientLabel: "Kept", scope: "all", ttlMs: 3_600_000 });
    await idb.setSwitchedOn(true);

    const kept = controllerWith({ consents, persisted: persistedOver(consents, idb) });
    await kept.controller.restore();
    expect(kept.controller.getState().consents.map((c) => c.consentId)).toEqual([consent.consentId]);

    marker.setItem("zunta-agent-consents-dirty", "1");
    const next = createConsentStore({ storage: idb });
    const wiped = controllerWith({ consents: next, persisted: persistedOver(next, idb) });
    await wiped.controller.restore();
    expect(wiped.controller.getState()).toMatchObject({ enabled: true, consents: [] });
  });

  it("does not restore when the switch is off", async () => {
    const { controller, builds } = controllerWith();
    await controller.restore();
    expect(controller.getState()).toMatchObject({ enabled: false, busy: false, error: null });
    expect(builds()).toBe(0);
  });
});

describe("restoreAgentAccess", () => {
  it("without storage, with the switch off or unreadable answers false and loads nothing", async () => {
    let loads = 0;
    const load = () => {
      loads += 1;
      return Promise.reject(new Error("not expected"));
    };
    expect(await restoreAgentAccess({ storage: null, load })).toBe(false);
    expect(await restoreAgentAccess({ storage: { isSwitchedOn: () => Promise.resolve(false) }, load })).toBe(false);
    expect(await restoreAgentAccess({ storage: { isSwitchedOn: () => Promise.reject(new Error("locked")) }, load })).toBe(false);
    expect(loads).toBe(0);
  });

  it("with the switch on restores through the page's controller and answers whether it ended up on", async () => {
    const { controller, deps } = controllerWith();
    await deps.persisted?.setSwitchedOn(true);
    const answer = await restoreAgentAccess({ storage: deps.persisted, load: () => Promise.resolve({ getAgentAccess: () => controller }) });
    expect(answer).toBe(true);
    expect(controller.getState().enabled).toBe(true);
  });
});

describe("granting and revoking", () => {
  it.each([
    ["a duration that names no preset", { ...grant, ttl: "year" }, "bad_ttl"],
    ["no project chosen", { ...grant, choiceKeys: [] }, "bad_projects"],
    ["a blank label", { ...grant, label: "   " }, "bad_label"],
  ])("refuses %s", async (_name, request, code) => {
    const { controller, consents } = controllerWith();
    await controller.enable();
    await controller.loadChoices();
    expect(await controller.createConsent(request)).toEqual({ ok: false, code });
    expect(await consents.list(ACCOUNT)).toEqual([]);
  });

  it("answers not_ready before switch-on and while nobody is signed in", async () => {
    const { controller, setOwner } = controllerWith();
    expect(await controller.createConsent(grant)).toEqual({ ok: false, code: "not_ready" });
    await controller.enable();
    setOwner(null);
    expect(await controller.createConsent(grant)).toEqual({ ok: false, code: "not_ready" });
  });

  it("answers the token once with the setup texts for the gateway's port", async () => {
    const { controller } = controllerWith();
    await controller.enable();
    await controller.loadChoices();
    const answer = await controller.createConsent({ ...grant, capabilities: { proposeExisting: false, proposeNewProject: false } });
    if (!answer.ok) throw new Error(answer.code);
    expect(answer.token).toMatch(/^zat_[0-9a-f]{64}$/);
    expect(answer).toMatchObject(buildClientSetup({ port: 47821, token: answer.token }));
    expect(answer.consent.projects).toEqual([{ localId: "p1", cloudId: null }]);
    expect(JSON.stringify(controller.getState())).not.toContain(answer.token);
  });

  it("takes a consent back when the account changed while it was made", async () => {
    const { controller, consents, setOwner } = controllerWith();
    await controller.enable();
    await controller.loadChoices();
    const slowCreate = consents.create.bind(consents);
    consents.create = async (input) => {
      const made = await slowCreate(input);
      setOwner("acct-2");
      return made;
    };
    expect(await controller.createConsent(grant)).toEqual({ ok: false, code: "not_ready" });
    await expect.poll(() => consents.list(ACCOUNT)).toEqual([]);
  });

  it("a failed revocation sets revoke_failed and the next successful one clears it", async () => {
    const { controller, consents } = controllerWith();
    await controller.enable();
    await controller.loadChoices();
    const answer = await controller.createConsent(grant);
    if (!answer.ok) throw new Error(answer.code);
    const realRevoke = consents.revoke.bind(consents);
    consents.revoke = () => Promise.reject(new Error("disk full"));
    expect(await controller.revoke(answer.consent.consentId)).toBe(false);
    expect(controller.getState().error).toBe("revoke_failed");
    consents.revoke = realRevoke;
    expect(await controller.revoke(answer.consent.consentId)).toBe(true);
    expect(controller.getState().error).toBeNull();
  });

  it("keeps only the last of two loads of the project choices, and an empty list when loading fails", async () => {
    const answers: ((choices: ProjectChoices) => void)[] = [];
    let failing = false;
    const { controller } = controllerWith({
      loadChoices: () => (failing ? Promise.reject(new Error("offline")) : new Promise((resolve) => answers.push(resolve))),
    });
    const first = controller.loadChoices();
    const second = controller.loadChoices();
    answers[1]?.({ items: [], cloudAvailable: true });
    answers[0]?.({ items: buildProjectChoices({ locals: [{ id: "old" }] }), cloudAvailable: false });
    await Promise.all([first, second]);
    expect(controller.getState().choices).toEqual({ items: [], cloudAvailable: true });
    failing = true;
    await controller.loadChoices();
    expect(controller.getState()).toMatchObject({ choices: { items: [], cloudAvailable: false }, error: "choices_failed" });
  });
});

describe("the project choices", () => {
  it("lists a linked project once, cloud-only ones by name among the others, and skips bad ids", () => {
    const items = buildProjectChoices({
      locals: [
        { id: "l-2", name: "Zeta" },
        { id: "l-1", name: "", cloudProjectId: "c-1" },
        { id: "bad id", name: "Skipped" },
        { id: "l-3", name: "Alfa", cloudProjectId: "not valid!" },
      ],
      clouds: [
        { id: "c-1", name: "Beta cloud" },
        { id: "c-2", name: "Gamma" },
        { id: "c 3", name: "Skipped" },
      ],
    });
    expect(items).toEqual([
      { key: "l:l-3", name: "Alfa", localId: "l-3", cloudId: null, kind: "local" },
      { key: "l:l-1", name: "Beta cloud", localId: "l-1", cloudId: "c-1", kind: "linked" },
      { key: "c:c-2", name: "Gamma", localId: null, cloudId: "c-2", kind: "cloud" },
      { key: "l:l-2", name: "Zeta", localId: "l-2", cloudId: null, kind: "local" },
    ]);
    expect(choicePairs(items, ["l:l-2", "c:c-2", "l:missing"])).toEqual([
      { localId: null, cloudId: "c-2" },
      { localId: "l-2", cloudId: null },
    ]);
  });

  it("writes the client setup texts", () => {
    expect(buildClientSetup({ port: 47821, token: "zat_ab" })).toEqual({
      url: "http://127.0.0.1:47821/mcp",
      cli: 'claude mcp add --transport http zunta http://127.0.0.1:47821/mcp --header "Authorization: Bearer zat_ab"',
      json: '{\n  "mcpServers": {\n    "zunta": {\n      "type": "http",\n      "url": "http://127.0.0.1:47821/mcp",\n      "headers": {\n        "Authorization": "Bearer zat_ab"\n      }\n    }\n  }\n}',
    });
  });
});

describe("startDesktopMcp", () => {
  it("needs a spawn function, builds once while building, and builds again after a failed build", async () => {
    expect(() => startDesktopMcp({ spawn: undefined as never })).toThrow("startDesktopMcp needs a sandbox spawn function");
    const spawn = () => {
      throw new Error("no worker here");
    };
    const first = startDesktopMcp({ spawn });
    expect(startDesktopMcp({ spawn })).toBe(first);
    await expect(first).rejects.toThrow("The MCP host runs in the desktop app only");
    const again = startDesktopMcp({ spawn });
    expect(again).not.toBe(first);
    await expect(again).rejects.toThrow("The MCP host runs in the desktop app only");
  });
});
