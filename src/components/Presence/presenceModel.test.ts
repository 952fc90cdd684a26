import { describe, expect, it } from "vitest";
import { presenceRows, presenceRowText } from "./presenceModel";

describe("the presence list", () => {
  it.each<[string, Record<string, unknown>, string, string]>([
    ["own web session", { sessionInstanceId: "s1", userId: "me", clientType: "web", accessRole: "owner" }, "Tu · Web", "Proprietario"],
    ["own second session on the desktop", { sessionInstanceId: "s2", userId: "me", clientType: "desktop", accessRole: "owner" }, "Tu · Desktop", "Proprietario"],
    ["a collaborator of unknown client", { sessionInstanceId: "s3", userId: "other", clientType: "unknown", accessRole: "editor" }, "Collaboratore", "Editor"],
    ["an organisation administrator", { sessionInstanceId: "s4", userId: "other", clientType: "web", accessRole: "org-admin" }, "Collaboratore · Web", "Amministratore"],
    ["a technician", { sessionInstanceId: "s5", userId: "other", clientType: "web", accessRole: "technician" }, "Collaboratore · Web", "Tecnico"],
    ["a declared role it does not know", { sessionInstanceId: "s6", userId: "other", clientType: "web", accessRole: "constructor" }, "Collaboratore · Web", ""],
    ["a session without a user", { sessionInstanceId: "s7", userId: null, clientType: "web", accessRole: "viewer" }, "Collaboratore · Web", "Visualizzatore"],
  ])("reads %s", (_label, session, text, role) => {
    const [row] = presenceRows([session], "me");
    expect([presenceRowText(row!), row!.role]).toEqual([text, role]);
  });

  it("names nobody as the user while signed out, and skips what is not a payload", () => {
    expect(presenceRows([{ sessionInstanceId: "s1", userId: null }, "junk"], null).map((row) => row.who)).toEqual(["Collaboratore"]);
  });
});
