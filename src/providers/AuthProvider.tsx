import type { ReactNode } from "react";

// Stands in until accounts arrive: nobody is signed in and nothing is asked.
export function AuthProvider({ children }: { children: ReactNode }) {
  return children;
}
