import { describe, expect, it } from "vitest";
import { getSessionLocalId, getSyncState, hasUnsentAfterFailure, installSyncStateSource, type SyncState } from "./syncState";

describe("the sync-state seam", () => {
  it("answers no cloud session until the engine installs itself, and again after it left", () => {
    expect(getSessionLocalId()).toBeNull();
    expect(getSyncState()).toMatchObject({ status: "local-only", cloudProjectId: null, cloudRevision: null });
    const state: SyncState = { status: "synced", cloudProjectId: "c-1", cloudRevision: 4 };
    const remove = installSyncStateSource({ sessionLocalId: () => "proj-1", syncState: () => state });
    const removeNewer = installSyncStateSource({ sessionLocalId: () => "proj-2", syncState: () => state });
    remove();
    expect(getSessionLocalId()).toBe("proj-2");
    removeNewer();
    expect(getSessionLocalId()).toBeNull();
    expect(getSyncState().status).toBe("local-only");
  });

  it.each<[SyncState["status"], string | null, boolean]>([
    ["offline", null, true],
    ["error", "network", true],
    ["error", "server", true],
    ["error", null, true],
    ["error", "too_large", false],
    ["error", "not_found", false],
    ["error", "unsupported_schema", false],
    ["error", "rls", false],
    ["error", "forbidden", false],
    ["dirty", "network", false],
    ["synced", null, false],
  ])("%s with %s: unsent after a failure is %s", (status, errorKind, expected) => {
    expect(hasUnsentAfterFailure({ status, errorKind, cloudProjectId: "c", cloudRevision: 1 })).toBe(expected);
  });
});
