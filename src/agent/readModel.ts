// Which projects an execute may see, and each one read once from the best source: the open editor
// (unsaved edits included), the local store, or the cloud with the user's own session. Every wait
// is followed by a check that the grant still holds; snapshot reads of the whole host run one at a
// time; at the end the cloud projects the run listed are checked again, so an answer built from
// data the user can no longer reach is thrown away.
import type { AgentTicket, ProjectHandle } from "./authority";
import type { AgentBudget, ExecuteBudget } from "./budget";
import { cloudToHostError, type CloudProjectReader } from "./cloudReader";
import type { ConsentCapabilities } from "./consents";
import { HostError } from "./hostError";
import type { AgentLimits } from "./limits";
import type { OpenRead } from "./openProject";
import { isProjectId, type ProjectPair } from "./projectPairs";
import { WRITE_METHODS } from "./hostMethods";
import { buildProjectSnapshot, type ProjectSnapshot, type ProjectSource, type SnapshotInput } from "./snapshot";

export { WRITE_METHODS } from "./hostMethods";

export interface LocalAdapter {
  listAll(): Promise<{ id: unknown; cloudProjectId: string | null }[]>;
  getMeta(id: string): Promise<{ name: string | null; cloudProjectId: string | null } | null>;
  loadBundle(id: string): Promise<{ bundle: unknown; updatedAt: number } | null>;
}

export interface ListedProject {
  readonly ref: string;
  readonly name: string | null;
  readonly source: ProjectSource;
  readonly available: boolean;
}

export interface ReadProvider {
  list(): Promise<readonly ListedProject[]>;
  snapshot(ref: string): Promise<ProjectSnapshot>;
}

export interface RunWrite {
  readonly accountId: string;
  readonly consentId: string;
  readonly clientLabel: string;
  readonly capabilities: ConsentCapabilities;
  /** The pair of a listed, available project reference, else null. */
  pairOf(ref: string): ProjectPair | null;
  /** Charges one proposal to the budget. */
  charge(): void;
}

export interface RunContext {
  isCurrent(): boolean;
  readonly signal: AbortSignal;
  provider: ReadProvider | null;
  extraMethods?: readonly string[];
  write?: RunWrite;
  listInfo?: { truncated: boolean; omitted: number | null };
  /** The host API's cached project list of this execute. */
  refs: Promise<readonly unknown[]> | null;
  /** The host API's pinned snapshots, by project reference. */
  pins: Map<string, Promise<ProjectSnapshot>>;
}

export interface ReadRun {
  readonly ctx: RunContext;
  readonly provider: ReadProvider;
  finalize(): Promise<void>;
  dispose(): void;
}

export interface ReadModelOptions {
  authority: { noteCloudAuthError(): void; noteSessionIdentityChange(): void };
  budget: AgentBudget;
  local: LocalAdapter;
  /** Null when the page has no backend to read from: cloud projects are then unavailable. */
  cloud: CloudProjectReader | null;
  openProjectId: () => string | null;
  readOpen: (localId: string) => OpenRead;
  limits: AgentLimits;
  liveLookup: (typeId: string) => unknown;
  now?: () => number;
  writeEnabled?: boolean;
}

export interface ReadModel {
  createRun(ticket: AgentTicket): ReadRun;
  /** Snapshot bytes held by all runs of the host. */
  retainedBytes(): number;
}

interface Remembered {
  pair: ProjectPair;
  available: boolean;
}

const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function createReadModel(options: ReadModelOptions): ReadModel {
  const { authority, local, limits } = options;
  const now = options.now ?? Date.now;
  let hostRetained = 0;
  let queue: Promise<unknown> = Promise.resolve();

  function enqueue<T>(read: () => Promise<T>): Promise<T> {
    const run = queue.then(read);
    queue = run.then(
      () => undefined,
      () => undefined,
    );
    return run;
  }

  const mapError = (error: unknown) => cloudToHostError(error, () => authority.noteCloudAuthError());

  function createRun(ticket: AgentTicket): ReadRun {
    const budget: ExecuteBudget = options.budget(ticket.consent.consentId);
    const remembered = new Map<string, Remembered>();
    const verified = new Map<string, { name: string | null; cloudRevision: number | null }>();
    let disposed = false;
    let retained = 0;

    const assertCurrent = () => {
      if (disposed) throw new HostError("unauthorized");
      ticket.assertCurrent();
    };

    function cloudReader(): CloudProjectReader {
      // No backend to ask: the same as one that cannot be reached.
      if (options.cloud === null) throw new HostError("not_available");
      return options.cloud;
    }

    async function identityCheck(): Promise<CloudProjectReader> {
      const cloud = cloudReader();
      let id: string;
      try {
        id = await cloud.identity();
      } catch (error) {
        throw mapError(error);
      }
      assertCurrent();
      if (id !== ticket.accountId) {
        authority.noteSessionIdentityChange();
        throw new HostError("unauthorized");
      }
      return cloud;
    }

    // The local project must still exist for this user and still be linked to the same cloud id.
    async function linkHolds(pair: ProjectPair): Promise<boolean> {
      if (pair.localId === null) return true;
      const meta = await local.getMeta(pair.localId);
      assertCurrent();
      return meta !== null && (meta.cloudProjectId ?? null) === pair.cloudId;
    }

    async function linked(handles: readonly ProjectHandle[]): Promise<ProjectHandle[]> {
      const kept: ProjectHandle[] = [];
      for (const handle of handles) {
        if (await linkHolds(handle.pair)) kept.push(handle);
      }
      return kept;
    }

    const fatalToListing = (error: HostError) => error.code === "limit_exceeded" || error.code === "unauthorized";

    async function discover(): Promise<ProjectHandle[]> {
      const all = await local.listAll();
      assertCurrent();
      const pairs: ProjectPair[] = [];
      const seen = new Set<string>();
      for (const entry of all) {
        if (!isProjectId(entry.id)) continue;
        const pair: ProjectPair = { localId: entry.id, cloudId: isProjectId(entry.cloudProjectId) ? entry.cloudProjectId : null };
        if (seen.has(pair.localId as string)) continue;
        seen.add(pair.localId as string);
        pairs.push(pair);
      }
      let complete = false;
      try {
        const cloud = await identityCheck();
        budget.discovery();
        const found = await cloud.listIds({ signal: ticket.signal });
        assertCurrent();
        const linkedIds = new Set(pairs.map((pair) => pair.cloudId).filter((id) => id !== null));
        for (const cloudId of found.ids) {
          if (!linkedIds.has(cloudId)) pairs.push({ localId: null, cloudId });
        }
        complete = found.complete;
      } catch (error) {
        const mapped = mapError(error);
        if (fatalToListing(mapped)) throw mapped;
        complete = false;
      }
      pairs.sort((a, b) => {
        if (a.localId !== null && b.localId !== null) return byCodeUnits(a.localId, b.localId);
        if (a.localId !== null) return -1;
        if (b.localId !== null) return 1;
        return byCodeUnits(a.cloudId ?? "", b.cloudId ?? "");
      });
      const kept = pairs.slice(0, limits.projectRefsMax);
      const dropped = pairs.length - kept.length;
      ctx.listInfo = { truncated: !complete || dropped > 0, omitted: complete ? dropped : null };
      const handles: ProjectHandle[] = [];
      for (const pair of kept) handles.push({ ref: await ticket.refOf(pair), pair });
      assertCurrent();
      return linked(handles);
    }

    async function verify(handles: readonly ProjectHandle[]): Promise<void> {
      const ids = [...new Set(handles.map((handle) => handle.pair.cloudId).filter((id): id is string => id !== null))];
      if (ids.length === 0) return;
      try {
        const cloud = await identityCheck();
        budget.checks(2 * ids.length);
        const checks = await cloud.checkMany(ids, { signal: ticket.signal });
        assertCurrent();
        for (const [id, check] of checks) {
          if (check.schemaSupported) verified.set(id, { name: check.name, cloudRevision: check.cloudRevision });
        }
      } catch (error) {
        const mapped = mapError(error);
        if (fatalToListing(mapped)) throw mapped;
      }
    }

    async function list(): Promise<readonly ListedProject[]> {
      assertCurrent();
      let handles: ProjectHandle[];
      if (ticket.scope === "selected") {
        handles = await linked(ticket.refs);
        ctx.listInfo = { truncated: false, omitted: 0 };
      } else {
        handles = await discover();
      }
      await verify(handles);
      const openId = options.openProjectId();
      const listed: ListedProject[] = [];
      remembered.clear();
      for (const { ref, pair } of handles) {
        let entry: ListedProject;
        if (pair.cloudId !== null) {
          const check = verified.get(pair.cloudId);
          const source: ProjectSource = pair.localId !== null && pair.localId === openId ? "open" : "cloud";
          entry = { ref, name: check?.name ?? null, source, available: check !== undefined };
        } else {
          const localId = pair.localId as string;
          const meta = await local.getMeta(localId);
          assertCurrent();
          entry = { ref, name: meta?.name ?? null, source: localId === openId ? "open" : "local", available: meta !== null };
        }
        remembered.set(ref, { pair, available: entry.available });
        listed.push(Object.freeze(entry));
      }
      return Object.freeze(listed);
    }

    function project(input: SnapshotInput, chargeBytes: boolean): ProjectSnapshot {
      let counted = 0;
      try {
        return buildProjectSnapshot(input, {
          limits,
          liveLookup: options.liveLookup,
          onBytes(bytes) {
            if (disposed) throw new HostError("unauthorized");
            counted += bytes;
            retained += bytes;
            hostRetained += bytes;
            if (retained > limits.retainedBytesPerExecute || hostRetained > limits.retainedBytesHost) throw new HostError("limit_exceeded");
            if (chargeBytes) budget.bytes(bytes);
          },
        });
      } catch (error) {
        retained -= counted;
        hostRetained -= counted;
        throw error;
      }
    }

    async function readOne(pair: ProjectPair): Promise<ProjectSnapshot> {
      if (!(await linkHolds(pair))) throw new HostError("not_available");
      if (pair.localId !== null) {
        const open = options.readOpen(pair.localId);
        if (open.status === "unavailable") throw new HostError("not_available");
        if (open.status === "ok") {
          budget.attempt();
          const observed = pair.cloudId === null ? null : (verified.get(pair.cloudId)?.cloudRevision ?? null);
          return project(
            { bundle: open.bundle, source: "open", cloudRevision: observed, asOf: now(), state: { ...open.state, observedCloudRevision: observed } },
            true,
          );
        }
      }
      if (pair.cloudId !== null) {
        if (!verified.has(pair.cloudId)) throw new HostError("not_available");
        budget.attempt();
        const cloud = await identityCheck();
        const { bundle, cloudRevision } = await cloud.readBundle(pair.cloudId, { signal: ticket.signal, onBytes: (bytes) => budget.bytes(bytes) });
        assertCurrent();
        return project({ bundle, source: "cloud", cloudRevision, asOf: now() }, false);
      }
      const localId = pair.localId as string;
      budget.attempt();
      const loaded = await local.loadBundle(localId);
      assertCurrent();
      if (loaded === null) throw new HostError("not_available");
      if (!(await linkHolds(pair))) throw new HostError("not_available");
      return project({ bundle: loaded.bundle, source: "local", cloudRevision: null, asOf: loaded.updatedAt }, true);
    }

    async function snapshot(ref: string): Promise<ProjectSnapshot> {
      assertCurrent();
      const entry = remembered.get(ref);
      if (!entry || !entry.available) throw new HostError("not_available");
      const { pair } = entry;
      return enqueue(async () => {
        try {
          assertCurrent();
          const result = await readOne(pair);
          assertCurrent();
          return result;
        } catch (error) {
          throw mapError(error);
        }
      });
    }

    const provider: ReadProvider = Object.freeze({ list, snapshot });
    const { capabilities } = ticket.consent;
    const writing = options.writeEnabled === true && (capabilities.proposeExisting || capabilities.proposeNewProject);

    const ctx: RunContext = {
      isCurrent: () => !disposed && ticket.isCurrent(),
      signal: ticket.signal,
      provider,
      refs: null,
      pins: new Map(),
    };
    if (writing) {
      ctx.extraMethods = WRITE_METHODS;
      ctx.write = Object.freeze({
        accountId: ticket.accountId,
        consentId: ticket.consent.consentId,
        clientLabel: ticket.consent.clientLabel,
        capabilities: Object.freeze({ proposeExisting: capabilities.proposeExisting === true, proposeNewProject: capabilities.proposeNewProject === true }),
        pairOf(ref: string) {
          const entry = remembered.get(ref);
          return entry?.available ? Object.freeze({ ...entry.pair }) : null;
        },
        charge: () => budget.proposal(),
      });
    }

    return Object.freeze({
      ctx,
      provider,

      async finalize() {
        assertCurrent();
        if (verified.size > 0) {
          const ids = [...verified.keys()];
          let checks: Map<string, { schemaSupported: boolean }>;
          try {
            const cloud = await identityCheck();
            checks = await cloud.checkMany(ids, { signal: ticket.signal });
          } catch (error) {
            mapError(error);
            throw new HostError("unauthorized");
          }
          assertCurrent();
          // A project the user can no longer read (deleted, unshared, migrated) voids the answer.
          if (ids.some((id) => checks.get(id)?.schemaSupported !== true)) throw new HostError("unauthorized");
        }
        assertCurrent();
      },

      dispose() {
        if (disposed) return;
        disposed = true;
        hostRetained -= retained;
        retained = 0;
        remembered.clear();
        verified.clear();
        ctx.pins.clear();
        ctx.refs = null;
        ctx.provider = null;
        delete ctx.write;
        delete ctx.listInfo;
        ctx.extraMethods = Object.freeze([]);
      },
    });
  }

  return { createRun, retainedBytes: () => hostRetained };
}
