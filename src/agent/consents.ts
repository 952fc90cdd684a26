// The user's grants to agent clients. Each consent has one bearer token, answered once by `create`
// and kept only as its digest. Writes run on one queue; a revocation, narrowing or clearing whose
// write fails is honoured at once anyway (a tombstone hides the consent, the event tells the
// listeners) and the dirty flag makes the next start with agent access on wipe every consent.
import { isRecord } from "../model/records";
import { constantTimeEqual, mintToken, platformCrypto, TOKEN_PREFIX, TOKEN_PRESENTED_MAX, type AgentCrypto } from "./agentCrypto";
import { agentLimits, type AgentLimits } from "./limits";
import { normalizePair, normalizePairList, pairKey, type ProjectPair } from "./projectPairs";

export type ConsentScope = "selected" | "all";

export interface ConsentCapabilities {
  readonly proposeExisting: boolean;
  readonly proposeNewProject: boolean;
}

export interface Consent {
  consentId: string;
  accountId: string;
  clientLabel: string;
  scope: ConsentScope;
  projects: ProjectPair[];
  capabilities: ConsentCapabilities;
  createdAt: number;
  /** The consent is dead from this instant on. */
  expiresAt: number;
  tokenHash: string;
}

/** A consent as it is shown outside the store: never with its digest. */
export type ListedConsent = Readonly<Omit<Consent, "tokenHash" | "projects"> & { projects: readonly ProjectPair[] }>;

export type ConsentEventType = "created" | "revoked" | "restricted" | "cleared";

export interface ConsentEvent {
  type: ConsentEventType;
  /** Null for a clearing of every account. */
  accountId: string | null;
  consentId?: string;
}

export type ConsentErrorCode =
  | "bad_account"
  | "bad_scope"
  | "bad_capabilities"
  | "bad_projects"
  | "bad_ttl"
  | "bad_label"
  | "not_found"
  | "widening_refused";

export class ConsentError extends Error {
  readonly code: ConsentErrorCode;
  constructor(code: ConsentErrorCode) {
    super(code);
    this.name = "ConsentError";
    this.code = code;
  }
}

/** What the store needs of where consents are kept. */
export interface ConsentStorage {
  /** The account's stored records (anything; the store checks them). */
  read(accountId: string): Promise<unknown[]>;
  /** Replaces the account's list. */
  write(accountId: string, records: readonly Consent[]): Promise<void>;
  /** Removes every account's list. */
  clear?(): Promise<void>;
  markDirty?(): void;
  markClean?(): void;
  isDirty?(): boolean;
}

export const CONSENT_TTL_PRESETS = Object.freeze({
  hour: 3_600_000,
  day: 86_400_000,
  week: 604_800_000,
  month: 2_592_000_000,
});

export interface CreateConsentInput {
  accountId: unknown;
  clientLabel: unknown;
  projects?: unknown;
  ttlMs: unknown;
  capabilities?: unknown;
  scope?: unknown;
}

export interface ConsentStore {
  subscribe(listener: (event: ConsentEvent) => void): () => void;
  create(input: CreateConsentInput): Promise<{ consent: ListedConsent; token: string }>;
  list(accountId: string): Promise<ListedConsent[]>;
  revoke(accountId: string, consentId: string): Promise<boolean>;
  restrict(accountId: string, consentId: string, projects: unknown, capabilities?: unknown): Promise<ListedConsent>;
  clearAccount(accountId: string): Promise<void>;
  clearAll(): Promise<void>;
  settle(): Promise<boolean>;
  tokenDigests(accountId: string): Promise<{ hashes: string[]; nextExpiryAt: number | null }>;
  findByToken(accountId: unknown, token: unknown): Promise<ListedConsent | null>;
}

export interface ConsentStoreOptions {
  storage?: ConsentStorage;
  now?: () => number;
  limits?: AgentLimits;
  crypto?: AgentCrypto;
}

/** Structured copies in a map: no dirty flag, gone with the page. */
export function createMemoryConsentStorage(): ConsentStorage {
  const rows = new Map<string, unknown[]>();
  return {
    read: (accountId) => Promise.resolve(structuredClone(rows.get(accountId) ?? [])),
    write(accountId, records) {
      rows.set(accountId, structuredClone([...records]));
      return Promise.resolve();
    },
    clear() {
      rows.clear();
      return Promise.resolve();
    },
  };
}

const nonEmptyString = (value: unknown): value is string => typeof value === "string" && value !== "";

function normalizeCapabilities(value: unknown): ConsentCapabilities | null {
  if (value === null || value === undefined) return { proposeExisting: false, proposeNewProject: false };
  if (!isRecord(value)) return null;
  const prototype: unknown = Object.getPrototypeOf(value);
  if (prototype !== Object.prototype && prototype !== null) return null;
  for (const key of Object.keys(value)) {
    if (key !== "proposeExisting" && key !== "proposeNewProject") return null;
  }
  const { proposeExisting = false, proposeNewProject = false } = value;
  if (typeof proposeExisting !== "boolean" || typeof proposeNewProject !== "boolean") return null;
  return { proposeExisting, proposeNewProject };
}

/** A stored record as the store trusts it: capabilities only when exactly true, no expiry as expired. */
function storedConsent(value: unknown): Consent | null {
  if (!isRecord(value) || !nonEmptyString(value.consentId) || typeof value.tokenHash !== "string") return null;
  const capabilities = isRecord(value.capabilities) ? value.capabilities : {};
  const projects: ProjectPair[] = [];
  if (Array.isArray(value.projects)) {
    for (const entry of value.projects) {
      const pair = normalizePair(entry);
      if (pair !== null) projects.push(pair);
    }
  }
  const time = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
  return {
    consentId: value.consentId,
    accountId: typeof value.accountId === "string" ? value.accountId : "",
    clientLabel: typeof value.clientLabel === "string" ? value.clientLabel : "",
    scope: value.scope === "all" ? "all" : "selected",
    projects,
    capabilities: { proposeExisting: capabilities.proposeExisting === true, proposeNewProject: capabilities.proposeNewProject === true },
    createdAt: time(value.createdAt),
    expiresAt: time(value.expiresAt),
    tokenHash: value.tokenHash,
  };
}

export function listedConsent(consent: Consent): ListedConsent {
  return Object.freeze({
    consentId: consent.consentId,
    accountId: consent.accountId,
    clientLabel: consent.clientLabel,
    scope: consent.scope,
    projects: Object.freeze(consent.projects.map((pair) => Object.freeze({ localId: pair.localId, cloudId: pair.cloudId }))),
    capabilities: Object.freeze({ ...consent.capabilities }),
    createdAt: consent.createdAt,
    expiresAt: consent.expiresAt,
  });
}

export function createConsentStore(options: ConsentStoreOptions = {}): ConsentStore {
  const storage = options.storage ?? createMemoryConsentStorage();
  const now = options.now ?? Date.now;
  const limits = options.limits ?? agentLimits();
  const crypto = options.crypto ?? platformCrypto;

  const listeners = new Set<(event: ConsentEvent) => void>();
  const writtenAccounts = new Set<string>();
  const tombstonedConsents = new Map<string, string>();
  const tombstonedAccounts = new Set<string>();
  let allTombstoned = false;

  let tail: Promise<unknown> = Promise.resolve();
  function enqueue<T>(operation: () => Promise<T>): Promise<T> {
    const run = tail.then(operation);
    tail = run.then(
      () => undefined,
      () => undefined,
    );
    return run;
  }

  function emit(event: ConsentEvent): void {
    for (const listener of [...listeners]) {
      try {
        listener(event);
      } catch (error) {
        // A failing listener must not keep the others honouring a revoked consent.
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  }

  const quietly = (action: (() => void) | undefined) => {
    try {
      action?.();
    } catch {
      // The flag's own failures change nothing: settle treats an unreadable flag as set.
    }
  };
  const markDirty = () => quietly(storage.markDirty?.bind(storage));
  const noTombstones = () => !allTombstoned && tombstonedConsents.size === 0 && tombstonedAccounts.size === 0;
  const markCleanIfSettled = () => {
    if (noTombstones()) quietly(storage.markClean?.bind(storage));
  };

  async function visible(accountId: string): Promise<Consent[]> {
    if (!nonEmptyString(accountId) || allTombstoned || tombstonedAccounts.has(accountId)) return [];
    const rows = await storage.read(accountId);
    const records: Consent[] = [];
    for (const row of Array.isArray(rows) ? rows : []) {
      const consent = storedConsent(row);
      if (consent !== null && !tombstonedConsents.has(consent.consentId)) records.push(consent);
    }
    return records;
  }

  // What was written is the account's visible list, so its tombstoned consents are gone for good.
  async function writeAccount(accountId: string, records: readonly Consent[]): Promise<void> {
    await storage.write(accountId, records);
    writtenAccounts.add(accountId);
    tombstonedAccounts.delete(accountId);
    for (const [consentId, owner] of tombstonedConsents) {
      if (owner === accountId) tombstonedConsents.delete(consentId);
    }
  }

  async function guarded<T>(tombstone: () => void, event: ConsentEvent, operation: () => Promise<T>): Promise<T> {
    markDirty();
    try {
      const result = await operation();
      markCleanIfSettled();
      return result;
    } catch (error) {
      if (error instanceof ConsentError) {
        markCleanIfSettled();
        throw error;
      }
      tombstone();
      emit(event);
      throw error;
    }
  }

  async function clearEverything(): Promise<void> {
    markDirty();
    try {
      if (storage.clear) await storage.clear();
      else for (const accountId of writtenAccounts) await storage.write(accountId, []);
    } catch (error) {
      allTombstoned = true;
      emit({ type: "cleared", accountId: null });
      throw error;
    }
    allTombstoned = false;
    tombstonedAccounts.clear();
    tombstonedConsents.clear();
    quietly(storage.markClean?.bind(storage));
    emit({ type: "cleared", accountId: null });
  }

  const consentTombstone = (accountId: string, consentId: string) => () => {
    tombstonedConsents.set(consentId, accountId);
  };

  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },

    create(input) {
      return enqueue(async () => {
        const { accountId } = input;
        if (!nonEmptyString(accountId)) throw new ConsentError("bad_account");
        const scope = input.scope === undefined ? "selected" : input.scope;
        if (scope !== "selected" && scope !== "all") throw new ConsentError("bad_scope");
        const capabilities = normalizeCapabilities(input.capabilities);
        if (capabilities === null) throw new ConsentError("bad_capabilities");
        let projects: ProjectPair[];
        if (scope === "all") {
          if (input.projects !== undefined && input.projects !== null && !(Array.isArray(input.projects) && input.projects.length === 0)) {
            throw new ConsentError("bad_projects");
          }
          projects = [];
        } else {
          const list = normalizePairList(input.projects, { allowEmpty: capabilities.proposeNewProject, max: limits.projectRefsMax });
          if (list === null || (list.length === 0 && capabilities.proposeExisting)) throw new ConsentError("bad_projects");
          projects = list;
        }
        const { ttlMs } = input;
        if (typeof ttlMs !== "number" || !Number.isFinite(ttlMs) || ttlMs < limits.consentMinTtlMs || ttlMs > limits.consentMaxTtlMs) {
          throw new ConsentError("bad_ttl");
        }
        const clientLabel = typeof input.clientLabel === "string" ? input.clientLabel.trim().slice(0, limits.consentLabelMax) : "";
        if (clientLabel === "") throw new ConsentError("bad_label");

        const token = mintToken(crypto);
        const t = now();
        const consent: Consent = {
          consentId: crypto.randomHex(8),
          accountId,
          clientLabel,
          scope,
          projects,
          capabilities,
          createdAt: t,
          expiresAt: t + ttlMs,
          tokenHash: await crypto.hashText(token),
        };
        if (allTombstoned) await clearEverything();
        const kept = (await visible(accountId)).filter((record) => record.expiresAt > t);
        await writeAccount(accountId, [...kept, consent]);
        emit({ type: "created", accountId, consentId: consent.consentId });
        return { consent: listedConsent(consent), token };
      });
    },

    async list(accountId) {
      return (await visible(accountId)).map(listedConsent);
    },

    revoke(accountId, consentId) {
      return enqueue(() =>
        guarded(consentTombstone(accountId, consentId), { type: "revoked", accountId, consentId }, async () => {
          if (!nonEmptyString(accountId)) return false;
          const records = await visible(accountId);
          const found = records.some((record) => record.consentId === consentId);
          const tombstoned = tombstonedConsents.has(consentId) || tombstonedAccounts.has(accountId);
          if (!found && !tombstoned) return false;
          await writeAccount(
            accountId,
            records.filter((record) => record.consentId !== consentId),
          );
          emit({ type: "revoked", accountId, consentId });
          return true;
        }),
      );
    },

    restrict(accountId, consentId, projects, capabilities) {
      return enqueue(() =>
        guarded(consentTombstone(accountId, consentId), { type: "revoked", accountId, consentId }, async () => {
          const records = await visible(accountId);
          const current = records.find((record) => record.consentId === consentId);
          if (!current) throw new ConsentError("not_found");
          if (current.scope === "all") throw new ConsentError("bad_scope");
          const next = capabilities === undefined ? current.capabilities : normalizeCapabilities(capabilities);
          if (next === null) throw new ConsentError("bad_capabilities");
          if ((next.proposeExisting && !current.capabilities.proposeExisting) || (next.proposeNewProject && !current.capabilities.proposeNewProject)) {
            throw new ConsentError("widening_refused");
          }
          const pairs = normalizePairList(projects, { allowEmpty: next.proposeNewProject, max: limits.projectRefsMax });
          if (pairs === null || (pairs.length === 0 && next.proposeExisting)) throw new ConsentError("bad_projects");
          const held = new Set(current.projects.map(pairKey));
          if (pairs.some((pair) => !held.has(pairKey(pair)))) throw new ConsentError("widening_refused");
          const narrowed: Consent = { ...current, projects: pairs, capabilities: next };
          await writeAccount(
            accountId,
            records.map((record) => (record === current ? narrowed : record)),
          );
          emit({ type: "restricted", accountId, consentId });
          return listedConsent(narrowed);
        }),
      );
    },

    clearAccount(accountId) {
      return enqueue(() =>
        guarded(
          () => {
            tombstonedAccounts.add(accountId);
          },
          { type: "cleared", accountId },
          async () => {
            if (!nonEmptyString(accountId)) return;
            await writeAccount(accountId, []);
            emit({ type: "cleared", accountId });
          },
        ),
      );
    },

    clearAll() {
      return enqueue(clearEverything);
    },

    settle() {
      return enqueue(async () => {
        let dirty: boolean;
        try {
          dirty = storage.isDirty?.() ?? false;
        } catch {
          dirty = true;
        }
        if (!dirty) return false;
        await clearEverything();
        return true;
      });
    },

    async tokenDigests(accountId) {
      const t = now();
      const live = (await visible(accountId)).filter((record) => record.expiresAt > t);
      // No limit on consents: no spreading them into one call.
      const nextExpiryAt = live.reduce<number | null>((soonest, record) => (soonest === null || record.expiresAt < soonest ? record.expiresAt : soonest), null);
      return { hashes: live.map((record) => record.tokenHash), nextExpiryAt };
    },

    async findByToken(accountId, token) {
      if (!nonEmptyString(accountId) || typeof token !== "string" || token.length > TOKEN_PRESENTED_MAX || !token.startsWith(TOKEN_PREFIX)) {
        return null;
      }
      const digest = await crypto.hashText(token);
      return enqueue(async () => {
        let match: Consent | null = null;
        for (const record of await visible(accountId)) {
          // Every digest is compared: no early exit on a match.
          if (constantTimeEqual(digest, record.tokenHash) && record.accountId === accountId) match = record;
        }
        return match === null ? null : listedConsent(match);
      });
    },
  };
}
