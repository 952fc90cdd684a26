import type { ReactNode } from "react";

// Stands in until the application frame brings the confirmation dialog.
export function ConfirmProvider({ children }: { children: ReactNode }) {
  return children;
}
