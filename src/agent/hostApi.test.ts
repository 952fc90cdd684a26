import { describe, expect, it, vi } from "vitest";
import { createAgentBudget } from "./budget";
import { createHostHandler, encodePage, parseHostArgs, type HostProvider, type ProposalCatalogueReader, type ProposeRequest } from "./hostApi";
import { HostError } from "./hostError";
import { agentLimits } from "./limits";
import type { ListedProject, RunContext, RunWrite } from "./readModel";
import { buildProjectSnapshot, type ProjectSnapshot } from "./snapshot";
import { emptyProjectBundle } from "../model/bundle";
import { createMemoryProposalBackend, createProposalInbox } from "./proposalInbox";
import { testCatalogue } from "./proposals.fixture";
import { createProposalService } from "./proposalService";

const limits = agentLimits();
const speaker = { id: "spk-1", name: "Diffusore", manufacturer: "Acme", model: "S1", ports: [{ id: "in", label: "In", type: "speaker", side: "left" }] };

function snapshotOf(bundle: unknown): ProjectSnapshot {
  return buildProjectSnapshot({ bundle, source: "local" }, { limits, liveLookup: (id) => (id === speaker.id ? speaker : null) });
}

const devices = (count: number) =>
  Array.from({ length: count }, (_, i) => ({ id: `dev-${i}`, typeId: "spk-1", label: `Sala ${i}`, zone: i % 2 === 0 ? "Piano terra" : "Primo piano" }));

const SMALL = {
  devices: [
    { id: "dev-a", typeId: "spk-1", label: "Sala riunioni proiettore", zone: "Piano terra" },
    { id: "dev-b", typeId: "spk-1", label: "Ingresso", zone: "Piano terra" },
    { id: "dev-c", label: "Sala server", uniqueCode: "SRV-01" },
  ],
  connections: [{ id: "cbl-1", code: "SALA-01", type: "speaker", notes: "Riunioni" }],
  zones: [{ id: "zone-1", name: "Sala grande", code: "SG" }],
};

interface Setup {
  projects?: ListedProject[];
  bundles?: Record<string, unknown>;
  write?: Partial<RunWrite> | null;
  proposals?: { propose: (request: ProposeRequest) => Promise<unknown> } | null;
  catalogue?: ProposalCatalogueReader | null;
  listInfo?: RunContext["listInfo"];
}

const listed = (ref: string, available = true): ListedProject => ({ ref, name: `Progetto ${ref}`, source: "local", available });

function setup(options: Setup = {}) {
  const projects = options.projects ?? [listed("p_a")];
  const bundles = options.bundles ?? { p_a: SMALL };
  const list = vi.fn(() => Promise.resolve(projects));
  const snapshot = vi.fn((ref: string) => {
    const bundle = bundles[ref];
    return bundle === undefined ? Promise.reject(new HostError("not_available")) : Promise.resolve(snapshotOf(bundle));
  });
  const provider: HostProvider = { list: () => list(), snapshot: (ref) => snapshot(ref) };
  const budget = createAgentBudget({ limits })("consent-1");
  const ctx: RunContext = { isCurrent: () => true, signal: new AbortController().signal, provider: null, refs: null, pins: new Map() };
  if (options.listInfo) ctx.listInfo = options.listInfo;
  if (options.write !== null && options.write !== undefined) {
    ctx.write = {
      accountId: "acct",
      consentId: "consent-1",
      clientLabel: "Agente",
      capabilities: { proposeExisting: true, proposeNewProject: true },
      pairOf: (ref) => (ref === "p_a" ? { localId: "local-a", cloudId: null } : null),
      charge: () => budget.proposal(),
      ...options.write,
    };
  }
  const handler = createHostHandler({ provider, limits, proposals: options.proposals ?? null, catalogue: options.catalogue ?? null });
  const call = async (method: string, args?: unknown) => {
    const text = await handler({ method, argsJson: args === undefined ? "" : JSON.stringify(args), ctx, alive: () => true });
    return JSON.parse(text) as unknown;
  };
  const code = (method: string, args?: unknown) =>
    call(method, args).then(
      () => "ok",
      (error: unknown) => (error instanceof HostError ? error.code : `not a HostError: ${String(error)}`),
    );
  return { call, code, list, snapshot, ctx, handler };
}

describe("argument parsing", () => {
  it.each([
    ["", ["offset"], [], {}],
    ["", ["id"], ["id"], "bad_request"],
    ["{}", ["id"], ["id"], "bad_request"],
    ['{"offset":0,"limit":1}', ["offset", "limit"], [], { offset: 0, limit: 1 }],
    ['{"offset":-1}', ["offset"], [], "bad_request"],
    ['{"limit":0}', ["limit"], [], "bad_request"],
    ['{"limit":2.5}', ["limit"], [], "bad_request"],
    ['{"limit":"3"}', ["limit"], [], "bad_request"],
    ['{"colour":"red"}', ["offset"], [], "bad_request"],
    ['{"__proto__":{"id":"x"}}', ["id"], [], "bad_request"],
    ['{"kinds":["a","b","c","d","e","f","g","h","i"]}', ["kinds"], [], "bad_request"],
    ['{"target":[]}', ["target"], [], "bad_request"],
    ['{"note":null}', ["note"], [], { note: null }],
    ["null", ["id"], [], "bad_request"],
    ["[1]", ["id"], [], "bad_request"],
    ["not json", ["id"], [], "bad_request"],
  ])("%s with keys %j (required %j) gives %j", (text, allowed, required, expected) => {
    const parse = () => parseHostArgs(text, allowed, required, limits);
    if (typeof expected === "string") expect(parse).toThrow(expect.objectContaining({ code: expected }));
    else expect(parse()).toEqual(expected);
  });

  it("counts the argument's UTF-8 bytes against 4,096", () => {
    // 9 bytes of braces, key and quotes around the id
    expect(parseHostArgs(`{"id":"${"x".repeat(4_087)}"}`, ["id"], [], limits)).toEqual({ id: "x".repeat(4_087) });
    expect(() => parseHostArgs(`{"id":"${"x".repeat(4_088)}"}`, ["id"], [], limits)).toThrow(expect.objectContaining({ code: "too_large" }));
    expect(() => parseHostArgs(`{"id":"${"é".repeat(2_044)}"}`, ["id"], [], limits)).toThrow(expect.objectContaining({ code: "too_large" }));
  });
});

describe("page encoding", () => {
  const items = ["aaaa", "bbbb", "cccc"];
  const page = (maxBytes: number, offset = 0, limit = 10) =>
    JSON.parse(encodePage(items.length, (i) => JSON.stringify(items[i]), { offset, limit, truncated: false, omitted: 0 }, maxBytes)) as {
      items: string[];
      nextOffset: number | null;
    };

  // 160 for the envelope, then each item's JSON (6 bytes) and a comma.
  it.each([
    [174, ["aaaa", "bbbb"], 2],
    [173, ["aaaa"], 1],
    [181, ["aaaa", "bbbb", "cccc"], null],
    [10, ["aaaa"], 1],
  ])("with a bound of %i bytes takes %j, next offset %j", (maxBytes, expected, nextOffset) => {
    expect(page(maxBytes)).toMatchObject({ items: expected, nextOffset });
  });

  it("counts UTF-8 bytes, stops at the limit and answers an empty page past the end", () => {
    const wide = encodePage(2, () => '"éé"', { offset: 0, limit: 5, truncated: true, omitted: null }, 172);
    expect(JSON.parse(wide)).toEqual({ items: ["éé"], truncated: true, omitted: null, total: 2, nextOffset: 1 });
    expect(page(10_000, 0, 2)).toMatchObject({ items: ["aaaa", "bbbb"], nextOffset: 2 });
    expect(JSON.parse(encodePage(3, () => "1", { offset: 10_000, limit: 5, truncated: false, omitted: 0 }, 10_000))).toEqual({
      items: [],
      truncated: false,
      omitted: 0,
      total: 3,
      nextOffset: null,
    });
  });
});

describe("the host handler's read methods", () => {
  it("uses the only listed project when no ref is given, and refuses to guess between two", async () => {
    const one = setup({ bundles: { p_a: { devices: devices(250) } } });
    const page = (await one.call("devices.list")) as { items: { id: string }[]; total: number; nextOffset: number };
    expect(page.items).toHaveLength(200);
    expect(page).toMatchObject({ total: 250, nextOffset: 200, truncated: false, omitted: 0 });
    const two = setup({ projects: [listed("p_a"), listed("p_b")] });
    expect(await two.code("devices.list")).toBe("bad_request");
    expect(await two.code("devices.list", { ref: "p_a" })).toBe("ok");
  });

  it("lowers a limit above the largest and answers an empty page past the end", async () => {
    const big = setup({ bundles: { p_a: { devices: devices(600) } } });
    expect(await big.call("devices.list", { limit: 1_000 })).toMatchObject({ total: 600, nextOffset: 500, items: expect.any(Array) });
    expect(((await big.call("devices.list", { limit: 1_000 })) as { items: unknown[] }).items).toHaveLength(500);
    const small = setup();
    expect(await small.call("devices.list", { offset: 10_000 })).toEqual({ items: [], truncated: false, omitted: 0, total: 3, nextOffset: null });
  });

  it("takes the first record of a page even when it alone passes the byte bound", async () => {
    const { ctx } = setup();
    const provider: HostProvider = { list: () => Promise.resolve([listed("p_a")]), snapshot: () => Promise.resolve(snapshotOf(SMALL)) };
    const handler = createHostHandler({ provider, limits: agentLimits({ maxHostPayloadBytes: 200 }), proposals: null, catalogue: null });
    const page = JSON.parse(await handler({ method: "devices.list", argsJson: "", ctx, alive: () => true })) as { items: { id: string }[] };
    expect(page).toMatchObject({ total: 3, nextOffset: 1 });
    expect(page.items.map((device) => device.id)).toEqual(["dev-a"]);
  });

  it("answers a record by id, or null", async () => {
    const { call } = setup();
    expect(await call("devices.get", { id: "dev-b" })).toMatchObject({ id: "dev-b", label: "Ingresso", product: { name: "Diffusore" } });
    expect(await call("devices.get", { id: "dev-zzz" })).toBeNull();
    expect(await call("zones.get", { id: "zone-1" })).toMatchObject({ name: "Sala grande" });
  });

  it.each([
    ["an unknown method", "devices.delete", {}, "bad_request"],
    ["an inherited name", "toString", undefined, "bad_request"],
    ["a key the method does not take", "devices.list", { id: "dev-a" }, "bad_request"],
    ["a missing required id", "devices.get", {}, "bad_request"],
    ["an unknown ref", "devices.list", { ref: "p_zzz" }, "not_available"],
    ["a ref of an unavailable project", "devices.list", { ref: "p_off" }, "not_available"],
    ["a proposal without the right", "proposals.propose", { idempotencyKey: "k-12345678", target: { newProject: { name: "X" } }, ops: [] }, "bad_request"],
    ["the library without the right", "library.listTypes", {}, "bad_request"],
    ["the type lookup without the right", "library.getType", { id: "spk-1" }, "bad_request"],
  ])("refuses %s", async (_name, method, args, expected) => {
    const { code } = setup({ projects: [listed("p_a"), listed("p_off", false)] });
    expect(await code(method, args)).toBe(expected);
  });

  it("turns any other failure into internal", async () => {
    const { handler, ctx } = setup();
    const failing = createHostHandler({
      provider: { list: () => Promise.reject(new Error("disk /home/user failed")), snapshot: () => Promise.reject(new Error("x")) },
      limits,
      proposals: null,
      catalogue: null,
    });
    await expect(failing({ method: "projects.list", argsJson: "", ctx, alive: () => true })).rejects.toMatchObject({
      name: "HostError",
      code: "internal",
      message: "[internal] Internal error.",
    });
    expect(handler).toBeTypeOf("function");
  });

  it("lists projects once per execute, with the run's list information", async () => {
    const projects = Array.from({ length: 60 }, (_, i) => listed(`p_${String(i).padStart(2, "0")}`));
    const { call, list } = setup({ projects, listInfo: { truncated: true, omitted: null } });
    const first = (await call("projects.list", { limit: 100 })) as { items: unknown[] };
    expect(first).toMatchObject({ total: 50, nextOffset: null, truncated: true, omitted: null });
    expect(first.items).toHaveLength(50);
    expect(first.items[0]).toEqual({ ref: "p_00", name: "Progetto p_00", source: "local", available: true });
    expect(await call("projects.list", { offset: 48 })).toMatchObject({ total: 50, nextOffset: null });
    expect(list).toHaveBeenCalledTimes(1);
  });

  it("reads each project once per execute, also for concurrent calls, and refuses a ninth project", async () => {
    const refs = Array.from({ length: 9 }, (_, i) => `p_${i}`);
    const { call, code, snapshot } = setup({ projects: refs.map((ref) => listed(ref)), bundles: Object.fromEntries(refs.map((ref) => [ref, SMALL])) });
    await Promise.all([call("projects.summary", { ref: "p_0" }), call("devices.list", { ref: "p_0" }), call("search", { ref: "p_0", query: "sala" })]);
    expect(snapshot).toHaveBeenCalledTimes(1);
    for (const ref of refs.slice(1, 8)) await call("projects.summary", { ref });
    expect(await code("projects.summary", { ref: "p_8" })).toBe("limit_exceeded");
    // A project already read costs nothing and answers the same version.
    expect(await code("cables.list", { ref: "p_3" })).toBe("ok");
    expect(snapshot).toHaveBeenCalledTimes(8);
  });

  it("keeps failing a failed read the same way without reading again", async () => {
    const { code, snapshot } = setup({ projects: [listed("p_gone")], bundles: {} });
    expect(await code("devices.list")).toBe("not_available");
    expect(await code("projects.summary")).toBe("not_available");
    expect(snapshot).toHaveBeenCalledTimes(1);
  });
});

describe("search", () => {
  const hits = async (args: Record<string, unknown>) => {
    const page = (await setup().call("search", args)) as { items: { kind: string; item: { id: string } }[] };
    return page.items.map((hit) => `${hit.kind}:${hit.item.id}`);
  };

  it.each([
    [{ query: "sala" }, ["devices:dev-a", "devices:dev-c", "cables:cbl-1", "zones:zone-1"]],
    [{ query: "SALA  piano" }, ["devices:dev-a"]],
    [{ query: "srv-01" }, ["devices:dev-c"]],
    // the product's fields come from the device type
    [{ query: "acme" }, ["devices:dev-a", "devices:dev-b"]],
    [{ query: "diffusore ingresso" }, ["devices:dev-b"]],
    [{ query: "riunioni" }, ["devices:dev-a", "cables:cbl-1"]],
    [{ query: "sala", kinds: ["zones", "zones", "cables"] }, ["cables:cbl-1", "zones:zone-1"]],
    [{ query: "sala", limit: 1, offset: 1 }, ["devices:dev-c"]],
    // only the first eight words count
    [{ query: "sala sala sala sala sala sala sala riunioni nothing-like-this nor-this" }, ["devices:dev-a", "cables:cbl-1"]],
  ])("%j finds %j", async (args, expected) => {
    expect(await hits(args)).toEqual(expected);
  });

  it("answers kind first and item second", async () => {
    const text = await setup().handler({ method: "search", argsJson: '{"query":"ingresso"}', ctx: setup().ctx, alive: () => true });
    expect(text.startsWith('{"items":[{"kind":"devices","item":{"id":"dev-b"')).toBe(true);
  });

  it.each([
    [{ query: "   " }],
    [{ query: "" }],
    [{ query: "x".repeat(101) }],
    [{ query: "sala", kinds: ["devices", "people"] }],
    [{}],
  ])("refuses %j", async (args) => {
    expect(await setup().code("search", args)).toBe("bad_request");
  });
});

describe("the propose and library methods", () => {
  const newProject = { idempotencyKey: "plan-0001", target: { newProject: { name: "Sala nuova" } }, ops: [{ op: "addDevice" }] };

  function writer(write: Partial<RunWrite> = {}) {
    const requests: ProposeRequest[] = [];
    const proposals = {
      propose: (request: ProposeRequest) => {
        requests.push(request);
        return Promise.resolve({ ok: true, proposalId: "pr_1", state: "pending", duplicate: false, effects: {} });
      },
    };
    const catalogue: ProposalCatalogueReader = {
      list: ({ offset, limit }) => ({ total: 130, items: Array.from({ length: Math.min(limit, 130 - offset) }, (_, i) => ({ id: `t-${offset + i}` })) }),
      get: (id) => (id === "t-1" ? { id: "t-1", ports: [] } : null),
    };
    return { requests, ...setup({ write, proposals, catalogue }) };
  }

  it("passes a well-formed proposal on with its resolved target", async () => {
    const { call, requests } = writer();
    expect(await call("proposals.propose", newProject)).toMatchObject({ ok: true, proposalId: "pr_1" });
    expect(requests[0]).toMatchObject({ idempotencyKey: "plan-0001", target: { kind: "new", name: "Sala nuova" }, ops: [{ op: "addDevice" }] });
    await call("proposals.propose", { ...newProject, target: { project: "p_a" }, note: "Nota" });
    const existing = requests[1];
    expect(existing?.target).toMatchObject({ kind: "existing", pair: { localId: "local-a", cloudId: null }, name: "Progetto p_a" });
    expect(existing?.note).toBe("Nota");
    if (existing?.target.kind === "existing") expect((await existing.target.loadSnapshot()).summary.counts.devices).toBe(3);
  });

  it.each([
    [{ newProject: { title: "X" } }],
    [{ newProject: { name: "   " } }],
    [{ newProject: { name: "X", colour: "red" } }],
    [{ newProject: "X" }],
    [{ project: 7 }],
    [{ project: "p_a", newProject: { name: "X" } }],
    [{}],
  ])("answers bad_target for the target %j", async (target) => {
    const { call, requests } = writer();
    expect(await call("proposals.propose", { ...newProject, target })).toEqual({ ok: false, error: { code: "bad_target", opIndex: null, path: "target" } });
    expect(requests).toEqual([]);
  });

  it.each([
    ["a new project without its right", { capabilities: { proposeExisting: true, proposeNewProject: false } }, newProject.target, "unauthorized"],
    ["an existing project without its right", { capabilities: { proposeExisting: false, proposeNewProject: true } }, { project: "p_a" }, "unauthorized"],
    ["a project not listed", {}, { project: "p_zzz" }, "not_available"],
    ["a project the run cannot pair", { pairOf: () => null }, { project: "p_a" }, "not_available"],
  ])("refuses %s", async (_name, write, target, expected) => {
    const { code } = writer(write);
    expect(await code("proposals.propose", { ...newProject, target })).toBe(expected);
  });

  it("charges the budget before reading the arguments: the sixth call fails even when malformed", async () => {
    const { code } = writer();
    for (let n = 0; n < 5; n += 1) expect(await code("proposals.propose", { nonsense: true })).toBe("bad_request");
    expect(await code("proposals.propose", newProject)).toBe("limit_exceeded");
  });

  it("allows a larger argument to a proposal than to the other methods", async () => {
    const { code } = writer();
    const note = "n".repeat(90_000);
    expect(await code("proposals.propose", { ...newProject, note })).toBe("ok");
    expect(await code("proposals.propose", { ...newProject, note: "n".repeat(98_305) })).toBe("too_large");
  });

  it("pages the library over its total and answers one type or null", async () => {
    const { call } = writer();
    const page = (await call("library.listTypes", { limit: 500, offset: 20 })) as { items: unknown[] };
    expect(page).toMatchObject({ total: 130, nextOffset: 120, truncated: false, omitted: 0 });
    expect(page.items).toHaveLength(100);
    expect(page.items[0]).toEqual({ id: "t-20" });
    expect(await call("library.getType", { id: "t-1" })).toEqual({ id: "t-1", ports: [] });
    expect(await call("library.getType", { id: "t-2" })).toBeNull();
  });
});

describe("proposing through the real inbox", () => {
  it("stores a change of the project the run read, and answers a repetition with the same proposal", async () => {
    const inbox = createProposalInbox({ backend: createMemoryProposalBackend(), mintId: () => "pr_real" });
    const service = createProposalService({ inbox, catalogue: testCatalogue(), emptyBundle: emptyProjectBundle });
    const { call, snapshot } = setup({ write: {}, proposals: service, catalogue: testCatalogue() });
    const proposal = {
      idempotencyKey: "rename-0001",
      target: { project: "p_a" },
      ops: [{ op: "renameDevice", device: { id: "dev-b" }, label: "Reception", expect: { label: "Ingresso" } }],
    };
    expect(await call("proposals.propose", proposal)).toMatchObject({ ok: true, proposalId: "pr_real", duplicate: false, effects: { devicesChanged: 1 } });
    expect(await call("proposals.propose", proposal)).toMatchObject({ ok: true, proposalId: "pr_real", duplicate: true });
    // One read of the project serves the whole execute.
    expect(snapshot).toHaveBeenCalledTimes(1);
    expect(await inbox.list("acct")).toEqual([expect.objectContaining({ consentId: "consent-1", target: expect.objectContaining({ localId: "local-a", cloudId: null }) })]);
  });
});
