import { afterEach, describe, expect, it, vi } from "vitest";
import type { ProjectBundle } from "../model/bundle";
import { CloudError } from "./cloudError";
import {
  checkBundleSize,
  createCloudProject,
  deleteCloudProject,
  loadCloudProject,
  MAX_BUNDLE_BYTES,
  saveCloudProject,
  withAuthoritativeLifecycle,
} from "./cloudProjects";
import { accessFlags, accessRole, membershipsFrom } from "./projectAccess";
import { connectFakeBackend, jsonResponse, type SeenRequest } from "./testing/fakeBackend";

afterEach(() => vi.unstubAllGlobals());

/** A bundle whose JSON text is exactly `length` characters long. */
function bundleOfLength(length: number): ProjectBundle {
  const bundle = { padding: "a".repeat(length - '{"padding":""}'.length) };
  expect(JSON.stringify(bundle).length).toBe(length);
  return bundle as unknown as ProjectBundle;
}

const small = { devices: [] } as unknown as ProjectBundle;

async function refusal(promise: Promise<unknown>): Promise<CloudError> {
  const error = await promise.then(
    () => null,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(CloudError);
  return error as CloudError;
}

const tableOf = (request: SeenRequest) => request.url.pathname.replace("/rest/v1/", "");

describe("the bundle size limit", () => {
  it("refuses a bundle of 52,428,801 characters before any request, and lets 52,428,800 through", async () => {
    const { fetch } = connectFakeBackend(() => {
      throw new Error("no request may be sent");
    });
    const tooLarge = bundleOfLength(MAX_BUNDLE_BYTES + 1);
    for (const call of [
      () => createCloudProject("Grande", tooLarge),
      () => saveCloudProject("p-1", { name: "Grande", bundle: tooLarge, expectedRevision: 1 }),
      () => saveCloudProject("p-1", { name: "Grande", bundle: tooLarge, expectedRevision: null, force: true }),
    ]) {
      const error = await refusal(call());
      expect(error).toMatchObject({ kind: "too_large", size: MAX_BUNDLE_BYTES + 1 });
      expect(error.message).toBe("Il progetto è troppo grande per il salvataggio cloud (50,0 MB, limite 50 MB).");
    }
    expect(fetch).not.toHaveBeenCalled();
    expect(() => checkBundleSize(bundleOfLength(MAX_BUNDLE_BYTES))).not.toThrow();
    // Each measure writes 50 MB of JSON: slow on a busy machine.
  }, 60_000);
});

describe("saving", () => {
  const saved = [{ status: "ok", new_revision: 8, saved_at: "2026-01-02T03:04:05Z", event_id: "evt-1", current_revision: 8 }];

  it("reads the current revision first for a forced save and sends it, as a forced overwrite", async () => {
    const { requests } = connectFakeBackend((request) =>
      request.method === "GET" ? [{ cloud_revision: 7 }] : saved,
    );
    const answer = await saveCloudProject("p-1", { name: "Uffici", bundle: small, expectedRevision: 3, force: true });
    expect(answer).toEqual({ id: "p-1", cloudRevision: 8, updatedAt: "2026-01-02T03:04:05Z", eventId: "evt-1" });
    expect(requests.map((r) => `${r.method} ${r.url.pathname}`)).toEqual([
      "GET /rest/v1/projects",
      "POST /rest/v1/rpc/save_project_revision",
    ]);
    expect(requests[1]!.body).toMatchObject({ p_expected_revision: 7, p_change_source: "force_overwrite", p_schema_version: 2, p_client_type: "unknown" });

    await saveCloudProject("p-1", { name: "Uffici", bundle: small, expectedRevision: 3, force: true, changeSource: "conflict_overwrite" });
    expect(requests[3]!.body).toMatchObject({ p_expected_revision: 7, p_change_source: "conflict_overwrite" });
  });

  it("sends the given expected revision and patch, as a manual save unless told otherwise", async () => {
    const { requests } = connectFakeBackend(() => saved);
    const operations = [{ op: "delete", entityType: "device", entityId: "dev-1" }];
    await saveCloudProject("p-1", { name: "Uffici", bundle: small, expectedRevision: 3, patchSchemaVersion: 1, patchOperations: operations });
    expect(requests).toHaveLength(1);
    expect(requests[0]!.body).toMatchObject({
      p_project_id: "p-1",
      p_expected_revision: 3,
      p_change_source: "manual_save",
      p_client_id: null,
      p_patch_schema_version: 1,
      p_patch_operations: operations,
    });
  });

  it("turns a conflict answer into a conflict with the cloud's current revision, time and name", async () => {
    connectFakeBackend(() => [
      { status: "conflict", current_revision: 9, current_updated_at: "2026-02-01T00:00:00Z", current_name: "Altro nome", message: "CONFLICT: attesa la revisione 3" },
    ]);
    const error = await refusal(saveCloudProject("p-1", { name: "Uffici", bundle: small, expectedRevision: 3 }));
    expect(error).toMatchObject({
      kind: "conflict",
      message: "Il progetto è stato modificato da un altro client.",
      currentRevision: 9,
      currentUpdatedAt: "2026-02-01T00:00:00Z",
      currentName: "Altro nome",
    });
  });

  it("reports a forced save of a project that is gone as not found, without saving", async () => {
    const { requests } = connectFakeBackend(() => []);
    const error = await refusal(saveCloudProject("p-1", { name: "Uffici", bundle: small, expectedRevision: 3, force: true }));
    expect(error).toMatchObject({ kind: "not_found", message: "Progetto cloud non trovato (o non è più tuo)." });
    expect(requests).toHaveLength(1);
  });
});

describe("loading", () => {
  const row = (fields: Record<string, unknown>) => ({
    id: "p-1",
    owner_id: "someone-else",
    organization_id: "org-1",
    client_id: null,
    name: "Uffici",
    project_bundle: { devices: [], lifecycle: { state: "draft" } },
    schema_version: 2,
    cloud_revision: 4,
    updated_at: "2026-01-01T00:00:00Z",
    lifecycle: null,
    ...fields,
  });

  function backendWith(project: Record<string, unknown> | null, organizationRole: string | null, projectRole: string | null) {
    return connectFakeBackend((request) => {
      const table = tableOf(request);
      if (table === "projects") return project ? [project] : [];
      if (table === "organization_members") return organizationRole ? [{ organization_id: "org-1", role: organizationRole }] : [];
      if (table === "project_members") return projectRole ? [{ project_id: "p-1", role: projectRole }] : [];
      return jsonResponse({ message: "unexpected" }, 500);
    });
  }

  it("refuses a project of schema 3, naming the version", async () => {
    backendWith(row({ schema_version: 3 }), null, null);
    const error = await refusal(loadCloudProject("p-1"));
    expect(error.kind).toBe("unsupported_schema");
    expect(error.message).toBe("Questo progetto cloud usa una versione dati (3) non supportata da questa versione di Zunta.");
  });

  it("reports a project it cannot see as not found", async () => {
    backendWith(null, null, null);
    expect(await refusal(loadCloudProject("p-1"))).toMatchObject({ kind: "not_found", message: "Progetto cloud non trovato (o non è più tuo)." });
  });

  it("gives an organisation member without a project role the viewer's rights", async () => {
    backendWith(row({}), "member", null);
    expect(await loadCloudProject("p-1")).toMatchObject({ accessRole: "viewer", canEdit: false, canManage: false, canDelete: false, canPropose: false });
  });

  it("takes the lifecycle column as the project's lifecycle, and drops the bundle's when the column is empty", async () => {
    backendWith(row({ lifecycle: { state: "installation", since: "2026-01-01" } }), "admin", null);
    const loaded = await loadCloudProject("p-1");
    expect(loaded.bundle.lifecycle).toEqual({ state: "installation", since: "2026-01-01" });
    expect(loaded.accessRole).toBe("org-admin");
    backendWith(row({}), null, "technician");
    const other = await loadCloudProject("p-1");
    expect("lifecycle" in other.bundle).toBe(false);
    expect(other).toMatchObject({ accessRole: "technician", canPropose: true, canEdit: false });
  });

  it("asks for a new sign-in when there is no session, before reading anything", async () => {
    const { requests } = connectFakeBackend(() => [], { userId: null });
    expect(await refusal(loadCloudProject("p-1"))).toMatchObject({ kind: "auth", message: "Accedi nuovamente per usare il cloud." });
    expect(requests).toEqual([]);
  });
});

describe("deleting", () => {
  it("reports a delete that removed no row as the not-found failure", async () => {
    const { requests } = connectFakeBackend(() => []);
    expect(await refusal(deleteCloudProject("p-1"))).toMatchObject({ kind: "not_found", message: "Progetto cloud non trovato (o non è più tuo)." });
    expect(requests[0]!.method).toBe("DELETE");
    expect(requests[0]!.headers.get("prefer")).toContain("return=representation");
  });

  it("succeeds when the row came back deleted", async () => {
    connectFakeBackend(() => [{ id: "p-1" }]);
    await expect(deleteCloudProject("p-1")).resolves.toBeUndefined();
  });
});

describe("access roles", () => {
  const project = { id: "p-1", ownerId: "owner", organizationId: "org-1" };
  it.each([
    ["the owner", "owner", [], [], "owner"],
    ["an organisation owner", "u", [["org-1", "owner"]], [["p-1", "viewer"]], "org-admin"],
    ["an organisation admin", "u", [["org-1", "admin"]], [], "org-admin"],
    ["a member who edits the project", "u", [["org-1", "member"]], [["p-1", "editor"]], "editor"],
    ["a technician", "u", [["org-1", "member"]], [["p-1", "technician"]], "technician"],
    ["a member without a project role", "u", [["org-1", "member"]], [], "viewer"],
    ["an admin of another organisation", "u", [["org-2", "admin"]], [], "viewer"],
    ["a project role the page does not know", "u", [], [["p-1", "owner"]], "viewer"],
  ] as const)("%s is %s", (_name, userId, organizations, projects, role) => {
    const memberships = membershipsFrom(
      organizations.map(([organization_id, r]) => ({ organization_id, role: r })),
      projects.map(([project_id, r]) => ({ project_id, role: r })),
    );
    expect(accessRole(project, userId, memberships)).toBe(role);
  });

  it.each([
    ["owner", { canEdit: true, canManage: true, canDelete: true, canPropose: false }],
    ["org-admin", { canEdit: true, canManage: true, canDelete: true, canPropose: false }],
    ["editor", { canEdit: true, canManage: false, canDelete: false, canPropose: false }],
    ["viewer", { canEdit: false, canManage: false, canDelete: false, canPropose: false }],
    ["technician", { canEdit: false, canManage: false, canDelete: false, canPropose: true }],
  ] as const)("%s may do %o", (role, flags) => {
    expect(accessFlags(role)).toEqual(flags);
  });
});

describe("withAuthoritativeLifecycle", () => {
  it.each([
    ["an object replaces the bundle's", { state: "as_built" }, { devices: [], lifecycle: { state: "as_built" } }],
    ["null removes it", null, { devices: [] }],
    ["a non-object removes it", "draft", { devices: [] }],
  ])("%s", (_name, column, expected) => {
    expect(withAuthoritativeLifecycle({ devices: [], lifecycle: { state: "draft" } }, column)).toEqual(expected);
  });
});
