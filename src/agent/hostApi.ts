// The page side of the methods an agent's script calls: strict argument parsing, pages built as
// text under a byte bound, the project reference defaulting, one snapshot per project and execute
// (shared by concurrent calls), search, and the propose and library methods. Every refusal is a
// `HostError` with a fixed text.
import { HostError, toHostError } from "./hostError";
import type { AgentLimits } from "./limits";
import type { ProjectPair } from "./projectPairs";
import type { RunContext, RunWrite } from "./readModel";
import { DTO_KINDS, DTO_TABLE, normalizeProjectRef, ownValue, utf8Length, type DtoKind, type ProjectRef, type ProjectSnapshot } from "./snapshot";
import type { HostCall, HostHandler } from "./sandboxPool";

export { WRITE_METHODS } from "./hostMethods";

/** Lists the execute's projects and reads one project's snapshot, for a run context. */
export interface HostProvider {
  list(ctx: RunContext): Promise<readonly unknown[]>;
  snapshot(ref: string, ctx: RunContext): Promise<ProjectSnapshot>;
}

/** Forwards to the run context's own provider; a disposed run has none. */
export const runContextProvider: HostProvider = Object.freeze({
  list(ctx: RunContext) {
    if (ctx.provider === null) return Promise.reject(new HostError("unauthorized"));
    return ctx.provider.list();
  },
  snapshot(ref: string, ctx: RunContext) {
    if (ctx.provider === null) return Promise.reject(new HostError("unauthorized"));
    return ctx.provider.snapshot(ref);
  },
});

export type ProposeTarget =
  | { kind: "new"; name: string }
  | { kind: "existing"; pair: ProjectPair; name: string | null; loadSnapshot: () => Promise<ProjectSnapshot> };

export interface ProposeRequest {
  write: RunWrite;
  isCurrent: () => boolean;
  idempotencyKey: string;
  target: ProposeTarget;
  ops: unknown[];
  note: string | null | undefined;
}

/** The propose operation of the proposal inbox. */
export interface ProposeOperation {
  propose(request: ProposeRequest): Promise<unknown>;
}

/** The device types agents may propose with. */
export interface ProposalCatalogueReader {
  list(request: { query: string; offset: number; limit: number }): { total: number; items: readonly unknown[] } | Promise<{ total: number; items: readonly unknown[] }>;
  get(id: string): unknown;
}

export interface HostHandlerOptions {
  provider: HostProvider;
  limits: AgentLimits;
  proposals: ProposeOperation | null;
  catalogue: ProposalCatalogueReader | null;
}

// ---- arguments --------------------------------------------------------------------------------

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export const HOST_ARG_RULES: Readonly<Record<string, (value: unknown) => boolean>> = Object.freeze({
  ref: (value) => typeof value === "string",
  id: (value) => typeof value === "string",
  offset: (value) => Number.isInteger(value) && (value as number) >= 0,
  limit: (value) => Number.isInteger(value) && (value as number) >= 1,
  query: (value) => typeof value === "string",
  kinds: (value) => Array.isArray(value) && value.length <= 8 && value.every((kind) => typeof kind === "string"),
  idempotencyKey: (value) => typeof value === "string",
  target: isPlainObject,
  ops: (value) => Array.isArray(value),
  note: (value) => value === null || typeof value === "string",
});

/** The argument object of a host call; unknown keys are refused, never ignored. */
export function parseHostArgs(
  text: string,
  allowed: readonly string[],
  required: readonly string[],
  limits: AgentLimits,
  bound: number = limits.maxHostArgsBytes,
): Record<string, unknown> {
  if (text === "") {
    if (required.length > 0) throw new HostError("bad_request");
    return {};
  }
  if (utf8Length(text) > bound) throw new HostError("too_large");
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw new HostError("bad_request");
  }
  if (!isPlainObject(value)) throw new HostError("bad_request");
  for (const key of Object.keys(value)) {
    const rule = Object.hasOwn(HOST_ARG_RULES, key) ? HOST_ARG_RULES[key] : undefined;
    if (!allowed.includes(key) || rule === undefined || !rule(value[key])) throw new HostError("bad_request");
  }
  for (const key of required) {
    if (!Object.hasOwn(value, key)) throw new HostError("bad_request");
  }
  return value;
}

// ---- pages ------------------------------------------------------------------------------------

export interface PageWindow {
  offset: number;
  limit: number;
  truncated: boolean;
  omitted: number | null;
}

/**
 * A page as JSON text, built from per-item texts so that it stops at the byte bound without
 * encoding the items it will not send. The first item is always taken.
 */
export function encodePage(count: number, itemText: (index: number) => string, window: PageWindow, maxBytes: number): string {
  const parts: string[] = [];
  let size = 160;
  let index = window.offset;
  while (index < count && index < window.offset + window.limit) {
    const text = itemText(index);
    const grown = size + utf8Length(text) + 1;
    if (parts.length > 0 && grown > maxBytes) break;
    parts.push(text);
    size = grown;
    index += 1;
  }
  const nextOffset = index < count ? index : null;
  const omitted = window.omitted === null ? "null" : String(window.omitted);
  return `{"items":[${parts.join(",")}],"truncated":${window.truncated},"omitted":${omitted},"total":${count},"nextOffset":${nextOffset}}`;
}

function pageWindow(args: Record<string, unknown>, defaultLimit: number, maxLimit: number): { offset: number; limit: number } {
  const offset = (ownValue(args, "offset") as number | undefined) ?? 0;
  const limit = Math.min((ownValue(args, "limit") as number | undefined) ?? defaultLimit, maxLimit);
  return { offset, limit };
}

// ---- the handler ------------------------------------------------------------------------------

type Method = (args: { argsJson: string; ctx: RunContext; alive: (() => boolean) | undefined }) => Promise<string>;

/** Lower-cased words split at white space; the first eight count. */
function queryWords(query: string): string[] {
  return query
    .toLowerCase()
    .split(/\s+/)
    .filter((word) => word !== "")
    .slice(0, 8);
}

function searchText(record: unknown, fields: readonly string[]): string {
  let text = "";
  for (const field of fields) {
    let value: unknown = record;
    for (const part of field.split(".")) value = ownValue(value, part);
    if (typeof value === "string") text += `${value.toLowerCase()}\n`;
  }
  return text;
}

export function createHostHandler(options: HostHandlerOptions): HostHandler<RunContext> {
  const { provider, limits, proposals, catalogue } = options;
  const pageBytes = limits.maxHostPayloadBytes;

  // The execute's project list: asked for once, a failure included.
  function projectList(ctx: RunContext): Promise<readonly ProjectRef[]> {
    if (ctx.refs === null) {
      const listing = Promise.resolve()
        .then(() => provider.list(ctx))
        .then((list) => Object.freeze(list.slice(0, limits.projectRefsMax).map(normalizeProjectRef)));
      listing.catch(() => undefined);
      ctx.refs = listing;
    }
    return ctx.refs as Promise<readonly ProjectRef[]>;
  }

  async function resolveRef(ctx: RunContext, ref: unknown): Promise<string> {
    const list = await projectList(ctx);
    let entry: ProjectRef | undefined;
    if (ref === undefined) {
      if (list.length !== 1) throw new HostError("bad_request");
      entry = list[0];
    } else {
      entry = list.find((candidate) => candidate.ref === ref);
    }
    if (entry === undefined || !entry.available || entry.ref === null) throw new HostError("not_available");
    return entry.ref;
  }

  // All calls of one execute see one version of a project; a failed read keeps failing the same way.
  function pin(ctx: RunContext, ref: string): Promise<ProjectSnapshot> {
    const pinned = ctx.pins.get(ref);
    if (pinned !== undefined) return pinned;
    if (ctx.pins.size >= limits.projectsPerExecute) throw new HostError("limit_exceeded");
    const reading = Promise.resolve().then(() => provider.snapshot(ref, ctx));
    reading.catch(() => undefined);
    ctx.pins.set(ref, reading);
    return reading;
  }

  async function snapshotFor(ctx: RunContext, args: Record<string, unknown>): Promise<ProjectSnapshot> {
    return pin(ctx, await resolveRef(ctx, ownValue(args, "ref")));
  }

  const methods = new Map<string, Method>();

  methods.set("projects.list", async ({ argsJson, ctx }) => {
    const args = parseHostArgs(argsJson, ["offset", "limit"], [], limits);
    const list = await projectList(ctx);
    const info = ctx.listInfo ?? { truncated: false, omitted: 0 };
    return encodePage(
      list.length,
      (index) => JSON.stringify(list[index]),
      { ...pageWindow(args, limits.projectRefsMax, limits.projectRefsMax), truncated: info.truncated, omitted: info.omitted },
      pageBytes,
    );
  });

  methods.set("projects.summary", async ({ argsJson, ctx }) => {
    const args = parseHostArgs(argsJson, ["ref"], [], limits);
    return JSON.stringify((await snapshotFor(ctx, args)).summary);
  });

  for (const kind of DTO_KINDS) {
    methods.set(`${kind}.list`, async ({ argsJson, ctx }) => {
      const args = parseHostArgs(argsJson, ["ref", "offset", "limit"], [], limits);
      const list = (await snapshotFor(ctx, args)).lists[kind];
      return encodePage(
        list.items.length,
        (index) => JSON.stringify(list.items[index]),
        { ...pageWindow(args, limits.pageDefault, limits.pageMax), truncated: list.truncated, omitted: list.omitted },
        pageBytes,
      );
    });
    methods.set(`${kind}.get`, async ({ argsJson, ctx }) => {
      const args = parseHostArgs(argsJson, ["ref", "id"], ["id"], limits);
      const snapshot = await snapshotFor(ctx, args);
      return JSON.stringify(snapshot.lists[kind].byId.get(args.id as string) ?? null);
    });
  }

  methods.set("search", async ({ argsJson, ctx }) => {
    const args = parseHostArgs(argsJson, ["ref", "query", "kinds", "offset", "limit"], ["query"], limits);
    const query = args.query as string;
    if (query.length === 0 || query.length > limits.searchQueryMax) throw new HostError("bad_request");
    const asked = (ownValue(args, "kinds") as string[] | undefined) ?? DTO_KINDS;
    if (!asked.every((kind) => (DTO_KINDS as readonly string[]).includes(kind))) throw new HostError("bad_request");
    const words = queryWords(query);
    if (words.length === 0) throw new HostError("bad_request");
    const snapshot = await snapshotFor(ctx, args);
    let truncated = false;
    let omitted = 0;
    const hits: { kind: DtoKind; item: unknown }[] = [];
    for (const kind of DTO_KINDS) {
      if (!asked.includes(kind)) continue;
      const list = snapshot.lists[kind];
      if (list.truncated) truncated = true;
      omitted += list.omitted;
      const { fields } = DTO_TABLE[kind];
      for (const item of list.items) {
        const text = searchText(item, fields);
        if (words.every((word) => text.includes(word))) hits.push({ kind, item });
      }
    }
    return encodePage(
      hits.length,
      (index) => {
        const hit = hits[index] as { kind: DtoKind; item: unknown };
        return `{"kind":${JSON.stringify(hit.kind)},"item":${JSON.stringify(hit.item)}}`;
      },
      { ...pageWindow(args, limits.searchLimitDefault, limits.searchLimitMax), truncated, omitted },
      pageBytes,
    );
  });

  methods.set("proposals.propose", async ({ argsJson, ctx, alive }) => {
    const write = ctx.write;
    if (write === undefined || proposals === null || catalogue === null) throw new HostError("bad_request");
    // Charged before anything else is looked at, so malformed calls use the budget up too.
    write.charge();
    const args = parseHostArgs(argsJson, ["idempotencyKey", "target", "ops", "note"], ["idempotencyKey", "target", "ops"], limits, limits.maxProposalArgsBytes);
    const target = args.target as Record<string, unknown>;
    const keys = Object.keys(target);
    let resolved: ProposeTarget | null = null;
    if (keys.length === 1 && keys[0] === "newProject") {
      const value = target.newProject;
      const name = ownValue(value, "name");
      if (isPlainObject(value) && Object.keys(value).length === 1 && typeof name === "string" && name.trim() !== "") {
        if (!write.capabilities.proposeNewProject) throw new HostError("unauthorized");
        resolved = { kind: "new", name };
      }
    } else if (keys.length === 1 && keys[0] === "project" && typeof target.project === "string") {
      if (!write.capabilities.proposeExisting) throw new HostError("unauthorized");
      const ref = target.project;
      const entry = (await projectList(ctx)).find((candidate) => candidate.ref === ref);
      const pair = entry?.available ? write.pairOf(ref) : null;
      if (entry === undefined || pair === null) throw new HostError("not_available");
      resolved = { kind: "existing", pair, name: entry.name, loadSnapshot: () => pin(ctx, ref) };
    }
    if (resolved === null) return JSON.stringify({ ok: false, error: { code: "bad_target", opIndex: null, path: "target" } });
    const result = await proposals.propose({
      write,
      isCurrent: alive ?? (() => ctx.isCurrent()),
      idempotencyKey: args.idempotencyKey as string,
      target: resolved,
      ops: args.ops as unknown[],
      note: ownValue(args, "note") as string | null | undefined,
    });
    return JSON.stringify(result);
  });

  methods.set("library.listTypes", async ({ argsJson, ctx }) => {
    if (ctx.write === undefined || catalogue === null) throw new HostError("bad_request");
    const args = parseHostArgs(argsJson, ["query", "offset", "limit"], [], limits);
    const query = (ownValue(args, "query") as string | undefined) ?? "";
    if (query.length > limits.searchQueryMax) throw new HostError("bad_request");
    const { offset, limit } = pageWindow(args, limits.discoveryPageDefault, limits.discoveryPageMax);
    const { total, items } = await catalogue.list({ query, offset, limit });
    // `items` is already the asked window.
    return encodePage(
      total,
      (index) => JSON.stringify(items[index - offset] ?? null),
      { offset, limit: Math.min(limit, items.length), truncated: false, omitted: 0 },
      pageBytes,
    );
  });

  methods.set("library.getType", async ({ argsJson, ctx }) => {
    if (ctx.write === undefined || catalogue === null) throw new HostError("bad_request");
    const args = parseHostArgs(argsJson, ["id"], ["id"], limits);
    return JSON.stringify((await catalogue.get(args.id as string)) ?? null);
  });

  return async ({ method, argsJson, ctx, alive }: HostCall<RunContext>) => {
    try {
      const run = methods.get(method);
      if (run === undefined) throw new HostError("bad_request");
      return await run({ argsJson, ctx, alive });
    } catch (error) {
      throw toHostError(error);
    }
  };
}
