import { describe, expect, it } from "vitest";
import { filterAuditEvents, type AuditEvent } from "../audit/events";
import type { ServerAuditEvent } from "../revisions/rows";
import { auditAuthors, auditDayRange, mergeAuditHistory } from "./auditHistory";

const me = { kind: "user" as const, id: "u-me", name: "Anna" };
const local = (id: string, at: string, extra: Partial<AuditEvent> = {}): AuditEvent => ({ id, at, actor: me, type: "device_added", domain: "device", target: null, summary: id, meta: {}, ...extra });
const server = (id: string, at: string, seq: number): ServerAuditEvent => ({ ...local(id, at), at: at.replace("Z", "123+00:00"), serverSeq: seq, verified: true });
const EPOCH = "2026-03-01T00:00:00.000Z";

const provenance = (input: Parameters<typeof mergeAuditHistory>[0]) => mergeAuditHistory(input).map((item) => [item.event.id, item.provenance]);

describe("the audit list of the history page", () => {
  it("labels nothing on a local project", () => {
    expect(provenance({ local: [local("e1", "2026-03-02T10:00:00.000Z")], cloud: null })).toEqual([["e1", null]]);
  });

  it("lists an offline event after the epoch as being sent until the server has it, then as verified", () => {
    const offline = local("e-offline", "2026-03-02T10:00:00.000Z");
    const before = local("e-before-epoch", "2026-02-20T10:00:00.000Z");
    const cloud = { server: [server("e-server", "2026-03-02T09:00:00.000Z", 1)], morePages: false, userId: "u-me", epoch: EPOCH };
    expect(provenance({ local: [before, offline], cloud })).toEqual([
      ["e-before-epoch", "legacy"],
      ["e-server", "verified"],
      ["e-offline", "pending"],
    ]);
    const sent = { ...cloud, server: [...cloud.server, server("e-offline", "2026-03-02T10:00:01.000Z", 2)] };
    expect(provenance({ local: [before, offline], cloud: sent }).at(-1)).toEqual(["e-offline", "verified"]);
  });

  it("labels no local event older than the loaded page while older pages exist", () => {
    const old = local("e-old", "2026-02-10T10:00:00.000Z");
    const cloud = { server: [server("e-newest", "2026-03-05T09:00:00.000Z", 300)], morePages: true, userId: "u-me", epoch: EPOCH };
    expect(provenance({ local: [old], cloud })[0]).toEqual(["e-old", null]);
    // Once the older page is loaded ("Carica eventi più vecchi dal cloud"), it is what it is.
    const older = { ...cloud, server: [...cloud.server, server("e-older", "2026-02-01T09:00:00.000Z", 100)], morePages: false };
    expect(provenance({ local: [old], cloud: older }).find(([id]) => id === "e-old")).toEqual(["e-old", "legacy"]);
  });

  it("labels local events nothing when the server's page could not be read", () => {
    expect(provenance({ local: [local("e1", "2026-03-02T10:00:00.000Z")], cloud: { server: null, morePages: false, userId: "u-me", epoch: EPOCH } })).toEqual([["e1", null]]);
  });
});

describe("the audit filters", () => {
  const events = [
    local("e1", "2026-03-02T10:00:00.000Z"),
    local("e2", "2026-03-03T10:00:00.000Z", { actor: { kind: "user", id: "u-bea", name: "Bea" } }),
    local("e3", "2026-03-04T10:00:00.000Z", { actor: { kind: "system", id: null, name: "Sistema" } }),
  ];

  it("offers every author once, sorted by name", () => {
    expect(auditAuthors([...events, events[0]!])).toEqual([
      { key: "u-me", name: "Anna" },
      { key: "u-bea", name: "Bea" },
      { key: "system", name: "Sistema" },
    ]);
  });

  it("keeps nothing for an author and days that exclude every event", () => {
    expect(filterAuditEvents(events, { actorId: "u-bea", ...auditDayRange("2026-03-04", "2026-03-05") })).toEqual([]);
  });

  it("reads the days as whole local days: the last one ends at 23:59:59.999 local time", () => {
    const range = auditDayRange("2026-03-02", "2026-03-03");
    expect(range).toEqual({ from: new Date(2026, 2, 2, 0, 0, 0, 0).toISOString(), to: new Date(2026, 2, 3, 23, 59, 59, 999).toISOString() });
    const lastMoment = local("e-last", new Date(2026, 2, 3, 23, 59, 59, 999).toISOString());
    const nextDay = local("e-next", new Date(2026, 2, 4, 0, 0, 0, 0).toISOString());
    expect(filterAuditEvents([lastMoment, nextDay], range).map((event) => event.id)).toEqual(["e-last"]);
    expect(auditDayRange("", "non è una data")).toEqual({});
  });
});
