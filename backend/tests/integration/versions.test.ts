// The history tabs' reads and calls through the real client: keyset pages of change events that
// share times, a checkpoint that keeps the revision, a restore with its safety version and event.
import { beforeAll, describe, expect, it } from "vitest";
import { afterCursor, HISTORY_PAGE_SIZE, type PageCursor } from "../../../src/cloud/historyCursor";
import { createProject, newUser, type User } from "./harness";
import { adminSql } from "./realtimeHarness";

let owner: User;

beforeAll(async () => {
  owner = await newUser("versions-owner");
});

async function pageOf(projectId: string, cursor: PageCursor | null): Promise<{ id: string; created_at: string }[]> {
  let query = owner.client.from("project_change_events").select("id,created_at").eq("project_id", projectId);
  if (cursor) query = query.or(afterCursor(cursor));
  const { data, error } = await query.order("created_at", { ascending: false }).order("id", { ascending: false }).limit(HISTORY_PAGE_SIZE);
  expect(error).toBeNull();
  return data as { id: string; created_at: string }[];
}

describe("the history tabs against the stand-in", () => {
  it("pages 120 change events by 50, each once, though several share a time and others are microseconds apart", async () => {
    const { id } = await createProject(owner);
    // Threes at one instant for the first 60, one microsecond apart for the rest.
    await adminSql(`insert into public.project_change_events (project_id, project_revision, event_type, created_at)
      select '${id}', 1, 'project_saved', case when n <= 60 then timestamptz '2026-06-01 10:00:00.123456+00' + (n / 3) * interval '1 millisecond'
                                          else timestamptz '2026-06-01 11:00:00.000001+00' + n * interval '1 microsecond' end
      from generate_series(1, 120) n`);
    const all = await adminSql(`select count(*) from public.project_change_events where project_id = '${id}'`);
    const seen: string[] = [];
    let cursor: PageCursor | null = null;
    const sizes: number[] = [];
    do {
      const rows = await pageOf(id, cursor);
      sizes.push(rows.length);
      seen.push(...rows.map((row) => row.id));
      const last = rows.at(-1);
      cursor = rows.length === HISTORY_PAGE_SIZE && last ? { createdAt: last.created_at, id: last.id } : null;
    } while (cursor);
    expect(sizes).toEqual([50, 50, 20]);
    expect(seen).toHaveLength(Number(all));
    expect(new Set(seen).size).toBe(seen.length);
  });

  it("keeps the revision at a checkpoint; a restore answers its safety version and event, and a merge across it is incomplete", async () => {
    const { id } = await createProject(owner, { project_bundle: { devices: [{ id: "first" }] } });
    const checkpoint = await owner.client.rpc("create_project_checkpoint", {
      p_project_id: id, p_expected_revision: 1, p_name: "Prima modifica rack", p_description: "", p_client_id: "c-1", p_client_type: "web",
    });
    expect(checkpoint.error).toBeNull();
    const made = (checkpoint.data as { version_id: string; source_revision: number }[])[0]!;
    expect(made.source_revision).toBe(1);
    const saved = await owner.client.rpc("save_project_revision", {
      p_project_id: id, p_expected_revision: 1, p_project_bundle: { devices: [{ id: "second" }] }, p_patch_schema_version: 1, p_patch_operations: [{ op: "x" }],
    });
    expect((saved.data as { new_revision: number }[])[0]!.new_revision).toBe(2);

    const stale = await owner.client.rpc("restore_project_version", { p_project_id: id, p_version_id: made.version_id, p_expected_revision: 1, p_client_schema_version: 2 });
    expect(stale.data).toEqual([expect.objectContaining({ status: "conflict", current_revision: 2, restored_bundle: null })]);

    const restore = await owner.client.rpc("restore_project_version", {
      p_project_id: id, p_version_id: made.version_id, p_expected_revision: 2, p_client_id: "c-1", p_client_type: "web", p_client_schema_version: 2,
    });
    expect(restore.error).toBeNull();
    const row = (restore.data as Record<string, unknown>[])[0]!;
    expect(row).toMatchObject({ status: "ok", new_revision: 3, restored_schema_version: 2 });
    expect((row.restored_bundle as { devices: unknown[] }).devices).toEqual([{ id: "first" }]);
    const versions = await owner.client.from("project_versions").select("id,version_type,source_revision").eq("project_id", id);
    expect(versions.data).toEqual(expect.arrayContaining([{ id: row.safety_version_id, version_type: "pre_restore", source_revision: 2 }]));
    const event = await owner.client.from("project_change_events").select("event_type,project_revision,metadata").eq("id", row.event_id as string).single();
    expect(event.data).toEqual({ event_type: "project_restored", project_revision: 3, metadata: { versionId: made.version_id, safetyVersionId: row.safety_version_id } });
    const context = await owner.client.rpc("get_project_merge_context", { p_project_id: id, p_base_revision: 1 });
    expect((context.data as { historyIncomplete: boolean }).historyIncomplete).toBe(true);
  });

  it("answers a refused delete with no row, which the tab reports as a failure", async () => {
    const member = await newUser("versions-viewer");
    const { id } = await createProject(owner);
    const made = await owner.client.rpc("create_project_checkpoint", { p_project_id: id, p_expected_revision: 1, p_name: "x" });
    const versionId = (made.data as { version_id: string }[])[0]!.version_id;
    const refused = await member.client.from("project_versions").delete().eq("id", versionId).select("id");
    expect([refused.error, refused.data]).toEqual([null, []]);
    const deleted = await owner.client.from("project_versions").delete().eq("id", versionId).select("id");
    expect(deleted.data).toEqual([{ id: versionId }]);
  });
});
