// The cloud sharing state of revisions, page-wide: revision id → uploading, shared or failed
// (with its message). A revision not in the map is only on this device.
import { markForTranslation } from "../i18n";
export type SharingState = "local" | "uploading" | "shared" | "failed";

export interface SharingEntry {
  state: SharingState;
  message: string | null;
}

const entries = new Map<string, SharingEntry>();
const listeners = new Set<() => void>();

export function setSharingState(revisionId: string, state: Exclude<SharingState, "local">, message: string | null = null): void {
  entries.set(revisionId, { state, message });
  for (const listener of [...listeners]) listener();
}

/** A revision in the server's list counts as shared. */
export function sharingStateOf(revisionId: string, onServer = false): SharingEntry {
  if (onServer) return { state: "shared", message: null };
  return entries.get(revisionId) ?? { state: "local", message: null };
}

export function subscribeSharingStates(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export const SHARING_LABELS: Readonly<Record<SharingState, string>> = {
  shared: markForTranslation("Condivisa nel cloud"),
  uploading: markForTranslation("Invio in corso…"),
  failed: markForTranslation("Invio non riuscito — solo su questo dispositivo"),
  local: markForTranslation("Solo su questo dispositivo"),
};
