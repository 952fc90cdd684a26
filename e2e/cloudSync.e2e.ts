// Cloud sync in Chromium against the backend stand-in that the test command starts (its test
// profile): owner A and editor B of one organisation project, each with a linked local copy, edit,
// go offline, meet a conflict, take the cloud copy and close the project; stranger C watches from a
// third context. The page is built for the test profile's address with a probe around the
// workspace (src/testing/SyncProbeWorkspace.tsx) that joins the project's topics with the page's
// own client, tracks presence and reads the sync state through its read seam, as the realtime
// layer and the conflict dialogs will once they exist.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createOrganization, createProject, newUser, PASSWORD, type User } from "../backend/tests/integration/harness";
import { launchBrowser, saveScreenshot, type StaticServer } from "./harness";
import { callSyncProbe, serveSyncProbe, until } from "./syncProbe";

const DEVICE = "dev-1-e2e00";

interface Person {
  user: User;
  context: BrowserContext;
  page: Page;
  errors: string[];
  localId: string;
}

async function signedInPage(browser: Browser, site: StaticServer, user: User): Promise<Person> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(site.url);
  const form = page.locator('[data-form="signIn"]');
  await form.getByLabel("Email").fill(user.email);
  await form.getByLabel("Password", { exact: true }).fill(PASSWORD);
  await form.getByRole("button", { name: "Accedi" }).click();
  await page.locator('[data-role="dashboard"]').waitFor();
  return { user, context, page, errors, localId: "" };
}

async function openLinkedCopy(person: Person, site: StaticServer, cloudProjectId: string, name: string): Promise<void> {
  person.localId = await callSyncProbe(person.page, "seedLinkedProject", cloudProjectId);
  // The dashboard lists projects when it mounts: a reload shows the new copy (the session stays).
  await person.page.goto(site.url);
  await person.page.locator(".project-row", { hasText: name }).getByRole("button", { name }).click();
  await person.page.locator('[data-role="workspace"]').waitFor();
  await until(() => callSyncProbe(person.page, "syncState"), (s) => s.status === "synced", "the sync session");
}

/** Types a device's new name key by key, as the properties field will, 120 ms apart. */
async function typeName(page: Page, label: string): Promise<number> {
  for (let n = 1; n <= label.length; n++) {
    await callSyncProbe(page, "renameDevice", DEVICE, label.slice(0, n));
    if (n < label.length) await page.waitForTimeout(120);
  }
  return page.evaluate(() => Date.now());
}

const cloudRevision = async (owner: User, id: string) =>
  (await owner.client.from("projects").select("cloud_revision").eq("id", id).single()).data!.cloud_revision as number;

describe("cloud sync between two editors of one organisation project", () => {
  let site: StaticServer;
  let browser: Browser;
  let a: Person;
  let b: Person;
  let c: Person;
  let projectId = "";
  const name = `Sync ${Date.now().toString(36)}`;

  beforeAll(async () => {
    const [owner, editor, stranger] = await Promise.all([newUser("sync-a"), newUser("sync-b"), newUser("sync-c")]);
    const organizationId = await createOrganization(owner, `Studio ${name}`, [editor]);
    const project = await createProject(owner, {
      name,
      organization_id: organizationId,
      project_bundle: { devices: [{ id: DEVICE, typeId: "switch-24p", label: "SW-01", x: 120, y: 80 }] },
    });
    projectId = project.id;
    expect((await owner.client.from("project_members").insert({ project_id: projectId, user_id: editor.id, role: "editor" })).error).toBeNull();

    site = await serveSyncProbe();
    browser = await launchBrowser();
    [a, b, c] = await Promise.all([signedInPage(browser, site, owner), signedInPage(browser, site, editor), signedInPage(browser, site, stranger)]);
    await openLinkedCopy(a, site, projectId, name);
    await openLinkedCopy(b, site, projectId, name);
    await callSyncProbe(a.page, "joinTopics", projectId, "owner");
    await callSyncProbe(b.page, "joinTopics", projectId, "editor");
    await callSyncProbe(c.page, "joinTopics", projectId, "viewer");
    for (const person of [a, b]) {
      await until(() => callSyncProbe(person.page, "statuses"), (s) => s.events.includes("SUBSCRIBED") && s.presence.includes("SUBSCRIBED"), "both topics joined");
    }
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  it("saves A's rename once, 2.5 s after the last keystroke; B gets it with A's client id; presence and broadcast work", async () => {
    const last = await typeName(a.page, "Switch A");
    const [event] = await until(() => callSyncProbe(b.page, "events"), (e) => e.length >= 1, "B's event of A's save");
    expect(event!.at - last).toBeGreaterThanOrEqual(2_400);
    expect(event!.record).toMatchObject({ project_revision: 2, client_id: await callSyncProbe(a.page, "clientId"), event_type: "project_saved" });
    // The device, and the audit event of the rename.
    expect(event!.record.patch_operations).toEqual(
      expect.arrayContaining([
        expect.objectContaining({ op: "upsert", entityType: "device", entityId: DEVICE, value: expect.objectContaining({ label: "Switch A" }) }),
        expect.objectContaining({ op: "upsert", entityType: "audit_event" }),
      ]),
    );
    await until(() => callSyncProbe(a.page, "syncState"), (s) => s.status === "synced" && s.cloudRevision === 2, "A synced at revision 2");
    // One save: nothing more arrives for a while.
    await b.page.waitForTimeout(3_000);
    expect(await callSyncProbe(b.page, "events")).toHaveLength(1);

    const sessions = await until(() => callSyncProbe(a.page, "presence"), (p) => p.length === 2, "both presences at A");
    expect(sessions.map((s) => (s as { sessionInstanceId: string }).sessionInstanceId).sort()).toEqual(
      [await callSyncProbe(a.page, "sessionInstanceId"), await callSyncProbe(b.page, "sessionInstanceId")].sort(),
    );
    expect(sessions).toContainEqual(expect.objectContaining({ userId: b.user.id, accessRole: "editor", clientType: "web" }));
    await callSyncProbe(b.page, "broadcast", { from: "B" });
    await until(() => callSyncProbe(a.page, "broadcasts"), (list) => list.some((m) => JSON.stringify(m.payload) === '{"from":"B"}'), "B's broadcast at A");
  });

  it("goes offline with A's edit and saves 800 ms after coming back online", async () => {
    await a.context.setOffline(true);
    await typeName(a.page, "Switch A2");
    await until(() => callSyncProbe(a.page, "syncState"), (s) => s.status === "offline", "A offline", 20_000);
    await a.context.setOffline(false);
    const online = await a.page.evaluate(() => Date.now());
    const [, third] = await until(() => callSyncProbe(b.page, "events"), (e) => e.length >= 2, "B's event of A's offline edit");
    expect(third!.record).toMatchObject({ project_revision: 3 });
    expect(third!.at - online).toBeGreaterThanOrEqual(700);
    await until(() => callSyncProbe(a.page, "syncState"), (s) => s.status === "synced" && s.cloudRevision === 3, "A synced at revision 3");
    // Rejoined: the events topic reports SUBSCRIBED again after its error, or never lost it.
    const statuses = await callSyncProbe(a.page, "statuses");
    expect(statuses.events.at(-1)).toBe("SUBSCRIBED");
    await saveScreenshot(a.page, "cloud-sync-reconnected");
  });

  it("meets a conflict with B's stale copy, takes the cloud copy keeping B's own, and B's next edit reaches A", async () => {
    const before = (await callSyncProbe(a.page, "events")).length;
    await typeName(b.page, "Switch B");
    const conflict = await until(() => callSyncProbe(b.page, "syncState"), (s) => s.status === "conflict", "B's conflict");
    expect(conflict.conflict).toMatchObject({ currentRevision: 3, currentName: name });
    expect(Date.parse(conflict.conflict!.currentUpdatedAt!)).toBeGreaterThan(0);

    // The status slot asks on the way into the conflict; the cloud copy taken, the question is gone.
    const question = b.page.locator('[data-role="conflict-dialog"]');
    await question.waitFor();
    expect(await callSyncProbe(b.page, "downloadCloudCopy")).toEqual({ ok: true });
    await question.waitFor({ state: "detached" });
    const copies = (await callSyncProbe(b.page, "recoveryCopies")) as { kind: string; cloudRevision: number; bundle: string }[];
    expect(copies).toHaveLength(1);
    expect(copies[0]).toMatchObject({ kind: "conflict-local", cloudRevision: 1 });
    expect(JSON.parse(copies[0]!.bundle).devices[0].label).toBe("Switch B");
    await expect.poll(() => b.page.locator('[data-role="sync-probe-devices"] li[data-device-id]').allTextContents()).toEqual(["Switch A2"]);
    expect(await callSyncProbe(b.page, "syncState")).toMatchObject({ status: "synced", cloudRevision: 3 });
    await saveScreenshot(b.page, "cloud-sync-download");
    await b.page.waitForTimeout(3_000);
    expect(await cloudRevision(a.user, projectId)).toBe(3);

    await typeName(b.page, "Switch B2");
    const events = await until(() => callSyncProbe(a.page, "events"), (e) => e.length >= before + 1, "A's event of B's save");
    // The conflicting attempt published nothing: the first event after it is B's revision 4.
    expect(events.slice(before).map((e) => [e.record.project_revision, e.record.client_id])).toEqual([[4, await callSyncProbe(b.page, "clientId")]]);
  });

  it("saves B's last edit when B closes the project at once, and A sees B leave; C gets nothing", async () => {
    await callSyncProbe(b.page, "renameDevice", DEVICE, "Switch B3");
    await b.page.getByRole("button", { name: "Progetti", exact: true }).click();
    await b.page.locator('[data-role="dashboard"]').waitFor();
    const events = await until(() => callSyncProbe(a.page, "events"), (e) => e.some((x) => x.record.project_revision === 5), "A's event of B's final save");
    expect(events.find((x) => x.record.project_revision === 5)!.record.patch_operations).toEqual(
      expect.arrayContaining([expect.objectContaining({ entityType: "device", value: expect.objectContaining({ label: "Switch B3" }) })]),
    );
    await until(() => callSyncProbe(b.page, "storedMeta", b.localId), (m) => m?.cloudRevision === 5 && m.cloudDirty === false, "B's stored mapping at revision 5");

    await b.page.close();
    await until(() => callSyncProbe(a.page, "presence"), (p) => p.length === 1, "B's leave at A");

    expect(await callSyncProbe(c.page, "events")).toEqual([]);
    const refused = await callSyncProbe(c.page, "statuses");
    expect(refused.events).toContain("CHANNEL_ERROR");
    expect(refused.presence).toContain("CHANNEL_ERROR");
    expect(refused.events).not.toContain("SUBSCRIBED");
    for (const person of [a, c]) expect(person.errors).toEqual([]);
  });
});
