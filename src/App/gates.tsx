import type { ReactNode } from "react";

// Stand in until accounts and terms arrive: they let the application through.
export function AuthGate({ children }: { children: ReactNode }) {
  return children;
}

export function TermsGate({ children }: { children: ReactNode }) {
  return children;
}
