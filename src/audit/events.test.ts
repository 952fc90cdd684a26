import { describe, expect, it } from "vitest";
import { actorFromUser, normalizeActor } from "./actor";
import { appendAuditEvents, filterAuditEvents, formatAuditTime, type AuditContext, type AuditDraft, type AuditEvent } from "./events";
import { lifecycleDirection, lifecycleTransition } from "./lifecycle";
import { hasPermission } from "./roles";
import { renameSummary } from "./summaries";

const ada = { kind: "user", id: "u-1", name: "Ada" };
const start = Date.parse("2025-03-01T10:00:00.000Z");
const at = (seconds: number) => new Date(start + seconds * 1000).toISOString();
const ctx = (seconds: number, actor: unknown = ada, seed = `s${seconds}`): AuditContext => ({ at: at(seconds), actor, seed });
const moved: AuditDraft = { type: "device_moved", domain: "device", target: { type: "device", id: "d1", label: "Cam" }, summary: "Cam spostato nello schema", meta: {}, coalesce: "move:d1" };

function run(steps: [number, AuditDraft, unknown?][]): readonly AuditEvent[] {
  return steps.reduce<readonly AuditEvent[]>((events, [seconds, draft, actor]) => appendAuditEvents(events, [draft], ctx(seconds, actor)), []);
}

describe("appending and merging", () => {
  it("a three-minute drag with pauses under a minute is one event; a pause of 61 s starts another", () => {
    const events = run([[0, moved], [50, moved], [100, moved], [150, moved], [180, moved], [241, moved]]);
    expect(events.map((event) => [event.id, event.count, event.lastAt])).toEqual([
      ["evt-s0", 5, at(180)],
      ["evt-s241", undefined, undefined],
    ]);
    expect(events[0]!.at).toBe(at(0));
  });

  it("renames merge into one summary from the first name to the last", () => {
    const rename = (from: string, to: string): AuditDraft => {
      const meta = { before: { label: from, uniqueCode: "" }, after: { label: to, uniqueCode: "" } };
      return { type: "device_renamed", domain: "device", target: { type: "device", id: "d1", label: to }, summary: renameSummary(meta), meta, coalesce: "rename:d1" };
    };
    const [event] = run([[0, rename("A", "B")], [10, rename("B", "C")]]);
    expect(event!.summary).toBe("Dispositivo rinominato: A → C");
    expect(event!.meta).toEqual({ before: { label: "A", uniqueCode: "" }, after: { label: "C", uniqueCode: "" } });
  });

  it.each<[string, [number, AuditDraft, unknown?][]]>([
    ["by another account", [[0, moved], [5, moved, { kind: "user", id: "u-2", name: "Bea" }]]],
    ["by the local user after an account", [[0, moved], [5, moved, null]]],
    ["without a merge key", [[0, { ...moved, coalesce: undefined }], [5, { ...moved, coalesce: undefined }]]],
    ["of another subject", [[0, moved], [5, { ...moved, coalesce: "move:d2" }]]],
  ])("the same change %s never merges", (_name, steps) => {
    expect(run(steps)).toHaveLength(2);
  });

  it("an action's drafts get the seed and then a hyphen and their index; no context or no drafts changes nothing", () => {
    const events = appendAuditEvents([], [moved, { ...moved, coalesce: "move:d2" }, { ...moved, coalesce: undefined }], ctx(0, ada, "abc"));
    expect(events.map((event) => event.id)).toEqual(["evt-abc", "evt-abc-1", "evt-abc-2"]);
    expect(appendAuditEvents(events, [moved], null)).toBe(events);
    expect(appendAuditEvents(events, [], ctx(1))).toBe(events);
  });
});

describe("filters", () => {
  const events = [
    ...run([[0, moved], [30, moved]]),
    ...(appendAuditEvents([], [{ type: "issue_created", domain: "issue", target: { type: "issue", id: "i", label: "Perdita" }, summary: "Segnalazione aperta: Perdita" }], ctx(90, null)) as AuditEvent[]),
  ];

  it.each<[string, Parameters<typeof filterAuditEvents>[1], string[]]>([
    ["none, newest first", {}, ["evt-s90", "evt-s0"]],
    ["from equal to an event's time", { from: at(90) }, ["evt-s90"]],
    ["a merged event by its first time", { from: at(10) }, ["evt-s90"]],
    ["an actor without id by its kind", { actorId: "local" }, ["evt-s90"]],
    ["an account", { actorId: "u-1" }, ["evt-s0"]],
    ["a query in the target label", { query: "  PERDITA " }, ["evt-s90"]],
    ["a query in the actor's name", { query: "ada" }, ["evt-s0"]],
    ["a domain", { domain: "issue", to: at(90) }, ["evt-s90"]],
  ])("%s", (_name, filters, ids) => {
    expect(filterAuditEvents(events, filters).map((event) => event.id)).toEqual(ids);
  });

  it("shows no time as a dash", () => {
    expect([formatAuditTime(null), formatAuditTime("not a time")]).toEqual(["—", "—"]);
    expect(formatAuditTime(at(0), "en-GB")).toMatch(/01 Mar 2025/);
  });
});

describe("actors, stages and roles", () => {
  it.each([
    [null, { kind: "local", id: null, name: "Utente locale" }],
    [{ kind: "system" }, { kind: "system", id: null, name: "Sistema" }],
    [{ kind: "robot", id: "x", name: "R" }, { kind: "local", id: null, name: "R" }],
    [{ kind: "user", id: 7, name: "x".repeat(90) }, { kind: "user", id: "7", name: "x".repeat(80) }],
    [{ kind: "user", id: "", name: "" }, { kind: "user", id: null, name: "Utente locale" }],
    [{ kind: "user", id: { damaged: true }, name: "A" }, { kind: "user", id: null, name: "A" }],
  ])("normalises %j", (actor, expected) => {
    expect(normalizeActor(actor)).toEqual(expected);
  });

  it.each([
    [null, { kind: "local", id: null, name: "Utente locale" }],
    [{ id: "u", email: "a@b.it", user_metadata: { full_name: " ", name: "Ada" } }, { kind: "user", id: "u", name: "Ada" }],
    [{ id: "u", email: "a@b.it" }, { kind: "user", id: "u", name: "a@b.it" }],
    [{ id: "u" }, { kind: "user", id: "u", name: "Utente" }],
  ])("the actor of user %j", (user, expected) => {
    expect(actorFromUser(user)).toEqual(expected);
  });

  it.each([
    ["draft", "engineering", "forward"],
    ["draft", "commissioning", "skip"],
    ["as_built", "draft", "backward"],
    ["draft", "draft", "same"],
    ["draft", "done", null],
  ])("%s to %s is %s", (from, to, direction) => {
    expect(lifecycleDirection(from, to)).toBe(direction);
  });

  it("going back from as-built records a reopening", () => {
    const transition = lifecycleTransition({ state: "as_built", since: null, by: null, note: null, migrated: true }, "draft", "", ctx(0));
    expect(transition?.lifecycle).toEqual({ state: "draft", since: at(0), by: ada, note: null });
    expect(transition?.draft.summary).toBe("Ciclo di vita: As-built → Bozza (riapertura)");
  });

  it.each([
    ["owner", "members.manage", true],
    ["org-admin", "revision.restore", true],
    ["editor", "revision.create", true],
    ["editor", "lifecycle.change", false],
    ["technician", "edit", false],
    ["viewer", "edit", false],
    ["toString", "edit", false],
  ] as const)("%s has %s: %s", (role, permission, allowed) => {
    expect(hasPermission(role, permission)).toBe(allowed);
  });
});
