// The local data owner: the account signed in on this page. Every local read and write of projects
// and recovery copies is filtered by it, so two accounts sharing a browser profile never see each
// other's data. A write grant pins a pending write to the account that scheduled it.
import { translate } from "../i18n";
import { isRecord } from "../model/records";

export class LocalOwnerError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "LocalOwnerError";
  }
}

export type LocalDataOwnerListener = (owner: string | null) => void;

/** Issued by `issueLocalWriteGrant` only; a record of the same shape made elsewhere is no grant. */
export type LocalWriteGrant = Readonly<{ ownerUserId: string }>;

let owner: string | null = null;
const listeners = new Set<LocalDataOwnerListener>();
const issuedGrants = new WeakSet<object>();

export function noOwnerError(): LocalOwnerError {
  return new LocalOwnerError(translate("Nessun account attivo: i dati locali di questo dispositivo non sono disponibili."));
}

const nonEmpty = (value: unknown): value is string => typeof value === "string" && value !== "";

/** Called by the authentication provider with the signed-in user's id, null after sign-out. */
export function setLocalDataOwner(id: unknown): void {
  const next = nonEmpty(id) ? id : null;
  if (next === owner) return;
  owner = next;
  for (const listener of [...listeners]) {
    try {
      listener(next);
    } catch (error) {
      // One failing listener must not keep the others on the previous account.
      queueMicrotask(() => {
        throw error;
      });
    }
  }
}

export function getLocalDataOwner(): string | null {
  return owner;
}

export function subscribeLocalDataOwner(listener: LocalDataOwnerListener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function requireLocalDataOwner(): string {
  if (owner === null) throw noOwnerError();
  return owner;
}

export function issueLocalWriteGrant(): LocalWriteGrant {
  const grant: LocalWriteGrant = Object.freeze({ ownerUserId: requireLocalDataOwner() });
  issuedGrants.add(grant);
  return grant;
}

/** The account a write acts for: the grant's, or the current owner when no grant is given at all. */
export function ownerFromGrant(grant?: unknown): string {
  if (grant === undefined) return requireLocalDataOwner();
  if (typeof grant !== "object" || grant === null || !issuedGrants.has(grant)) throw noOwnerError();
  return (grant as LocalWriteGrant).ownerUserId;
}

/**
 * The account a project list entry belongs to. Entries from before owners were recorded carry only
 * cloud fields: the account that linked them, else the cloud owner when nobody is named as linker.
 */
export function ownerOfProjectMeta(meta: unknown): string | null {
  if (!isRecord(meta)) return null;
  if (nonEmpty(meta.ownerUserId)) return meta.ownerUserId;
  if (nonEmpty(meta.cloudLinkedUserId)) return meta.cloudLinkedUserId;
  if (nonEmpty(meta.cloudOwnerId) && meta.cloudProjectId && !Object.hasOwn(meta, "cloudLinkedUserId")) return meta.cloudOwnerId;
  return null;
}

export function isOwnedBy(meta: unknown, account: string | null): boolean {
  return nonEmpty(account) && ownerOfProjectMeta(meta) === account;
}
