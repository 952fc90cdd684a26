import { describe, expect, it } from "vitest";
import { accessChangeDrafts, sharingCandidates } from "./access";
import { assignedClientLabel, clientChoices, compareClients, type Client } from "./clients";
import { defaultsFromForm, normalizeOrganizationDefaults, standardsForm } from "./defaults";
import { newOrganizationName, type ListedMember } from "./roles";

const part = (n: number) => ({ source: `s${n}`, style: `t${n}`, extra: n });

describe("the standards' defaults", () => {
  it.each([
    ["a block size of 0", { tricicloBlockSize: 0 }, {}],
    ["a block size of 1", { tricicloBlockSize: 1 }, { tricicloBlockSize: 1 }],
    ["a block size of 10,000", { tricicloBlockSize: 10_000 }, { tricicloBlockSize: 10_000 }],
    ["a block size of 20,000", { tricicloBlockSize: 20_000 }, {}],
    ["a block size of 2.5", { tricicloBlockSize: 2.5 }, {}],
    ["a block size as text", { tricicloBlockSize: "50" }, {}],
    ["the zone numbering", { cableNumberingMode: "zone" }, { cableNumberingMode: "zone" }],
    ["the block numbering", { cableNumberingMode: "triciclo" }, { cableNumberingMode: "triciclo" }],
    ["a numbering mode of no kind", { cableNumberingMode: "ZONE" }, {}],
    ["nine code parts", { codeFormat: Array.from({ length: 9 }, (_, i) => part(i)) }, { codeFormat: Array.from({ length: 8 }, (_, i) => ({ source: `s${i}`, style: `t${i}` })) }],
    ["a code part without style", { codeFormat: [part(1), { source: "x" }] }, {}],
    ["a code format that is no list", { codeFormat: { source: "x", style: "y" } }, {}],
    ["the local tag on", { localCableTagEnabled: true }, { localCableTagEnabled: true }],
    ["the local tag off", { localCableTagEnabled: false }, { localCableTagEnabled: false }],
    ["the local tag as text", { localCableTagEnabled: "true" }, {}],
    ["title-block texts", { titleBlock: { drawnBy: "  Anna  ", scale: "", notes: "   ", revision: "B" } }, { titleBlock: { drawnBy: "Anna" } }],
    ["a 300-character note", { titleBlock: { notes: "x".repeat(300) } }, { titleBlock: { notes: "x".repeat(200) } }],
    ["a title block of no texts", { titleBlock: { scale: 100 } }, {}],
    ["keys of no kind", { colour: "red", lifecycle: {} }, {}],
  ])("keep %s as they must", (_name, given, kept) => {
    expect(normalizeOrganizationDefaults(given)).toEqual(kept);
  });

  it("are empty for anything but an object, and cut texts by characters", () => {
    for (const value of [null, "x", 3, [1]]) expect(normalizeOrganizationDefaults(value)).toEqual({});
    const faces = "😀".repeat(250);
    expect(normalizeOrganizationDefaults({ titleBlock: { notes: faces } }).titleBlock?.notes).toBe("😀".repeat(200));
  });

  it("come from the form with an emptied field's key dropped and the code format kept", () => {
    const previous = { codeFormat: [{ source: "zone", style: "AA" }], tricicloBlockSize: 80, titleBlock: { drawnBy: "Anna", notes: "Nota" } };
    const form = { ...standardsForm(previous), tricicloBlockSize: "", notes: "  ", localCableTagEnabled: "no" as const };
    expect(standardsForm(previous)).toMatchObject({ tricicloBlockSize: "80", drawnBy: "Anna", localCableTagEnabled: "", cableNumberingMode: "" });
    expect(defaultsFromForm(form, previous)).toEqual({
      codeFormat: [{ source: "zone", style: "AA" }],
      localCableTagEnabled: false,
      titleBlock: { drawnBy: "Anna" },
    });
    expect(defaultsFromForm({ ...form, tricicloBlockSize: "20000" }, {})).not.toHaveProperty("tricicloBlockSize");
  });
});

const member = (userId: string, email: string, role: string): ListedMember => ({ userId, email, role, createdAt: "2026-01-01T00:00:00Z" });

describe("the sharing dialog's records", () => {
  it("record new and changed members in the new order, then the removed ones", () => {
    const before = [member("u1", "a@x.it", "editor"), member("u2", "b@x.it", "viewer"), member("u3", "c@x.it", "viewer")];
    const after = [member("u4", "d@x.it", "technician"), member("u2", "b@x.it", "viewer"), member("u1", "a@x.it", "technician")];
    expect(accessChangeDrafts(before, after)).toEqual([
      {
        type: "collaborator_role_changed",
        domain: "project",
        target: { type: "member", id: "u4", label: "d@x.it" },
        summary: "Accesso concesso a d@x.it: Tecnico",
        meta: { before: null, after: "technician" },
      },
      {
        type: "collaborator_role_changed",
        domain: "project",
        target: { type: "member", id: "u1", label: "a@x.it" },
        summary: "a@x.it: Editor → Tecnico",
        meta: { before: "editor", after: "technician" },
      },
      {
        type: "collaborator_role_changed",
        domain: "project",
        target: { type: "member", id: "u3", label: "c@x.it" },
        summary: "Accesso rimosso per c@x.it",
        meta: { before: "viewer", after: null },
      },
    ]);
  });

  it("record exactly one event for one role change, and none for no change", () => {
    const before = [member("u1", "a@x.it", "editor"), member("u2", "b@x.it", "viewer")];
    const drafts = accessChangeDrafts(before, [member("u1", "a@x.it", "technician"), member("u2", "b@x.it", "viewer")]);
    expect(drafts.map((d) => d.summary)).toEqual(["a@x.it: Editor → Tecnico"]);
    expect(accessChangeDrafts(before, [...before].reverse())).toEqual([]);
  });

  it("offer the organisation's members who are neither the owner nor shared with, by e-mail; none when all have access", () => {
    const organization = [member("o", "owner@x.it", "owner"), member("z", "zeta@x.it", "member"), member("a", "alfa@x.it", "admin"), member("s", "shared@x.it", "member")];
    const project = [member("s", "shared@x.it", "viewer")];
    expect(sharingCandidates(organization, project, "o").map((m) => m.email)).toEqual(["alfa@x.it", "zeta@x.it"]);
    expect(sharingCandidates(organization, [...project, member("a", "alfa@x.it", "editor"), member("z", "zeta@x.it", "viewer")], "o")).toEqual([]);
  });

  it("name an organisation created without a name", () => {
    expect(newOrganizationName("  Studio  ")).toBe("Studio");
    expect(newOrganizationName("   ")).toBe("Organizzazione senza nome");
  });
});

function client(id: string, displayName: string, archivedAt: string | null = null): Client {
  const blank = { legalName: null, logoAssetId: null, vatNumber: null, taxCode: null, addressLine1: null, addressLine2: null, postalCode: null };
  const more = { city: null, provinceOrRegion: null, country: null, email: null, phone: null, website: null, contactName: null };
  const rest = { contactEmail: null, contactPhone: null, notes: null, createdBy: null, createdAt: "", updatedAt: "" };
  return { id, organizationId: "org", displayName, archivedAt, ...blank, ...more, ...rest };
}

describe("clients", () => {
  const clients = [
    client("c1", "Zeta"),
    client("c2", "Beta", "2026-03-02T00:00:00Z"),
    client("c3", "cliente 10"),
    client("c4", "Alfa", "2026-03-01T00:00:00Z"),
    client("c5", "Cliente 9"),
  ];

  it("list the active ones by name, then the archived ones by when they were archived", () => {
    expect([...clients].sort(compareClients).map((c) => c.displayName)).toEqual(["Cliente 9", "cliente 10", "Zeta", "Alfa", "Beta"]);
  });

  it("offer editors none, the active clients and the assigned one even when archived, by name", () => {
    expect(clientChoices(clients, "c2")).toEqual([
      { id: "", label: "Non assegnato" },
      { id: "c2", label: "Beta (archiviato)" },
      { id: "c5", label: "Cliente 9" },
      { id: "c3", label: "cliente 10" },
      { id: "c1", label: "Zeta" },
    ]);
    expect(clientChoices(clients, null).map((c) => c.id)).toEqual(["", "c5", "c3", "c1"]);
  });

  it.each([
    ["an active client", "c1", { name: "Zeta", archived: false }],
    ["an archived client", "c4", { name: "Alfa", archived: true }],
    ["a client that cannot be found", "c9", { name: "Cliente", archived: false }],
    ["no client", null, { name: "Non assegnato", archived: false }],
  ])("show readers %s", (_name, assigned, shown) => {
    expect(assignedClientLabel(clients, assigned)).toEqual(shown);
  });
});
