import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { createProject, getProjectMeta, installBrowserProjectStore, installMemoryProjectStore, setCloudSyncState } from "../storage/projectStore";
import { uploadLocalProject } from "./projectUpload";
import { connectFakeBackend } from "./testing/fakeBackend";

beforeEach(() => {
  installMemoryProjectStore();
  setLocalDataOwner("u-1");
});
afterEach(() => {
  setLocalDataOwner(null);
  installBrowserProjectStore();
  vi.unstubAllGlobals();
});

it("creates the cloud project in the organisation and links the local one with nothing pending", async () => {
  const id = await createProject("Villa");
  await setCloudSyncState(id, { pendingChangeCategories: ["devices"] });
  const { requests } = connectFakeBackend(() => ({ id: "cp-1", cloud_revision: 1, updated_at: "2026-01-01T00:00:00Z" }), { userId: "u-1" });
  await uploadLocalProject(id, "Villa", "o-1", null, "u-1", () => 1234);
  const insert = requests.find((request) => request.method === "POST")!;
  expect(insert.body).toMatchObject({ name: "Villa", organization_id: "o-1", client_id: null, owner_id: "u-1" });
  expect(await getProjectMeta(id)).toMatchObject({
    cloudProjectId: "cp-1",
    cloudRevision: 1,
    cloudOwnerId: "u-1",
    cloudOrganizationId: "o-1",
    cloudClientId: null,
    cloudLinkedUserId: "u-1",
    cloudAccessRole: "owner",
    cloudSavedAt: 1234,
    pendingChangeCategories: [],
  });
});

it("leaves the local project unlinked when the cloud refuses", async () => {
  const id = await createProject("Villa");
  connectFakeBackend(() => new Response(JSON.stringify({ code: "42501", message: "row-level security" }), { status: 403 }), { userId: "u-1" });
  await expect(uploadLocalProject(id, "Villa", "o-1", null, "u-1")).rejects.toMatchObject({ name: "CloudError" });
  expect((await getProjectMeta(id))?.cloudProjectId).toBeUndefined();
});
