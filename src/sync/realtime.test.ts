import { describe, expect, it, vi } from "vitest";
import { createEditIntents } from "../provider/editIntents";
import { channelStatusOf, createRealtime, transportStatus, type ChannelStatus, type RealtimeChannelLike } from "./realtime";

type Handler = (message: never) => void;

class FakeChannel {
  handlers: { type: string; filter: Record<string, unknown>; callback: Handler }[] = [];
  status: ((status: string) => void) | null = null;
  tracked: unknown[] = [];
  sent: { event: string; payload: unknown }[] = [];
  untracked = 0;
  state: Record<string, unknown[]> = {};
  constructor(
    readonly name: string,
    readonly options?: Record<string, unknown>,
  ) {}
  on(type: string, filter: Record<string, unknown>, callback: Handler) {
    this.handlers.push({ type, filter, callback });
    return this;
  }
  subscribe(callback: (status: string) => void) {
    this.status = callback;
    return this;
  }
  track(payload: unknown) {
    this.tracked.push(payload);
    return Promise.resolve("ok");
  }
  untrack() {
    this.untracked += 1;
    return Promise.reject(new Error("closed"));
  }
  send(message: { event: string; payload: unknown }) {
    this.sent.push({ event: message.event, payload: message.payload });
    return Promise.resolve("ok");
  }
  presenceState() {
    return this.state;
  }
  emit(type: string, event: string, message: unknown) {
    for (const handler of this.handlers) if (handler.type === type && handler.filter.event === event) (handler.callback as (message: unknown) => void)(message);
  }
}

function setup(options: { base?: number | null; cloudRevision?: number | null } = {}) {
  const channels: FakeChannel[] = [];
  const removed: FakeChannel[] = [];
  let base = options.base ?? 3;
  let cloudRevision: number | null = options.cloudRevision ?? 3;
  const sync = { remoteNewer: false, remoteRevision: null as number | null };
  const intents = createEditIntents();
  const deps = {
    channel: vi.fn((name: string, opts?: Record<string, unknown>) => {
      const channel = new FakeChannel(name, opts);
      channels.push(channel);
      return channel as unknown as RealtimeChannelLike;
    }),
    removeChannel: (channel: RealtimeChannelLike) => removed.push(channel as unknown as FakeChannel),
    readCloudRevision: vi.fn(async () => cloudRevision),
    getBaseRevision: () => base,
    setRemoteNewer: vi.fn((flag: boolean, revision: number | null = null) => Object.assign(sync, { remoteNewer: flag, remoteRevision: flag ? revision : null })),
    onRemoteNewer: vi.fn(),
    getClientId: () => "client-me",
    getClientType: () => "web",
    sessionInstanceId: "session-me",
    bindEditIntents: intents.bindEditIntents,
    unbindEditIntents: intents.unbindEditIntents,
    now: () => Date.parse("2026-12-18T02:00:00Z"),
  };
  const realtime = createRealtime(deps);
  const events = () => channels.find((channel) => channel.name.startsWith("project-events:"))!;
  const presence = () => channels.find((channel) => channel.name.startsWith("project-presence:"))!;
  const start = async (canEdit = true) => {
    realtime.startRealtime({ localId: "local-1", cloudProjectId: "cp-1", userId: "user-me", accessRole: canEdit ? "editor" : "viewer", canEdit });
    await vi.waitFor(() => expect(deps.readCloudRevision).toHaveBeenCalled());
    await Promise.resolve();
  };
  const save = (row: Record<string, unknown>) => events().emit("postgres_changes", "INSERT", { new: { event_type: "project_saved", client_id: "client-other", ...row } });
  return {
    realtime,
    deps,
    intents,
    sync,
    channels,
    removed,
    events,
    presence,
    start,
    save,
    setBase: (value: number) => (base = value),
    setCloudRevision: (value: number | null) => (cloudRevision = value),
  };
}

describe("the realtime channels", () => {
  it("joins the events channel for inserted rows of the project and the private presence channel keyed by the session", async () => {
    const t = setup();
    await t.start();
    expect(t.events().name).toBe("project-events:cp-1");
    expect(t.events().handlers[0]!.filter).toEqual({ event: "INSERT", schema: "public", table: "project_change_events", filter: "project_id=eq.cp-1" });
    expect(t.presence().name).toBe("project-presence:cp-1");
    expect(t.presence().options).toEqual({ config: { private: true, presence: { key: "session-me" } } });
  });

  it.each<[string, Record<string, unknown>[], number | null]>([
    ["its own save", [{ client_id: "client-me", project_revision: 7 }], null],
    ["revisions 5 then 4", [{ project_revision: 5 }, { project_revision: 4 }], 5],
    ["a revision that is not a number", [{ project_revision: "6" }], null],
    ["a checkpoint", [{ event_type: "checkpoint_created", project_revision: 9 }], null],
    ["a restore", [{ event_type: "project_restored", project_revision: 6 }], 6],
  ])("handles %s", async (_label, rows, announced) => {
    const t = setup();
    await t.start();
    t.deps.onRemoteNewer.mockClear();
    for (const row of rows) t.save(row);
    expect(t.deps.onRemoteNewer.mock.calls.map(([revision]) => revision as number).at(-1) ?? null).toBe(announced);
    expect(t.realtime.getRealtimeState().remoteKnownRevision).toBe(announced ?? 3);
    expect(t.realtime.getRealtimeState().lastRemoteEvent).toMatchObject(rows.at(-1)!);
  });

  it("reads the revision again when the events channel reconnects, which finds a save made while disconnected", async () => {
    const t = setup();
    await t.start();
    t.events().status!("SUBSCRIBED");
    t.events().status!("CHANNEL_ERROR");
    expect(t.deps.onRemoteNewer).not.toHaveBeenCalled();
    t.setCloudRevision(8);
    t.events().status!("SUBSCRIBED");
    await vi.waitFor(() => expect(t.deps.onRemoteNewer).toHaveBeenCalledWith(8));
    expect(t.deps.readCloudRevision).toHaveBeenCalledTimes(3);
  });

  it.each<[string, ChannelStatus]>([
    ["SUBSCRIBED", "connected"],
    ["CLOSED", "disconnected"],
    ["CHANNEL_ERROR", "error"],
    ["TIMED_OUT", "error"],
    ["joining", "connecting"],
  ])("maps the channel status %s", (status, mapped) => {
    expect(channelStatusOf(status)).toBe(mapped);
  });

  it.each<[ChannelStatus, ChannelStatus, string]>([
    ["connected", "connected", "connected"],
    ["connected", "error", "error"],
    ["error", "connecting", "error"],
    ["disconnected", "disconnected", "disconnected"],
    ["connected", "disconnected", "connecting"],
    ["connecting", "connected", "connecting"],
  ])("joins %s and %s as %s", (events, presence, joined) => {
    expect(transportStatus(events, presence)).toBe(joined);
  });

  it("tracks presence on joining, keeps the first join time when the view changes, and lists every session", async () => {
    const t = setup();
    await t.start();
    t.events().status!("SUBSCRIBED");
    t.presence().status!("SUBSCRIBED");
    expect(t.realtime.getRealtimeState().transportStatus).toBe("connected");
    const first = t.presence().tracked[0] as Record<string, unknown>;
    expect(first).toEqual({ userId: "user-me", clientId: "client-me", sessionInstanceId: "session-me", clientType: "web", accessRole: "editor", joinedAt: "2026-12-18T02:00:00.000Z", activeView: null });
    t.deps.now = () => Date.parse("2026-12-18T02:05:00Z");
    t.realtime.setActiveView("rack");
    expect(t.presence().tracked[1]).toEqual({ ...first, activeView: "rack" });
    t.presence().emit("presence", "join", { key: "session-me", newPresences: [{ ...first, presence_ref: "1" }] });
    t.presence().emit("presence", "join", { key: "session-b", newPresences: [{ sessionInstanceId: "session-b", userId: "user-b", presence_ref: "2" }, "junk"] });
    t.presence().state = { "session-me": [first], "session-b": [{ sessionInstanceId: "session-b" }] };
    t.presence().emit("presence", "sync", {});
    expect(t.realtime.getRealtimeState().presenceSessions.map((session) => session.sessionInstanceId)).toEqual(["session-me", "session-b"]);
  });

  it("lists a session once after it tracks again, and drops it when it leaves, whatever the client's own state keeps", async () => {
    const t = setup();
    await t.start();
    const sessions = () => t.realtime.getRealtimeState().presenceSessions.map((session) => [session.sessionInstanceId, session.activeView]);
    const b = (ref: string, activeView: string | null) => ({ sessionInstanceId: "session-b", activeView, presence_ref: ref });
    // The client's state after a view change: both payloads of one session, the older without its reference.
    t.presence().state = { "session-b": [{ sessionInstanceId: "session-b", activeView: null }, { sessionInstanceId: "session-b", activeView: "rack" }] };
    t.presence().emit("presence", "join", { key: "session-b", newPresences: [b("1", null)] });
    t.presence().emit("presence", "join", { key: "session-b", newPresences: [b("2", "rack")] });
    t.presence().emit("presence", "leave", { key: "session-b", leftPresences: [b("1", null)] });
    t.presence().emit("presence", "sync", {});
    expect(sessions()).toEqual([["session-b", "rack"]]);
    // Leaving: the reference of its latest payload goes, though the client's state still lists it.
    t.presence().emit("presence", "leave", { key: "session-b", leftPresences: [b("2", "rack")] });
    t.presence().emit("presence", "sync", {});
    expect(sessions()).toEqual([]);
    // Joined again, then missing from the state a new join brings (its leave named no reference).
    t.presence().emit("presence", "join", { key: "session-b", newPresences: [b("3", null)] });
    t.presence().emit("presence", "leave", { key: "session-b", leftPresences: [{ sessionInstanceId: "session-b" }] });
    t.presence().emit("presence", "sync", {});
    expect(sessions()).toEqual([["session-b", null]]);
    t.presence().state = {};
    t.presence().emit("presence", "sync", {});
    expect(sessions()).toEqual([]);
  });

  it("lets a viewer hear intents and send none", async () => {
    const t = setup();
    await t.start(false);
    t.presence().emit("broadcast", "edit_intent_start", { payload: { entityType: "device", entityId: "D1", sessionInstanceId: "session-b", clientId: "client-b", clientType: "web", timestamp: Date.now() } });
    expect(t.intents.isBeingEditedRemotely({ type: "device", id: "D1" })).toBe(true);
    t.intents.startEditIntent({ type: "device", id: "D2" });
    expect(t.presence().sent).toEqual([]);
  });

  it("stops: clears the newer-version flag, ends own intents and removes both channels", async () => {
    const t = setup();
    await t.start();
    t.presence().status!("SUBSCRIBED");
    t.intents.startEditIntent({ type: "device", id: "D1" });
    expect(t.intents.hasOwnEditIntents()).toBe(true);
    t.sync.remoteNewer = true;
    const [events, presence] = [t.events(), t.presence()];
    t.realtime.stopRealtime();
    expect(t.sync.remoteNewer).toBe(false);
    expect(t.intents.hasOwnEditIntents()).toBe(false);
    expect(presence.sent.map((message) => message.event)).toContain("edit_intent_end");
    expect(presence.untracked).toBe(1);
    expect(t.removed).toEqual([events, presence]);
    expect(t.realtime.getRealtimeState()).toEqual({ transportStatus: "disconnected", remoteKnownRevision: null, lastRemoteEvent: null, presenceSessions: [] });
    // Rows arriving for the stopped channels change nothing.
    events.emit("postgres_changes", "INSERT", { new: { event_type: "project_saved", client_id: "x", project_revision: 12 } });
    expect(t.realtime.getRealtimeState().remoteKnownRevision).toBeNull();
  });
});
