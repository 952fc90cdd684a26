// The page's own cloud modules (src/cloud, src/accounts) against the stand-in: the page's backend
// client is pointed at the server under test, with storages the test can look into.
import { randomUUID } from "node:crypto";
import { expect } from "vitest";
import { signIn, signUp } from "../../../../src/accounts/authService";
import { getCurrentTerms } from "../../../../src/accounts/terms";
import { createAuthSessionStorage, type AuthSessionStorage, type KeyValueStorage } from "../../../../src/cloud/authSessionStorage";
import { connectBackend } from "../../../../src/cloud/backendClient";
import { currentCloudUserId } from "../../../../src/cloud/cloudProjects";
import { PASSWORD, server, uniqueEmail, type Server } from "../harness";

// Node 20 has no WebSocket and supabase-js insists on one; realtime is not under test here.
(globalThis as { WebSocket?: unknown }).WebSocket ??= class NoSocket {
  constructor() {
    throw new Error("realtime is not used by these tests");
  }
};

export class MapStorage implements KeyValueStorage {
  readonly values = new Map<string, string>();
  getItem(key: string): string | null {
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.values.set(key, value);
  }
  removeItem(key: string): void {
    this.values.delete(key);
  }
}

export interface PageStorages {
  local: MapStorage;
  session: MapStorage;
  auth: AuthSessionStorage;
}

/** Connects the page to `target` with empty storages, as a fresh browser profile would be. */
export function openPage(target: Server = server): PageStorages {
  const local = new MapStorage();
  const session = new MapStorage();
  const auth = createAuthSessionStorage({ local: () => local, session: () => session });
  connectBackend({ backendUrl: target.apiUrl, publishableKey: target.settings.publishableKey, fileServiceUrl: target.fileUrl }, auth);
  return { local, session, auth };
}

export interface PageUser {
  id: string;
  email: string;
  storages: PageStorages;
}

/** A new account made through the page's sign-up, accepting the current terms there; signed in. */
export async function signUpOnPage(label: string, target: Server = server, options: { acceptTerms?: boolean } = {}): Promise<PageUser> {
  const storages = openPage(target);
  const email = uniqueEmail(label);
  const terms = options.acceptTerms === false ? null : await getCurrentTerms();
  const answer = await signUp(email, PASSWORD, { termsVersion: terms?.version ?? null });
  expect(answer.error).toBeNull();
  expect(answer.data?.needsEmailConfirmation).toBe(false);
  const id = await currentCloudUserId();
  expect(id).toBe(answer.data?.user.id);
  return { id, email, storages };
}

/** Signs an existing page account in again on a fresh page (another browser profile). */
export async function signInOnPage(user: PageUser, target: Server = server): Promise<void> {
  user.storages = openPage(target);
  expect((await signIn(user.email, PASSWORD)).error).toBeNull();
}

export function termsVersion(): { version: string; sha: string } {
  const version = `t-${randomUUID().slice(0, 8)}`;
  return { version, sha: randomUUID().replaceAll("-", "").repeat(2) };
}

/** Settles a promise that must fail, answering its error. */
export async function failure(promise: Promise<unknown>): Promise<any> {
  return promise.then(
    (value) => {
      throw new Error(`expected a failure, got ${JSON.stringify(value)}`);
    },
    (error: unknown) => error,
  );
}
