// The page's largest documents against the server's bound on JSON nesting: a project of 5,000
// devices and 20,000 cables is created, saved with patch operations, loaded and merged through
// the page's own cloud store, with the bound at its default.
import { describe, expect, it } from "vitest";
import { generateProject } from "../../../../bench/model/generate";
import { createCloudProject, getProjectMergeContext, loadCloudProject, saveCloudProject } from "../../../../src/cloud/cloudProjects";
import { signUpOnPage } from "./pageHarness";

describe("a large project through the page", () => {
  it("passes every call the page makes with it", { timeout: 120_000 }, async () => {
    await signUpOnPage("page-large");
    const bundle = generateProject({ devices: 5_000, connections: 20_000 });
    const created = await createCloudProject("Campus", bundle);

    const moved = bundle.devices.slice(0, 200).map((d) => ({ ...d, x: d.x + 10 }));
    const operations = moved.map((d) => ({ op: "upsert", entityType: "device", entityId: d.id, value: d }));
    const saved = await saveCloudProject(created.id, {
      name: "Campus",
      bundle: { ...bundle, devices: [...moved, ...bundle.devices.slice(200)] },
      expectedRevision: created.cloudRevision,
      changeSource: "autosync",
      patchSchemaVersion: 1,
      patchOperations: operations,
    });
    expect(saved.cloudRevision).toBe(created.cloudRevision + 1);

    const loaded = (await loadCloudProject(created.id)).bundle as { devices: unknown[]; connections: unknown[] };
    expect([loaded.devices.length, loaded.connections.length]).toEqual([5_000, 20_000]);
    expect(loaded.devices[0]).toEqual(moved[0]);
    const merge = await getProjectMergeContext(created.id, created.cloudRevision);
    expect(merge.changeSets.map((c) => c.operations?.length)).toEqual([200]);
  });
});
