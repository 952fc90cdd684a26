// Presence, edit intents and the automatic merge between two browsers against the backend stand-in:
// owner A and editor B of one organisation project open their linked local copies (seeded through
// the sync probe until cloud projects are listed) in the real workspace, whose realtime layer and
// merge engine run as in the product. Each sees both sessions; A typing in D1's section locks it
// for B, and B's deletion of D1 asks first. B's edit of D2 cannot reach the network; A's edit of D1
// reaches B, who merges, its save held until A's intent has ended; A then fast-forwards and both
// end synced with both labels. A's saves wait for what B is shown first: every newer revision B
// loads (fast-forward or merge) clears B's selection. Keeps test-artifacts/presence.png.
import type { Browser, BrowserContext, Page, Route } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createOrganization, createProject, newUser, type User } from "../backend/tests/integration/harness";
import { signIn } from "./frameSteps";
import { launchBrowser, saveScreenshot, type StaticServer } from "./harness";
import { callSyncProbe, serveSyncProbe, until } from "./syncProbe";

const D1 = "dev-d1-e2e";
const D2 = "dev-d2-e2e";
const SAVE = "**/rest/v1/rpc/save_project_revision";

interface Person {
  user: User;
  context: BrowserContext;
  page: Page;
  errors: string[];
}

const section = (page: Page) => page.locator('[data-role="properties-panel"] [data-role="device-section"]');
const notice = (page: Page) => section(page).locator('[data-role="collaborator-notice"]');

async function open(browser: Browser, site: StaticServer, user: User, cloudProjectId: string, name: string): Promise<Person> {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(site.url);
  await signIn(page, user.email);
  await callSyncProbe(page, "seedLinkedProject", cloudProjectId);
  // The dashboard lists projects when it mounts: a reload shows the new copy (the session stays).
  await page.goto(site.url);
  await page.locator(".project-row", { hasText: name }).getByRole("button", { name }).click();
  await page.locator('[data-role="workspace"]').waitFor();
  if (!(await page.locator('[data-role="sidebar"]').count())) await page.locator('[data-view-id="schematic"]').click();
  await until(() => callSyncProbe(page, "syncState"), (s) => s.status === "synced", "the sync session");
  return { user, context, page, errors };
}

/** Through the project tab's list: the canvas may lie under the side panels. */
async function select(page: Page, id: string): Promise<void> {
  const sidebar = page.locator('[data-role="sidebar"]');
  await sidebar.locator('[data-tab-id="project"]').click();
  const item = sidebar.locator(`[data-project-device="${id}"]`);
  if (!(await item.count())) await sidebar.getByTitle("Espandi zona").first().click();
  await sidebar.locator(`[data-project-device="${id}"]`).first().click();
  await expect.poll(() => section(page).getAttribute("data-device")).toBe(id);
}

const labels = async (page: Page) => Object.fromEntries(((await callSyncProbe(page, "openProject"))?.devices ?? []).map((device) => [device.id, device.label]));

describe("presence, edit intents and the automatic merge between two browsers", () => {
  let site: StaticServer;
  let browser: Browser;
  let a: Person;
  let b: Person;
  let projectId = "";
  const name = `Presenza ${Date.now().toString(36)}`;

  beforeAll(async () => {
    const [owner, editor] = await Promise.all([newUser("presence-a"), newUser("presence-b")]);
    const organizationId = await createOrganization(owner, `Studio ${name}`, [editor]);
    const project = await createProject(owner, {
      name,
      organization_id: organizationId,
      project_bundle: {
        devices: [
          { id: D1, typeId: "switch-24p", label: "D1", x: 120, y: 80, zone: "Regia", zoneId: "zone-regia" },
          { id: D2, typeId: "ptz-camera", label: "D2", x: 420, y: 80, zone: "Regia", zoneId: "zone-regia" },
        ],
        zones: [{ id: "zone-regia", name: "Regia" }],
      },
    });
    projectId = project.id;
    expect((await owner.client.from("project_members").insert({ project_id: projectId, user_id: editor.id, role: "editor" })).error).toBeNull();
    site = await serveSyncProbe();
    browser = await launchBrowser();
    a = await open(browser, site, owner, projectId, name);
    b = await open(browser, site, editor, projectId, name);
  }, 240_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  it("lists both sessions in each page with their own words", async () => {
    for (const person of [a, b]) await expect.poll(() => person.page.locator('[data-role="presence-button"]').textContent(), { timeout: 20_000 }).toBe("2 online");
    await a.page.locator('[data-role="presence-button"]').click();
    const rows = () =>
      a.page.locator('[data-role="presence-row"]').evaluateAll((items) => items.map((item) => [item.querySelector(".presence-who")?.textContent, item.querySelector(".presence-role")?.textContent]));
    await expect.poll(async () => (await rows()).sort()).toEqual([
      ["Collaboratore · Web", "Editor"],
      ["Tu · Web", "Proprietario"],
    ]);
    // A click outside closes the list.
    await a.page.locator(".properties-title, [data-role='sidebar']").first().click();
    await a.page.locator('[data-role="presence-list"]').waitFor({ state: "detached" });
  });

  it("A typing in D1's section locks it for B, and B's deletion of D1 asks first", async () => {
    await select(b.page, D1);
    await select(a.page, D1);
    // A's save waits for B's deletion question: the fast-forward to it reloads B's document, which
    // clears B's selection.
    let heldA: Route | null = null;
    await a.page.route(SAVE, (route) => {
      heldA = route;
    });
    await section(a.page).locator('[data-role="device-label"]').fill("D1 di A");
    await notice(b.page).waitFor({ timeout: 20_000 });
    expect(await notice(b.page).locator("p").first().textContent()).toBe("Un collaboratore sta modificando questo oggetto");
    expect(await section(b.page).locator('[data-role="device-label"]').isDisabled()).toBe(true);

    await b.page.locator('[data-role="presence-button"]').click();
    await b.page.locator('[data-role="presence-list"]').waitFor();
    await saveScreenshot(b.page, "presence");
    await b.page.locator('[data-role="presence-button"]').click();
    await b.page.locator('[data-role="presence-list"]').waitFor({ state: "detached" });

    await b.page.locator('[data-role="sidebar"] [data-project-device="' + D1 + '"]').first().click();
    await b.page.keyboard.press("Delete");
    const dialog = b.page.locator('[data-role="confirm-dialog"]');
    await dialog.waitFor();
    expect(await dialog.locator(".dialog-message").textContent()).toBe("Un collaboratore sta modificando questo oggetto in questo momento. Eliminarlo comunque?");
    await dialog.getByRole("button", { name: "Annulla", exact: true }).click();
    await dialog.waitFor({ state: "detached" });
    expect((await labels(b.page))[D1]).toBeDefined();
    await until(async () => heldA !== null, Boolean, "A's save", 30_000);
    await (heldA as Route | null)!.continue();
    await a.page.unroute(SAVE);
    // A's rename reaches B, and A's intent ends.
    await until(() => labels(b.page), (shown) => shown[D1] === "D1 di A", "A's rename at B", 30_000);
    await notice(b.page).waitFor({ state: "detached", timeout: 30_000 });
    await until(() => callSyncProbe(b.page, "syncState"), (s) => s.status === "synced", "B synced");
  });

  it("B's unsent edit of D2 merges with A's edit of D1 once A stops typing; A fast-forwards", async () => {
    // B's saves never reach the server.
    const failed: string[] = [];
    await b.page.route(SAVE, (route) => {
      failed.push(route.request().postData() ?? "");
      return route.abort("internetdisconnected");
    });
    await select(b.page, D2);
    await section(b.page).locator('[data-role="device-label"]').fill("D2 di B");
    await until(() => callSyncProbe(b.page, "syncState"), (s) => s.status === "offline", "B offline", 30_000);
    expect(failed.length).toBeGreaterThan(0);

    // The merge's save is held until A's intent has ended; the other retries keep failing.
    let held: Route | null = null;
    const seen: string[] = [];
    await b.page.unroute(SAVE);
    await b.page.route(SAVE, (route) => {
      if (!held && (route.request().postData() ?? "").includes('"auto_merge"')) {
        held = route;
        return undefined;
      }
      seen.push(route.request().postData() ?? "");
      return route.abort("internetdisconnected");
    });
    await select(b.page, D1);
    // A's save reaches B between two retries (the next is 15 s away): one that is in flight when
    // the announcement arrives sets it aside.
    await until(async () => seen.length, (count) => count >= 1, "B's retry", 30_000);
    const revisionBefore = (await callSyncProbe(a.page, "syncState")).cloudRevision!;
    // A's save waits until B shows A typing: B's merge reloads its document, which clears its selection.
    let heldA: Route | null = null;
    await a.page.route(SAVE, (route) => {
      heldA = route;
    });
    await section(a.page).locator('[data-role="device-label"]').fill("D1 di A, di nuovo");
    await notice(b.page).waitFor({ timeout: 20_000 });
    await until(async () => heldA !== null, Boolean, "A's save", 30_000);
    await (heldA as Route | null)!.continue();
    await a.page.unroute(SAVE);
    await until(() => callSyncProbe(a.page, "syncState"), (s) => s.status === "synced" && s.cloudRevision === revisionBefore + 1, "A's save");
    await until(async () => held !== null, Boolean, "B's merge save", 30_000);
    expect((await labels(b.page))[D1]).toBe("D1 di A, di nuovo");
    // Released once A's intent has ended, so A is not typing when the merge arrives (under its own
    // intent A would only note the newer revision). B's merge loaded a new document: select D1 again.
    await select(b.page, D1);
    await notice(b.page).waitFor({ state: "detached", timeout: 30_000 });
    await (held as Route | null)!.continue();
    await b.page.unroute(SAVE);

    await until(() => callSyncProbe(b.page, "syncState"), (s) => s.status === "synced" && s.cloudRevision === revisionBefore + 2, "B's merge saved", 30_000);
    const saved = await a.user.client.from("project_change_events").select("project_revision, change_source").eq("project_id", projectId).eq("project_revision", revisionBefore + 2).single();
    expect(saved.error).toBeNull();
    expect(saved.data).toMatchObject({ change_source: "auto_merge" });
    for (const person of [a, b]) {
      await until(() => callSyncProbe(person.page, "syncState"), (s) => s.status === "synced" && s.cloudRevision === revisionBefore + 2, "synced at the merge", 30_000);
      await until(() => labels(person.page), (shown) => shown[D1] === "D1 di A, di nuovo" && shown[D2] === "D2 di B", "both labels", 30_000);
    }
    for (const person of [a, b]) expect(person.errors).toEqual([]);
  }, 120_000);
});
