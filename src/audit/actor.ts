// Who made a change: the signed-in account, the system, or the local user of a project without an
// account. Actor names are stored values: they are written into events and never translated.
import { isRecord, storedText } from "../model/records";

export type ActorKind = "user" | "system" | "local";

export interface Actor {
  kind: ActorKind;
  id: string | null;
  name: string;
}

const NAME_LIMIT = 80;
const LOCAL_NAME = "Utente locale";
const SYSTEM_NAME = "Sistema";
const USER_NAME = "Utente";

function nonEmptyText(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

export const LOCAL_ACTOR: Actor = Object.freeze({ kind: "local", id: null, name: LOCAL_NAME });

/** Any value as an actor record: unknown kinds are local, only accounts keep an id. */
export function normalizeActor(actor: unknown): Actor {
  if (!isRecord(actor)) return LOCAL_ACTOR;
  const kind: ActorKind = actor.kind === "user" || actor.kind === "system" ? actor.kind : "local";
  const id = kind === "user" && storedText(actor.id) !== "" ? storedText(actor.id) : null;
  const name = (nonEmptyText(actor.name) ?? (kind === "system" ? SYSTEM_NAME : LOCAL_NAME)).slice(0, NAME_LIMIT);
  return { kind, id, name };
}

/** The signed-in user as it appears in the backend client: an id, an e-mail and profile data. */
export interface ActorUser {
  id?: string | null;
  email?: string | null;
  user_metadata?: { full_name?: unknown; name?: unknown; display_name?: unknown } | null;
}

/** The actor of the page for this user: local without an account, else the account and its best name. */
export function actorFromUser(user: ActorUser | null | undefined): Actor {
  const id = nonEmptyText(user?.id);
  if (!user || id === null) return LOCAL_ACTOR;
  const profile = user.user_metadata ?? {};
  const name = nonEmptyText(profile.full_name) ?? nonEmptyText(profile.name) ?? nonEmptyText(profile.display_name) ?? nonEmptyText(user.email) ?? USER_NAME;
  return { kind: "user", id, name: name.slice(0, NAME_LIMIT) };
}

export function sameActor(a: Actor, b: Actor): boolean {
  return a.kind === b.kind && a.id === b.id;
}

let pageActor: Actor = LOCAL_ACTOR;

/** Set with the local data owner when the signed-in user changes. */
export function setCurrentActor(actor: unknown): void {
  pageActor = normalizeActor(actor);
}

/** The actor recorded on the page's changes now. */
export function currentActor(): Actor {
  return pageActor;
}
