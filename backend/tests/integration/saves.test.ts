// Cloud saves as the sync engine makes them: expected revisions, concurrent saves, the merge
// context, and the terms the writes depend on.
import { createHash, randomUUID } from "node:crypto";
import { beforeAll, describe, expect, it } from "vitest";
import { acceptCurrentTerms, client, createProject, newUser, publishTerms, uniqueEmail, PASSWORD, type User } from "./harness";

interface SaveRow {
  status: string;
  new_revision: number | null;
  saved_at: string | null;
  event_id: string | null;
  current_revision: number;
  current_updated_at: string;
  current_name: string;
  message: string | null;
}

function save(user: User, projectId: string, expected: number, extra: Record<string, unknown> = {}) {
  return user.client.rpc("save_project_revision", {
    p_project_id: projectId,
    p_expected_revision: expected,
    p_project_bundle: { devices: [{ id: `dev-${expected}` }] },
    p_schema_version: 2,
    p_project_name: null,
    p_client_id: randomUUID(),
    p_client_type: "web",
    p_change_source: "manual_save",
    p_change_summary: { categories: ["devices"] },
    p_patch_schema_version: 1,
    p_patch_operations: [{ op: "put", key: `device:dev-${expected}` }],
    ...extra,
  });
}

let owner: User;
let editor: User;

beforeAll(async () => {
  owner = await newUser("save-owner");
  editor = await newUser("save-editor");
  const org = await owner.client.rpc("create_organization", { p_name: "Studio Saves" });
  expect(org.error).toBeNull();
  const orgId = (org.data as { id: string }[])[0]!.id;
  expect((await owner.client.from("organization_members").insert({ organization_id: orgId, user_id: editor.id, role: "member" })).error).toBeNull();
  (globalThis as Record<string, unknown>).saveOrg = orgId;
});

async function sharedProject(): Promise<string> {
  const orgId = (globalThis as Record<string, unknown>).saveOrg as string;
  const { id } = await createProject(owner, { organization_id: orgId });
  const shared = await owner.client.from("project_members").upsert({ project_id: id, user_id: editor.id, role: "editor" });
  expect(shared.error).toBeNull();
  return id;
}

describe("save_project_revision", () => {
  it("of two concurrent saves with the same expected revision, exactly one succeeds", async () => {
    const projectId = await sharedProject();
    const [a, b] = await Promise.all([save(owner, projectId, 1), save(editor, projectId, 1)]);
    expect(a.error).toBeNull();
    expect(b.error).toBeNull();
    const rows = [(a.data as SaveRow[])[0]!, (b.data as SaveRow[])[0]!];
    const ok = rows.filter((r) => r.status === "ok");
    const conflict = rows.filter((r) => r.status === "conflict");
    expect(ok).toHaveLength(1);
    expect(conflict).toHaveLength(1);
    expect(ok[0]).toMatchObject({ new_revision: 2, current_revision: 2 });
    expect(ok[0]!.event_id).toBeTruthy();
    expect(conflict[0]).toMatchObject({ new_revision: null, current_revision: 2, current_name: "Progetto" });
    expect(conflict[0]!.message).toMatch(/^CONFLICT: /);

    const { data: events } = await owner.client.from("project_change_events").select("project_revision, event_type, actor_id").eq("project_id", projectId);
    expect(events).toHaveLength(1);
    expect(events![0]).toMatchObject({ project_revision: 2, event_type: "project_saved" });
  });

  it("a stale save writes nothing", async () => {
    const projectId = await sharedProject();
    expect(((await save(owner, projectId, 1)).data as SaveRow[])[0]!.status).toBe("ok");
    const stale = ((await save(editor, projectId, 1, { p_project_bundle: { devices: ["stale"] } })).data as SaveRow[])[0]!;
    expect(stale.status).toBe("conflict");
    const { data } = await owner.client.from("projects").select("cloud_revision, project_bundle").eq("id", projectId).single();
    expect(data).toEqual({ cloud_revision: 2, project_bundle: { devices: [{ id: "dev-1" }] } });
  });

  it.each([
    ["a viewer", "viewer", "FORBIDDEN: "],
    ["a technician", "technician", "FORBIDDEN: "],
  ])("refuses %s", async (_name, role, prefix) => {
    const projectId = await sharedProject();
    await owner.client.from("project_members").update({ role }).eq("project_id", projectId).eq("user_id", editor.id);
    const { error } = await save(editor, projectId, 1);
    expect(error?.code).toBe("P0001");
    expect(error?.message.startsWith(prefix)).toBe(true);
  });

  it("answers NOT_FOUND for a project the caller cannot see, and AUTH when signed out", async () => {
    const stranger = await newUser("save-stranger");
    const projectId = await sharedProject();
    expect((await save(stranger, projectId, 1)).error?.message).toMatch(/^NOT_FOUND: /);
    const anonymous = await client().rpc("save_project_revision", { p_project_id: projectId, p_expected_revision: 1, p_project_bundle: {} });
    expect(anonymous.error?.code).toBe("42501");
  });

  it.each([
    ["an unsupported schema version", { p_schema_version: 3 }, "UNSUPPORTED_SCHEMA: "],
    ["a bundle that is not an object", { p_project_bundle: [1, 2] }, "UNSUPPORTED_SCHEMA: "],
  ])("refuses %s", async (_name, extra, prefix) => {
    const projectId = await sharedProject();
    const { error } = await save(owner, projectId, 1, extra);
    expect(error?.message.startsWith(prefix)).toBe(true);
  });
});

describe("get_project_merge_context", () => {
  it("returns the change sets after a revision and says when history is incomplete", async () => {
    const projectId = await sharedProject();
    await save(owner, projectId, 1);
    await save(editor, projectId, 2);
    const context = async (base: number) => {
      const { data, error } = await editor.client.rpc("get_project_merge_context", { p_project_id: projectId, p_base_revision: base });
      expect(error).toBeNull();
      return data as { currentRevision: number; schemaVersion: number; bundle: unknown; changeSets: { patchSchemaVersion: number; operations: unknown }[]; historyIncomplete: boolean };
    };
    const fromOne = await context(1);
    expect(fromOne).toMatchObject({ currentRevision: 3, schemaVersion: 2, historyIncomplete: false });
    expect(fromOne.bundle).toEqual({ devices: [{ id: "dev-2" }] });
    expect(fromOne.changeSets.map((c) => c.operations)).toEqual([
      [{ op: "put", key: "device:dev-1" }],
      [{ op: "put", key: "device:dev-2" }],
    ]);
    expect(fromOne.changeSets.every((c) => c.patchSchemaVersion === 1)).toBe(true);
    expect((await context(3)).changeSets).toEqual([]);
    expect((await context(3)).historyIncomplete).toBe(false);
    expect((await context(7)).historyIncomplete).toBe(true);

    // A save without patch operations (a forced overwrite) leaves a hole in the history.
    await save(owner, projectId, 3, { p_patch_operations: null, p_change_source: "force_overwrite" });
    expect((await context(2)).historyIncomplete).toBe(true);
    expect((await context(4)).historyIncomplete).toBe(false);
  });
});

describe("terms of use", () => {
  it("require the current version for cloud writes, refuse a stale acceptance, and record sign-up acceptance", async () => {
    const user = await newUser("terms");
    const { id: projectId } = await createProject(user);
    const version = `t-${randomUUID().slice(0, 8)}`;
    const sha = createHash("sha256").update(version).digest("hex");
    await publishTerms(version, sha);

    const current = await client().rpc("get_current_terms");
    expect(current.error).toBeNull();
    expect(current.data).toEqual([{ version, content_sha256: sha, published_at: expect.any(String) }]);

    const refused = await save(user, projectId, 1);
    expect(refused.error?.code).toBe("P0001");
    expect(refused.error?.message.startsWith("UNSUPPORTED_SCHEMA: TERMS_REQUIRED — ")).toBe(true);
    const renamed = await user.client.from("projects").update({ name: "x" }).eq("id", projectId);
    expect(renamed.error?.message.startsWith("UNSUPPORTED_SCHEMA: TERMS_REQUIRED — ")).toBe(true);

    const stale = await user.client.rpc("accept_current_terms", { p_version: "old", p_content_sha256: sha });
    expect(stale.error?.message).toMatch(/^CONFLICT: /);
    const wrongHash = await user.client.rpc("accept_current_terms", { p_version: version, p_content_sha256: "0".repeat(64) });
    expect(wrongHash.error?.message).toMatch(/^CONFLICT: /);

    const accepted = await user.client.rpc("accept_current_terms", { p_version: version, p_content_sha256: sha });
    expect(accepted.data).toEqual([{ document: "terms", version, accepted_at: expect.any(String) }]);
    expect((await save(user, projectId, 1)).error).toBeNull();

    const fresh = client();
    const signedUp = await fresh.auth.signUp({ email: uniqueEmail("terms-signup"), password: PASSWORD, options: { data: { accepted_terms_version: version } } });
    expect(signedUp.error).toBeNull();
    const rows = await fresh.from("legal_acceptances").select("document, version, source");
    expect(rows.data).toEqual([{ document: "terms", version, source: "signup" }]);
    await acceptCurrentTerms(fresh);
  });
});
