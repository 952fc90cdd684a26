import { afterEach, describe, expect, it, vi } from "vitest";
import { CloudError } from "./cloudError";
import { clientColumns, clientFromRow, createClient, listClients, updateClient } from "./clients";
import {
  deleteOrganizationTemplate,
  getOrganizationStandards,
  listOrganizationTemplates,
  loadOrganizationTemplate,
  saveOrganizationStandards,
} from "./organizationStandards";
import { setOrganizationMemberRole } from "./organizations";
import { connectFakeBackend, jsonResponse } from "./testing/fakeBackend";

afterEach(() => vi.unstubAllGlobals());

async function refusal(promise: Promise<unknown>): Promise<CloudError> {
  const error = await promise.then(() => null, (e: unknown) => e);
  expect(error).toBeInstanceOf(CloudError);
  return error as CloudError;
}

const standardsCalls: [string, () => Promise<unknown>][] = [
  ["reading the standards", () => getOrganizationStandards("o-1")],
  ["saving them", () => saveOrganizationStandards("o-1", { defaults: {}, defaultTemplateId: null })],
  ["listing the templates", () => listOrganizationTemplates("o-1")],
  ["deleting one", () => deleteOrganizationTemplate("t-1")],
];

describe("standards and templates", () => {
  it.each(standardsCalls)("fail offline before any request when %s", async (_name, call) => {
    const { fetch } = connectFakeBackend(() => []);
    vi.stubGlobal("navigator", { onLine: false });
    expect(await refusal(call())).toMatchObject({
      kind: "network",
      message: "Sei offline: standard e modelli dell’organizzazione non sono disponibili (i modelli di questo dispositivo sì).",
    });
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each(
    standardsCalls.flatMap(([name, call]) => [
      [name, "PGRST205", call],
      [name, "42P01", call],
    ]) as [string, string, () => Promise<unknown>][],
  )("say the server lacks them when %s meets %s", async (_name, code, call) => {
    connectFakeBackend(() => jsonResponse({ code, message: "relation does not exist", details: null, hint: null }, 404));
    expect(await refusal(call())).toMatchObject({
      kind: "unsupported_schema",
      message: "Standard e modelli di organizzazione non ancora disponibili su questo server.",
    });
  });

  it("send normalised defaults and read them normalised; a refused upsert is the permissions message", async () => {
    const { requests } = connectFakeBackend((request) =>
      request.method === "POST"
        ? [{ defaults: { tricicloBlockSize: 20_000, cableNumberingMode: "zone" }, default_template_id: null, updated_at: "2026-01-01T00:00:00Z" }]
        : { defaults: "no object", default_template_id: "t-1", updated_at: null },
    );
    const saved = await saveOrganizationStandards("o-1", { defaults: { tricicloBlockSize: 0, titleBlock: { notes: " Nota " } }, defaultTemplateId: null });
    expect(requests[0]!.body).toEqual({ organization_id: "o-1", defaults: { titleBlock: { notes: "Nota" } }, default_template_id: null });
    expect(requests[0]!.url.searchParams.get("on_conflict")).toBe("organization_id");
    expect(saved.defaults).toEqual({ cableNumberingMode: "zone" });
    expect(await getOrganizationStandards("o-1")).toEqual({ defaults: {}, defaultTemplateId: "t-1", updatedAt: null });

    const permissions = "Non hai i permessi per modificare gli standard di questa organizzazione.";
    connectFakeBackend(() => jsonResponse({ code: "42501", message: "new row violates row-level security policy", details: null, hint: null }, 403));
    expect(await refusal(saveOrganizationStandards("o-1", { defaults: {}, defaultTemplateId: null }))).toMatchObject({ kind: "rls", message: permissions });
    connectFakeBackend(() => []);
    expect(await refusal(saveOrganizationStandards("o-1", { defaults: {}, defaultTemplateId: null }))).toMatchObject({ kind: "rls", message: permissions });
  });
});

describe("clients", () => {
  it("write only the writable fields present, under their columns", () => {
    expect(
      clientColumns({ displayName: "Rossi", city: undefined, notes: null, archivedAt: "2026-01-01T00:00:00Z", ...({ id: "c-9", createdBy: "u", organizationId: "o-9" } as object) }),
    ).toEqual({ display_name: "Rossi", notes: null, archived_at: "2026-01-01T00:00:00Z" });
  });

  it("read rows into the page's record, and keep the organisation on creation", async () => {
    const row = { id: "c-1", organization_id: "o-1", display_name: "Rossi", province_or_region: "RM", contact_email: "a@b.it", archived_at: null, created_at: "t", updated_at: "u", created_by: "x" };
    expect(clientFromRow(row)).toMatchObject({ id: "c-1", organizationId: "o-1", displayName: "Rossi", provinceOrRegion: "RM", contactEmail: "a@b.it", archivedAt: null, legalName: null });
    const { requests } = connectFakeBackend(() => [row]);
    await createClient("o-1", { displayName: "Rossi", provinceOrRegion: "RM" });
    expect(requests[0]!.body).toEqual({ display_name: "Rossi", province_or_region: "RM", organization_id: "o-1" });
  });

  it("list active clients by name and the archived last; an update that changes no row is not found", async () => {
    const rows = [
      { id: "1", display_name: "Zeta", archived_at: null },
      { id: "2", display_name: "Alfa", archived_at: "2026-02-01T00:00:00Z" },
      { id: "3", display_name: "Beta", archived_at: null },
    ];
    connectFakeBackend(() => rows);
    expect((await listClients("o-1")).map((c) => c.displayName)).toEqual(["Beta", "Zeta", "Alfa"]);
    connectFakeBackend(() => []);
    expect(await refusal(updateClient("1", { city: "Roma" }))).toMatchObject({ kind: "not_found", message: "Cliente non trovato (o non hai i permessi)." });
  });
});

describe("memberships", () => {
  it("ask for the changed row back and report none as the role control's failure", async () => {
    const { requests } = connectFakeBackend(() => []);
    expect(await refusal(setOrganizationMemberRole("o-1", "u-2", "member"))).toMatchObject({
      kind: "not_found",
      message: "Modifica ruolo non riuscita — deve sempre restare almeno un owner.",
    });
    expect(requests[0]!.headers.get("prefer")).toContain("return=representation");
  });
});

describe("loading an organisation template", () => {
  const row = (template: unknown) => [{ id: "srv-1", template }];
  const file = { format: "zunta-project-template", version: 1, id: "tpl-local", name: "Base", content: { zones: [{ id: "z" }] } };

  it("checks the template and puts the server's id in it", async () => {
    const { requests } = connectFakeBackend(() => row(file));
    const template = await loadOrganizationTemplate("srv-1");
    expect(template).toMatchObject({ id: "srv-1", name: "Base", content: { zones: [{ id: "z" }] } });
    expect(requests[0]!.url.searchParams.get("id")).toBe("eq.srv-1");
  });

  it("refuses a missing row and a newer version", async () => {
    connectFakeBackend(() => []);
    expect(await refusal(loadOrganizationTemplate("srv-1"))).toMatchObject({ message: "Modello non trovato o non più accessibile." });
    connectFakeBackend(() => row({ ...file, version: 2 }));
    await expect(loadOrganizationTemplate("srv-1")).rejects.toThrow("Modello creato da una versione più recente di Zunta");
  });
});
