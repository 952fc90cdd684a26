// The history page and recovery copies in Chromium against the backend stand-in: owner A and
// editor B of one organisation project, each with a linked local copy (the sync probe around the
// real workspace seeds and links it). A reads the audit log with its provenance and filters, the
// revisions, the cloud saves (B saves while A looks), makes, restores and deletes cloud versions;
// a restore with an unsent edit and the losing local side of a conflict on one cable keep recovery
// copies, which the projects view restores, backs up and deletes; a crashed tab leaves the
// unclean-session notice.
import { readFile } from "node:fs/promises";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createOrganization, createProject, newUser, PASSWORD, type User } from "../backend/tests/integration/harness";
import { readProjectBackup } from "../src/backup/backupFile";
import { launchBrowser, saveScreenshot, type StaticServer } from "./harness";
import { callSyncProbe, serveSyncProbe, until } from "./syncProbe";

const DEVICE = "dev-cam-hist1";
const SWITCH = "dev-sw-hist1";
const CABLE = "conn-hist1";

interface Person {
  user: User;
  context: BrowserContext;
  page: Page;
  errors: string[];
  localId: string;
}

async function signIn(page: Page, site: StaticServer, user: User): Promise<void> {
  await page.goto(site.url);
  const form = page.locator('[data-form="signIn"]');
  await form.getByLabel("Email").fill(user.email);
  await form.getByLabel("Password", { exact: true }).fill(PASSWORD);
  await form.getByRole("button", { name: "Accedi" }).click();
  await page.locator('[data-role="dashboard"]').waitFor();
}

async function signedInPage(browser: Browser, site: StaticServer, user: User): Promise<Person> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await signIn(page, site, user);
  return { user, context, page, errors, localId: "" };
}

async function openProject(person: Person, site: StaticServer, name: string): Promise<void> {
  await person.page.goto(site.url);
  await person.page.locator(".project-row", { hasText: name }).first().getByRole("button", { name }).click();
  await workspaceOfLocalCopy(person.page);
}

/** The workspace once open; a copy the cloud has moved past asks first, and these steps keep the local one. */
async function workspaceOfLocalCopy(page: Page): Promise<void> {
  const newer = page.getByRole("button", { name: "Apri versione locale", exact: true });
  const workspace = page.locator('[data-role="workspace"]');
  await workspace.or(newer).first().waitFor();
  if (await newer.isVisible()) await newer.click();
  await workspace.waitFor();
}

async function openLinkedCopy(person: Person, site: StaticServer, cloudProjectId: string, name: string): Promise<void> {
  person.localId = await callSyncProbe(person.page, "seedLinkedProject", cloudProjectId);
  await openProject(person, site, name);
  await until(() => callSyncProbe(person.page, "syncState"), (s) => s.status === "synced", "the sync session");
}

const confirmDialog = (page: Page) => page.locator('[data-role="confirm-dialog"]');

describe("the history page and recovery copies", () => {
  let site: StaticServer;
  let browser: Browser;
  let a: Person;
  let b: Person;
  let projectId = "";
  const name = `Cronologia ${Date.now().toString(36)}`;

  beforeAll(async () => {
    const [owner, editor] = await Promise.all([newUser("history-a"), newUser("history-b")]);
    const organizationId = await createOrganization(owner, `Studio ${name}`, [editor]);
    projectId = (
      await createProject(owner, {
        name,
        organization_id: organizationId,
        project_bundle: {
          devices: [
            { id: DEVICE, typeId: "camera", label: "Camera ingresso", x: 120, y: 80 },
            { id: SWITCH, typeId: "switch-24p", label: "Switch", x: 320, y: 80 },
          ],
          connections: [{ id: CABLE, code: "C1", type: "ethernet", fromDeviceId: SWITCH, fromPortId: "lan-1", toDeviceId: DEVICE, toPortId: "lan" }],
          lifecycle: { state: "draft", since: null, by: null, note: null },
          // An event of an earlier copy that the server never had.
          auditEvents: [
            { id: "ae-legacy-hist1", at: "2025-01-10T09:00:00.000Z", actor: { kind: "user", id: "u-earlier", name: "Zeno" }, type: "device_added", domain: "device", target: { type: "device", id: DEVICE, label: "Camera ingresso" }, summary: "Dispositivo aggiunto: Camera ingresso", meta: {} },
          ],
        },
      })
    ).id;
    expect((await owner.client.from("project_members").insert({ project_id: projectId, user_id: editor.id, role: "editor" })).error).toBeNull();
    // An event the server holds from the start.
    const appended = await owner.client.rpc("append_project_audit_events", {
      p_project_id: projectId,
      p_events: [{ id: "ae-server-hist1", at: new Date().toISOString(), type: "issue_added", domain: "issue", target: { type: "issue", id: "iss-1", label: "Segnalazione" }, summary: "Segnalazione aggiunta", meta: {} }],
    });
    expect(appended.error).toBeNull();

    site = await serveSyncProbe();
    browser = await launchBrowser();
    [a, b] = await Promise.all([signedInPage(browser, site, owner), signedInPage(browser, site, editor)]);
    await openLinkedCopy(a, site, projectId, name);
    await openLinkedCopy(b, site, projectId, name);
    await a.page.locator('[data-view-id="history"]').click();
    await a.page.locator('[data-role="history-view"]').waitFor();
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  const row = (page: Page, id: string) => page.locator(`[data-role="audit-list"] [data-event-id="${id}"]`);

  it("lists the audit log with provenance: verified, not verified, and an offline edit sent once back online", async () => {
    const page = a.page;
    await row(page, "ae-server-hist1").waitFor();
    expect(await row(page, "ae-server-hist1").getAttribute("data-provenance")).toBe("verified");
    expect(await row(page, "ae-legacy-hist1").locator(".audit-provenance").textContent()).toBe("Storico non verificato");
    expect(await page.locator('[role="tab"]').allTextContents()).toEqual(["Cronologia", "Revisioni", "Salvataggi cloud", "Versioni cloud"]);

    await a.context.setOffline(true);
    await callSyncProbe(page, "renameDevice", DEVICE, "Camera rinominata");
    const renamed = page.locator('[data-role="audit-list"] li', { hasText: "Camera rinominata" }).first();
    await renamed.waitFor();
    expect(await renamed.locator(".audit-provenance").textContent()).toBe("In invio al cloud");
    await a.context.setOffline(false);
    await until(() => renamed.getAttribute("data-provenance"), (p) => p === "verified", "the offline edit verified", 40_000);
  });

  it("filters by author and days to the empty text, and goes from an event to its device", async () => {
    const page = a.page;
    const tab = page.locator('[data-role="audit-tab"]');
    await tab.locator("select").nth(1).selectOption({ label: "Zeno" });
    await tab.getByLabel("dal", { exact: true }).fill("2026-01-01");
    expect(await tab.locator('[data-role="audit-empty"]').textContent()).toBe("Nessun evento registrato con questi filtri.");
    await tab.getByLabel("dal", { exact: true }).fill("");
    expect(await tab.locator('[data-role="audit-count"]').textContent()).toMatch(/^1 evento su \d+ /);
    await tab.locator("select").nth(1).selectOption({ value: "" });
    await page.locator('[data-role="audit-list"] li', { hasText: "Camera rinominata" }).first().locator('[data-role="audit-goto"]').click();
    await page.locator('[data-view-id="schematic"][aria-current="page"]').waitFor();
    await page.locator('[data-view-id="history"]').click();
  });

  it("lists the revisions in their tab", async () => {
    const page = a.page;
    await page.getByRole("tab", { name: "Revisioni" }).click();
    await page.getByPlaceholder("Nome (es. Emissione per gara)").fill("Emissione");
    await page.getByRole("button", { name: "Crea R1" }).click();
    await page.locator('[data-role="revision-list"]').getByText("Emissione").first().waitFor();
  });

  it("shows the cloud saves by both members, and a save of B while the tab shows", async () => {
    const page = a.page;
    await until(() => callSyncProbe(page, "syncState"), (s) => s.status === "synced", "A synced");
    await page.getByRole("tab", { name: "Salvataggi cloud" }).click();
    const tab = page.locator('[data-role="activity-tab"]');
    await tab.locator(".history-row").first().waitFor();
    expect(await tab.locator(".history-row strong").allTextContents()).toContain("Tu · Web");
    const before = await tab.locator(".history-row").count();
    await callSyncProbe(b.page, "renameDevice", SWITCH, "Switch di B");
    await tab.locator('[data-role="activity-fresh"]', { hasText: "Nuove attività disponibili — Aggiorna" }).click();
    await until(() => tab.locator(".history-row").count(), (n) => n > before, "B's save listed");
    expect(await tab.locator(".history-row strong").first().textContent()).toBe("Collaboratore · Web");
  });

  it("creates a version, restores it with B's page open, and deletes it", async () => {
    const page = a.page;
    await until(() => callSyncProbe(page, "syncState"), (s) => s.status === "synced", "A synced after B's save");
    await page.getByRole("tab", { name: "Versioni cloud" }).click();
    const tab = page.locator('[data-role="versions-tab"]');
    await tab.getByPlaceholder("Nome (es. Prima modifica rack)").fill("Prima modifica rack");
    await tab.getByRole("button", { name: "Crea versione" }).click();
    const manual = tab.locator('[data-version-type="manual"]', { hasText: "Prima modifica rack" });
    await manual.waitFor();
    expect(await manual.textContent()).toMatch(/Rev \d+ · Tu · .* · \d+ (B|KB)/);

    await callSyncProbe(page, "renameDevice", DEVICE, "Camera dopo la versione");
    await until(() => callSyncProbe(page, "syncState"), (s) => s.status === "synced", "the later edit saved");
    await manual.getByRole("button", { name: "Ripristina" }).click();
    const dialog = confirmDialog(page);
    await until(() => dialog.textContent(), (text) => (text ?? "").includes("Attenzione: un altro collaboratore ha il progetto aperto"), "the presence warning");
    await dialog.locator('[data-choice="confirm"]').click();
    await tab.locator('[data-version-type="pre_restore"]', { hasText: "Prima del ripristino" }).waitFor();
    const restored = await callSyncProbe(page, "openProject");
    expect(restored?.devices.find((device) => device.id === DEVICE)?.label).toBe("Camera rinominata");
    await saveScreenshot(page, "history");

    await manual.getByRole("button", { name: "Elimina" }).click();
    await confirmDialog(page).locator('[data-choice="confirm"]').click();
    await manual.waitFor({ state: "detached" });
    expect(await tab.locator('[data-version-type="pre_restore"]').getByRole("button", { name: "Elimina" }).count()).toBe(0);
  });

  it("keeps recovery copies of unsent work: a restore while saves fail, and the loser of a conflict on one cable", async () => {
    const page = a.page;
    await page.route("**/rest/v1/rpc/save_project_revision", (route) => route.abort("internetdisconnected"));
    await callSyncProbe(page, "renameDevice", DEVICE, "Modifica persa nel ripristino");
    await until(() => callSyncProbe(page, "syncState"), (s) => s.status === "offline" || s.status === "error", "saves failing", 20_000);
    const safety = page.locator('[data-role="versions-tab"] [data-version-type="pre_restore"]').first();
    await safety.getByRole("button", { name: "Ripristina" }).click();
    await confirmDialog(page).locator('[data-choice="confirm"]').click();
    await until(() => callSyncProbe(page, "recoveryCopies"), (copies) => copies.length === 1, "the copy of the restore");
    // The copy comes first; the restored revision is the new base once the call has answered.
    await until(() => callSyncProbe(page, "syncState"), (s) => s.status === "synced", "the restored base");
    expect((await callSyncProbe(page, "openProject"))?.devices.find((device) => device.id === DEVICE)?.label).toBe("Camera dopo la versione");
    await page.unroute("**/rest/v1/rpc/save_project_revision");

    // A conflict: A's edit of the cable cannot leave the page; B changes the same field of the same
    // cable and saves. B first stands at the cloud's revision, or B would meet the conflict itself.
    const serverRevision = (await a.user.client.from("projects").select("cloud_revision").eq("id", projectId).single()).data!.cloud_revision as number;
    await until(() => callSyncProbe(b.page, "syncState"), (s) => s.status === "synced" && s.cloudRevision === serverRevision, "B at the restored revision", 30_000);
    await page.route("**/rest/v1/rpc/save_project_revision", (route) => route.abort("internetdisconnected"));
    expect(await callSyncProbe(page, "setConnectionFields", CABLE, { code: "C1-A" })).toEqual({ ok: true });
    await until(() => callSyncProbe(page, "syncState"), (s) => s.status === "offline" || s.status === "error", "A's cable edit unsent", 20_000);
    expect(await callSyncProbe(b.page, "setConnectionFields", CABLE, { code: "C1-B" })).toEqual({ ok: true });
    await until(() => callSyncProbe(b.page, "syncState"), (s) => s.status === "synced" && s.cloudRevision === serverRevision + 1, "B's cable edit saved", 30_000);
    // B's save reaches A, whose merge finds the cable changed on both sides and asks.
    const merge = await until(() => callSyncProbe(page, "realtime"), (r) => (r.merge as { state: string }).state === "merge-conflict", "A's merge conflict", 30_000);
    expect((merge.merge as { lastConflict: { reason: string; overlap: string[] } }).lastConflict).toMatchObject({ reason: "entity_overlap" });
    // The local edit is unsent and the cloud has moved past it: the question of a newer cloud copy.
    const question = page.locator('[data-role="newer-version-dialog"]');
    await question.waitFor({ timeout: 20_000 });
    expect(await question.locator("h2").textContent()).toBe("Il progetto è stato modificato da un altro client");
    expect(await question.locator("p").first().textContent()).toContain("la versione sostituita viene conservata come copia di recupero (Progetti → Copie di recupero).");
    expect(await page.locator('[data-role="sync-badge"]').getAttribute("data-key")).toBe("conflict");
    await saveScreenshot(page, "history-conflict");
    await question.getByRole("button", { name: "Scarica cloud", exact: true }).click();
    await question.waitFor({ state: "detached", timeout: 20_000 });
    await page.unroute("**/rest/v1/rpc/save_project_revision");
    expect(await callSyncProbe(page, "connectionCode", CABLE)).toBe("C1-B");
    await until(() => callSyncProbe(page, "syncState"), (s) => s.status === "synced" && s.cloudRevision === serverRevision + 1, "A at B's revision");
    const copies = (await callSyncProbe(page, "recoveryCopies")) as { kind: string; bundle: string }[];
    expect(copies.map((copy) => copy.kind)).toEqual(["conflict-local", "conflict-local"]);
    // Each copy holds the edit its replacement would have dropped.
    const restoreCopy = copies.find((copy) => copy.bundle.includes("Modifica persa nel ripristino"));
    const conflictCopy = copies.find((copy) => copy !== restoreCopy);
    expect(restoreCopy).toBeDefined();
    expect((JSON.parse(conflictCopy!.bundle) as { connections: { id: string; code: string }[] }).connections.find((cable) => cable.id === CABLE)?.code).toBe("C1-A");
  });

  it("lists the copies on the projects view: restores one as a new project, backs one up, deletes one", async () => {
    const page = a.page;
    await page.goto(site.url);
    const panel = page.locator('[data-role="recovery-copies"]');
    await panel.waitFor();
    expect(await panel.locator("h2").textContent()).toBe("Copie di recupero");
    expect(await panel.locator(".recovery-row").count()).toBe(2);
    expect(await panel.locator(".recovery-line").first().textContent()).toMatch(/^Versione locale sostituita dal cloud · .+ · 2 dispositivi, \d cav[oi] · \d+ KB$/);
    await saveScreenshot(page, "recovery-copies");

    const lost = panel.locator(".recovery-row").filter({ hasText: name }).last();
    const day = new Date().toISOString().slice(0, 10);
    // The copy of the restore is the older one: the last row.
    await lost.getByRole("button", { name: "Ripristina come nuovo progetto" }).click();
    const restoredName = `${name} (recupero ${day})`;
    await page.locator(".project-row", { hasText: restoredName }).waitFor();

    const [download] = await Promise.all([page.waitForEvent("download"), panel.locator(".recovery-row").first().getByRole("button", { name: "Backup" }).click()]);
    expect(download.suggestedFilename()).toMatch(/recupero.*\.zunta$/);
    const read = await readProjectBackup(await readFile(await download.path(), "utf8"));
    expect(read.ok).toBe(true);

    await panel.locator(".recovery-row").first().getByRole("button", { name: "Elimina copia" }).click();
    expect(await confirmDialog(page).textContent()).toContain(`Eliminare la copia di recupero di "${name}"? Il suo contenuto non sarà più recuperabile.`);
    await confirmDialog(page).locator('[data-choice="confirm"]').click();
    await until(() => panel.locator(".recovery-row").count(), (n) => n === 1, "one copy left");

    await page.locator(".project-row", { hasText: restoredName }).getByRole("button", { name: restoredName }).click();
    await page.locator('[data-role="workspace"]').waitFor();
    const opened = await callSyncProbe(page, "openProject");
    expect(opened?.devices.find((device) => device.id === DEVICE)?.label).toBe("Modifica persa nel ripristino");
  });

  it("warns of a crashed session with an edit after its last save, and opens its project", async () => {
    const context = b.context;
    await b.page.goto(site.url);
    const crashing = await context.newPage();
    // A new tab keeps no session of its own.
    await signIn(crashing, site, b.user);
    await openProject({ ...b, page: crashing }, site, name);
    await until(() => callSyncProbe(crashing, "openProject"), (p) => p !== null, "the open project");
    // One edit saved locally, so the session has a last save.
    await callSyncProbe(crashing, "renameDevice", SWITCH, "Modifica salvata");
    const savedMarker = () =>
      crashing.evaluate(() => Object.values(JSON.parse(localStorage.getItem("zunta-session-markers") ?? "{}") as Record<string, { savedAt: number | null; editedAt: number | null }>));
    await until(savedMarker, (markers) => markers.some((m) => m.savedAt !== null && m.editedAt !== null && m.savedAt >= m.editedAt), "the local save noted");
    // Local saves go nowhere from here on: the edit stays unsaved when the tab dies.
    await crashing.evaluate(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (this: IDBObjectStore, ...args: Parameters<typeof put>) {
        if (this.name === "projectData") throw new DOMException("held", "AbortError");
        return put.apply(this, args);
      };
    });
    await callSyncProbe(crashing, "renameDevice", SWITCH, "Modifica prima del crash");
    const cdp = await context.newCDPSession(crashing);
    const crashed = new Promise((done) => crashing.once("crash", done));
    // The call never answers: the page is gone before it could.
    void cdp.send("Page.crash").catch(() => undefined);
    await crashed;
    // The clock past the 30 s window: the dead tab's marker is aged as a later start would find it.
    await b.page.evaluate(() => {
      const markers = JSON.parse(localStorage.getItem("zunta-session-markers") ?? "{}") as Record<string, Record<string, number | null>>;
      for (const marker of Object.values(markers)) {
        for (const key of ["beatAt", "openedAt", "editedAt", "savedAt"]) if (typeof marker[key] === "number") marker[key] = marker[key] - 60_000;
      }
      localStorage.setItem("zunta-session-markers", JSON.stringify(markers));
    });
    await b.page.reload();
    const notice = b.page.locator('[data-role="unclean-sessions"]');
    await notice.waitFor();
    expect(await notice.textContent()).toContain(`La sessione precedente di ${name} non si è chiusa correttamente.`);
    expect(await notice.textContent()).toMatch(/Ultimo salvataggio locale: .+; le modifiche successive \(l’ultima alle .+\) potrebbero mancare\./);
    await notice.getByRole("button", { name: "Apri il progetto" }).click();
    await workspaceOfLocalCopy(b.page);
    await b.page.goto(site.url);
    await b.page.locator('[data-role="projects-view"]').waitFor();
    expect(await b.page.locator('[data-role="unclean-sessions"]').count()).toBe(0);
    expect([...a.errors, ...b.errors]).toEqual([]);
  });
});
