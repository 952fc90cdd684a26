import { createContext, useContext, useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from "react";
import * as accounts from "../accounts/authService";
import { createAuthState, type AuthSnapshot, type AuthState } from "../accounts/authState";
import { backendClient } from "../cloud/backendClient";

type AccountOperations = Pick<
  typeof accounts,
  | "signUp"
  | "signIn"
  | "signOut"
  | "requestPasswordReset"
  | "updatePassword"
  | "updateProfile"
  | "changePassword"
  | "signOutOtherDevices"
>;

export interface AuthContextValue extends AuthSnapshot, AccountOperations {
  clearPasswordRecovery(): void;
}

const OPERATIONS: AccountOperations = {
  signUp: accounts.signUp,
  signIn: accounts.signIn,
  signOut: accounts.signOut,
  requestPasswordReset: accounts.requestPasswordReset,
  updatePassword: accounts.updatePassword,
  updateProfile: accounts.updateProfile,
  changePassword: accounts.changePassword,
  signOutOtherDevices: accounts.signOutOtherDevices,
};

const AuthContext = createContext<AuthContextValue | null>(null);

/** Holds the session for the whole page; `state` is for tests that drive it without a backend. */
export function AuthProvider({ children, state }: { children: ReactNode; state?: AuthState }) {
  const [auth] = useState(() => state ?? createAuthState(backendClient().auth));
  useEffect(() => auth.start(), [auth]);
  const snapshot = useSyncExternalStore(auth.subscribe, auth.getSnapshot, auth.getSnapshot);
  const value = useMemo<AuthContextValue>(
    () => ({ ...snapshot, ...OPERATIONS, clearPasswordRecovery: auth.clearPasswordRecovery }),
    [snapshot, auth],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

/** The session where one is provided (probe pages of views may have none). */
export function useOptionalAuth(): AuthContextValue | null {
  return useContext(AuthContext);
}

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error("useAuth must be used within an AuthProvider");
  return value;
}
