import { describe, expect, it, vi } from "vitest";
import { createAgentAuthority } from "./authority";
import { createAgentBudget } from "./budget";
import { CloudAccessError, createCloudProjectReader, type FetchLike } from "./cloudReader";
import { createConsentStore, type CreateConsentInput } from "./consents";
import { HostError } from "./hostError";
import { agentLimits, type AgentLimits } from "./limits";
import type { OpenRead } from "./openProject";
import { createReadModel, WRITE_METHODS, type LocalAdapter } from "./readModel";

const ACCOUNT = "acct-1";
const REST = "http://backend.test/rest/v1";

interface CloudRow {
  id: string;
  name: string;
  owner: string;
  cloud_revision: number;
  schema_version: number;
  project_bundle: Record<string, unknown>;
}

const bundleWith = (label: string) => ({ devices: [{ id: "dev-1", label }] });

/** The backend's REST front as far as these reads use it: row security by owner, streamed JSON. */
function fakeBackend(rows: CloudRow[]) {
  const backend = { rows, user: ACCOUNT as string | null, online: true, requests: [] as string[] };
  const fetchImpl: FetchLike = async (url) => {
    backend.requests.push(url);
    if (!backend.online) throw new TypeError("Failed to fetch");
    if (backend.user === null) return new Response("{}", { status: 401 });
    const query = new URL(url).searchParams;
    const columns = (query.get("select") ?? "").split(",");
    const filter = query.get("id") ?? "";
    const asked = filter.startsWith("in.(") ? filter.slice(4, -1).split(",") : filter.startsWith("eq.") ? [filter.slice(3)] : null;
    const limit = Number(query.get("limit") ?? Number.POSITIVE_INFINITY);
    const visible = backend.rows
      .filter((row) => row.owner === backend.user && (asked === null || asked.includes(row.id)))
      .sort((a, b) => (a.id < b.id ? -1 : 1))
      .slice(0, limit)
      .map((row) => Object.fromEntries(columns.map((column) => [column, row[column as keyof CloudRow]])));
    const text = JSON.stringify(visible);
    return new Response(
      new ReadableStream({
        start(controller) {
          controller.enqueue(new TextEncoder().encode(text));
          controller.close();
        },
      }),
    );
  };
  const cloud = createCloudProjectReader({
    fetchImpl,
    restUrl: REST,
    getHeaders: async () => ({ Authorization: `Bearer ${backend.user}` }),
    getUserId: async () => {
      if (!backend.online) throw new CloudAccessError("network");
      if (backend.user === null) throw new CloudAccessError("auth");
      return backend.user;
    },
    supportedSchemaVersion: 2,
    limits: agentLimits(),
  });
  return { backend, cloud };
}

interface LocalProject {
  id: string;
  name: string;
  cloudProjectId?: string;
  updatedAt?: number;
  bundle: Record<string, unknown>;
}

function fakeLocal(projects: LocalProject[]): LocalAdapter & { projects: Map<string, LocalProject> } {
  const map = new Map(projects.map((project) => [project.id, project]));
  return {
    projects: map,
    listAll: async () => [...map.values()].map((project) => ({ id: project.id, cloudProjectId: project.cloudProjectId ?? null })),
    getMeta: async (id) => {
      const project = map.get(id);
      return project ? { name: project.name, cloudProjectId: project.cloudProjectId ?? null } : null;
    },
    loadBundle: async (id) => {
      const project = map.get(id);
      return project ? { bundle: project.bundle, updatedAt: project.updatedAt ?? 0 } : null;
    },
  };
}

interface SetUp {
  local?: LocalProject[];
  cloud?: CloudRow[];
  open?: (localId: string) => OpenRead;
  openId?: string | null;
  limits?: AgentLimits;
  writeEnabled?: boolean;
}

async function setUp(options: SetUp = {}) {
  const consents = createConsentStore();
  const authority = createAgentAuthority({ consents, getOwner: () => ACCOUNT, subscribeOwner: () => () => undefined });
  const { backend, cloud } = fakeBackend(options.cloud ?? []);
  const local = fakeLocal(options.local ?? []);
  const limits = options.limits ?? agentLimits();
  const model = createReadModel({
    authority,
    budget: createAgentBudget({ limits }),
    local,
    cloud,
    openProjectId: () => options.openId ?? null,
    readOpen: options.open ?? (() => ({ status: "closed" })),
    limits,
    liveLookup: () => null,
    now: () => 1_700_000_000_000,
    writeEnabled: options.writeEnabled,
  });
  async function run(consent: Partial<CreateConsentInput> = {}) {
    const { token } = await consents.create({ accountId: ACCOUNT, clientLabel: "Agent", ttlMs: 3_600_000, scope: "all", projects: [], ...consent });
    const ticket = await authority.begin(token);
    if (!ticket) throw new Error("no ticket");
    return model.createRun(ticket);
  }
  return { consents, authority, backend, local, model, run };
}

async function codeOf(promise: Promise<unknown>): Promise<string> {
  return promise.then(
    () => "ok",
    (error: unknown) => (error instanceof HostError ? error.code : `not a HostError: ${String(error)}`),
  );
}

const localProjects = (count: number) =>
  Array.from({ length: count }, (_, i) => ({ id: `proj-${String(i).padStart(2, "0")}`, name: `Locale ${i}`, bundle: bundleWith(`L${i}`) }));
const cloudRow = (id: string, changes: Partial<CloudRow> = {}): CloudRow => ({
  id,
  name: `Cloud ${id}`,
  owner: ACCOUNT,
  cloud_revision: 7,
  schema_version: 2,
  project_bundle: bundleWith(`cloud ${id}`),
  ...changes,
});

describe("listing the projects of a consent over everything", () => {
  it.each([
    ["with the discovery complete", true, { truncated: true, omitted: 10 }],
    ["with the backend offline", false, { truncated: true, omitted: null }],
  ])("keeps 50 of 60 local projects %s", async (_name, online, listInfo) => {
    const { backend, run } = await setUp({ local: localProjects(60).reverse() });
    backend.online = online;
    const reading = await run();
    const listed = await reading.provider.list();
    expect(listed).toHaveLength(50);
    expect(reading.ctx.listInfo).toEqual(listInfo);
    expect(listed.map((entry) => entry.name)).toEqual(Array.from({ length: 50 }, (_, i) => `Locale ${i}`));
    expect(listed.every((entry) => entry.available && entry.source === "local" && /^p_[0-9a-f]{24}$/.test(entry.ref))).toBe(true);
  });

  it("lists no cloud-only project when the discovery finds more than 500", async () => {
    const rows = Array.from({ length: 501 }, (_, i) => cloudRow(`c${String(i).padStart(3, "0")}`));
    const { run } = await setUp({ local: localProjects(2), cloud: rows });
    const reading = await run();
    const listed = await reading.provider.list();
    expect(listed.map((entry) => entry.source)).toEqual(["local", "local"]);
    expect(reading.ctx.listInfo).toEqual({ truncated: true, omitted: null });
  });

  it("puts local projects first, then cloud-only ones, each linked project once", async () => {
    const { run } = await setUp({
      local: [{ id: "proj-b", name: "B", cloudProjectId: "c-1", bundle: {} }, { id: "proj-a", name: "A", bundle: {} }],
      cloud: [cloudRow("c-2"), cloudRow("c-1")],
    });
    const listed = await (await run()).provider.list();
    expect(listed.map((entry) => [entry.name, entry.source])).toEqual([
      ["A", "local"],
      ["Cloud c-1", "cloud"],
      ["Cloud c-2", "cloud"],
    ]);
  });
});

describe("reading one project", () => {
  const linked = { id: "proj-1", name: "Villa (locale)", cloudProjectId: "c-1", bundle: bundleWith("local copy") };

  it("reads a linked project that is not open from the cloud, charging the bytes received", async () => {
    const { run } = await setUp({ local: [linked], cloud: [cloudRow("c-1")] });
    const reading = await run();
    const [entry] = await reading.provider.list();
    expect(entry).toMatchObject({ name: "Cloud c-1", source: "cloud", available: true });
    const snapshot = await reading.provider.snapshot(entry!.ref);
    expect(snapshot.source).toBe("cloud");
    expect(snapshot.lists.devices.items[0]?.label).toBe("cloud c-1");
    expect(snapshot.summary).toMatchObject({ cloudRevision: 7, state: null, asOf: "2023-11-14T22:13:20.000Z" });
    await reading.finalize();
  });

  it("reads the same project from the editor when it is open, with its state", async () => {
    const open = vi.fn(
      (localId: string): OpenRead => ({
        status: "ok",
        instance: { projectId: localId, generation: 3, providerId: "prov-1", epoch: "e" },
        bundle: bundleWith("unsaved edit"),
        state: { unsavedChanges: true, cloudDirty: false, lastSyncError: false, baseCloudRevision: 6 },
      }),
    );
    const { backend, run } = await setUp({ local: [linked], cloud: [cloudRow("c-1")], open, openId: "proj-1" });
    const reading = await run();
    const [entry] = await reading.provider.list();
    expect(entry?.source).toBe("open");
    const before = backend.requests.length;
    const snapshot = await reading.provider.snapshot(entry!.ref);
    expect(backend.requests.length).toBe(before);
    expect(snapshot.source).toBe("open");
    expect(snapshot.lists.devices.items[0]?.label).toBe("unsaved edit");
    expect(snapshot.summary).toMatchObject({
      cloudRevision: 7,
      state: { unsavedChanges: true, cloudDirty: false, lastSyncError: false, baseCloudRevision: 6, observedCloudRevision: 7 },
    });
  });

  it("lists a linked project as unavailable when its cloud check fails, even while it is open", async () => {
    const open = (): OpenRead => ({ status: "ok", instance: { projectId: "proj-1", generation: 1, providerId: "p", epoch: "e" }, bundle: {}, state: { unsavedChanges: false, cloudDirty: null, lastSyncError: null, baseCloudRevision: null } });
    const { backend, run } = await setUp({ local: [linked], cloud: [cloudRow("c-1")], open, openId: "proj-1" });
    backend.online = false;
    const reading = await run();
    const [entry] = await reading.provider.list();
    expect(entry).toMatchObject({ available: false, name: null });
    expect(await codeOf(reading.provider.snapshot(entry!.ref))).toBe("not_available");
  });

  it("refuses a project whose editor is still hydrating; the next execute reads it", async () => {
    let status: "unavailable" | "ok" = "unavailable";
    const open = (localId: string): OpenRead =>
      status === "ok"
        ? { status, instance: { projectId: localId, generation: 1, providerId: "p", epoch: "e" }, bundle: bundleWith("open"), state: { unsavedChanges: false, cloudDirty: null, lastSyncError: null, baseCloudRevision: null } }
        : { status };
    const { run } = await setUp({ local: [{ id: "proj-1", name: "Aperto", bundle: {} }], open, openId: "proj-1" });
    const first = await run();
    const [entry] = await first.provider.list();
    expect(entry).toMatchObject({ source: "open", available: true });
    expect(await codeOf(first.provider.snapshot(entry!.ref))).toBe("not_available");
    status = "ok";
    const second = await run();
    const [again] = await second.provider.list();
    expect((await second.provider.snapshot(again!.ref)).source).toBe("open");
  });

  it.each([
    ["deleted", (local: ReturnType<typeof fakeLocal>) => local.projects.delete("proj-1")],
    ["linked to the cloud meanwhile", (local: ReturnType<typeof fakeLocal>) => local.projects.set("proj-1", { ...local.projects.get("proj-1")!, cloudProjectId: "c-9" })],
  ])("refuses a local project %s between the listing and the read", async (_name, change) => {
    const { local, run } = await setUp({ local: [{ id: "proj-1", name: "Locale", bundle: bundleWith("x") }] });
    const reading = await run();
    const [entry] = await reading.provider.list();
    change(local);
    expect(await codeOf(reading.provider.snapshot(entry!.ref))).toBe("not_available");
  });

  it("lists a cloud project of an unsupported schema version as unavailable", async () => {
    const { run } = await setUp({ cloud: [cloudRow("c-1", { schema_version: 3 })] });
    const reading = await run();
    const [entry] = await reading.provider.list();
    expect(entry).toMatchObject({ available: false, source: "cloud" });
    expect(await codeOf(reading.provider.snapshot(entry!.ref))).toBe("not_available");
    expect(await codeOf(reading.provider.snapshot("p_000000000000000000000000"))).toBe("not_available");
  });

  it("lists another user's cloud project named by a consent as unavailable", async () => {
    const { run } = await setUp({ cloud: [cloudRow("c-x", { owner: "acct-2" })] });
    const reading = await run({ scope: "selected", projects: [{ localId: null, cloudId: "c-x" }] });
    const [entry] = await reading.provider.list();
    expect(entry).toMatchObject({ available: false });
    expect(await codeOf(reading.provider.snapshot(entry!.ref))).toBe("not_available");
  });

  it("reads the projects of all runs one at a time", async () => {
    const gates: (() => void)[] = [];
    const { local, run } = await setUp({ local: [{ id: "proj-1", name: "A", bundle: {} }, { id: "proj-2", name: "B", bundle: {} }] });
    const loadBundle = local.loadBundle;
    const started: string[] = [];
    local.loadBundle = async (id) => {
      started.push(id);
      await new Promise<void>((resolve) => gates.push(resolve));
      return loadBundle(id);
    };
    const [one, two] = [await run(), await run()];
    const [a] = await one.provider.list();
    const [, b] = await two.provider.list();
    const reads = [one.provider.snapshot(a!.ref), two.provider.snapshot(b!.ref)];
    await vi.waitFor(() => expect(started).toEqual(["proj-1"]));
    gates.shift()?.();
    await vi.waitFor(() => expect(started).toEqual(["proj-1", "proj-2"]));
    gates.shift()?.();
    expect((await Promise.all(reads)).map((snapshot) => snapshot.source)).toEqual(["local", "local"]);
  });
});

describe("staying authorised", () => {
  it("goes stale when the user signs out of the backend during a run, and its result is discarded", async () => {
    const { authority, backend, run } = await setUp({ cloud: [cloudRow("c-1")] });
    const reading = await run();
    const [entry] = await reading.provider.list();
    backend.user = null;
    const generation = authority.generation;
    expect(await codeOf(reading.provider.snapshot(entry!.ref))).toBe("not_available");
    expect(authority.generation).toBe(generation + 1);
    expect(reading.ctx.isCurrent()).toBe(false);
    expect(await codeOf(reading.finalize())).toBe("unauthorized");
  });

  it("refuses a backend that answers for another user", async () => {
    const { authority, backend, run } = await setUp({ cloud: [cloudRow("c-1")] });
    const reading = await run();
    backend.user = "acct-2";
    expect(await codeOf(reading.provider.list())).toBe("unauthorized");
    expect(authority.generation).toBe(1);
  });

  it("discards the result when a listed cloud project vanished before the end", async () => {
    const { backend, run } = await setUp({ cloud: [cloudRow("c-1"), cloudRow("c-2")] });
    const reading = await run();
    const listed = await reading.provider.list();
    await reading.provider.snapshot(listed[0]!.ref);
    backend.rows = backend.rows.filter((row) => row.id !== "c-2");
    expect(await codeOf(reading.finalize())).toBe("unauthorized");
  });

  it("stops a run whose consent is revoked while it reads", async () => {
    const { consents, run } = await setUp({ local: [{ id: "proj-1", name: "A", bundle: {} }] });
    const reading = await run();
    const [entry] = await reading.provider.list();
    const [consent] = await consents.list(ACCOUNT);
    await consents.revoke(ACCOUNT, consent!.consentId);
    expect(await codeOf(reading.provider.snapshot(entry!.ref))).toBe("unauthorized");
  });
});

describe("bytes and budgets", () => {
  const heavy = (i: number) => ({ id: `proj-${i}`, name: `P${i}`, bundle: { devices: Array.from({ length: 20 }, (_, n) => ({ id: `d${n}`, label: "x".repeat(200) })) } });

  it("holds the projected bytes per execute and for the host, and gives them back at disposal", async () => {
    const { model, run } = await setUp({ local: [heavy(1), heavy(2)], limits: agentLimits({ retainedBytesPerExecute: 15_000 }) });
    const reading = await run();
    const [a, b] = await reading.provider.list();
    const first = await reading.provider.snapshot(a!.ref);
    expect(model.retainedBytes()).toBe(first.bytes);
    expect(await codeOf(reading.provider.snapshot(b!.ref))).toBe("limit_exceeded");
    expect(model.retainedBytes()).toBe(first.bytes);
    reading.dispose();
    expect(model.retainedBytes()).toBe(0);
    expect(reading.ctx.provider).toBeNull();
  });

  it("charges one read per project, and refuses the 17th read of an execute", async () => {
    const { run } = await setUp({ local: Array.from({ length: 17 }, (_, i) => ({ id: `proj-${i}`, name: "P", bundle: {} })) });
    const reading = await run();
    const listed = await reading.provider.list();
    for (const entry of listed.slice(0, 16)) await reading.provider.snapshot(entry.ref);
    expect(await codeOf(reading.provider.snapshot(listed[16]!.ref))).toBe("limit_exceeded");
  });

  it("refuses a second discovery in one execute", async () => {
    const { run } = await setUp({ local: [{ id: "proj-1", name: "A", bundle: {} }] });
    const reading = await run();
    await reading.provider.list();
    expect(await codeOf(reading.provider.list())).toBe("limit_exceeded");
  });
});

describe("the write side of a run", () => {
  it("is offered only with proposal support and a propose capability, and is dropped at disposal", async () => {
    const { run } = await setUp({ local: [{ id: "proj-1", name: "A", bundle: {} }], writeEnabled: true });
    const reader = await run();
    expect(reader.ctx.write).toBeUndefined();
    const writer = await run({ scope: "selected", projects: [{ localId: "proj-1", cloudId: null }], capabilities: { proposeExisting: true } });
    expect(writer.ctx.extraMethods).toEqual(WRITE_METHODS);
    const [entry] = await writer.provider.list();
    expect(writer.ctx.write?.pairOf(entry!.ref)).toEqual({ localId: "proj-1", cloudId: null });
    expect(writer.ctx.write?.pairOf("p_unknown")).toBeNull();
    writer.dispose();
    expect(writer.ctx.write).toBeUndefined();
    expect(writer.ctx.extraMethods).toEqual([]);
    expect(await codeOf(writer.provider.list())).toBe("unauthorized");
  });
});
