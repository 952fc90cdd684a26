import { describe, expect, it, vi } from "vitest";
import type { Client } from "../../organizations/clients";
import type { ProjectMeta } from "../../storage/projectStore";
import type { PaletteGroup } from "../CommandPalette/paletteModel";
import { allowedSections, cloudRowsWithoutLocalCopy, type CloudRow } from "./dashboardRules";
import { dashboardPaletteGroups, loadOrganizationClients, rankByName, type DashboardPaletteInput } from "./dashboardPaletteGroups";

const meta = (id: string, name: string, fields: Partial<ProjectMeta> = {}) => ({ id, name, ...fields }) as ProjectMeta;
const cloud = (id: string, name: string, organizationName: string | null = null) => ({ id, name, organizationName, organizationId: null, ownerId: "u1", accessRole: "owner" }) as CloudRow;

describe("name ranking", () => {
  it("puts equal before prefix before contained, keeping input order within a rank", () => {
    const names = ["xab", "abc", "AB", "zzz", "abd", "ab"];
    expect(rankByName(names, (name) => [name], "ab")).toEqual(["AB", "ab", "abc", "abd", "xab"]);
  });

  it("ranks an item by the best of its texts", () => {
    const rows = [{ a: "nothing", b: "has ab inside" }, { a: "abc", b: null }];
    expect(rankByName(rows, (row) => [row.a, row.b], "ab").map((row) => row.a)).toEqual(["abc", "nothing"]);
  });
});

function input(fields: Partial<DashboardPaletteInput> = {}): DashboardPaletteInput {
  return {
    query: "",
    localProjects: [],
    cloudProjects: [],
    organizations: [],
    clients: { status: "loading" },
    favoriteProjects: [],
    recentProjects: [],
    allowedSections: allowedSections({ desktop: false, store: false }),
    actions: { openLocal: vi.fn(), downloadCloud: vi.fn(), goToSection: vi.fn(), toggleFavoriteProject: vi.fn() },
    ...fields,
  };
}
const group = (groups: PaletteGroup[], key: string) => groups.find((entry) => entry.key === key);

describe("the dashboard palette's groups", () => {
  it("caps 31 matching local projects at 30 and names the cloud link", () => {
    const locals = Array.from({ length: 31 }, (_, i) => meta(`p${i}`, `Villa ${i}`, i === 0 ? { cloudProjectId: "c0" } : {}));
    const rows = group(dashboardPaletteGroups(input({ query: "villa", localProjects: locals })), "local")!.items;
    expect(rows).toHaveLength(30);
    expect(rows.slice(0, 2).map((row) => row.subtitle)).toEqual(["Locale · collegato al cloud", "Locale"]);
  });

  it("lists cloud projects without a linked local copy, by name or organisation", () => {
    const locals = [meta("p1", "Villa", { cloudProjectId: "c1", cloudOwnerId: "u1" })];
    const rows = [cloud("c1", "Villa"), cloud("c2", "Villa Nord", "Acme"), cloud("c3", "Ufficio", "Villa Srl")];
    const actions = input().actions;
    const groups = dashboardPaletteGroups(input({ query: "villa", localProjects: locals, cloudProjects: cloudRowsWithoutLocalCopy(rows, locals, "u1"), actions }));
    const cloudGroup = group(groups, "cloud")!;
    expect(cloudGroup.note).toBe("scaricati come copia locale all’apertura");
    expect(cloudGroup.items.map((row) => [row.title, row.subtitle])).toEqual([
      ["Villa Nord", "Acme"],
      ["Ufficio", "Villa Srl"],
    ]);
    cloudGroup.items[0]!.actions[0]!.run();
    expect(actions.downloadCloud).toHaveBeenCalledWith(rows[1]);
  });

  it("shows the clients' note alone when they are unavailable, no group without organisations, and ready clients without archived ones", async () => {
    const organizations = [{ id: "o1", name: "Acme", myRole: "admin" }];
    expect(group(dashboardPaletteGroups(input({ query: "a", organizations, clients: { status: "unavailable" } })), "clients")).toEqual({
      key: "clients",
      label: "Clienti",
      note: "non disponibili (offline o errore di rete)",
      items: [],
    });
    expect(group(dashboardPaletteGroups(input({ query: "a", clients: { status: "unavailable" } })), "clients")).toBeUndefined();
    const listed = [
      { id: "k1", displayName: "Alfa", legalName: "Alfa Spa", archivedAt: null },
      { id: "k2", displayName: "Archiviato", legalName: null, archivedAt: "2026-01-01" },
    ] as Client[];
    const clients = await loadOrganizationClients(organizations, () => Promise.resolve(listed));
    const rows = group(dashboardPaletteGroups(input({ query: "a", organizations, clients })), "clients")!.items;
    expect(rows.map((row) => [row.title, row.subtitle])).toEqual([["Alfa", "Acme"]]);
    expect(await loadOrganizationClients(organizations, () => Promise.reject(new Error("offline")))).toEqual({ status: "unavailable" });
  });

  it("without a query: favourites and recents that still exist, and the allowed sections", () => {
    const locals = [meta("p1", "Villa"), meta("p2", "Ufficio")];
    const groups = dashboardPaletteGroups(input({ localProjects: locals, favoriteProjects: ["deleted", "p2"], recentProjects: [{ id: "p1" }, { id: "gone" }] }));
    expect(group(groups, "favorites")!.items.map((row) => [row.title, row.favorite?.on])).toEqual([["Ufficio", true]]);
    expect(group(groups, "recents")!.items.map((row) => [row.title, row.favorite?.on])).toEqual([["Villa", false]]);
    const sections = group(groups, "sections")!.items.map((row) => row.title);
    expect(sections).toContain("Clienti");
    expect(sections).not.toContain("Aggiornamenti");
  });

  it("offers the sections whose label contains the query, and puts the caller's group last", () => {
    const actions = input().actions;
    const ask: PaletteGroup = { key: "ask", label: "Chiedi a Zunta", items: [{ key: "ask", title: "Chiedi a Zunta", actions: [] }] };
    const groups = dashboardPaletteGroups(input({ query: "clie", actions, extraGroups: [ask] }));
    expect(groups.at(-1)!.key).toBe("ask");
    const sections = group(groups, "sections")!.items;
    expect(sections.map((row) => row.title)).toEqual(["Clienti"]);
    sections[0]!.actions[0]!.run();
    expect(actions.goToSection).toHaveBeenCalledWith("clients");
  });
});
