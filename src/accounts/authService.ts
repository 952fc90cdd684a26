// The account operations of the authentication provider, over the page's backend client. Each
// answers its data or a user message as `error`; none throws.
import type { Session, User } from "@supabase/supabase-js";
import { backend } from "../cloud/backendClient";
import { translate } from "../i18n";
import { addressTakenMessage, authErrorMessage } from "./authErrors";
import type { ProfileFields } from "./profile";

export type AuthResult<T> = { data: T; error: null } | { data: null; error: string };

const failed = <T>(error: unknown): AuthResult<T> => ({ data: null, error: authErrorMessage(error) });

/** Where the password reset link brings the user back: the page's origin. */
function pageOrigin(): string | undefined {
  const location = (globalThis as { location?: { origin?: string } }).location;
  return location?.origin ? `${location.origin}/` : undefined;
}

async function attempt<T>(work: () => Promise<AuthResult<T>>): Promise<AuthResult<T>> {
  try {
    return await work();
  } catch (error) {
    return failed(error);
  }
}

export interface SignUpAnswer {
  user: User;
  /** The backend asks for the address to be confirmed before signing in (no session came back). */
  needsEmailConfirmation: boolean;
}

export function signUp(email: string, password: string, options: { termsVersion?: string | null } = {}): Promise<AuthResult<SignUpAnswer>> {
  return attempt(async () => {
    const { data, error } = await backend().client.auth.signUp({
      email,
      password,
      // Recorded as an acceptance by the server alone, at account creation, when it is current.
      // The confirmation link goes where the backend is configured to send it.
      options: { data: options.termsVersion ? { accepted_terms_version: options.termsVersion } : {} },
    });
    if (error) return failed(error);
    // A taken address that was never confirmed comes back as a user without identities.
    if (!data.user || (Array.isArray(data.user.identities) && data.user.identities.length === 0)) {
      return { data: null, error: addressTakenMessage() };
    }
    return { data: { user: data.user, needsEmailConfirmation: !data.session }, error: null };
  });
}

export function signIn(email: string, password: string, options: { remember?: boolean } = {}): Promise<AuthResult<{ session: Session; user: User }>> {
  return attempt(async () => {
    const connection = backend();
    connection.storage.setRemembered(options.remember ?? false);
    const { data, error } = await connection.client.auth.signInWithPassword({ email, password });
    if (error) return failed(error);
    return { data: { session: data.session, user: data.user }, error: null };
  });
}

/** Ends this device's session only; other devices stay signed in. */
export function signOut(): Promise<AuthResult<null>> {
  return attempt(async () => {
    const { error } = await backend().client.auth.signOut({ scope: "local" });
    return error ? failed(error) : { data: null, error: null };
  });
}

export function signOutOtherDevices(): Promise<AuthResult<null>> {
  return attempt(async () => {
    const { error } = await backend().client.auth.signOut({ scope: "others" });
    return error ? failed(error) : { data: null, error: null };
  });
}

export function requestPasswordReset(email: string): Promise<AuthResult<null>> {
  return attempt(async () => {
    const { error } = await backend().client.auth.resetPasswordForEmail(email, { redirectTo: pageOrigin() });
    return error ? failed(error) : { data: null, error: null };
  });
}

export function updatePassword(password: string): Promise<AuthResult<User>> {
  return attempt(async () => {
    const { data, error } = await backend().client.auth.updateUser({ password });
    return error ? failed(error) : { data: data.user, error: null };
  });
}

export function updateProfile(metadata: Partial<ProfileFields> & Record<string, unknown>): Promise<AuthResult<User>> {
  return attempt(async () => {
    const { data, error } = await backend().client.auth.updateUser({ data: metadata });
    return error ? failed(error) : { data: data.user, error: null };
  });
}

/** Proves the current password by signing in with it, then sets the new one. */
export function changePassword(email: string, currentPassword: string, newPassword: string): Promise<AuthResult<User>> {
  return attempt(async () => {
    const check = await backend().client.auth.signInWithPassword({ email, password: currentPassword });
    if (check.error) {
      if (check.error.code === "invalid_credentials") return { data: null, error: translate("La password attuale non è corretta.") };
      return failed(check.error);
    }
    return updatePassword(newPassword);
  });
}
