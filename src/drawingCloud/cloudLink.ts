// Whether the open project counts as linked to the cloud: only then do drawing imports upload files.
import { getSyncState } from "../provider/syncState";

/** The linked cloud project's id, or null (no cloud project, or a local-only or read-only session). */
export function currentCloudProjectId(): string | null {
  const state = getSyncState();
  if (!state.cloudProjectId || state.status === "local-only" || state.status === "read-only") return null;
  return state.cloudProjectId;
}
