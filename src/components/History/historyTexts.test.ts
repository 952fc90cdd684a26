import { describe, expect, it } from "vitest";
import { auditTargetDestination } from "../../goTo/historyTargets";
import type { Connection, Device } from "../../model/records";
import { activityActor, activityLine, otherSessionCount, restoreQuestion, versionRights, versionSize } from "./historyTexts";

describe("the cloud versions tab", () => {
  it.each([
    [1_023, "1023 B"],
    [1_024, "1 KB"],
    [1_048_575, "1024 KB"],
    [1_048_576, "1.0 MB"],
  ])("shows %i bytes as %s", (bytes, text) => {
    expect(versionSize(bytes)).toBe(text);
  });

  it.each<[string | null, boolean, boolean, boolean]>([
    ["owner", true, true, false],
    ["org-admin", true, true, false],
    ["editor", true, false, false],
    ["technician", false, false, false],
    ["viewer", false, false, false],
    [null, false, false, false],
  ])("as %s: restores %s, deletes manual versions %s, deletes safety versions %s", (role, restore, deleteManual, deleteSafety) => {
    const rights = versionRights(role);
    expect([rights.restore, rights.deleteVersion({ versionType: "manual" }), rights.deleteVersion({ versionType: "pre_restore" })]).toEqual([restore, deleteManual, deleteSafety]);
  });

  it("warns of the other sessions that have the project open, counted by session instance", () => {
    const sessions = [{ sessionInstanceId: "mine" }, { sessionInstanceId: "s2" }, { sessionInstanceId: "s2" }, { sessionInstanceId: "s3" }, null];
    expect(otherSessionCount(sessions, "mine")).toBe(2);
    expect(restoreQuestion("V1", 0)).not.toContain("Attenzione");
    expect(restoreQuestion("V1", 1)).toContain("un altro collaboratore ha il progetto aperto");
    expect(restoreQuestion("V1", 2)).toContain("Attenzione: 2 altri collaboratori");
    expect(restoreQuestion("V1", 0).startsWith('Ripristinare la versione "V1"? Lo stato corrente')).toBe(true);
  });
});

describe("the cloud saves tab", () => {
  it.each([
    [{ actorId: "u-me", clientType: "web" }, "Tu · Web"],
    [{ actorId: "u-other", clientType: "desktop" }, "Collaboratore · Desktop"],
    [{ actorId: null, clientType: "unknown" }, "Utente eliminato"],
  ])("names the actor %j as %s", (event, text) => {
    expect(activityActor(event, "u-me")).toBe(text);
  });

  it("describes a save by its categories and a version by its name", () => {
    expect(activityLine({ eventType: "project_saved", projectRevision: 7, changeSummary: { categories: ["devices", "cable_routes", "mystery"] }, metadata: {} })).toBe("Salvataggio · Rev 7 · Dispositivi, Percorsi cavi, mystery");
    expect(activityLine({ eventType: "checkpoint_created", projectRevision: 7, changeSummary: null, metadata: { name: "Prima modifica rack" } })).toBe('Versione creata · Rev 7 · "Prima modifica rack"');
    expect(activityLine({ eventType: "project_restored", projectRevision: null, changeSummary: null, metadata: {} })).toBe("Ripristino");
  });
});

describe("an audit event's \"Vai →\"", () => {
  const doc = { devices: [{ id: "d1" } as Device], connections: [{ id: "c1" } as Connection] };
  it.each<[string, { type: string; id: string | null } | null, unknown]>([
    ["no target", null, null],
    ["a revision without id: the revisions tab", { type: "revision", id: null }, { tab: "revisions" }],
    ["a revision", { type: "revision", id: "rev-1" }, { tab: "revisions" }],
    ["a project without id", { type: "project", id: null }, null],
    ["a device that exists", { type: "device", id: "d1" }, { view: "schematic", target: { type: "device", id: "d1" } }],
    ["a device since deleted", { type: "device", id: "d-gone" }, null],
    ["a cable that exists", { type: "connection", id: "c1" }, { view: "schematic", target: { type: "connection", id: "c1" } }],
    ["a cable since deleted", { type: "connection", id: "c-gone" }, null],
    ["an issue", { type: "issue", id: "i1" }, { view: "commissioning", target: { type: "issue", id: "i1" } }],
    ["a network interface", { type: "network_interface", id: "n1" }, { view: "network", target: null }],
    ["a subnet", { type: "subnet", id: "s1" }, { view: "network", target: { type: "subnet", id: "s1" } }],
    ["a switch port", { type: "switch_port", id: "p1" }, { view: "network", target: null }],
  ])("%s", (_label, target, destination) => {
    expect(auditTargetDestination(target, doc)).toEqual(destination);
  });
});
