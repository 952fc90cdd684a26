// The propose operation behind the host method `proposals.propose`: every check of a proposal in
// order, idempotency by key and content, the checks against the snapshot the agent read, the
// catalogue captured into the proposal, and the answer the agent gets. Nothing in a project
// changes here: the proposal waits in the inbox for the user.
import { buildAgentProjectBundle, type AgentProject } from "../agentBatch/apply";
import { batchError, mintBatchIds, validateAgentBatch, type AgentBatchError, type RefKind, type ValidatedBatch } from "../agentBatch/schema";
import { hashText, randomHex } from "./agentCrypto";
import type { ListedConsent } from "./consents";
import { HostError } from "./hostError";
import type { ProposeRequest } from "./hostApi";
import { agentLimits, type AgentLimits } from "./limits";
import { captureBatchCatalogue, catalogueText, type ProposalCatalogue } from "./proposalCatalogue";
import { canonicalJson, type EffectCounts, type Proposal, type ProposalInbox, type ReadSet } from "./proposalInbox";
import type { ProjectSnapshot } from "./snapshot";

const IDEMPOTENCY_KEY = /^[A-Za-z0-9_.:-]{8,64}$/;

export type ProposeResult =
  | { ok: true; proposalId: string; state: string; duplicate: boolean; effects: EffectCounts }
  | AgentBatchError;

/** The counts a batch's ops announce. */
export function countBatchEffects(batch: ValidatedBatch): EffectCounts {
  const effects = { devicesAdded: 0, connectionsAdded: 0, devicesChanged: 0, connectionsChanged: 0, zonesAdded: 0, racksAdded: 0, floorsAdded: 0 };
  for (const op of batch.ops) {
    if (op.op === "addDevice") effects.devicesAdded += 1;
    else if (op.op === "addConnection") effects.connectionsAdded += 1;
    else if (op.op === "setConnectionFields") effects.connectionsChanged += 1;
    else if (op.op === "createZone") effects.zonesAdded += 1;
    else if (op.op === "createRack") effects.racksAdded += 1;
    else if (op.op === "createFloor") effects.floorsAdded += 1;
    else effects.devicesChanged += 1;
  }
  return effects;
}

const SIGNED_LISTS = ["devices", "cables", "zones", "racks", "floors", "rackAccessories", "kitInstances"] as const;

/** What the agent read of a project, as one hash: the approval requires the same one. */
export function readSetSignature(snapshot: ProjectSnapshot): Promise<string> {
  const lists: Record<string, unknown> = {};
  for (const kind of SIGNED_LISTS) {
    const list = snapshot.lists[kind];
    lists[kind] = { items: list.items, truncated: list.truncated, omitted: list.omitted };
  }
  return hashText(canonicalJson(lists));
}

export async function buildReadSet(snapshot: ProjectSnapshot): Promise<ReadSet> {
  return {
    source: snapshot.source,
    cloudRevision: snapshot.summary.cloudRevision,
    asOf: snapshot.summary.asOf,
    counts: { ...snapshot.summary.counts },
    signature: await readSetSignature(snapshot),
  };
}

/** A value an agent read as its `expect` names it: texts trimmed, empty and absent as null. */
const read = (value: unknown): unknown => {
  if (typeof value === "string") {
    const text = value.trim();
    return text === "" ? null : text;
  }
  return value ?? null;
};

/** The batch checked against the snapshot the agent read; null when it passes. */
export function checkAgainstSnapshot(batch: ValidatedBatch, snapshot: ProjectSnapshot, capturedTypes: Readonly<Record<string, { composite: boolean; ports: readonly { id: string }[] }>>): AgentBatchError | null {
  for (const kind of ["devices", "cables", "zones", "racks"] as const) {
    const list = snapshot.lists[kind];
    if (list.truncated || list.omitted > 0) return batchError("snapshot_incomplete", null, kind);
  }
  const refs = new Map<string, { kind: RefKind; ports: readonly string[] | null }>();
  const zones = snapshot.lists.zones.byId;
  for (let index = 0; index < batch.ops.length; index += 1) {
    const op = batch.ops[index]!;
    const fail = (code: string, path: string | null) => batchError(code, index, path);
    const device = (ref: { ref: string } | { id: string }) => {
      if ("ref" in ref) {
        const bound = refs.get(ref.ref);
        return bound?.kind === "device" ? { record: null, ports: bound.ports } : null;
      }
      const record = snapshot.lists.devices.byId.get(ref.id);
      return record === undefined ? null : { record, ports: record.ports.items.map((port) => port.id) };
    };
    switch (op.op) {
      case "addDevice": {
        const type = Object.hasOwn(capturedTypes, op.typeId) ? capturedTypes[op.typeId] : undefined;
        if (type === undefined) return fail("type_unresolved", "typeId");
        if (type.composite) return fail("type_not_supported", "typeId");
        if (typeof op.zoneId === "string" && !zones.has(op.zoneId)) return fail("zone_missing", "zoneId");
        refs.set(op.ref, { kind: "device", ports: type.ports.map((port) => port.id) });
        break;
      }
      case "renameDevice": {
        const found = device(op.device);
        if (found === null) return fail("device_missing", "device");
        if (op.expect && found.record && read(found.record.label) !== read(op.expect.label)) return fail("stale", "expect.label");
        break;
      }
      case "setDeviceZone": {
        const found = device(op.device);
        if (found === null) return fail("device_missing", "device");
        if (op.expect && found.record && found.record.zoneId !== op.expect.zoneId) return fail("stale", "expect.zoneId");
        if (typeof op.zoneId === "string" && !zones.has(op.zoneId)) return fail("zone_missing", "zoneId");
        break;
      }
      case "setRackSlot": {
        const found = device(op.device);
        if (found === null) return fail("device_missing", "device");
        if (op.expect && found.record && (found.record.rack.rackId !== op.expect.rackId || found.record.rack.position !== op.expect.rackPosition)) {
          return fail("stale", "expect");
        }
        if (typeof op.rackId === "string" && !snapshot.lists.racks.byId.has(op.rackId)) return fail("rack_missing", "rackId");
        break;
      }
      case "addConnection": {
        for (const side of ["from", "to"] as const) {
          const found = device(op[side].device);
          if (found === null) return fail("device_missing", `${side}.device`);
          if (found.ports !== null && !found.ports.includes(op[side].port)) return fail("port_missing", `${side}.port`);
        }
        refs.set(op.ref, { kind: "connection", ports: null });
        break;
      }
      case "setConnectionFields": {
        if ("ref" in op.connection) {
          if (refs.get(op.connection.ref)?.kind !== "connection") return fail("connection_missing", "connection");
          break;
        }
        const cable = snapshot.lists.cables.byId.get(op.connection.id);
        if (cable === undefined) return fail("connection_missing", "connection");
        for (const [name, expected] of Object.entries(op.expect ?? {})) {
          if (read((cable as unknown as Record<string, unknown>)[name]) !== read(expected)) return fail("stale", `expect.${name}`);
        }
        break;
      }
      default:
        return fail("unknown_op", null);
    }
  }
  return null;
}

/** Whether the consent still covers the proposal: alive, the account's, with the right capability and project. */
export function proposalAuthorised(proposal: Pick<Proposal, "accountId" | "kind" | "target">, consent: ListedConsent | null | undefined, now: number): boolean {
  if (!consent || consent.accountId !== proposal.accountId || now >= consent.expiresAt) return false;
  if (proposal.kind === "new") return consent.capabilities.proposeNewProject === true;
  if (consent.capabilities.proposeExisting !== true) return false;
  if (consent.scope === "all") return true;
  const target = proposal.target as { localId?: string | null; cloudId?: string | null };
  return consent.projects.some((pair) => (pair.localId ?? null) === (target.localId ?? null) && (pair.cloudId ?? null) === (target.cloudId ?? null));
}

export interface ProposalServiceOptions {
  inbox: ProposalInbox;
  catalogue: ProposalCatalogue;
  emptyBundle: () => AgentProject & { titleBlock?: unknown };
  limits?: Partial<AgentLimits>;
  mintId?: (kind: RefKind, ref: string) => string;
}

export function createProposalService(options: ProposalServiceOptions): { propose(request: ProposeRequest): Promise<ProposeResult> } {
  const { inbox, catalogue } = options;
  const limits = agentLimits(options.limits);
  const mintId = options.mintId ?? ((kind: RefKind) => `${kind.slice(0, 3)}_${randomHex(8)}`);

  async function propose({ write, isCurrent, idempotencyKey, target, ops, note }: ProposeRequest): Promise<ProposeResult> {
    if (typeof idempotencyKey !== "string" || !IDEMPOTENCY_KEY.test(idempotencyKey)) return batchError("bad_idempotency_key", null, "idempotencyKey");
    let normalisedNote: string | null = null;
    if (note !== undefined && note !== null) {
      if (typeof note !== "string") return batchError("bad_note", null, "note");
      const trimmed = note.trim();
      if (trimmed.length > limits.proposalNoteMax || /[\u0000-\u0008\u000b-\u001f\u007f]/.test(trimmed)) return batchError("bad_note", null, "note");
      normalisedNote = trimmed === "" ? null : trimmed;
    }
    const isNew = target.kind === "new";
    const validated = validateAgentBatch({ ops }, { allowCreation: isNew });
    if (!validated.ok) return validated;
    const batch = validated.batch;
    const pair = target.kind === "existing" ? { localId: target.pair.localId, cloudId: target.pair.cloudId } : null;
    const payloadHash = await hashText(canonicalJson({ target: pair === null ? { newProject: target.name } : { project: pair }, batch, note: normalisedNote }));
    const scopeKey = JSON.stringify([write.accountId, write.consentId, pair === null ? "new" : [pair.localId, pair.cloudId], idempotencyKey]);
    if (!isCurrent()) throw new HostError("unauthorized");
    const repeat = (record: Proposal): ProposeResult => ({ ok: true, proposalId: record.id, state: record.state, duplicate: true, effects: record.effects });
    const earlier = await inbox.lookup(write.accountId, scopeKey);
    if (earlier !== null) return earlier.payloadHash === payloadHash ? repeat(earlier) : batchError("idempotency_key_reused", null, "idempotencyKey");
    const captured = captureBatchCatalogue(catalogue, batch);
    let readSet: ReadSet | null = null;
    if (target.kind === "existing") {
      const snapshot = await target.loadSnapshot();
      if (!isCurrent()) throw new HostError("unauthorized");
      const refused = checkAgainstSnapshot(batch, snapshot, captured.types);
      if (refused !== null) return refused;
      readSet = await buildReadSet(snapshot);
    }
    const ids = mintBatchIds(batch, mintId);
    if (target.kind === "new") {
      const built = buildAgentProjectBundle(options.emptyBundle(), target.name, captured, batch, ids);
      if (!built.ok) return built;
    }
    if (!isCurrent()) throw new HostError("unauthorized");
    const catalogueHash = await hashText(catalogueText(captured));
    const outcome = await inbox.submit(
      {
        v: 1,
        accountId: write.accountId,
        consentId: write.consentId,
        clientLabel: write.clientLabel,
        kind: isNew ? "new" : "existing",
        scopeKey,
        idempotencyKey,
        payloadHash,
        catalogueHash,
        target: target.kind === "new" ? { name: target.name } : { localId: target.pair.localId, cloudId: target.pair.cloudId, name: target.name, readSet: readSet as ReadSet },
        batch,
        ids,
        note: normalisedNote,
        effects: countBatchEffects(batch),
      },
      isCurrent,
    );
    switch (outcome.status) {
      case "created":
        return { ok: true, proposalId: outcome.record.id, state: outcome.record.state, duplicate: false, effects: outcome.record.effects };
      case "replayed":
        return repeat(outcome.record);
      case "key_reuse":
        return batchError("idempotency_key_reused", null, "idempotencyKey");
      case "full":
        throw new HostError("limit_exceeded");
      default:
        throw new HostError("unauthorized");
    }
  }

  return { propose };
}
