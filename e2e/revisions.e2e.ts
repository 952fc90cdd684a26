// Revisions and the lifecycle in Chromium against the backend stand-in's test profile: the owner
// of a linked draft project creates R1 (shared), changes a device and removes a cable, compares R1
// with the current state, restores R1 behind its checkpoint, and skips a stage with a note and a
// revision first. The page is built with the sync probe around the real workspace
// (src/testing/SyncProbeWorkspace.tsx), which links the local copy and makes the edits.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createProject, newUser, PASSWORD, type User } from "../backend/tests/integration/harness";
import { launchBrowser, saveScreenshot, type StaticServer } from "./harness";
import { callSyncProbe, serveSyncProbe, until } from "./syncProbe";

const DEVICE = "dev-cam-e2e01";
const CABLE = "conn-c1-e2e01";

describe("revisions and the lifecycle of a linked project", () => {
  let site: StaticServer;
  let browser: Browser;
  let page: Page;
  let owner: User;
  let projectId = "";
  const errors: string[] = [];
  const name = `Revisioni ${Date.now().toString(36)}`;

  beforeAll(async () => {
    owner = await newUser("revisions-owner");
    projectId = (
      await createProject(owner, {
        name,
        project_bundle: {
          devices: [
            { id: DEVICE, typeId: "camera", label: "Camera ingresso", x: 120, y: 80 },
            { id: "dev-sw-e2e01", typeId: "switch-24p", label: "Switch", x: 320, y: 80 },
          ],
          connections: [{ id: CABLE, code: "C1", type: "ethernet", fromDeviceId: "dev-sw-e2e01", fromPortId: "lan-1", toDeviceId: DEVICE, toPortId: "lan" }],
          lifecycle: { state: "draft", since: null, by: null, note: null },
        },
      })
    ).id;
    site = await serveSyncProbe();
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(site.url);
    const form = page.locator('[data-form="signIn"]');
    await form.getByLabel("Email").fill(owner.email);
    await form.getByLabel("Password", { exact: true }).fill(PASSWORD);
    await form.getByRole("button", { name: "Accedi" }).click();
    await page.locator('[data-role="dashboard"]').waitFor();
    await callSyncProbe(page, "seedLinkedProject", projectId);
    await page.goto(site.url);
    await page.locator(".project-row", { hasText: name }).getByRole("button", { name }).click();
    await page.locator('[data-role="workspace"]').waitFor();
    await until(() => callSyncProbe(page, "syncState"), (s) => s.status === "synced", "the sync session");
    await page.locator('[data-view-id="history"]').click();
    await page.locator('[data-role="history-view"]').waitFor();
    await page.getByRole("tab", { name: "Revisioni" }).click();
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  const list = () => page.locator('[data-role="revision-list"]');

  it("creates R1, shared in the cloud, and compares it with the current state after two edits", async () => {
    await page.getByPlaceholder("Nome (es. Emissione per gara)").fill("Emissione");
    await page.getByRole("button", { name: "Crea R1" }).click();
    await list().getByText("Condivisa nel cloud").waitFor();

    await callSyncProbe(page, "renameDevice", DEVICE, "Camera rinominata");
    await callSyncProbe(page, "removeConnection", CABLE);
    await page.locator('[data-role="revision-compare"] select[aria-label="A"]').selectOption({ label: "R1 — Emissione" });
    await page.locator('[data-role="revision-compare"]').getByRole("button", { name: "Confronta" }).click();
    const comparison = page.locator('[data-role="comparison"]');
    await comparison.waitFor();
    expect(await comparison.locator("h3").textContent()).toBe("R1 — Emissione → Stato attuale: +0 · −1 · ~1");
    await comparison.getByRole("button", { name: /^Dispositivi/ }).click();
    expect(await comparison.textContent()).toContain("Nome: Camera ingresso → Camera rinominata");
    await saveScreenshot(page, "revisions");
    await comparison.getByRole("button", { name: /^Cavi e collegamenti/ }).click();
    expect(await comparison.textContent()).toContain("C1");
    // A deleted cable has nowhere to go; the renamed device opens on the schematic.
    expect(await comparison.locator('[data-kind="removed"] [data-role="comparison-goto"]').count()).toBe(0);
    await comparison.getByRole("button", { name: /^Dispositivi/ }).click();
    await comparison.locator('[data-kind="changed"]', { hasText: "Camera rinominata" }).locator('[data-role="comparison-goto"]').click();
    await page.locator('[data-view-id="schematic"][aria-current="page"]').waitFor();

    // Once both edits are in the cloud, this device and the cloud copy agree.
    await until(() => callSyncProbe(page, "syncState"), (s) => s.status === "synced", "the edits saved");
    await page.locator('[data-view-id="history"]').click();
    await page.getByRole("tab", { name: "Revisioni" }).click();
    await page.locator('[data-role="cloud-comparison"]').getByRole("button", { name: "Confronta versione locale e cloud" }).click();
    const cloud = page.locator('[data-role="cloud-comparison"] [data-role="comparison"]');
    await cloud.waitFor();
    expect(await cloud.textContent()).toBe("Questo dispositivo rispetto al cloud: +0 · −0 · ~0Nessuna differenza di ingegneria.");
  });

  it("restores R1 behind the checkpoint R2; undo changes nothing", async () => {
    await list().locator("li", { hasText: "Emissione" }).getByRole("button", { name: "Ripristina…" }).click();
    const dialog = page.locator('[data-role="restore-dialog"]');
    expect(await dialog.locator("h2").textContent()).toBe("Ripristinare R1 — Emissione?");
    expect(await dialog.textContent()).toContain("(R2, “Prima del ripristino”)");
    await dialog.getByRole("button", { name: "Ripristina R1" }).click();
    await dialog.waitFor({ state: "detached" });
    await list().getByText("Prima del ripristino di R1").waitFor();
    const restored = await callSyncProbe(page, "openProject");
    expect(restored?.devices.find((device) => device.id === DEVICE)?.label).toBe("Camera ingresso");
    expect(restored?.connections).toEqual([CABLE]);
    expect(restored?.canUndo).toBe(false);
    await page.keyboard.press("Control+z");
    expect(await callSyncProbe(page, "openProject")).toEqual(restored);
  });

  it("skips a stage with a note and a revision first; the server's lifecycle matches", async () => {
    await page.getByRole("button", { name: "Cambia fase…" }).click();
    const dialog = page.locator('[data-role="stage-change-dialog"]');
    await dialog.locator("select").selectOption("installation");
    expect(await dialog.locator('[data-role="stage-change-notice"]').textContent()).toBe("Salta una o più fasi intermedie.");
    await dialog.locator("textarea").fill("Progettazione fatta altrove");
    await dialog.getByLabel("Crea una revisione dello stato attuale prima del cambio").check();
    await saveScreenshot(page, "lifecycle");
    await dialog.getByRole("button", { name: "Conferma: Installazione" }).click();
    await dialog.waitFor({ state: "detached" });

    const status = await page.locator('[data-role="lifecycle-status"]').textContent();
    expect(status).toMatch(new RegExp(`^Dal .+ · ${owner.email.replace(/[.+]/g, "\\$&")} · “Progettazione fatta altrove”$`));
    expect(await page.locator('[data-role="lifecycle-panel"] [data-role="lifecycle-badge"]').textContent()).toBe("Installazione");
    await list().getByText("Fine Bozza").waitFor();
    const row = await owner.client.from("projects").select("lifecycle").eq("id", projectId).single();
    expect(row.data?.lifecycle).toMatchObject({ state: "installation", note: "Progettazione fatta altrove", by: { id: owner.id } });
    const events = await owner.client.from("project_audit_events").select("event_type").eq("project_id", projectId);
    expect((events.data ?? []).map((event) => event.event_type)).toEqual(expect.arrayContaining(["revision_created", "revision_checkpoint", "lifecycle_changed"]));
    expect(errors).toEqual([]);
  });
});
