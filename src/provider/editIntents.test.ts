import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { sampleBundle, testEnvironment } from "../project/project.fixture";
import { bindEditIntents, createEditIntents, unbindEditIntents, type EditIntentPayload, type EditIntents, type IntentChannel } from "./editIntents";
import { createProjectSession } from "./projectSession";

const SECOND = 1_000;
const SESSION = { userId: "u-1", clientId: "client-1", sessionInstanceId: "si-own", clientType: "web", canEdit: true };
const CAM = { type: "device", id: "cam1" };

function fakeChannel() {
  const handlers = new Map<string, ((message: never) => void)[]>();
  const sent: { event: string; target: string }[] = [];
  const channel: IntentChannel & { emit(type: string, event: string, message: unknown): void } = {
    on(type: string, filter: { event: string }, callback: (message: never) => void) {
      const key = `${type}:${filter.event}`;
      handlers.set(key, [...(handlers.get(key) ?? []), callback]);
      return channel;
    },
    send({ event, payload }) {
      sent.push({ event, target: `${payload.entityType}:${payload.entityId}` });
      return Promise.resolve("ok");
    },
    emit(type, event, message) {
      for (const handler of handlers.get(`${type}:${event}`) ?? []) handler(message as never);
    },
  };
  return { channel, sent };
}

function remotePayload(fields: Partial<EditIntentPayload> = {}): { payload: EditIntentPayload } {
  return { payload: { entityType: "device", entityId: "cam1", sessionInstanceId: "si-other", clientId: "client-2", clientType: "desktop", timestamp: Date.now(), ...fields } };
}

let intents: EditIntents;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2025, 0, 1));
  intents = createEditIntents();
});

afterEach(() => {
  intents.unbindEditIntents();
  vi.useRealTimers();
});

describe("own edit intents", () => {
  it("announce once per object, repeat every 9 s and end 7 s after the last touch", () => {
    const { channel, sent } = fakeChannel();
    intents.bindEditIntents(channel, SESSION);
    intents.startEditIntent(CAM);
    vi.advanceTimersByTime(6 * SECOND);
    intents.startEditIntent(CAM);
    expect(sent).toEqual([{ event: "edit_intent_start", target: "device:cam1" }]);
    expect(intents.hasOwnEditIntents()).toBe(true);

    vi.advanceTimersByTime(3 * SECOND);
    expect(sent.at(-1)).toEqual({ event: "edit_intent_heartbeat", target: "device:cam1" });
    vi.advanceTimersByTime(4 * SECOND - 1);
    expect(sent.map((entry) => entry.event)).toEqual(["edit_intent_start", "edit_intent_heartbeat"]);
    vi.advanceTimersByTime(1);
    expect(sent.at(-1)).toEqual({ event: "edit_intent_end", target: "device:cam1" });
    expect(intents.hasOwnEditIntents()).toBe(false);
    // No intent left: no more heartbeats.
    vi.advanceTimersByTime(30 * SECOND);
    expect(sent).toHaveLength(3);
  });

  it("are not announced without a channel or without the edit right", () => {
    intents.startEditIntent(CAM);
    expect(intents.hasOwnEditIntents()).toBe(false);
    const { channel, sent } = fakeChannel();
    intents.bindEditIntents(channel, { ...SESSION, canEdit: false });
    intents.startEditIntent(CAM);
    expect(sent).toEqual([]);
    expect(intents.hasOwnEditIntents()).toBe(false);
  });

  it("all end when unbinding, and the old channel's events are ignored afterwards", () => {
    const { channel, sent } = fakeChannel();
    const listener = vi.fn();
    intents.subscribeEditIntents(listener);
    intents.bindEditIntents(channel, SESSION);
    intents.startEditIntent(CAM);
    intents.startEditIntent({ type: "connection", id: "c1" });
    channel.emit("broadcast", "edit_intent_start", remotePayload({ entityId: "sw" }));
    listener.mockClear();
    intents.unbindEditIntents();
    expect(sent.slice(2)).toEqual([
      { event: "edit_intent_end", target: "device:cam1" },
      { event: "edit_intent_end", target: "connection:c1" },
    ]);
    expect(listener).toHaveBeenCalled();
    expect(intents.isBeingEditedRemotely({ type: "device", id: "sw" })).toBe(false);
    channel.emit("broadcast", "edit_intent_start", remotePayload());
    expect(intents.isBeingEditedRemotely(CAM)).toBe(false);
    vi.advanceTimersByTime(30 * SECOND);
    expect(sent).toHaveLength(4);
  });

  it("are announced for actions dispatched in the open project", () => {
    const { channel, sent } = fakeChannel();
    bindEditIntents(channel, SESSION);
    try {
      const { api } = createProjectSession({ initialProject: sampleBundle(), environment: testEnvironment() });
      api.renameDevice("cam1", "Ingresso");
      api.setConnectionCode("c2", "X-1");
      expect(sent).toEqual([
        { event: "edit_intent_start", target: "device:cam1" },
        { event: "edit_intent_start", target: "connection:c2" },
      ]);
    } finally {
      unbindEditIntents();
    }
  });
});

describe("other sessions' edit intents", () => {
  it("are recorded from start and heartbeat, removed by end, and ignore own, incomplete or foreign events", () => {
    const { channel } = fakeChannel();
    const listener = vi.fn();
    intents.subscribeEditIntents(listener);
    intents.bindEditIntents(channel, SESSION);
    channel.emit("broadcast", "edit_intent_start", remotePayload({ sessionInstanceId: "si-own" }));
    channel.emit("broadcast", "edit_intent_start", remotePayload({ clientId: undefined }));
    channel.emit("broadcast", "edit_intent_start", { payload: null });
    fakeChannel().channel.emit("broadcast", "edit_intent_start", remotePayload());
    expect(intents.isBeingEditedRemotely(CAM)).toBe(false);
    expect(listener).not.toHaveBeenCalled();

    channel.emit("broadcast", "edit_intent_start", remotePayload());
    vi.advanceTimersByTime(2 * SECOND);
    channel.emit("broadcast", "edit_intent_heartbeat", remotePayload({ sessionInstanceId: "si-third", clientType: "web" }));
    expect(intents.remoteEditorsOf(CAM)).toEqual([
      { sessionInstanceId: "si-other", clientId: "client-2", clientType: "desktop", lastSeenAt: Date.UTC(2025, 0, 1) },
      { sessionInstanceId: "si-third", clientId: "client-2", clientType: "web", lastSeenAt: Date.UTC(2025, 0, 1) + 2 * SECOND },
    ]);
    channel.emit("broadcast", "edit_intent_end", remotePayload());
    expect(intents.remoteEditorsOf(CAM).map((editor) => editor.sessionInstanceId)).toEqual(["si-third"]);
    expect(listener).toHaveBeenCalledTimes(3);
  });

  it("expire at the first sweep more than 27 s after they were last heard of", () => {
    const { channel } = fakeChannel();
    intents.bindEditIntents(channel, SESSION);
    channel.emit("broadcast", "edit_intent_start", remotePayload());
    channel.emit("broadcast", "edit_intent_start", remotePayload({ sessionInstanceId: "si-third" }));
    // The sweep runs every 5 s from the first intent heard of: at 5, 10, … 25, 30 s.
    vi.advanceTimersByTime(20 * SECOND);
    channel.emit("broadcast", "edit_intent_heartbeat", remotePayload({ sessionInstanceId: "si-third" }));
    vi.advanceTimersByTime(5 * SECOND);
    expect(intents.remoteEditorsOf(CAM)).toHaveLength(2);
    vi.advanceTimersByTime(5 * SECOND);
    expect(intents.remoteEditorsOf(CAM).map((editor) => editor.sessionInstanceId)).toEqual(["si-third"]);
    vi.advanceTimersByTime(20 * SECOND);
    expect(intents.isBeingEditedRemotely(CAM)).toBe(false);
  });

  it("are removed for every session that leaves the presence channel", () => {
    const { channel } = fakeChannel();
    intents.bindEditIntents(channel, SESSION);
    channel.emit("broadcast", "edit_intent_start", remotePayload());
    channel.emit("broadcast", "edit_intent_start", remotePayload({ entityId: "sw" }));
    channel.emit("broadcast", "edit_intent_start", remotePayload({ sessionInstanceId: "si-third" }));
    channel.emit("presence", "leave", { key: "si-other", leftPresences: [{ sessionInstanceId: "si-other" }] });
    expect(intents.isBeingEditedRemotely({ type: "device", id: "sw" })).toBe(false);
    expect(intents.remoteEditorsOf(CAM).map((editor) => editor.sessionInstanceId)).toEqual(["si-third"]);
  });
});
