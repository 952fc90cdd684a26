// The dashboard and the projects page in Chromium against the backend stand-in: the menu (groups,
// order, collapse kept over a reload), local and cloud rows with their cloud status, favourites,
// downloads, an edit made offline showing as unsaved local changes, the save conflict and its
// overwrite keeping the cloud side, the newer-version question, a viewer's read-only copy, and
// duplicate, rename, delete and a row's backup dropped back onto the page. Other accounts' saves and
// shares go through supabase-js.
import { readFile } from "node:fs/promises";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createProject, newUser, server, type User } from "../backend/tests/integration/harness";
import { createProjectFromDashboard, dashboard, signIn } from "./frameSteps";
import { fileTransfer, launchBrowser, saveScreenshot, serveForTestBackend, type StaticServer } from "./harness";

const localRow = (page: Page, name: string) => page.locator('[data-role="local-projects"] .project-row', { hasText: name });
const cloudRow = (page: Page, name: string) => page.locator('[data-role="cloud-projects"] .project-row', { hasText: name });
const workspace = (page: Page) => page.locator('[data-role="workspace"]');
// The lists load from the stand-in after every reload.
const POLL = { timeout: 15_000 };

async function closeProject(page: Page): Promise<void> {
  await page.getByRole("button", { name: "Progetti", exact: true }).click();
  await dashboard(page).waitFor();
}

/** Drags a file with this text over the projects page and drops it there, as from the desktop. */
async function dropFile(page: Page, name: string, text: string): Promise<void> {
  const transfer = await fileTransfer(page, name, text);
  const view = page.locator('[data-role="projects-view"]');
  await view.dispatchEvent("dragenter", { dataTransfer: transfer });
  await page.locator(".projects-drop-overlay").waitFor();
  expect(await page.locator(".projects-drop-overlay").textContent()).toBe("Rilascia il file .zunta o .json per importare il progetto");
  await view.dispatchEvent("drop", { dataTransfer: transfer });
  await transfer.dispose();
}

/** Saves a new cloud revision as another client would, expecting the current one. */
async function saveFromElsewhere(user: User, projectId: string, name: string, label: string): Promise<void> {
  const current = await user.client.from("projects").select("cloud_revision").eq("id", projectId).single();
  expect(current.error).toBeNull();
  const saved = await user.client.rpc("save_project_revision", {
    p_project_id: projectId,
    p_expected_revision: (current.data as { cloud_revision: number }).cloud_revision,
    p_project_bundle: { devices: [{ id: "dev-b", typeId: "switch-24p", label, x: 10, y: 10 }] },
    p_schema_version: 2,
    p_project_name: name,
    p_client_id: "elsewhere",
    p_client_type: "web",
    p_change_source: "manual_save",
    p_change_summary: null,
    p_patch_schema_version: null,
    p_patch_operations: null,
  });
  expect(saved.error).toBeNull();
}

/** The recovery copies kept in this browser, from the page's own database. */
function recoveryCopies(page: Page): Promise<{ kind: string; cloudRevision: number | null; bundle: string }[]> {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open("zunta-recovery");
        open.onerror = () => reject(new Error("no recovery database"));
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains("copies")) return resolve([]);
          const all = db.transaction("copies").objectStore("copies").getAll();
          all.onsuccess = () => resolve(all.result as { kind: string; cloudRevision: number | null; bundle: string }[]);
          all.onerror = () => reject(new Error("unreadable"));
        };
      }),
  );
}

describe("the dashboard and the projects page", () => {
  let site: StaticServer;
  let browser: Browser;
  let context: BrowserContext;
  let page: Page;
  let a: User;
  let b: User;
  const stamp = Date.now().toString(36);
  const personal = `Personale ${stamp}`;
  const shared = `Condiviso ${stamp}`;
  let personalId = "";
  let sharedId = "";
  const movable = `Da spostare ${stamp}`;
  const customType = { id: `custom-${stamp}`, name: `Matrice ${stamp}`, category: "video", width: 120, height: 60, ports: [] };
  const errors: string[] = [];

  beforeAll(async () => {
    [a, b] = await Promise.all([newUser("dash-a"), newUser("dash-b")]);
    const org = await a.client.rpc("create_organization", { p_name: `Studio ${stamp}` });
    expect(org.error).toBeNull();
    const organizationId = (org.data as { id: string }[])[0]!.id;
    expect((await a.client.from("clients").insert({ organization_id: organizationId, display_name: `Cliente ${stamp}` })).error).toBeNull();
    expect((await a.client.rpc("add_existing_org_member_by_email", { p_org_id: organizationId, p_email: b.email, p_role: "admin" })).error).toBeNull();
    personalId = (await createProject(a, { name: personal })).id;
    const q = await b.client.rpc("create_organization", { p_name: `Q ${stamp}` });
    expect(q.error).toBeNull();
    const qId = (q.data as { id: string }[])[0]!.id;
    expect((await b.client.rpc("add_existing_org_member_by_email", { p_org_id: qId, p_email: a.email, p_role: "member" })).error).toBeNull();
    sharedId = (await createProject(b, { name: shared, organization_id: qId })).id;
    expect((await b.client.from("project_members").insert({ project_id: sharedId, user_id: a.id, role: "editor" })).error).toBeNull();

    expect(
      (await a.client.from("device_library_entries").insert({ scope_key: `acct:${a.id}`, entry_kind: "custom_device", entry_id: customType.id, created_by: a.id, data: customType }))
        .error,
    ).toBeNull();
    await createProject(a, { name: movable, project_bundle: { devices: [{ id: "dev-m", typeId: customType.id, label: "MX-1", x: 10, y: 10 }] } });

    site = await serveForTestBackend(server);
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(site.url);
    await signIn(page, a.email);
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  it("shows the menu's groups in order, without updates in the browser, and keeps it collapsed over a reload", async () => {
    const nav = page.locator('[data-role="dashboard-nav"]');
    await expect.poll(() => nav.locator("[data-section]").evaluateAll((items) => items.map((item) => item.getAttribute("data-section"))), POLL).toEqual([
      "projects",
      "library",
      "organizations",
      "clients",
      "support",
    ]);
    expect(await nav.locator(".dashboard-nav-group-label").allTextContents()).toEqual(["RISORSE", "AIUTO"]);
    await saveScreenshot(page, "dashboard");
    await nav.getByRole("button", { name: "Riduci il menu" }).click();
    await page.reload();
    await nav.getByRole("button", { name: "Espandi il menu" }).waitFor();
    expect(await nav.getAttribute("data-collapsed")).toBe("true");
    expect(await nav.locator('[data-section="library"]').getAttribute("title")).toBe("Libreria dispositivi");
    await nav.getByRole("button", { name: "Espandi il menu" }).click();
  });

  it("creates a local project that reads Solo locale, uploads it into an organisation with a client, and downloads a cloud project", async () => {
    const local = `Villa ${stamp}`;
    await createProjectFromDashboard(page, local);
    await workspace(page).waitFor();
    await closeProject(page);
    await expect.poll(() => localRow(page, local).locator('[data-role="cloud-badge"]').textContent(), POLL).toBe("Solo locale");
    await localRow(page, local).getByRole("button", { name: "☁ Salva nel cloud" }).click();
    const destination = page.locator('[data-role="save-destination"]');
    await destination.getByRole("radio", { name: `Studio ${stamp}` }).click();
    await destination.locator('[data-role="client-picker"]').selectOption({ label: `Cliente ${stamp}` });
    await destination.getByRole("button", { name: "Salva", exact: true }).click();
    await expect.poll(() => localRow(page, local).locator('[data-role="cloud-badge"]').textContent(), POLL).toBe("Cloud aggiornato");
    expect(await localRow(page, local).locator('[data-role="project-place"]').textContent()).toBe(`Studio ${stamp}`);
    expect(await localRow(page, local).locator('[data-role="project-client"]').textContent()).toBe(`Cliente ${stamp}`);

    await cloudRow(page, personal).getByRole("button", { name: "Scarica localmente" }).click();
    await expect.poll(() => localRow(page, personal).locator('[data-role="cloud-badge"]').textContent(), POLL).toBe("Cloud aggiornato");
    expect(await localRow(page, personal).locator('[data-role="project-place"]').textContent()).toBe("Personale");
    expect(await cloudRow(page, personal).count()).toBe(0);
  });

  it("meets a conflict on Salva nel cloud and keeps the cloud side before overwriting it", async () => {
    await saveFromElsewhere(a, personalId, personal, "da altrove");
    await localRow(page, personal).getByRole("button", { name: "☁ Salva nel cloud" }).click();
    const conflict = page.locator('[data-role="conflict-dialog"]');
    await conflict.getByRole("heading", { name: "Conflitto" }).waitFor();
    await conflict.getByRole("button", { name: "Sovrascrivi cloud con la versione locale" }).click();
    await expect.poll(() => localRow(page, personal).locator('[data-role="cloud-badge"]').textContent(), POLL).toBe("Cloud aggiornato");
    const copies = await recoveryCopies(page);
    expect(copies.map((copy) => copy.kind)).toEqual(["conflict-cloud"]);
    expect(copies[0]!.bundle).toContain("da altrove");
    const cloud = await a.client.from("projects").select("project_bundle").eq("id", personalId).single();
    expect(JSON.stringify(cloud.data)).not.toContain("da altrove");
  });

  it("asks about a newer cloud version when opening, and opens the cloud's", async () => {
    await saveFromElsewhere(a, personalId, `${personal} B`, "versione B");
    await page.reload();
    await dashboard(page).waitFor();
    await expect.poll(() => localRow(page, personal).locator('[data-role="cloud-badge"]').textContent(), POLL).toBe("Cloud più recente");
    await localRow(page, personal).getByRole("button", { name: personal, exact: true }).click();
    const question = page.locator('[data-role="newer-version"]');
    await question.getByRole("heading", { name: "Versione cloud più recente" }).waitFor();
    await question.getByRole("button", { name: "Scarica versione cloud e apri" }).click();
    await workspace(page).waitFor();
    await expect.poll(() => page.locator(".view-project-name").textContent(), POLL).toBe(`${personal} B`);
    await closeProject(page);
  });

  it("shows a viewer's copy as read-only, without the upload button, after the role changes", async () => {
    await cloudRow(page, shared).getByRole("button", { name: "Scarica localmente" }).click();
    await expect.poll(() => localRow(page, shared).locator('[data-role="cloud-badge"]').textContent(), POLL).toBe("Cloud aggiornato");
    const changed = await b.client.from("project_members").update({ role: "viewer" }).eq("project_id", sharedId).eq("user_id", a.id).select("role");
    expect(changed.error).toBeNull();
    expect(changed.data).toEqual([{ role: "viewer" }]);
    await page.reload();
    await expect.poll(() => localRow(page, shared).locator('[data-role="cloud-badge"]').textContent(), POLL).toBe("Cloud — sola lettura");
    expect(await localRow(page, shared).getByRole("button", { name: "☁ Salva nel cloud" }).count()).toBe(0);
  });

  it("moves a personal cloud project using a custom type into the organisation, carrying the type; the library copy then finds nothing", async () => {
    await cloudRow(page, movable).getByRole("button", { name: "Sposta…" }).click();
    const dialog = page.locator('[data-role="move-project"]');
    await dialog.getByRole("radio", { name: `Studio ${stamp}` }).click();
    const changes = dialog.locator('[data-role="move-changes"]');
    await expect.poll(() => changes.textContent(), POLL).toContain(customType.name);
    await dialog.getByRole("button", { name: "Sposta", exact: true }).click();
    const notice = page.locator('[data-role="projects-notice"]');
    await expect.poll(() => notice.textContent(), POLL).toContain(`"${movable}" spostato in Studio ${stamp}.`);
    expect(await notice.textContent()).toContain("Copiati nella libreria di destinazione: un tipo dispositivo personalizzato.");
    await expect.poll(() => cloudRow(page, movable).textContent(), POLL).toContain(`Studio ${stamp}`);

    await page.locator('[data-role="open-organizations"]').click();
    await page.locator('[data-role="organizations-view"]').getByRole("button", { name: `Studio ${stamp}`, exact: true }).click();
    const projects = page.locator('[data-role="organization-projects"]');
    await projects.locator("li", { hasText: movable }).getByRole("button", { name: "Copia libreria" }).click();
    await expect.poll(() => projects.locator('[data-role="organization-projects-notice"]').textContent(), POLL).toBe("La libreria di destinazione ha già tutto quello che il progetto usa.");
    await page.locator('[data-role="open-projects"]').click();
  });

  it("puts a starred project first over a reload, and forgets it when deleted; duplicates and renames", async () => {
    const starred = `Stella ${stamp}`;
    await createProjectFromDashboard(page, starred);
    await workspace(page).waitFor();
    await closeProject(page);
    // The newest comes first anyway: star the oldest local row instead.
    const rows = page.locator('[data-role="local-projects"] .project-row');
    const last = rows.last();
    const lastName = (await last.locator(".project-name").textContent()) ?? "";
    await last.getByRole("button", { name: "Aggiungi ai preferiti" }).click();
    await page.reload();
    await expect.poll(() => rows.first().locator(".project-name").textContent(), POLL).toBe(lastName);

    await localRow(page, starred).getByRole("button", { name: "Duplica" }).click();
    await localRow(page, `${starred} (copia)`).waitFor();
    await localRow(page, `${starred} (copia)`).getByRole("button", { name: "Rinomina" }).click();
    await page.getByLabel("Rinomina").fill(`Rinominato ${stamp}`);
    await page.getByRole("button", { name: "✓" }).click();
    await localRow(page, `Rinominato ${stamp}`).waitFor();
    await saveScreenshot(page, "projects-page");

    // The row's backup, dropped back on the page, comes in as a new local project and opens.
    const renamedId = (await localRow(page, `Rinominato ${stamp}`).getAttribute("data-project-id")) ?? "";
    const [download] = await Promise.all([page.waitForEvent("download"), localRow(page, `Rinominato ${stamp}`).getByRole("button", { name: "Backup" }).click()]);
    const backup = await readFile(await download.path());
    await dropFile(page, "note.txt", "non un progetto");
    await expect
      .poll(() => page.locator('[data-role="projects-error"]').textContent(), POLL)
      .toBe("Formato non supportato: per importare un progetto serve un backup .zunta o un file .json esportato da questa app.");
    await dropFile(page, download.suggestedFilename(), backup.toString("utf8"));
    await workspace(page).waitFor();
    expect(await workspace(page).getAttribute("data-project-id")).not.toBe(renamedId);
    await closeProject(page);
    await expect.poll(() => localRow(page, `Rinominato ${stamp}`).count(), POLL).toBe(2);
    expect(await localRow(page, `Rinominato ${stamp}`).locator('[data-role="cloud-badge"]').allTextContents()).toEqual(["Solo locale", "Solo locale"]);

    const starredId = (await rows.first().getAttribute("data-project-id")) ?? "";
    await rows.first().getByRole("button", { name: "Elimina" }).click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Conferma" }).click();
    await expect.poll(() => page.locator(`[data-project-id="${starredId}"]`).count(), POLL).toBe(0);
    const prefs = await page.evaluate((key) => localStorage.getItem(key), `zunta-navigation-prefs:${a.id}`);
    expect(prefs).not.toContain(starredId);
    expect(errors).toEqual([]);
  });

  it("shows an edit made offline as unsaved local changes once back online", async () => {
    // The personal project, under the cloud name it took with the newer version.
    const local = `${personal} B`;
    await localRow(page, local).getByRole("button", { name: local, exact: true }).click();
    await workspace(page).waitFor();
    await page.locator('[data-view-id="overview"]').click();
    await context.setOffline(true);
    const date = page.locator('[data-role="project-info"] input[data-field="date"]');
    await date.fill("05/03/2026");
    await date.press("Enter");
    await expect.poll(() => page.locator('[data-role="sync-badge"]').textContent(), POLL).toBe("Offline — salvato localmente");
    await closeProject(page);
    await context.setOffline(false);
    await page.reload();
    await dashboard(page).waitFor();
    await expect.poll(() => localRow(page, local).locator('[data-role="cloud-badge"]').textContent(), POLL).toBe("Modifiche locali non salvate");
  });
});
