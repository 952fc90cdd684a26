import type { AuthChangeEvent, Session } from "@supabase/supabase-js";
import { describe, expect, it, vi } from "vitest";
import { currentActor } from "../audit/actor";
import { getLocalDataOwner, setLocalDataOwner } from "../storage/localDataOwner";
import { createAuthState, publishSignedInUser, type AuthEvents } from "./authState";

const session = (id: string) => ({ access_token: `t-${id}`, user: { id, email: `${id}@example.com` } }) as unknown as Session;

function fakeAuth(stored: Promise<{ data: { session: Session | null }; error: unknown }>) {
  let emit: (event: AuthChangeEvent, session: Session | null) => void = () => {};
  const unsubscribe = vi.fn();
  const auth: AuthEvents = {
    getSession: () => stored,
    onAuthStateChange(callback) {
      emit = callback;
      return { data: { subscription: { unsubscribe } } };
    },
  };
  return { auth, emit: (event: AuthChangeEvent, s: Session | null) => emit(event, s), unsubscribe };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the authentication state", () => {
  it("loads until the stored session answers, then follows every event", async () => {
    const { auth, emit, unsubscribe } = fakeAuth(Promise.resolve({ data: { session: session("u-1") }, error: null }));
    const published = vi.fn();
    const state = createAuthState(auth, published);
    const stop = state.start();
    expect(state.getSnapshot()).toMatchObject({ authLoading: true, session: null, user: null });
    await settle();
    expect(state.getSnapshot()).toMatchObject({ authLoading: false, user: { id: "u-1" } });

    emit("PASSWORD_RECOVERY", session("u-1"));
    expect(state.getSnapshot().passwordRecovery).toBe(true);
    state.clearPasswordRecovery();
    expect(state.getSnapshot().passwordRecovery).toBe(false);
    emit("PASSWORD_RECOVERY", session("u-1"));
    emit("SIGNED_OUT", null);
    expect(state.getSnapshot()).toMatchObject({ session: null, user: null, passwordRecovery: false });
    expect(published.mock.calls.map(([user]) => user?.id ?? null)).toEqual(["u-1", "u-1", "u-1", null]);

    stop();
    expect(unsubscribe).toHaveBeenCalledTimes(1);
    emit("SIGNED_IN", session("u-2"));
    expect(state.getSnapshot().user).toBeNull();
  });

  it("counts a failed lookup as no session and publishes nothing while nobody was ever signed in", async () => {
    for (const stored of [Promise.reject(new Error("storage")), Promise.resolve({ data: { session: session("x") }, error: new Error("refresh") })]) {
      const published = vi.fn();
      const state = createAuthState(fakeAuth(stored).auth, published);
      state.start();
      await settle();
      expect(state.getSnapshot()).toMatchObject({ authLoading: false, session: null });
      expect(published).not.toHaveBeenCalled();
    }
  });

  it("keeps a session an event brought while the stored one was still being read", async () => {
    let answer: (value: { data: { session: Session | null }; error: null }) => void = () => {};
    const { auth, emit } = fakeAuth(new Promise((resolve) => (answer = resolve)));
    const state = createAuthState(auth, () => {});
    state.start();
    emit("SIGNED_IN", session("newer"));
    answer({ data: { session: null }, error: null });
    await settle();
    expect(state.getSnapshot()).toMatchObject({ authLoading: false, user: { id: "newer" } });
  });

  it("tells listeners of every change", async () => {
    const { auth, emit } = fakeAuth(Promise.resolve({ data: { session: null }, error: null }));
    const state = createAuthState(auth, () => {});
    const listener = vi.fn();
    state.subscribe(listener);
    state.start();
    await settle();
    emit("SIGNED_IN", session("u-1"));
    expect(listener).toHaveBeenCalledTimes(2);
  });
});

describe("publishing the signed-in user", () => {
  it("makes the account the local data owner and the audit actor, and clears both on sign-out", () => {
    publishSignedInUser(session("u-7").user);
    expect(getLocalDataOwner()).toBe("u-7");
    expect(currentActor()).toMatchObject({ kind: "user", id: "u-7", name: "u-7@example.com" });
    publishSignedInUser(null);
    expect(getLocalDataOwner()).toBeNull();
    expect(currentActor().kind).toBe("local");
    setLocalDataOwner(null);
  });
});
