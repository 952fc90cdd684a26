// What an agent may read of the user's cloud projects, through the page's read model against the
// stand-in: the user's own session, row security deciding, another user's project out of reach.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createAgentAuthority } from "../../../../src/agent/authority";
import { createAgentBudget } from "../../../../src/agent/budget";
import { createSupabaseCloud } from "../../../../src/agent/cloudReader";
import { createConsentStore, type CreateConsentInput } from "../../../../src/agent/consents";
import { HostError } from "../../../../src/agent/hostError";
import { agentLimits } from "../../../../src/agent/limits";
import { createReadModel } from "../../../../src/agent/readModel";
import { createLocalAdapter } from "../../../../src/agent/readSources";
import { signOut } from "../../../../src/accounts/authService";
import { backendClient } from "../../../../src/cloud/backendClient";
import { createCloudProject, SUPPORTED_SCHEMA_VERSION } from "../../../../src/cloud/cloudProjects";
import { emptyProjectBundle, type ProjectBundle } from "../../../../src/model/bundle";
import { getLocalDataOwner, setLocalDataOwner, subscribeLocalDataOwner } from "../../../../src/storage/localDataOwner";
import {
  createProject,
  getProjectMeta,
  installBrowserProjectStore,
  installMemoryProjectStore,
  listProjects,
  loadProjectBundle,
  setCloudMapping,
} from "../../../../src/storage/projectStore";
import { server } from "../harness";
import { signUpOnPage, type PageUser } from "./pageHarness";

const limits = agentLimits();

function bundle(label: string): ProjectBundle {
  return { ...emptyProjectBundle(), devices: [{ id: "dev-1", label }] } as unknown as ProjectBundle;
}

async function code(promise: Promise<unknown>): Promise<string> {
  return promise.then(
    () => "ok",
    (error: unknown) => (error instanceof HostError ? error.code : String(error)),
  );
}

describe("agent reads of cloud projects", () => {
  let owner: PageUser;
  let ownProjectId: string;
  let linkedProjectId: string;
  let localId: string;
  let othersProjectId: string;

  beforeAll(async () => {
    await signUpOnPage("agent-other");
    othersProjectId = (await createCloudProject("Someone else's", bundle("not yours"))).id;
    owner = await signUpOnPage("agent-owner");
    ownProjectId = (await createCloudProject("Cloud only", bundle("cloud only"))).id;
    const linked = await createCloudProject("Villa", bundle("as saved in the cloud"));
    linkedProjectId = linked.id;
    installMemoryProjectStore();
    setLocalDataOwner(owner.id);
    localId = await createProject("Villa (local)", bundle("older local copy"));
    await setCloudMapping(localId, {
      cloudProjectId: linked.id,
      cloudRevision: linked.cloudRevision,
      cloudOwnerId: owner.id,
      cloudSavedAt: Date.now(),
      cloudLinkedUserId: owner.id,
      cloudAccessRole: "owner",
    });
  });

  afterAll(() => {
    setLocalDataOwner(null);
    installBrowserProjectStore();
  });

  async function readModel() {
    const consents = createConsentStore();
    const authority = createAgentAuthority({ consents, getOwner: getLocalDataOwner, subscribeOwner: subscribeLocalDataOwner });
    const cloud = createSupabaseCloud({
      supabase: backendClient(),
      apiKey: server.settings.publishableKey,
      supabaseUrl: server.apiUrl,
      supportedSchemaVersion: SUPPORTED_SCHEMA_VERSION,
      limits,
    });
    const model = createReadModel({
      authority,
      budget: createAgentBudget({ limits }),
      local: createLocalAdapter({ listProjects, getProjectMeta, loadProjectBundle }),
      cloud,
      openProjectId: () => null,
      readOpen: () => ({ status: "closed" }),
      limits,
      liveLookup: () => null,
    });
    const run = async (consent: Partial<CreateConsentInput>) => {
      const { token } = await consents.create({ accountId: owner.id, clientLabel: "Agent", ttlMs: 3_600_000, ...consent });
      const ticket = await authority.begin(token);
      if (!ticket) throw new Error("the consent was not admitted");
      return model.createRun(ticket);
    };
    return { authority, run };
  }

  it("lists the user's own projects, reads a linked one from the cloud, and nothing of another user", async () => {
    const { run } = await readModel();
    const reading = await run({ scope: "all", projects: [] });
    const listed = await reading.provider.list();
    expect(listed.map((entry) => [entry.name, entry.source, entry.available])).toEqual([
      ["Villa", "cloud", true],
      ["Cloud only", "cloud", true],
    ]);
    expect(reading.ctx.listInfo).toEqual({ truncated: false, omitted: 0 });
    expect(JSON.stringify(listed)).not.toContain(othersProjectId);

    const linked = await reading.provider.snapshot(listed[0]!.ref);
    expect(linked).toMatchObject({ source: "cloud", summary: { cloudRevision: 1 } });
    expect(linked.lists.devices.items[0]?.label).toBe("as saved in the cloud");
    expect((await reading.provider.snapshot(listed[1]!.ref)).lists.devices.items[0]?.label).toBe("cloud only");
    await reading.finalize();
    reading.dispose();
  });

  it("lists another user's project named by a consent as not available, and refuses to read it", async () => {
    const { run } = await readModel();
    const reading = await run({
      scope: "selected",
      projects: [
        { localId: null, cloudId: othersProjectId },
        { localId: null, cloudId: ownProjectId },
      ],
    });
    const [others, own] = await reading.provider.list();
    expect(others).toMatchObject({ available: false, name: null });
    expect(own).toMatchObject({ available: true, name: "Cloud only" });
    expect(await code(reading.provider.snapshot(others!.ref))).toBe("not_available");
    await reading.finalize();
  });

  it("goes stale when the user signs out during a run", async () => {
    const { authority, run } = await readModel();
    const reading = await run({ scope: "selected", projects: [{ localId, cloudId: linkedProjectId }] });
    const [entry] = await reading.provider.list();
    expect(entry?.available).toBe(true);
    const generation = authority.generation;
    expect((await signOut()).error).toBeNull();
    expect(await code(reading.provider.snapshot(entry!.ref))).toBe("not_available");
    expect(authority.generation).toBeGreaterThan(generation);
    expect(await code(reading.finalize())).toBe("unauthorized");
  });
});
