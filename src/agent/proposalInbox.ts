// The proposal inbox: agents' change batches stored per account on this computer until the user
// approves or rejects them. Writes (submit, transitions, reconciliation, clearing) run one at a
// time on one promise chain; reads do not wait. Quotas keep one consent or account from filling
// the store, and terminal records are dropped after their retention time or to make room.
import type { BatchEffects } from "../agentBatch/apply";
import type { BatchIds, ValidatedBatch } from "../agentBatch/schema";
import { randomHex } from "./agentCrypto";
import { agentLimits, type AgentLimits } from "./limits";

export const PROPOSAL_STATES = ["pending", "applying", "applied", "conflict", "rejected", "revoked"] as const;
export type ProposalState = (typeof PROPOSAL_STATES)[number];

export const ACTIVE_STATES: ReadonlySet<ProposalState> = new Set(["pending", "applying", "conflict"]);
export const TERMINAL_STATES: ReadonlySet<ProposalState> = new Set(["applied", "rejected", "revoked"]);

export const PROPOSAL_TRANSITIONS: Readonly<Record<ProposalState, readonly ProposalState[]>> = Object.freeze({
  pending: ["applying", "conflict", "rejected", "revoked"],
  applying: ["applied", "pending", "conflict", "revoked"],
  conflict: ["pending", "rejected", "revoked"],
  revoked: ["pending", "rejected"],
  applied: [],
  rejected: [],
});

export type EffectCounts = Omit<BatchEffects, "steps">;

export interface ReadSet {
  source: "open" | "local" | "cloud";
  cloudRevision: number | null;
  asOf: string | null;
  counts: Record<string, number>;
  signature: string;
}

export type ProposalTarget = { name: string } | { localId: string | null; cloudId: string | null; name: string | null; readSet: ReadSet };

export interface Proposal {
  id: string;
  v: 1;
  accountId: string;
  consentId: string;
  clientLabel: string;
  kind: "new" | "existing";
  scopeKey: string;
  idempotencyKey: string;
  payloadHash: string;
  catalogueHash: string;
  target: ProposalTarget;
  batch: ValidatedBatch;
  ids: BatchIds;
  note: string | null;
  effects: EffectCounts;
  state: ProposalState;
  createdAt: number;
  updatedAt: number;
  bytes: number;
  startedAt?: number;
  plannedLocalId?: string;
  createdLocalId?: string;
  appliedLevel?: "local" | "memory";
  appliedAt?: number;
  warning?: "differs";
  reason?: string;
  detail?: string;
}

/** What a transition may merge into a record. */
export type ProposalPatch = Partial<Pick<Proposal, "startedAt" | "plannedLocalId" | "createdLocalId" | "appliedLevel" | "appliedAt" | "warning" | "reason" | "detail">>;

/** A record before the inbox gives it its id, state, times and size. */
export type ProposalDraft = Omit<Proposal, "id" | "state" | "createdAt" | "updatedAt" | "bytes">;

export type InboxErrorCode = "not_found" | "stale_state" | "bad_transition";

export class InboxError extends Error {
  constructor(readonly code: InboxErrorCode) {
    super(code);
    this.name = "InboxError";
  }
}

export type InboxEvent =
  | { type: "created"; accountId: string; id: string }
  | { type: "changed"; accountId: string; id?: string }
  | { type: "cleared"; accountId: string };

export type SubmitOutcome =
  | { status: "created"; record: Proposal }
  | { status: "replayed"; record: Proposal }
  | { status: "key_reuse" }
  | { status: "full" }
  | { status: "revoked" };

export interface ReconcileTests {
  isAuthorised(record: Proposal): boolean;
  wasApplied?(record: Proposal): boolean | null | Promise<boolean | null>;
  settleApplying?: boolean;
  isLive?(record: Proposal): boolean;
}

export interface ProposalInbox {
  subscribe(listener: (event: InboxEvent) => void): () => void;
  submit(proposal: ProposalDraft, isAlive: () => boolean): Promise<SubmitOutcome>;
  lookup(accountId: string, scopeKey: string): Promise<Proposal | null>;
  list(accountId: string): Promise<Proposal[]>;
  get(accountId: string, id: string): Promise<Proposal | null>;
  transition(accountId: string, id: string, from: ProposalState, to: ProposalState, patch?: ProposalPatch): Promise<Proposal>;
  reconcile(accountId: string, tests: ReconcileTests): Promise<string[]>;
  clearAccount(accountId: string): Promise<void>;
}

/** The storage the inbox uses; records go in and come out as independent copies. */
export interface ProposalBackend {
  all(accountId: string): Promise<Proposal[]>;
  put(record: Proposal): Promise<void>;
  remove(id: string): Promise<void>;
}

/** Canonical JSON: object keys sorted by code unit, no spaces, null where JSON has no text. */
export function canonicalJson(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(canonicalJson).join(",")}]`;
  if (typeof value === "object" && value !== null) {
    const record = value as Record<string, unknown>;
    const keys = Object.keys(record).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    return `{${keys.map((key) => `${JSON.stringify(key)}:${canonicalJson(record[key])}`).join(",")}}`;
  }
  const text = JSON.stringify(value) as string | undefined;
  return text ?? "null";
}

export function createMemoryProposalBackend(): ProposalBackend & { records: Map<string, Proposal> } {
  const records = new Map<string, Proposal>();
  return {
    records,
    all: (accountId) => Promise.resolve([...records.values()].filter((record) => record.accountId === accountId).map((record) => structuredClone(record))),
    put: (record) => {
      records.set(record.id, structuredClone(record));
      return Promise.resolve();
    },
    remove: (id) => {
      records.delete(id);
      return Promise.resolve();
    },
  };
}

export interface ProposalInboxOptions {
  backend: ProposalBackend;
  limits?: Partial<AgentLimits>;
  now?: () => number;
  mintId?: () => string;
}

const newestFirst = (a: Proposal, b: Proposal) => b.createdAt - a.createdAt;

export function createProposalInbox(options: ProposalInboxOptions): ProposalInbox {
  const { backend } = options;
  const limits = agentLimits(options.limits);
  const now = options.now ?? Date.now;
  const mintId = options.mintId ?? (() => `pr_${randomHex(8)}`);
  const listeners = new Set<(event: InboxEvent) => void>();

  let chain: Promise<unknown> = Promise.resolve();
  function queued<T>(work: () => Promise<T>): Promise<T> {
    const run = chain.then(work);
    // A failed operation does not stop the queue.
    chain = run.catch(() => undefined);
    return run;
  }

  function emit(event: InboxEvent) {
    for (const listener of [...listeners]) {
      try {
        listener(event);
      } catch {
        // A listener's failure is its own.
      }
    }
  }

  const expired = (record: Proposal, at: number) => TERMINAL_STATES.has(record.state) && at - record.updatedAt >= limits.proposalTerminalRetentionMs;

  async function submit(draft: ProposalDraft, isAlive: () => boolean): Promise<SubmitOutcome> {
    if (!isAlive()) return { status: "revoked" };
    const at = now();
    const records: Proposal[] = [];
    for (const record of await backend.all(draft.accountId)) {
      if (expired(record, at)) await backend.remove(record.id);
      else records.push(record);
    }
    if (!isAlive()) return { status: "revoked" };
    const same = records.find((record) => record.scopeKey === draft.scopeKey);
    if (same !== undefined) return same.payloadHash === draft.payloadHash ? { status: "replayed", record: same } : { status: "key_reuse" };
    const active = records.filter((record) => ACTIVE_STATES.has(record.state));
    if (
      active.filter((record) => record.consentId === draft.consentId).length >= limits.proposalPendingPerConsent ||
      active.length >= limits.proposalPendingPerAccount ||
      (draft.kind === "new" && active.filter((record) => record.kind === "new").length >= limits.proposalNewProjectPendingMax)
    ) {
      return { status: "full" };
    }
    const unsized = { ...draft, id: mintId(), state: "pending" as const, createdAt: at, updatedAt: at };
    const record: Proposal = { ...unsized, bytes: JSON.stringify(unsized).length + 16 };
    if (record.bytes > limits.proposalBytesPerAccount) return { status: "full" };
    // Room is made from the oldest terminal records; those removed stay removed even when it fails.
    const terminal = records.filter((entry) => TERMINAL_STATES.has(entry.state)).sort((a, b) => a.updatedAt - b.updatedAt);
    let count = records.length;
    let bytes = records.reduce((sum, entry) => sum + (Number.isFinite(entry.bytes) ? entry.bytes : 0), 0);
    while (count + 1 > limits.proposalRecordsPerAccount || bytes + record.bytes > limits.proposalBytesPerAccount) {
      const oldest = terminal.shift();
      if (oldest === undefined) return { status: "full" };
      await backend.remove(oldest.id);
      count -= 1;
      bytes -= Number.isFinite(oldest.bytes) ? oldest.bytes : 0;
    }
    if (!isAlive()) return { status: "revoked" };
    await backend.put(record);
    if (!isAlive()) {
      const revoked: Proposal = { ...record, state: "revoked", updatedAt: now() };
      await backend.put(revoked);
      emit({ type: "created", accountId: record.accountId, id: record.id });
      return { status: "revoked" };
    }
    emit({ type: "created", accountId: record.accountId, id: record.id });
    return { status: "created", record: structuredClone(record) };
  }

  async function transition(accountId: string, id: string, from: ProposalState, to: ProposalState, patch: ProposalPatch = {}): Promise<Proposal> {
    const record = (await backend.all(accountId)).find((entry) => entry.id === id);
    if (record === undefined) throw new InboxError("not_found");
    if (record.state !== from) throw new InboxError("stale_state");
    if (!PROPOSAL_TRANSITIONS[from].includes(to)) throw new InboxError("bad_transition");
    const next: Proposal = {
      ...record,
      ...patch,
      id: record.id,
      accountId: record.accountId,
      consentId: record.consentId,
      scopeKey: record.scopeKey,
      payloadHash: record.payloadHash,
      state: to,
      updatedAt: now(),
    };
    await backend.put(next);
    emit({ type: "changed", accountId, id });
    return structuredClone(next);
  }

  async function reconcile(accountId: string, tests: ReconcileTests): Promise<string[]> {
    const changed: string[] = [];
    const settle = tests.settleApplying ?? true;
    for (const record of await backend.all(accountId)) {
      if (tests.isLive?.(record) === true) continue;
      let state: ProposalState | null = null;
      if (record.state === "applying") {
        if (!settle) continue;
        let applied: boolean | null = null;
        try {
          applied = tests.wasApplied ? await tests.wasApplied(record) : null;
        } catch {
          applied = null;
        }
        state = applied === true ? "applied" : applied === false ? (tests.isAuthorised(record) ? "pending" : "revoked") : "conflict";
      } else if ((record.state === "pending" || record.state === "conflict") && !tests.isAuthorised(record)) {
        state = "revoked";
      }
      if (state === null) continue;
      await backend.put({ ...record, state, updatedAt: now() });
      changed.push(record.id);
    }
    if (changed.length > 0) emit({ type: "changed", accountId });
    return changed;
  }

  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    submit: (draft, isAlive) => queued(() => submit(draft, isAlive)),
    async lookup(accountId, scopeKey) {
      const at = now();
      return (await backend.all(accountId)).find((record) => record.scopeKey === scopeKey && !expired(record, at)) ?? null;
    },
    async list(accountId) {
      return (await backend.all(accountId)).sort(newestFirst);
    },
    async get(accountId, id) {
      return (await backend.all(accountId)).find((record) => record.id === id) ?? null;
    },
    transition: (accountId, id, from, to, patch) => queued(() => transition(accountId, id, from, to, patch)),
    reconcile: (accountId, tests) => queued(() => reconcile(accountId, tests)),
    clearAccount: (accountId) =>
      queued(async () => {
        for (const record of await backend.all(accountId)) await backend.remove(record.id);
        emit({ type: "cleared", accountId });
      }),
  };
}
