// Project templates and the Excel import in Chromium against the backend stand-in: A (owner of
// "Brovilane Impianti …") saves the cable fixture as a template on the device and in the
// organisation and starts a project from it; B, a member, starts one with the organisation's
// standards; A imports the standard workbook (the blank form read back, a wrong sheet refused, 40
// devices previewed and created) and an offer whose part number is in the organisation's library.
// Keeps test-artifacts/template-dialog.png and test-artifacts/excel-import-preview.png.
import { readFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import ExcelJS from "exceljs";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newUser } from "../backend/tests/integration/harness";
import { dashboard, type Person, signedInPerson } from "./frameSteps";
import { launchBrowser, rootDir, saveScreenshot, type StaticServer } from "./harness";
import { seedProject } from "./seededProject";
import { serveSyncProbe } from "./syncProbe";

const FIXTURE = JSON.parse(readFileSync(join(rootDir, "e2e/fixtures/cable-project/project.json"), "utf8")) as {
  connections: Record<string, unknown>[];
  titleBlock: Record<string, unknown>;
} & Record<string, unknown>;

const workspace = (page: Page) => page.locator('[data-role="workspace"]');

/** The stored document of a local project, read from the page's database. */
function storedDocument(page: Page, id: string): Promise<Record<string, unknown>> {
  return page.evaluate(async (projectId) => {
    const db = await new Promise<IDBDatabase>((done, fail) => {
      const request = indexedDB.open("av-schematic-projects");
      request.onsuccess = () => done(request.result);
      request.onerror = () => fail(request.error!);
    });
    const record = await new Promise<{ data: Record<string, unknown> }>((done, fail) => {
      const read = db.transaction("projectData").objectStore("projectData").get(projectId);
      read.onsuccess = () => done(read.result as { data: Record<string, unknown> });
      read.onerror = () => fail(read.error!);
    });
    db.close();
    return record.data;
  }, id);
}

async function closeProject(page: Page): Promise<void> {
  await page.getByRole("button", { name: "Progetti", exact: true }).click();
  await dashboard(page).waitFor();
}

async function workbookBytes(sheets: Record<string, unknown[][]>): Promise<Buffer> {
  const workbook = new ExcelJS.Workbook();
  for (const [name, rows] of Object.entries(sheets)) {
    const sheet = workbook.addWorksheet(name);
    for (const row of rows) sheet.addRow(row);
  }
  return Buffer.from((await workbook.xlsx.writeBuffer()));
}

async function chooseWorkbook(page: Page, name: string, buffer: Buffer): Promise<void> {
  const chooser = page.waitForEvent("filechooser");
  await page.locator('[data-role="excel-drop"]').click();
  await (await chooser).setFiles({ name, mimeType: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", buffer });
}

describe("project templates and the Excel import", () => {
  let site: StaticServer;
  let browser: Browser;
  let a: Person;
  let b: Person;
  const stamp = Date.now().toString(36);
  const organisation = `Brovilane Impianti ${stamp}`;
  let organizationId = "";

  beforeAll(async () => {
    const [userA, userB] = await Promise.all([newUser("tpl-a"), newUser("tpl-b")]);
    const created = await userA.client.rpc("create_organization", { p_name: organisation });
    expect(created.error).toBeNull();
    const row: unknown = Array.isArray(created.data) ? created.data[0] : created.data;
    organizationId = (row as { id: string }).id;
    const added = await userA.client.rpc("add_existing_org_member_by_email", { p_org_id: organizationId, p_email: userB.email, p_role: "member" });
    expect(added.error).toBeNull();
    site = await serveSyncProbe();
    browser = await launchBrowser();
    [a, b] = await Promise.all([signedInPerson(browser, site, userA, { acceptDownloads: true }), signedInPerson(browser, site, userB, { acceptDownloads: true })]);
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  it("A saves the fixture as templates; a project from the local one starts in draft, without stages, client or customer logo", async () => {
    const fixture = {
      ...FIXTURE,
      connections: FIXTURE.connections.map((cable, index) => (index < 5 ? { ...cable, installStatus: "Posato", labelStatus: "Etichettato", testStatus: "pass" } : cable)),
      titleBlock: { ...FIXTURE.titleBlock, drawnBy: "Studio A", customerLogoDataUrl: "data:image/png;base64,iVBORw0KGgo=" },
    };
    await seedProject(a.page, "Torre uffici", fixture);
    const row = a.page.locator(".project-row", { hasText: "Torre uffici" });

    // On this device, without the network plan.
    await row.locator('[data-role="save-as-template"]').click();
    const save = a.page.locator('[data-role="save-template"]');
    await save.locator('[data-section="equipment"]').getByText("6 dispositivi · 60 cavi · 0 kit").waitFor();
    await save.locator('[data-section="titleBlock"]').getByText("redatto da Studio A").waitFor();
    await save.locator('[data-section="network"] input').uncheck();
    await saveScreenshot(a.page, "template-dialog");
    await save.locator('[data-role="save-template-submit"]').click();
    await save.getByText("Modello salvato su questo dispositivo.").waitFor();
    await save.getByRole("button", { name: "Chiudi" }).last().click();

    // In the organisation.
    await row.locator('[data-role="save-as-template"]').click();
    await save.locator('[data-role="template-name"]').fill("Standard Brovilane");
    await save.getByLabel(`Organizzazione: ${organisation} (visibile ai membri)`).check();
    await save.locator('[data-role="save-template-submit"]').click();
    await save.getByText(`Modello salvato nell’organizzazione ${organisation}.`).waitFor();
    await save.getByRole("button", { name: "Chiudi" }).last().click();

    await a.page.locator('[data-role="open-new-from-template"]').click();
    const create = a.page.locator('[data-role="new-from-template"][role="dialog"]');
    await create.getByText("Modello da Torre uffici", { exact: true }).click();
    await create.locator('[data-role="create-from-template"]').click();
    await workspace(a.page).waitFor();
    const projectId = (await workspace(a.page).getAttribute("data-project-id"))!;
    const document = await storedDocument(a.page, projectId);
    const cables = document.connections as Record<string, unknown>[];
    expect(cables).toHaveLength(60);
    expect(cables.filter((cable) => "installStatus" in cable || "labelStatus" in cable || "testStatus" in cable)).toEqual([]);
    expect(document.lifecycle).toMatchObject({ state: "draft" });
    expect((document.auditEvents as { type: string }[]).map((event) => event.type)).toEqual(["project_created_from_template"]);
    expect(document.titleBlock).toMatchObject({ client: "", customerLogoDataUrl: null, drawnBy: "Studio A", projectName: "Nuovo da Modello da Torre uffici" });
    expect(document.vlans).toEqual([]);

    await a.page.locator('[data-view-id="cableList"]').click();
    await expect.poll(() => a.page.locator('[data-role="cable-counter"]').textContent()).toBe("62 / 62 cavi");
    await closeProject(a.page);
  });

  it("B with the organisation's standards: the default template is preselected, and an empty project takes their drawn-by", async () => {
    const { data: templates } = await a.user.client.from("organization_project_templates").select("id").eq("organization_id", organizationId);
    const upsert = await a.user.client
      .from("organization_standards")
      .upsert({ organization_id: organizationId, defaults: { titleBlock: { drawnBy: "Ufficio Brovilane" } }, default_template_id: templates![0]!.id }, { onConflict: "organization_id" });
    expect(upsert.error).toBeNull();

    await b.page.locator('[data-role="open-new-from-template"]').click();
    const create = b.page.locator('[data-role="new-from-template"][role="dialog"]');
    await create.locator('[data-role="template-standards"]').selectOption({ label: `Organizzazione: ${organisation}` });
    const preset = create.locator(".template-choice", { hasText: "Standard Brovilane" }).locator("input");
    await expect.poll(() => preset.isChecked()).toBe(true);
    await create.getByText("Le impostazioni predefinite dell’organizzazione valgono dove il modello non ne indica di proprie.").waitFor();
    await create.locator(".template-choice", { hasText: "Progetto vuoto" }).locator("input").check();
    await create.locator('[data-role="new-project-name"]').fill("Vuoto B");
    await create.locator('[data-role="create-from-template"]').click();
    await workspace(b.page).waitFor();
    const document = await storedDocument(b.page, (await workspace(b.page).getAttribute("data-project-id"))!);
    expect(document.titleBlock).toMatchObject({ drawnBy: "Ufficio Brovilane", projectName: "Vuoto B" });
    expect(document.auditEvents).toEqual([]);
    await closeProject(b.page);
    expect(b.errors).toEqual([]);
  });

  it("A imports the standard workbook: the blank form, a wrong sheet refused, 40 devices created", async () => {
    await a.page.locator('[data-role="open-excel-import"]').click();
    const dialog = a.page.locator('[data-role="excel-import"][role="dialog"]');
    const [download] = await Promise.all([a.page.waitForEvent("download"), dialog.locator('[data-role="download-excel-template"]').click()]);
    expect(download.suggestedFilename()).toBe("Modello import dispositivi.xlsx");
    const form = new ExcelJS.Workbook();
    await form.xlsx.load((await readFile((await download.path()))).buffer);
    expect(form.getWorksheet("Dispositivi")!.getRow(1).getCell(1).value).toBe("Codice prodotto");

    const before = await a.page.locator(".project-row").count();
    await chooseWorkbook(a.page, "sbagliato.xlsx", await workbookBytes({ Foglio1: [["Codice prodotto"], ["X"]] }));
    await dialog.getByText('Il file non contiene un foglio "Dispositivi".').waitFor();

    // A built-in type's part number: the library knows it.
    const libraryCode = "znt-net-0176";
    const rows: unknown[][] = [["Codice prodotto", "Zona", "Piano", "Codice zona", "Codice univoco", "Descrizione", "Marca"]];
    for (let index = 0; index < 40; index += 1) {
      const zone = index % 4;
      rows.push([index === 0 ? libraryCode : `CODE-${index % 6}`, `Zona ${zone}`, `Piano ${zone % 3}`, `Z${zone}`, `DEV-${String(index).padStart(2, "0")}`, "Descrizione", "Marca"]);
    }
    await chooseWorkbook(a.page, "Impianto.xlsx", await workbookBytes({ Dispositivi: rows }));
    const preview = dialog.locator('[data-role="excel-preview"]');
    await preview.waitFor();
    await expect.poll(() => preview.locator('[data-role="excel-summary"]').textContent()).toContain("4 zone, 40 dispositivi (1 già in libreria) · 6 nuovi codici prodotto da creare");
    expect(await preview.locator('[data-role="excel-project-name"]').inputValue()).toBe("Impianto");
    await saveScreenshot(a.page, "excel-import-preview");
    expect(await a.page.locator(".project-row").count()).toBe(before);

    await dialog.locator('[data-role="excel-create"]').click();
    await workspace(a.page).waitFor();
    await a.page.locator('[data-view-id="equipmentSchedule"]').click();
    const schedule = a.page.locator('[data-role="equipment-schedule"]');
    await schedule.waitFor();
    await expect.poll(() => schedule.locator('[data-role="equipment-count"]').textContent()).toContain("40");
    await schedule.getByText("Zona 3").first().waitFor();
    const document = await storedDocument(a.page, (await workspace(a.page).getAttribute("data-project-id"))!);
    expect([(document.zones as unknown[]).length, (document.floors as unknown[]).length, (document.devices as unknown[]).length]).toEqual([4, 3, 40]);
    const devices = document.devices as { uniqueCode: string; typeId: string }[];
    expect(new Set(devices.map((device) => device.uniqueCode)).size).toBe(40);
    expect(devices[0]!.typeId).not.toMatch(/^imp-xls-/);
    await closeProject(a.page);
  });

  it("A imports an offer: the organisation's part number matches and the project is saved in its cloud", async () => {
    const seeded = await a.user.client.from("device_library_entries").insert({
      scope_key: `org:${organizationId}`,
      entry_kind: "custom_device",
      entry_id: "org-cam-1",
      data: { id: "org-cam-1", name: "Telecamera organizzazione", category: "security", manufacturer: "", partNumber: "CAM-ORG-1", width: 80, height: 60, color: "#334155", ru: 0, ports: [] },
      created_by: a.user.id,
      updated_at: new Date().toISOString(),
    });
    expect(seeded.error).toBeNull();

    await a.page.locator('[data-role="open-organizations"]').click();
    await a.page.locator('[data-role="organizations-view"]').getByRole("button", { name: organisation, exact: true }).click();
    const card = a.page.locator('[data-role="offer-import"]');
    await card.locator('[data-role="offer-import-open"]').click();
    const offerRow = (code: string, deck: string, room: string, item: string, description: string) => [code, deck, room, "", "", "", item, description, ""];
    await chooseWorkbook(
      a.page,
      "Offerta.xlsx",
      await workbookBytes({
        "Dettaglio aree": [["Offerta"], ["Codice"], offerRow("", "Deck 1", "R1", "", "Cabina 1"), offerRow("cam-org-1", "", "", "I-1", "Telecamera"), offerRow("NEW-OFF-1", "", "", "I-2", "Altro")],
        listino: [["CODICE"], ["NEW-OFF-1", "Nuovo prodotto"]],
      }),
    );
    const dialog = a.page.locator('[data-role="excel-import"][role="dialog"]');
    await expect.poll(() => dialog.locator('[data-role="excel-summary"]').textContent()).toContain("1 zona, 2 dispositivi (1 già in libreria)");
    await dialog.locator('[data-role="excel-create"]').click();
    await workspace(a.page).waitFor({ timeout: 30_000 });
    const { data: projects } = await a.user.client.from("projects").select("name, organization_id, project_bundle").eq("organization_id", organizationId);
    const imported = projects!.find((project) => project.name === "Offerta")!;
    const devices = (imported.project_bundle as { devices: { typeId: string }[] }).devices.map((device) => device.typeId);
    expect(devices).toEqual(["org-cam-1", "imp-xls-new-off-1"]);
    for (const person of [a, b]) expect(person.errors).toEqual([]);
  });
});
