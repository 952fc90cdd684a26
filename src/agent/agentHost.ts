// One agent host: the authority, budget, read model, sandbox pool, tools, protocol handler and
// relay gateway of one switch-on of agent access, put together in that order. Building it starts
// nothing; `start` starts the gateway, `stop` takes everything down once.
import { createAgentAuthority, type AgentAuthority } from "./authority";
import { createAgentBudget } from "./budget";
import type { CloudProjectReader } from "./cloudReader";
import type { ConsentStore } from "./consents";
import { createHostHandler, runContextProvider, type ProposalCatalogueReader } from "./hostApi";
import { agentLimits, type AgentLimits } from "./limits";
import { createAgentTools, createExecuteGate, createMcpProtocol } from "./mcpServer";
import type { RelayClient } from "./nativeRelay";
import type { OpenRead } from "./openProject";
import { createReadModel, type LocalAdapter, type RunContext } from "./readModel";
import { createRelayGateway, type GatewayStatus, type RelayGateway } from "./relayGateway";
import { createSandboxPool, type SandboxSpawn } from "./sandboxPool";

export interface OpenAdapterLike {
  openProjectId(): string | null;
  readOpen(localId: string): OpenRead;
}

/** What agents may propose with; absent in this build, so agents can only read. */
export interface ProposalSources {
  catalogue: ProposalCatalogueReader | null;
}

type Timer = unknown;

export interface AgentHostDeps {
  consents: ConsentStore;
  getOwner: () => string | null;
  subscribeOwner: (listener: (owner: string | null) => void) => () => void;
  local: LocalAdapter;
  cloud: CloudProjectReader | null;
  openFor: (epoch: string) => OpenAdapterLike;
  spawn: SandboxSpawn;
  relay: RelayClient;
  liveLookup: (typeId: string) => unknown;
  proposals?: ProposalSources | null;
  limits?: Partial<AgentLimits>;
  version?: string;
  now?: () => number;
  setTimer?: (callback: () => void, ms: number) => Timer;
  clearTimer?: (timer: Timer) => void;
}

export interface AgentHost {
  readonly consents: ConsentStore;
  readonly approval: null;
  readonly gateway: RelayGateway;
  readonly authority: AgentAuthority;
  start(options?: { port?: number }): Promise<GatewayStatus>;
  stop(): Promise<void>;
}

export function createAgentHost(deps: AgentHostDeps): AgentHost {
  const { consents, getOwner, subscribeOwner } = deps;
  const now = deps.now ?? Date.now;
  const proposals = deps.proposals ?? null;

  const limits = agentLimits(deps.limits);
  const authority = createAgentAuthority({ consents, getOwner, subscribeOwner, now });
  const budget = createAgentBudget({ limits, now });
  const open = deps.openFor(authority.epoch);
  const readModel = createReadModel({
    authority,
    budget,
    local: deps.local,
    cloud: deps.cloud,
    openProjectId: () => open.openProjectId(),
    readOpen: (localId) => open.readOpen(localId),
    limits,
    liveLookup: deps.liveLookup,
    now,
    writeEnabled: proposals !== null,
  });
  const pool = createSandboxPool<RunContext>({
    spawn: deps.spawn,
    limits,
    hostHandler: createHostHandler({ provider: runContextProvider, limits, proposals: null, catalogue: proposals?.catalogue ?? null }),
  });
  const tools = createAgentTools({ pool, limits });
  const gateway = createRelayGateway({
    authority,
    consents,
    getOwner,
    subscribeOwner,
    protocol: createMcpProtocol({
      tools,
      host: createExecuteGate({ authority, tools, createRun: (ticket) => readModel.createRun(ticket), limits }),
      limits,
      version: deps.version ?? "0.0.0",
    }),
    relay: deps.relay,
    limits,
    now,
    setTimer: deps.setTimer,
    clearTimer: deps.clearTimer,
  });

  // Account changes run one after another on this chain; a failure never stops the next.
  let chain: Promise<void> = Promise.resolve();
  const enqueue = (step: () => Promise<void>) => {
    chain = chain.then(step).catch(() => undefined);
  };

  // A change of account takes the previous account's consents away: its tokens die with it.
  let previousOwner = getOwner();
  const unsubscribeOwner = subscribeOwner((owner) => {
    const was = previousOwner;
    previousOwner = owner;
    if (was !== null && was !== owner) enqueue(() => consents.clearAccount(was));
  });

  let stopped = false;
  let stopping: Promise<void> | null = null;

  return {
    consents,
    approval: null,
    gateway,
    authority,

    start(options) {
      if (stopped) return Promise.reject(new Error("stopped"));
      return gateway.start(options);
    },

    stop() {
      stopping ??= (async () => {
        stopped = true;
        unsubscribeOwner();
        authority.shutdown();
        await gateway.stop();
        authority.dispose();
        pool.close();
      })();
      return stopping;
    },
  };
}
