// One agent host: the authority, budget, read model, sandbox pool, tools, protocol handler and
// relay gateway of one switch-on of agent access, put together in that order. Building it starts
// nothing; `start` starts the gateway, `stop` takes everything down once.
import { createAgentAuthority, type AgentAuthority } from "./authority";
import { createAgentBudget } from "./budget";
import type { CloudProjectReader } from "./cloudReader";
import type { ConsentStore } from "./consents";
import { createHostHandler, runContextProvider } from "./hostApi";
import { agentLimits, type AgentLimits } from "./limits";
import { createAgentTools, createExecuteGate, createMcpProtocol } from "./mcpServer";
import type { RelayClient } from "./nativeRelay";
import type { OpenRead } from "./openProject";
import { createReadModel, type LocalAdapter, type RunContext } from "./readModel";
import { createRelayGateway, type GatewayStatus, type RelayGateway } from "./relayGateway";
import { createSandboxPool, type SandboxSpawn } from "./sandboxPool";
import type { AgentProject } from "../agentBatch/apply";
import { createApprovalController, getActiveApproval, isApprovalRunning, setActiveApproval, type ApprovalController, type ProposalEditor, type ProposalProjectStore } from "./proposalApproval";
import type { ProposalCatalogue } from "./proposalCatalogue";
import type { Proposal, ProposalInbox } from "./proposalInbox";
import { createProposalService, proposalAuthorised } from "./proposalService";

export interface OpenAdapterLike {
  openProjectId(): string | null;
  readOpen(localId: string): OpenRead;
}

/** What proposals need of the page; without them agents can only read. */
export interface ProposalSources {
  inbox: ProposalInbox;
  catalogue: ProposalCatalogue;
  emptyBundle: () => AgentProject & { titleBlock?: unknown };
  /** With both of these the host approves proposals too. */
  store?: ProposalProjectStore;
  editor?: ProposalEditor;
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
  readonly approval: ApprovalController | null;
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
    hostHandler: createHostHandler({
      provider: runContextProvider,
      limits,
      proposals: proposals === null ? null : createProposalService({ inbox: proposals.inbox, catalogue: proposals.catalogue, emptyBundle: proposals.emptyBundle, limits }),
      catalogue: proposals?.catalogue ?? null,
    }),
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

  // Account changes and proposal reconciliations run one after another on this chain; a failure
  // never stops the next.
  let chain: Promise<void> = Promise.resolve();
  const enqueue = (step: () => Promise<void>) => {
    chain = chain.then(step).catch(() => undefined);
  };

  const setTimer = deps.setTimer ?? ((callback: () => void, ms: number) => setTimeout(callback, ms));
  const clearTimer = deps.clearTimer ?? ((timer: Timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));

  let approval: ApprovalController | null = null;
  if (proposals?.store && proposals.editor) {
    approval = createApprovalController({
      inbox: proposals.inbox,
      catalogue: proposals.catalogue,
      emptyBundle: proposals.emptyBundle,
      limits,
      getOwner,
      consents,
      authority,
      now,
      // Waits for the reconciliations queued so far.
      whenReady: () => chain,
      store: proposals.store,
      editor: proposals.editor,
    });
  }

  /** Queues a reconciliation of the account's proposals; `authorised` false counts every consent as gone. */
  function reconcile(accountId: string, authorised = true, settle = true) {
    if (proposals === null) return;
    const inbox = proposals.inbox;
    enqueue(async () => {
      const listed = authorised ? await consents.list(accountId) : [];
      const at = now();
      await inbox.reconcile(accountId, {
        isAuthorised: (record: Proposal) => proposalAuthorised(record, listed.find((consent) => consent.consentId === record.consentId), at),
        ...(approval === null ? { settleApplying: false } : { wasApplied: (record: Proposal) => (approval).wasApplied(record), settleApplying: settle }),
        isLive: isApprovalRunning,
      });
    });
  }

  let stopped = false;
  let expiryTimer: Timer = null;
  let arming = 0;

  // Reconciles at the owner's earliest consent expiry, then arms again.
  function armExpiry() {
    if (proposals === null) return;
    arming += 1;
    const mine = arming;
    if (expiryTimer !== null) clearTimer(expiryTimer);
    expiryTimer = null;
    const owner = getOwner();
    if (owner === null || stopped) return;
    consents
      .list(owner)
      .then((listed) => {
        if (mine !== arming || stopped || listed.length === 0) return;
        const earliest = Math.min(...listed.map((consent) => consent.expiresAt));
        const delay = Math.max(50, Math.min(earliest - now() + 50, 2_147_483_647));
        expiryTimer = setTimer(() => {
          expiryTimer = null;
          reconcile(owner);
          enqueue(() => Promise.resolve(armExpiry()));
        }, delay);
      })
      .catch(() => undefined);
  }

  // A change of account takes the previous account's consents away: its tokens die with it, and its
  // proposals lose their grant.
  let previousOwner = getOwner();
  const unsubscribeOwner = subscribeOwner((owner) => {
    const was = previousOwner;
    previousOwner = owner;
    if (was !== null && was !== owner) {
      reconcile(was, false, false);
      enqueue(() => consents.clearAccount(was));
    }
    if (owner !== null) reconcile(owner);
    armExpiry();
  });

  const unsubscribeConsents =
    proposals === null
      ? () => undefined
      : consents.subscribe((event) => {
          if (event.type === "revoked" || event.type === "restricted" || event.type === "cleared") {
            const account = event.accountId ?? getOwner();
            if (account !== null) reconcile(account);
          }
          armExpiry();
        });

  const firstOwner = getOwner();
  if (firstOwner !== null) reconcile(firstOwner);
  armExpiry();
  if (approval !== null) setActiveApproval(approval);

  let stopping: Promise<void> | null = null;

  return {
    consents,
    approval,
    gateway,
    authority,

    start(options) {
      if (stopped) return Promise.reject(new Error("stopped"));
      return gateway.start(options);
    },

    stop() {
      stopping ??= (async () => {
        stopped = true;
        if (approval !== null && getActiveApproval() === approval) setActiveApproval(null);
        unsubscribeOwner();
        unsubscribeConsents();
        arming += 1;
        if (expiryTimer !== null) clearTimer(expiryTimer);
        expiryTimer = null;
        authority.shutdown();
        const owner = getOwner();
        if (owner !== null) reconcile(owner, false);
        await gateway.stop();
        await chain;
        authority.dispose();
        pool.close();
      })();
      return stopping;
    },
  };
}
