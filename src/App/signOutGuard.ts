// Every sign-out the user asks for passes the frame first: with a project open, its final save is
// written (or the user is told why not) before the session ends. The frame holds the check while
// it is mounted; sign-out buttons outside it (the terms gate's) go through `signOutChecked`.
import { signOutAfterCheck, type SignOutCheck } from "../accounts/accountMenu";

export interface SignOutGuard {
  /** Installs the check every sign-out runs first; answers the function that removes it. */
  hold(check: SignOutCheck): () => void;
  /** Runs the held check, then `signOut` unless it answered false; answers whether it signed out. */
  signOut(signOut: () => Promise<unknown>): Promise<boolean>;
}

export function createSignOutGuard(): SignOutGuard {
  let held: SignOutCheck | null = null;
  // A second click while the check runs (a final save, a question) joins the first request.
  let running: { check: SignOutCheck | null; answer: Promise<boolean> } | null = null;
  return {
    hold(check) {
      held = check;
      return () => {
        if (held === check) held = null;
        // A question of a frame that went away is never answered: later requests start afresh.
        if (running?.check === check) running = null;
      };
    },
    signOut(signOut) {
      if (running) return running.answer;
      const request = {
        check: held,
        answer: signOutAfterCheck(held ?? undefined, signOut).finally(() => {
          if (running === request) running = null;
        }),
      };
      running = request;
      return request.answer;
    },
  };
}

const guard = createSignOutGuard();

export const holdSignOut = guard.hold;
export const signOutChecked = guard.signOut;
