import { describe, expect, it } from "vitest";
import type { Connection } from "../model/records";
import { DETACHED_CABLE_LIMIT, findRestorableCable, pruneDetachedCables, reattachCable, rememberDetachedCable } from "./detachedCables";

const wire = (id: string, fields: Partial<Connection> = {}): Connection => ({
  id,
  fromDeviceId: "mixer",
  fromPortId: "out",
  toDeviceId: "amp",
  toPortId: "in",
  type: "audio",
  code: `K-${id}`,
  manualPoints: [{ x: 1, y: 1 }],
  manualPointsByZone: { z: [] },
  layoutRoute: [{ x: 2, y: 2 }],
  ...fields,
});
const kept = { deviceId: "mixer", portId: "out" };
const port = (deviceId: string, portId: string, type: string) => ({ deviceId, portId, type });

describe("remembering", () => {
  it("puts the newest first, one record per cable, at most 30, never a cable with branches", () => {
    let list = rememberDetachedCable([], kept, wire("a"));
    list = rememberDetachedCable(list, { deviceId: "amp", portId: "in" }, wire("b"));
    list = rememberDetachedCable(list, kept, wire("a"));
    expect(list.map((entry) => entry.connection.id)).toEqual(["a", "b"]);
    expect(rememberDetachedCable(list, kept, wire("c", { toEndpoints: [{ deviceId: "x", portId: "y" }] }))).toBe(list);
    for (let i = 0; i < 40; i += 1) list = rememberDetachedCable(list, kept, wire(`n${i}`));
    expect(list).toHaveLength(DETACHED_CABLE_LIMIT);
  });

  it("forgets a record once its kept port is used again", () => {
    const list = rememberDetachedCable([], kept, wire("a"));
    expect(pruneDetachedCables(list, [])).toBe(list);
    expect(pruneDetachedCables(list, [wire("other", { toDeviceId: "x", toPortId: "y" })])).toEqual([]);
  });
});

describe("finding a cable to bring back", () => {
  const list = rememberDetachedCable([], kept, wire("a"));

  it("linking the kept port to a third port restores the cable with its code, the far end moved and the signal type recomputed", () => {
    const found = findRestorableCable(list, [], port("spk", "in", "speaker"), port("mixer", "out", "audio"));
    expect(found).toEqual({
      ok: true,
      connection: { ...wire("a"), toDeviceId: "spk", toPortId: "in", type: "speaker", manualPoints: null, layoutRoute: null, manualPointsByZone: undefined },
    });
    expect(found && found.ok && "manualPointsByZone" in found.connection).toBe(false);
  });

  it("linking back to its old far end answers the cable as it was", () => {
    expect(findRestorableCable(list, [], port("mixer", "out", "audio"), port("amp", "in", "audio"))).toEqual({ ok: true, connection: wire("a") });
  });

  it.each<[string, Connection[], ReturnType<typeof port>, unknown]>([
    ["another cable took its code", [wire("z", { fromDeviceId: "q", fromPortId: "1", toDeviceId: "q", toPortId: "2", code: "K-a" })], port("spk", "in", "speaker"), { ok: false, reason: "duplicate-code", code: "K-a" }],
    ["the other port is in use", [wire("z", { fromDeviceId: "spk", fromPortId: "in", toDeviceId: "q", toPortId: "2", code: "Z" })], port("spk", "in", "speaker"), null],
    ["the cable is back in the project", [wire("a")], port("spk", "in", "speaker"), null],
    ["the link does not touch the kept port", [], port("spk", "in", "speaker"), "other"],
  ])("nothing or a refusal when %s", (_name, connections, other, expected) => {
    const first = expected === "other" ? port("amp", "x", "audio") : port("mixer", "out", "audio");
    expect(findRestorableCable(list, connections, first, other)).toEqual(expected === "other" ? null : expected);
  });
});

describe("re-attaching", () => {
  it("adds the cable back and forgets it, unless its id, code or ports are taken", () => {
    const list = rememberDetachedCable([], kept, wire("a"));
    expect(reattachCable([], list, wire("a"))).toEqual({ connections: [wire("a")], detached: [] });
    expect(reattachCable([wire("a", { code: "X", fromPortId: "9", toPortId: "8" })], list, wire("a"))).toBeNull();
    expect(reattachCable([wire("b", { fromPortId: "9", toPortId: "8", code: "K-a" })], list, wire("a"))).toBeNull();
    expect(reattachCable([wire("b", { fromDeviceId: "q", toPortId: "in", code: "B" })], list, wire("a"))).toBeNull();
  });
});
