// The open project's local id for views that store files under it (attachments); null outside a
// workspace.
import { createContext, useContext } from "react";

export const OpenProjectIdContext = createContext<string | null>(null);

export function useOpenProjectId(): string | null {
  return useContext(OpenProjectIdContext);
}
