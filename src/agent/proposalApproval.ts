// Approval of stored proposals: whether a proposal still applies, the preview the user approves,
// and the approval itself (one APPLY_AGENT_BATCH action into the editor that has the project open,
// or a new local project), and rejection. Every await is followed by the checks that matter after
// it (the authority's generation, the account, the editor gate, the base and the catalogue), and
// an approval never leaves a record in `applying`: the applied marker decides.
import {
  agentBatchBase,
  applyAgentOps,
  buildAgentProjectBundle,
  sameAgentBatchBase,
  type AgentProject,
  type AppliedBatch,
  type BatchCatalogue,
  type BatchEffects,
  type BatchStep,
} from "../agentBatch/apply";
import type { Proposal, ProposalInbox, ProposalPatch, ProposalState } from "./proposalInbox";
import { canonicalJson, InboxError } from "./proposalInbox";
import { hashText } from "./agentCrypto";
import type { ListedConsent } from "./consents";
import type { EditorHandle } from "./editorRegistry";
import { agentLimits, type AgentLimits } from "./limits";
import { captureBatchCatalogue, catalogueText, type ProposalCatalogue } from "./proposalCatalogue";
import { proposalAuthorised, readSetSignature } from "./proposalService";
import { buildProjectSnapshot } from "./snapshot";

export interface ProposalPreview {
  kind: "new" | "existing";
  name: string | null;
  counts: Omit<BatchEffects, "steps">;
  steps: readonly BatchStep[];
  hash: string;
}

export type ApprovalOutcome =
  | { status: "ready"; preview: ProposalPreview }
  | { status: "changed"; preview: ProposalPreview }
  | { status: "applied"; record: Proposal; warning?: "differs" }
  | { status: "rejected" }
  | { status: "pending"; reason: string }
  | { status: "conflict"; reason: string; detail?: string }
  | { status: "revoked"; reason: string }
  | { status: "stale"; state: ProposalState | null }
  | { status: "busy" }
  | { status: "unavailable"; reason: string };

type Stop = Extract<ApprovalOutcome, { status: "pending" | "conflict" | "revoked" | "stale" | "unavailable" }>;

export interface CloudAccessAnswer {
  status: "ok" | "denied" | "unavailable";
  userId?: string;
  canEdit?: boolean;
}

export interface HydrationView {
  projectId: string | null;
  generation: number;
  providerId: string | null;
}

/** The open project as the approval reaches it. */
export interface ProposalEditor {
  current(): EditorHandle | null;
  hydration(): HydrationView;
  persistBlockReason(projectId: string): string | null;
  /** Null with nothing open; a cloud id of undefined when the sync session is another project's. */
  currentPair(): { localId: string | null; cloudId: string | null | undefined } | null;
  cloudLink(localId: string): Promise<string | null | undefined> | string | null | undefined;
  verifyCloudAccess(cloudId: string): Promise<CloudAccessAnswer>;
  stores(): { zones: readonly Record<string, unknown>[]; floors: readonly Record<string, unknown>[]; racks: readonly Record<string, unknown>[] };
  buildBundle(state: unknown): unknown;
  liveLookup(typeId: string): unknown;
}

export interface ProposalProjectStore {
  createProject(name: string, bundle: never, options: { id: string; guard: () => boolean; agentProposalId: string }): Promise<string>;
  mintId(): string;
  getMeta(id: string): Promise<{ agentProposalId?: unknown } | undefined>;
  loadBundle(id: string): Promise<unknown>;
}

export interface ApprovalControllerOptions {
  inbox: ProposalInbox;
  catalogue: ProposalCatalogue;
  emptyBundle: () => AgentProject & { titleBlock?: unknown };
  limits?: Partial<AgentLimits>;
  getOwner: () => string | null;
  consents: { list(accountId: string): Promise<readonly ListedConsent[]> };
  authority: { readonly generation: number };
  now?: () => number;
  whenReady?: () => Promise<unknown>;
  store: ProposalProjectStore;
  editor: ProposalEditor;
}

export interface ApprovalController {
  preview(accountId: string, proposalId: string): Promise<ApprovalOutcome>;
  approve(accountId: string, proposalId: string, previewHash: unknown): Promise<ApprovalOutcome>;
  reject(accountId: string, proposalId: string): Promise<ApprovalOutcome>;
  wasApplied(record: Proposal): Promise<boolean | null>;
}

// ---- page-wide state --------------------------------------------------------------------------

const running = new Set<string>();
const runningKey = (accountId: string, id: string) => `${accountId}:${id}`;

/** Whether an approval of this record runs now (the reconciliation leaves it alone). */
export function isApprovalRunning(record: Pick<Proposal, "accountId" | "id">): boolean {
  return running.has(runningKey(record.accountId, record.id));
}

let active: ApprovalController | null = null;

export function setActiveApproval(controller: ApprovalController | null): void {
  active = controller;
}

export function getActiveApproval(): ApprovalController | null {
  return active;
}

/** The state or bundle records that this proposal was applied to it. */
export function hasAgentProposalMarker(stateOrBundle: unknown, proposalId: string): boolean {
  const events = (stateOrBundle as { auditEvents?: unknown } | null)?.auditEvents;
  if (!Array.isArray(events)) return false;
  return events.some((event: unknown) => {
    if (typeof event !== "object" || event === null) return false;
    const { type, meta } = event as { type?: unknown; meta?: { proposalId?: unknown } | null };
    return type === "agent_proposal_applied" && meta?.proposalId === proposalId;
  });
}

/** One attempt of a state change: the new record, or the outcome that says why not. */
async function tryMove(inbox: ProposalInbox, accountId: string, id: string, from: ProposalState, to: ProposalState): Promise<ApprovalOutcome> {
  try {
    await inbox.transition(accountId, id, from, to);
    return { status: "rejected" };
  } catch (error) {
    if (!(error instanceof InboxError)) throw error;
    const record = await inbox.get(accountId, id).catch(() => null);
    return { status: "stale", state: record?.state ?? null };
  }
}

/** Rejection: it works with the agent host off; an approval under way answers `busy`. */
export async function rejectProposal(deps: { inbox: ProposalInbox; getOwner: () => string | null }, accountId: string, proposalId: string): Promise<ApprovalOutcome> {
  if (deps.getOwner() !== accountId) return { status: "unavailable", reason: "account" };
  const record = await deps.inbox.get(accountId, proposalId);
  if (record === null) return { status: "stale", state: null };
  if (running.has(runningKey(accountId, proposalId)) || record.state === "applying") return { status: "busy" };
  return tryMove(deps.inbox, accountId, proposalId, record.state, "rejected");
}

// ---- the controller ---------------------------------------------------------------------------

const macrotask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

interface Begun {
  record: Proposal;
  consent: ListedConsent;
  generation: number;
}

interface Gate {
  handle: EditorHandle;
  hydration: HydrationView;
}

interface PreparedNew {
  kind: "new";
  bundle: unknown;
  key: string;
  preview: ProposalPreview;
}

interface PreparedExisting {
  kind: "existing";
  gate: Gate;
  base: unknown;
  catalogue: BatchCatalogue;
  applied: AppliedBatch;
  preview: ProposalPreview;
}

const isStop = (value: unknown): value is Stop => typeof value === "object" && value !== null && "status" in value;

const existingTarget = (record: Proposal) => record.target as { localId?: string | null; cloudId?: string | null; name?: string | null; readSet?: { signature?: unknown } };

export function createApprovalController(options: ApprovalControllerOptions): ApprovalController {
  const { inbox, catalogue, store, editor, getOwner, authority } = options;
  const limits = agentLimits(options.limits);
  const now = options.now ?? Date.now;
  const whenReady = options.whenReady ?? (() => Promise.resolve());

  // Up to three attempts; an InboxError ends them at once.
  async function step(accountId: string, id: string, from: ProposalState, to: ProposalState, patch: ProposalPatch = {}): Promise<Proposal | null> {
    for (let attempt = 0; attempt < 3; attempt += 1) {
      try {
        return await inbox.transition(accountId, id, from, to, patch);
      } catch (error) {
        if (error instanceof InboxError) return null;
      }
    }
    return null;
  }

  async function preview(record: Proposal, effects: BatchEffects): Promise<ProposalPreview> {
    const { steps, ...counts } = effects;
    const name = typeof record.target.name === "string" ? record.target.name : null;
    const hash = await hashText(canonicalJson({ kind: record.kind, name, counts, steps }));
    return { kind: record.kind, name, counts, steps, hash };
  }

  async function begin(accountId: string, id: string): Promise<Begun | Stop> {
    await whenReady().catch(() => undefined);
    if (getOwner() !== accountId) return { status: "unavailable", reason: "account" };
    const generation = authority.generation;
    const record = await inbox.get(accountId, id);
    if (record === null || record.state !== "pending") return { status: "stale", state: record?.state ?? null };
    const consent = (await options.consents.list(accountId)).find((entry) => entry.consentId === record.consentId);
    if (consent === undefined || !proposalAuthorised(record, consent, now())) {
      await step(accountId, id, "pending", "revoked", { reason: "consent" });
      return { status: "revoked", reason: "consent" };
    }
    return { record, consent, generation };
  }

  async function cloudLinkOf(localId: string): Promise<string | null | undefined> {
    try {
      return await editor.cloudLink(localId);
    } catch {
      return undefined;
    }
  }

  function gate(record: Proposal, link: string | null | undefined): Gate | Stop {
    const target = existingTarget(record);
    const localId = target.localId ?? null;
    if (localId === null) return { status: "pending", reason: "unsupported_target" };
    const handle = editor.current();
    const hydration = editor.hydration();
    if (handle === null || hydration.projectId !== localId) return { status: "pending", reason: "not_open" };
    if (hydration.providerId === null || hydration.providerId !== handle.providerId || editor.persistBlockReason(localId) !== null) return { status: "pending", reason: "not_hydrated" };
    const pair = editor.currentPair();
    if (pair === null) return { status: "pending", reason: "not_hydrated" };
    const cloudId = pair.cloudId === undefined ? link : pair.cloudId;
    if (cloudId === undefined) return { status: "pending", reason: "not_ready" };
    if (pair.localId !== localId || (cloudId ?? null) !== (target.cloudId ?? null)) return { status: "revoked", reason: "mapping_changed" };
    if (!handle.canEdit()) return { status: "pending", reason: "read_only" };
    return { handle, hydration };
  }

  /** The catalogue an existing project's batch is applied with: the captured types and the open project's lists. */
  function approvalCatalogue(record: Proposal, state: AgentProject): BatchCatalogue {
    const typeIds = new Set<string>();
    for (const device of state.devices) if (typeof device.typeId === "string") typeIds.add(device.typeId);
    const captured = captureBatchCatalogue(catalogue, record.batch, [...typeIds]);
    const lists = editor.stores();
    const pick = (record: Record<string, unknown>, keys: readonly string[]) => {
      const picked: Record<string, unknown> = {};
      for (const key of keys) if (record[key] !== undefined) picked[key] = record[key];
      return picked;
    };
    // The cable numbering reads a zone's floor, code, prefix and start number, a floor's code.
    return {
      ...captured,
      zones: lists.zones.map((zone) => pick(zone, ["id", "name", "floor", "code", "cablePrefix", "cableStartNumber"])) as unknown as BatchCatalogue["zones"],
      floors: lists.floors.map((floor) => pick(floor, ["id", "name", "code"])) as unknown as BatchCatalogue["floors"],
      racks: lists.racks.map((rack) => pick(rack, ["id", "name", "totalU"])) as unknown as BatchCatalogue["racks"],
    };
  }

  async function prepareNew(record: Proposal): Promise<PreparedNew | Stop> {
    const captured = captureBatchCatalogue(catalogue, record.batch);
    const key = catalogueText(captured);
    if ((await hashText(key)) !== record.catalogueHash) return { status: "conflict", reason: "catalogue_changed" };
    const built = buildAgentProjectBundle(options.emptyBundle(), record.target.name, captured, record.batch, record.ids);
    if (!built.ok) return { status: "conflict", reason: "not_buildable", detail: built.error.code };
    return { kind: "new", bundle: built.bundle, key, preview: await preview(record, built.effects) };
  }

  async function prepareExisting(record: Proposal): Promise<PreparedExisting | Stop> {
    const target = existingTarget(record);
    const link = typeof target.localId === "string" ? await cloudLinkOf(target.localId) : undefined;
    const held = gate(record, link);
    if (isStop(held)) return held;
    const s0 = held.handle.readState() as AgentProject;
    const signature = target.readSet?.signature;
    if (typeof signature !== "string") return { status: "conflict", reason: "no_proof" };
    let current: string;
    try {
      const snapshot = buildProjectSnapshot({ bundle: editor.buildBundle(s0), source: "local" }, { limits, liveLookup: (id) => editor.liveLookup(id) });
      current = await readSetSignature(snapshot);
    } catch {
      return { status: "pending", reason: "not_hydrated" };
    }
    if (current !== signature) return { status: "conflict", reason: "changed" };
    const batchCatalogue = approvalCatalogue(record, s0);
    const applied = applyAgentOps(s0, batchCatalogue, record.batch, record.ids);
    if (!applied.ok) return { status: "conflict", reason: "changed", detail: applied.error.code };
    return { kind: "existing", gate: held, base: agentBatchBase(s0), catalogue: batchCatalogue, applied, preview: await preview(record, applied.effects) };
  }

  async function prepare(record: Proposal): Promise<PreparedNew | PreparedExisting | Stop> {
    return record.kind === "new" ? prepareNew(record) : prepareExisting(record);
  }

  /** A failed prepare: pending answers as it is; conflict and revoked move the record first. */
  async function stopped(begun: Begun, stop: Stop): Promise<ApprovalOutcome> {
    if (stop.status === "conflict" || stop.status === "revoked") {
      const patch: ProposalPatch = { reason: stop.reason };
      if (stop.status === "conflict" && stop.detail !== undefined) patch.detail = stop.detail;
      await step(begun.record.accountId, begun.record.id, "pending", stop.status, patch);
      return { status: stop.status, reason: stop.reason };
    }
    return stop;
  }

  const authorityHolds = (begun: Begun) => authority.generation === begun.generation && getOwner() === begun.record.accountId && now() < begun.consent.expiresAt;

  async function approveNew(begun: Begun, prepared: PreparedNew): Promise<ApprovalOutcome> {
    const { record } = begun;
    const localId = record.plannedLocalId ?? store.mintId();
    const moving = await step(record.accountId, record.id, "pending", "applying", { plannedLocalId: localId });
    if (moving === null) return { status: "stale", state: (await inbox.get(record.accountId, record.id).catch(() => null))?.state ?? null };
    const catalogueHolds = () => catalogueText(captureBatchCatalogue(catalogue, record.batch)) === prepared.key;
    const applied = async (): Promise<ApprovalOutcome> => {
      const patch: ProposalPatch = { createdLocalId: localId, appliedLevel: "local", appliedAt: now() };
      const done = await step(record.accountId, record.id, "applying", "applied", patch);
      return { status: "applied", record: done ?? { ...moving, ...patch, state: "applied" } };
    };
    const back = async (to: ProposalState, reason: string): Promise<ApprovalOutcome> => {
      await step(record.accountId, record.id, "applying", to, { reason });
      return { status: to, reason } as ApprovalOutcome;
    };
    try {
      await store.createProject(String(record.target.name), prepared.bundle as never, {
        id: localId,
        guard: () => authorityHolds(begun) && catalogueHolds(),
        agentProposalId: record.id,
      });
      return await applied();
    } catch (error) {
      const meta = await Promise.resolve()
        .then(() => store.getMeta(localId))
        .catch(() => undefined);
      if (meta?.agentProposalId === record.id) return applied();
      const code = (error as { code?: unknown } | null)?.code;
      if (code === "aborted") {
        if (!authorityHolds(begun)) return back("revoked", "authority");
        if (!catalogueHolds()) return back("conflict", "catalogue_changed");
        return back("pending", "busy");
      }
      if (code === "id_taken") return back("conflict", "id_taken");
      return back("pending", "storage");
    }
  }

  /** Whether the state holds, for every touched record, the one the preview's run made. */
  function sameAsPrepared(state: AgentProject, applied: AppliedBatch): boolean {
    const pairs: [readonly { id: string }[], readonly { id: string }[], readonly string[]][] = [
      [state.devices, applied.devices, applied.touched.devices],
      [state.connections, applied.connections, applied.touched.connections],
    ];
    return pairs.every(([now, prepared, ids]) =>
      ids.every((id) => {
        const found = now.find((entry) => entry.id === id);
        const expected = prepared.find((entry) => entry.id === id);
        return found !== undefined && canonicalJson(found) === canonicalJson(expected);
      }),
    );
  }

  type ApplyResult = { status: "applied"; equal: boolean } | Stop;

  async function applySteps(begun: Begun, prepared: PreparedExisting): Promise<ApplyResult> {
    const { record, consent } = begun;
    const target = existingTarget(record);
    if (typeof target.cloudId === "string") {
      let access: CloudAccessAnswer;
      try {
        access = await editor.verifyCloudAccess(target.cloudId);
      } catch {
        access = { status: "unavailable" };
      }
      if (access.status === "unavailable") return { status: "pending", reason: "cloud_unavailable" };
      if (access.status !== "ok" || access.userId !== record.accountId || access.canEdit !== true) return { status: "revoked", reason: "cloud_denied" };
    }
    const link = await cloudLinkOf(target.localId as string);
    if (!authorityHolds(begun)) return { status: "revoked", reason: "authority" };
    const held = gate(record, link);
    if (isStop(held)) return held;
    const before = prepared.gate;
    if (held.handle.providerId !== before.handle.providerId || held.hydration.generation !== before.hydration.generation || held.hydration.providerId !== before.hydration.providerId) {
      return { status: "pending", reason: "moved" };
    }
    held.handle.flush();
    const state = held.handle.readState() as AgentProject;
    if (!sameAgentBatchBase(state, prepared.base) || canonicalJson(approvalCatalogue(record, state)) !== canonicalJson(prepared.catalogue)) {
      return { status: "pending", reason: "moved" };
    }
    let next: unknown;
    try {
      next = held.handle.dispatch({
        type: "APPLY_AGENT_BATCH",
        batch: record.batch,
        ids: record.ids,
        catalogue: prepared.catalogue,
        base: prepared.base,
        proposalId: record.id,
        agentClient: consent.clientLabel,
      });
    } catch {
      next = undefined;
    }
    let after: unknown = next ?? readEditorState();
    if (!hasAgentProposalMarker(after, record.id)) {
      await macrotask();
      after = readEditorState();
    }
    if (after === undefined) return { status: "conflict", reason: "unknown" };
    if (!hasAgentProposalMarker(after, record.id)) return { status: "pending", reason: "not_applied" };
    return { status: "applied", equal: sameAsPrepared(after as AgentProject, prepared.applied) };
  }

  /** The open editor's state, or undefined when it cannot be read. */
  function readEditorState(): unknown {
    try {
      return editor.current()?.readState();
    } catch {
      return undefined;
    }
  }

  async function approveExisting(begun: Begun, prepared: PreparedExisting): Promise<ApprovalOutcome> {
    const { record } = begun;
    const moving = await step(record.accountId, record.id, "pending", "applying", { startedAt: now() });
    if (moving === null) return { status: "stale", state: (await inbox.get(record.accountId, record.id).catch(() => null))?.state ?? null };
    let result: ApplyResult;
    try {
      result = await applySteps(begun, prepared);
    } catch {
      const state = readEditorState();
      result =
        state === undefined
          ? { status: "conflict", reason: "unknown" }
          : hasAgentProposalMarker(state, record.id)
            ? { status: "applied", equal: false }
            : { status: "pending", reason: "not_applied" };
    }
    if (result.status === "applied") {
      const patch: ProposalPatch = { appliedLevel: "memory", appliedAt: now(), ...(result.equal ? {} : { warning: "differs" as const }) };
      const done = await step(record.accountId, record.id, "applying", "applied", patch);
      return { status: "applied", record: done ?? { ...moving, ...patch, state: "applied" }, ...(result.equal ? {} : { warning: "differs" as const }) };
    }
    if (result.status === "pending" || result.status === "conflict" || result.status === "revoked") {
      const patch: ProposalPatch = { reason: result.reason };
      if (result.status === "conflict" && result.detail !== undefined) patch.detail = result.detail;
      await step(record.accountId, record.id, "applying", result.status, patch);
      return { status: result.status, reason: result.reason };
    }
    // Stale and unavailable do not come out of the apply steps; settle the record as pending.
    await step(record.accountId, record.id, "applying", "pending", {});
    return result;
  }

  return {
    async preview(accountId, proposalId) {
      const begun = await begin(accountId, proposalId);
      if (isStop(begun)) return begun;
      const prepared = await prepare(begun.record);
      if (isStop(prepared)) return stopped(begun, prepared);
      return { status: "ready", preview: prepared.preview };
    },

    async approve(accountId, proposalId, previewHash) {
      const key = runningKey(accountId, proposalId);
      if (running.has(key)) return { status: "busy" };
      running.add(key);
      try {
        const begun = await begin(accountId, proposalId);
        if (isStop(begun)) return begun;
        const prepared = await prepare(begun.record);
        if (isStop(prepared)) return await stopped(begun, prepared);
        if (typeof previewHash !== "string" || previewHash !== prepared.preview.hash) return { status: "changed", preview: prepared.preview };
        return prepared.kind === "new" ? await approveNew(begun, prepared) : await approveExisting(begun, prepared);
      } finally {
        running.delete(key);
      }
    },

    reject: (accountId, proposalId) => rejectProposal({ inbox, getOwner }, accountId, proposalId),

    async wasApplied(record) {
      if (getOwner() !== record.accountId) return null;
      if (record.kind === "new") {
        if (typeof record.plannedLocalId !== "string") return false;
        const meta = await store.getMeta(record.plannedLocalId);
        return meta?.agentProposalId === record.id;
      }
      const localId = existingTarget(record).localId;
      if (typeof localId !== "string") return null;
      const handle = editor.current();
      const hydration = editor.hydration();
      if (handle !== null && hydration.projectId === localId && hydration.providerId === handle.providerId) {
        return hasAgentProposalMarker(handle.readState(), record.id);
      }
      const bundle = await store.loadBundle(localId);
      return bundle === null || bundle === undefined ? null : hasAgentProposalMarker(bundle, record.id);
    },
  };
}
