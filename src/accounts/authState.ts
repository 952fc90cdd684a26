// The page's session as the authentication provider holds it: the stored session looked up once,
// then every authentication event of the backend client. Each change of the user is published
// to the audit actor and the local data owner, so local data follows the signed-in account.
import type { AuthChangeEvent, Session, User } from "@supabase/supabase-js";
import { actorFromUser, setCurrentActor } from "../audit/actor";
import { setLocalDataOwner } from "../storage/localDataOwner";

/** What the state needs of the backend client's `auth`. */
export interface AuthEvents {
  getSession(): Promise<{ data: { session: Session | null }; error: unknown }>;
  onAuthStateChange(callback: (event: AuthChangeEvent, session: Session | null) => void): {
    data: { subscription: { unsubscribe(): void } };
  };
}

export interface AuthSnapshot {
  session: Session | null;
  user: User | null;
  /** True until the first session lookup answered. */
  authLoading: boolean;
  /** The backend reported a sign-in through a password recovery link; cleared by the page or a sign-out. */
  passwordRecovery: boolean;
}

export interface AuthState {
  getSnapshot(): AuthSnapshot;
  subscribe(listener: () => void): () => void;
  /** Looks up the session and follows the events; answers the function that stops following. */
  start(): () => void;
  clearPasswordRecovery(): void;
}

export function publishSignedInUser(user: User | null): void {
  setCurrentActor(actorFromUser(user));
  setLocalDataOwner(user?.id ?? null);
}

export function createAuthState(auth: AuthEvents, publishUser: (user: User | null) => void = publishSignedInUser): AuthState {
  let snapshot: AuthSnapshot = { session: null, user: null, authLoading: true, passwordRecovery: false };
  const listeners = new Set<() => void>();

  function update(patch: Partial<Omit<AuthSnapshot, "user">>): void {
    const previousUser = snapshot.user;
    const next = { ...snapshot, ...patch };
    next.user = next.session?.user ?? null;
    snapshot = next;
    if (next.user !== previousUser) publishUser(next.user);
    for (const listener of [...listeners]) listener();
  }

  return {
    getSnapshot: () => snapshot,

    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },

    start() {
      let live = true;
      let eventSeen = false;
      const { data } = auth.onAuthStateChange((event, session) => {
        if (!live) return;
        eventSeen = true;
        const patch: Partial<AuthSnapshot> = { session };
        if (event === "PASSWORD_RECOVERY") patch.passwordRecovery = true;
        if (event === "SIGNED_OUT") patch.passwordRecovery = false;
        update(patch);
      });
      const answered = (session: Session | null) => {
        if (!live) return;
        // An event that came meanwhile is at least as new as the stored session.
        update(eventSeen ? { authLoading: false } : { session, authLoading: false });
      };
      auth.getSession().then(
        ({ data: found, error }) => answered(error ? null : found.session),
        () => answered(null),
      );
      return () => {
        live = false;
        data.subscription.unsubscribe();
      };
    },

    clearPasswordRecovery() {
      if (snapshot.passwordRecovery) update({ passwordRecovery: false });
    },
  };
}
