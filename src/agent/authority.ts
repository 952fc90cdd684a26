// Turns a presented token into the consent behind it, for one request or execute at a time. Every
// revocation, narrowing, clearing, change of account and cloud credential failure raises the
// generation and aborts the open tickets, so a call that outlives its grant learns it at its next
// check. Agents see projects only as references keyed by this authority's own secret.
import { platformCrypto, type AgentCrypto } from "./agentCrypto";
import type { ConsentScope, ConsentStore, ListedConsent } from "./consents";
import { HostError } from "./hostError";
import { pairKey, type ProjectPair } from "./projectPairs";

export interface ProjectHandle {
  readonly ref: string;
  readonly pair: ProjectPair;
}

export interface AgentTicket {
  readonly consent: ListedConsent;
  readonly accountId: string;
  readonly epoch: string;
  readonly generation: number;
  readonly scope: ConsentScope;
  /** The consent's projects in its order; empty for scope `all`. */
  readonly refs: readonly ProjectHandle[];
  /** The reference of any pair under this consent. */
  refOf(pair: ProjectPair): Promise<string>;
  readonly signal: AbortSignal;
  isCurrent(): boolean;
  /** Throws `HostError` `unauthorized` once the ticket is no longer current. */
  assertCurrent(): void;
  close(): void;
}

export interface AgentAuthority {
  readonly epoch: string;
  readonly generation: number;
  begin(token: unknown, options?: { signal?: AbortSignal }): Promise<AgentTicket | null>;
  /** The cloud backend refused the user's credentials. */
  noteCloudAuthError(): void;
  /** The cloud backend answered for another user than the signed-in one. */
  noteSessionIdentityChange(): void;
  shutdown(): void;
  dispose(): void;
}

export interface AuthorityOptions {
  consents: Pick<ConsentStore, "findByToken" | "subscribe">;
  getOwner: () => string | null;
  subscribeOwner: (listener: (owner: string | null) => void) => () => void;
  now?: () => number;
  crypto?: AgentCrypto;
}

export function createAgentAuthority(options: AuthorityOptions): AgentAuthority {
  const { consents, getOwner } = options;
  const now = options.now ?? Date.now;
  const crypto = options.crypto ?? platformCrypto;
  const epoch = crypto.randomHex(8);
  const referenceKey = crypto.randomHex(32);
  let generation = 0;
  let alive = true;
  const open = new Set<AbortController>();

  function bump(): void {
    generation += 1;
    const aborted = [...open];
    open.clear();
    for (const controller of aborted) controller.abort();
  }

  const unsubscribeConsents = consents.subscribe((event) => {
    if (event.type !== "created") bump();
  });
  const unsubscribeOwner = options.subscribeOwner(() => bump());

  async function reference(consentId: string, pair: ProjectPair): Promise<string> {
    const digest = await crypto.hashText(`${referenceKey}|${epoch}|${consentId}|${pair.localId ?? ""}|${pair.cloudId ?? ""}`);
    return `p_${digest.slice(0, 24)}`;
  }

  return {
    epoch,
    get generation() {
      return generation;
    },

    async begin(token, { signal } = {}) {
      if (!alive) return null;
      const g = generation;
      const account = getOwner();
      if (typeof account !== "string" || account === "") return null;
      let consent: ListedConsent | null;
      try {
        consent = await consents.findByToken(account, token);
      } catch {
        return null;
      }
      if (consent === null || now() >= consent.expiresAt) return null;
      const granted = consent;
      const cache = new Map<string, Promise<string>>();
      const refOf = (pair: ProjectPair): Promise<string> => {
        const key = pairKey(pair);
        let ref = cache.get(key);
        if (!ref) {
          ref = reference(granted.consentId, pair);
          cache.set(key, ref);
        }
        return ref;
      };
      let refs: ProjectHandle[] = [];
      if (granted.scope === "selected") {
        try {
          refs = await Promise.all(granted.projects.map(async (pair) => Object.freeze({ ref: await refOf(pair), pair })));
        } catch {
          return null;
        }
      }
      if (!alive || generation !== g || getOwner() !== account) return null;

      const controller = new AbortController();
      const onCallerAbort = () => controller.abort();
      if (signal?.aborted) controller.abort();
      else signal?.addEventListener("abort", onCallerAbort, { once: true });
      if (!controller.signal.aborted) open.add(controller);

      const isCurrent = () => alive && generation === g && getOwner() === account && now() < granted.expiresAt && !controller.signal.aborted;
      return Object.freeze({
        consent: granted,
        accountId: account,
        epoch,
        generation: g,
        scope: granted.scope,
        refs: Object.freeze(refs),
        refOf,
        signal: controller.signal,
        isCurrent,
        assertCurrent() {
          if (!isCurrent()) throw new HostError("unauthorized");
        },
        close() {
          open.delete(controller);
          signal?.removeEventListener("abort", onCallerAbort);
        },
      });
    },

    noteCloudAuthError: bump,
    noteSessionIdentityChange: bump,

    shutdown() {
      alive = false;
      bump();
    },

    dispose() {
      unsubscribeConsents();
      unsubscribeOwner();
    },
  };
}
