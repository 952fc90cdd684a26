import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ProjectMeta } from "../storage/projectStore";

const calls: string[] = [];
// Each call by name, with the edit right and role it was given when it takes them.
const record =
  (name: string) =>
  (options?: { canEdit?: boolean; accessRole?: string }) =>
    void calls.push(options?.canEdit === undefined ? name : `${name} canEdit=${String(options.canEdit)} role=${options.accessRole}`);

vi.mock("./engine", () => ({
  startSession: record("session"),
  stopSession: record("stop session"),
  pendingChanges: {
    bindChangeCategories: () => {},
    bindEntityTracking: () => {},
    adoptStoredChangeCategories: () => false,
    adoptStoredEntityChanges: () => false,
    unbindChangeCategories: () => {},
    unbindEntityTracking: () => {},
  },
}));
vi.mock("./merge", () => ({ bindMergeEngine: record("merge"), unbindMergeEngine: record("unbind merge") }));
vi.mock("./realtimeSession", () => ({ startRealtime: record("realtime"), stopRealtime: record("stop realtime") }));

const { bindCloudSession } = await import("./cloudSession");

const META: ProjectMeta = { id: "p1", name: "Villa", createdAt: 1, updatedAt: 2, ownerUserId: "u1" };
const project = {
  store: { getState: () => ({ connections: [], titleBlock: null, rackAccessories: [] }), getSnapshot: () => ({ history: { changeVersion: 0 } }) },
  api: { loadProject: vi.fn(), setConnectionFields: vi.fn(), setTitleBlock: vi.fn(), setRackAccessoryStyle: vi.fn() },
} as unknown as Parameters<typeof bindCloudSession>[1];

async function opened(meta: Partial<ProjectMeta>): Promise<() => void> {
  const end = bindCloudSession("p1", project, {
    getProjectMeta: () => Promise.resolve({ ...META, ...meta }),
    userId: () => "u1",
    optimiseFiles: () => {
      calls.push("optimise");
      return Promise.resolve();
    },
    backfillCableTypes: () => void calls.push("backfill"),
  });
  await vi.waitFor(() => expect(calls.some((call) => call.startsWith("session"))).toBe(true));
  return end;
}

describe("the cloud side of an open project", () => {
  beforeEach(() => {
    calls.length = 0;
  });

  it.each<[string, Partial<ProjectMeta>, string[]]>([
    ["a local project", {}, ["session canEdit=true role=owner"]],
    ["an editor's linked project", { cloudProjectId: "c1", cloudLinkedUserId: "u1", cloudAccessRole: "editor" }, ["session canEdit=true role=editor", "realtime canEdit=true role=editor", "merge", "optimise", "backfill"]],
    ["a viewer's linked project", { cloudProjectId: "c1", cloudLinkedUserId: "u1", cloudAccessRole: "viewer" }, ["session canEdit=false role=viewer", "realtime canEdit=false role=viewer"]],
    // A technician is read-only and still listed among those online.
    ["a technician's linked project", { cloudProjectId: "c1", cloudLinkedUserId: "u1", cloudAccessRole: "technician" }, ["session canEdit=false role=technician", "realtime canEdit=false role=technician"]],
  ])("starts what %s needs", async (_name, meta, started) => {
    await opened(meta);
    expect(calls).toEqual(started);
  });

  it("stops everything it started when the project closes", async () => {
    const end = await opened({ cloudProjectId: "c1", cloudLinkedUserId: "u1", cloudAccessRole: "owner" });
    calls.length = 0;
    end();
    expect(calls).toEqual(["unbind merge", "stop realtime", "stop session"]);
  });
});
