// Stands in for the authentication and terms gates in the browser tests' probe builds
// (e2e/harness.ts), whose App replacements sign in a local owner themselves; the product never
// imports it.
import type { ReactNode } from "react";

export function AuthGate({ children }: { children: ReactNode }) {
  return children;
}

export function TermsGate({ children }: { children: ReactNode }) {
  return children;
}
