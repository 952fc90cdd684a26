// The one object behind the agent access card: switches agent access on (building and starting the
// agent host) and off (revoking every consent), restores it at start-up, lists the projects a
// consent may name, grants consents and hands each token out once, and revokes them. It publishes
// one state record; the token of a new consent is in no state and no store, only in the answer.
import { isRecord } from "../model/records";
import { getLocalDataOwner, subscribeLocalDataOwner } from "../storage/localDataOwner";
import type { AgentHost } from "./agentHost";
import { getConsentIdb, getConsentStore } from "./consentDatabase";
import { CONSENT_TTL_PRESETS, ConsentError, type ConsentCapabilities, type ConsentScope, type ListedConsent } from "./consents";
import { startDesktopMcp, stopDesktopMcp } from "./desktopMcp";
import { isProjectId, type ProjectPair } from "./projectPairs";
import { GATEWAY_OFF, type GatewayStatus } from "./relayGateway";
import { createSandboxSpawn } from "./sandboxSpawn";

export type ProjectChoiceKind = "linked" | "local" | "cloud";

export interface ProjectChoice {
  readonly key: string;
  readonly name: string;
  readonly localId: string | null;
  readonly cloudId: string | null;
  readonly kind: ProjectChoiceKind;
}

export interface ProjectChoices {
  readonly items: readonly ProjectChoice[];
  /** False when the cloud project list could not be read. */
  readonly cloudAvailable: boolean;
}

export type AgentAccessError = "start_failed" | "stop_failed" | "revoke_failed" | "choices_failed";

export interface AgentAccessState {
  readonly enabled: boolean;
  readonly busy: boolean;
  readonly host: GatewayStatus;
  readonly owner: string | null;
  readonly consents: readonly ListedConsent[];
  readonly choices: ProjectChoices | null;
  readonly error: AgentAccessError | null;
}

export type TtlPreset = keyof typeof CONSENT_TTL_PRESETS;

export interface CreateConsentRequest {
  label: string;
  choiceKeys: readonly string[];
  ttl: string;
  scope?: ConsentScope;
  capabilities?: ConsentCapabilities;
}

export interface ClientSetup {
  url: string;
  cli: string;
  json: string;
}

export type CreateConsentAnswer =
  | ({ ok: true; consent: ListedConsent; token: string } & ClientSetup)
  | { ok: false; code: string };

export interface AgentAccessController {
  getState(): AgentAccessState;
  subscribe(listener: (state: AgentAccessState) => void): () => void;
  refresh(): Promise<void>;
  enable(): Promise<void>;
  restore(): Promise<void>;
  disable(): Promise<void>;
  loadChoices(): Promise<void>;
  createConsent(request: CreateConsentRequest): Promise<CreateConsentAnswer>;
  revoke(consentId: string): Promise<boolean>;
}

export interface PersistedAgentAccess {
  isSwitchedOn(): Promise<boolean>;
  setSwitchedOn(value: boolean): Promise<void>;
  /** Deletes every consent of every account. */
  clear(): Promise<void>;
  /** Wipes every consent when the previous run left a write unfinished. */
  settle(): Promise<boolean>;
}

export type ControllerHost = Pick<AgentHost, "consents" | "gateway">;

export interface AgentAccessDeps {
  start: () => Promise<ControllerHost>;
  stop: () => Promise<void>;
  getOwner: () => string | null;
  subscribeOwner: (listener: (owner: string | null) => void) => () => void;
  persisted: PersistedAgentAccess | null;
  loadChoices: () => Promise<ProjectChoices>;
}

/** The three texts shown once with a new token. */
export function buildClientSetup({ port, token }: { port: number; token: string }): ClientSetup {
  const url = `http://127.0.0.1:${port}/mcp`;
  return {
    url,
    cli: `claude mcp add --transport http zunta ${url} --header "Authorization: Bearer ${token}"`,
    json: JSON.stringify({ mcpServers: { zunta: { type: "http", url, headers: { Authorization: `Bearer ${token}` } } } }, null, 2),
  };
}

const nameOf = (value: unknown): string => (typeof value === "string" ? value : "");

/** The projects a consent may name: local ones (linked or not) and cloud ones without a local copy. */
export function buildProjectChoices({ locals, clouds = [] }: { locals: readonly unknown[]; clouds?: readonly unknown[] }): ProjectChoice[] {
  const cloudNames = new Map<string, string>();
  for (const cloud of clouds) {
    if (isRecord(cloud) && isProjectId(cloud.id)) cloudNames.set(cloud.id, nameOf(cloud.name));
  }
  const items: ProjectChoice[] = [];
  const linked = new Set<string>();
  for (const local of locals) {
    if (!isRecord(local) || !isProjectId(local.id)) continue;
    const cloudId = isProjectId(local.cloudProjectId) ? local.cloudProjectId : null;
    let name = nameOf(local.name);
    if (cloudId !== null) {
      linked.add(cloudId);
      if (name === "") name = cloudNames.get(cloudId) ?? "";
    }
    items.push({ key: `l:${local.id}`, name, localId: local.id, cloudId, kind: cloudId === null ? "local" : "linked" });
  }
  for (const [id, name] of cloudNames) {
    if (!linked.has(id)) items.push({ key: `c:${id}`, name, localId: null, cloudId: id, kind: "cloud" });
  }
  const collator = new Intl.Collator(undefined, { sensitivity: "base", numeric: true });
  return items.sort((a, b) => collator.compare(a.name, b.name) || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
}

/** The pairs of the chosen items, in the items' order. */
export function choicePairs(items: readonly ProjectChoice[], keys: readonly string[]): ProjectPair[] {
  const chosen = new Set(keys);
  return items.filter((item) => chosen.has(item.key)).map((item) => ({ localId: item.localId, cloudId: item.cloudId }));
}

const INITIAL: Omit<AgentAccessState, "owner"> = {
  enabled: false,
  busy: false,
  host: GATEWAY_OFF,
  consents: [],
  choices: null,
  error: null,
};

export function createAgentAccessController(deps: AgentAccessDeps): AgentAccessController {
  const { getOwner, persisted } = deps;
  let state: AgentAccessState = Object.freeze({ ...INITIAL, owner: getOwner() });
  const listeners = new Set<(state: AgentAccessState) => void>();
  let host: ControllerHost | null = null;
  let hostSubscriptions: (() => void)[] = [];
  let loads = 0;

  function set(patch: Partial<AgentAccessState>): void {
    state = Object.freeze({ ...state, ...patch });
    for (const listener of [...listeners]) {
      try {
        listener(state);
      } catch (error) {
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  }

  function endSubscriptions(): void {
    for (const unsubscribe of hostSubscriptions) unsubscribe();
    hostSubscriptions = [];
  }

  async function refresh(): Promise<void> {
    const mine = host;
    const owner = getOwner();
    const consents = mine !== null && owner !== null ? await mine.consents.list(owner) : [];
    if (mine !== host) return;
    // Another account's choices are not this one's.
    set(owner === state.owner ? { consents } : { consents, owner, choices: null });
  }
  const refreshQuietly = () => void refresh().catch(() => undefined);

  async function startProcedure(fresh: boolean): Promise<void> {
    try {
      // A fresh switch-on begins with no consents; a restore keeps those of the previous run.
      if (fresh) await persisted?.clear();
      const started = await deps.start();
      host = started;
      hostSubscriptions = [started.gateway.subscribe((status) => set({ host: status })), started.consents.subscribe(refreshQuietly)];
      set({ enabled: true, host: started.gateway.status() });
      try {
        await persisted?.setSwitchedOn(true);
      } catch {
        // The switch is only remembered for the next start.
      }
      await refresh();
    } catch {
      endSubscriptions();
      host = null;
      try {
        await deps.stop();
      } catch {
        // Nothing was running that could be stopped.
      }
      set({ enabled: false, host: GATEWAY_OFF, error: "start_failed" });
    } finally {
      set({ busy: false });
    }
  }

  deps.subscribeOwner(refreshQuietly);

  return {
    getState: () => state,

    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },

    refresh,

    async enable() {
      if (state.busy || state.enabled) return;
      set({ busy: true, error: null });
      await startProcedure(true);
    },

    async restore() {
      if (persisted === null || state.busy || state.enabled) return;
      set({ busy: true, error: null });
      let on = false;
      try {
        on = await persisted.isSwitchedOn();
      } catch {
        on = false;
      }
      if (!on) {
        set({ busy: false });
        return;
      }
      try {
        await persisted.settle();
      } catch {
        set({ busy: false, error: "start_failed" });
        return;
      }
      await startProcedure(false);
    },

    async disable() {
      if (state.busy || !state.enabled) return;
      set({ busy: true, error: null });
      let error: AgentAccessError | null = null;
      const mine = host;
      try {
        await mine?.consents.clearAll();
      } catch {
        error = "stop_failed";
      }
      try {
        await persisted?.setSwitchedOn(false);
      } catch {
        error = "stop_failed";
      }
      endSubscriptions();
      host = null;
      try {
        await deps.stop();
      } catch {
        error = "stop_failed";
      }
      set({ enabled: false, busy: false, host: GATEWAY_OFF, consents: [], choices: null, error });
    },

    async loadChoices() {
      const owner = getOwner();
      loads += 1;
      const mine = loads;
      set({ choices: null });
      const current = () => getOwner() === owner && loads === mine;
      try {
        const choices = await deps.loadChoices();
        if (current()) set({ choices });
      } catch {
        if (current()) set({ choices: { items: [], cloudAvailable: false }, error: "choices_failed" });
      }
    },

    async createConsent({ label, choiceKeys, ttl, scope = "selected", capabilities }) {
      const mine = host;
      const owner = getOwner();
      if (mine === null || owner === null) return { ok: false, code: "not_ready" };
      if (!Object.hasOwn(CONSENT_TTL_PRESETS, ttl)) return { ok: false, code: "bad_ttl" };
      const ttlMs = CONSENT_TTL_PRESETS[ttl as TtlPreset];
      const projects = scope === "all" ? [] : choicePairs(state.choices?.items ?? [], choiceKeys);
      try {
        const { consent, token } = await mine.consents.create({ accountId: owner, clientLabel: label, projects, ttlMs, scope, capabilities });
        const port = mine.gateway.status().port;
        if (port === null || host !== mine || getOwner() !== owner) {
          // Made for a server or an account that is gone: it must not outlive this call.
          mine.consents.revoke(owner, consent.consentId).catch(() => undefined);
          return { ok: false, code: port === null || host !== mine ? "not_running" : "not_ready" };
        }
        if (state.error === "revoke_failed") set({ error: null });
        return { ok: true, consent, token, ...buildClientSetup({ port, token }) };
      } catch (error) {
        return { ok: false, code: error instanceof ConsentError ? error.code : "failed" };
      }
    },

    async revoke(consentId) {
      const mine = host;
      const owner = getOwner();
      if (mine === null || owner === null) return false;
      try {
        const revoked = await mine.consents.revoke(owner, consentId);
        if (state.error === "revoke_failed") set({ error: null });
        return revoked;
      } catch {
        set({ error: "revoke_failed" });
        return false;
      }
    },
  };
}

/** The consent database's switch and the page's consent store, or null without IndexedDB. */
export function persistedAgentAccess(): PersistedAgentAccess | null {
  const idb = getConsentIdb();
  if (idb === null) return null;
  const store = getConsentStore();
  return {
    isSwitchedOn: () => idb.isSwitchedOn(),
    setSwitchedOn: (value) => idb.setSwitchedOn(value),
    clear: () => store.clearAll(),
    settle: () => store.settle(),
  };
}

async function loadPageChoices(): Promise<ProjectChoices> {
  const [{ listProjects }, { listCloudProjects }] = await Promise.all([import("../storage/projectStore"), import("../cloud/cloudProjects")]);
  const locals = await listProjects();
  let clouds: readonly unknown[] = [];
  let cloudAvailable = true;
  try {
    clouds = await listCloudProjects();
  } catch {
    cloudAvailable = false;
  }
  return { items: buildProjectChoices({ locals, clouds }), cloudAvailable };
}

let pageController: AgentAccessController | null = null;

/** The page's single controller, made on first use. */
export function getAgentAccess(): AgentAccessController {
  if (pageController === null) {
    pageController = createAgentAccessController({
      start: () => startDesktopMcp({ spawn: createSandboxSpawn() }),
      stop: stopDesktopMcp,
      getOwner: getLocalDataOwner,
      subscribeOwner: subscribeLocalDataOwner,
      persisted: persistedAgentAccess(),
      loadChoices: loadPageChoices,
    });
  }
  return pageController;
}
