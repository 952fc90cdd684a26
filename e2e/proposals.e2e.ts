// Change proposals in Chromium against the backend stand-in, two accounts in two contexts over an
// organisation project the owner (a third account) seeded: the technician's copy opens read-only
// and proposes two statuses, a new destination and a rack place (the device does not move); the
// editor approves one, rejects one after the question, deletes a cable and approves the rest, the
// deleted cable's proposal kept pending as obsolete. The cloud document read back holds the
// approved changes only, and the technician sees them resolved. Keeps test-artifacts/proposals.png.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createOrganization, createProject, newUser, PASSWORD, type User } from "../backend/tests/integration/harness";
import { launchBrowser, saveScreenshot, type StaticServer } from "./harness";
import { callSyncProbe, serveSyncProbe, until } from "./syncProbe";

type Json = Record<string, unknown>;
const OBSOLETE = "Proposta obsoleta: la modifica non si può più applicare perché il progetto è cambiato. Rifiutala o chiedi di inviarla di nuovo.";
const CABLES = Array.from({ length: 10 }, (_, i) => ({
  id: `conn-prop-${i + 1}`,
  code: `P-${String(i + 1).padStart(2, "0")}`,
  type: "lan",
  fromDeviceId: "dev-sw-a",
  fromPortId: `lan-${i + 1}`,
  toDeviceId: "dev-sw-b",
  toPortId: `lan-${i + 1}`,
  installStatus: "da_posare",
}));
const [A, B, C] = CABLES as unknown as [Json, Json, Json];

describe("change proposals between a technician and an editor", () => {
  let site: StaticServer;
  let browser: Browser;
  let owner: User;
  let editor: User;
  let technician: User;
  let projectId = "";
  const errors: string[] = [];
  const name = `Proposte ${Date.now().toString(36)}`;
  const pages: Record<"technician" | "editor", Page> = {} as never;
  const contexts: BrowserContext[] = [];

  async function openAs(user: User): Promise<Page> {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    contexts.push(context);
    const page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    await page.goto(site.url);
    const form = page.locator('[data-form="signIn"]');
    await form.getByLabel("Email").fill(user.email);
    await form.getByLabel("Password", { exact: true }).fill(PASSWORD);
    await form.getByRole("button", { name: "Accedi" }).click();
    await page.locator('[data-role="dashboard"]').waitFor();
    // The local copy linked as a download leaves it.
    await callSyncProbe(page, "seedLinkedProject", projectId);
    await page.goto(site.url);
    await page.locator(".project-row", { hasText: name }).getByRole("button", { name }).click();
    await page.locator('[data-role="workspace"]').waitFor();
    return page;
  }

  const panel = (page: Page) => page.locator('[data-role="proposals-panel"]');
  const card = (page: Page, text: string) => panel(page).locator(".proposal-card", { hasText: text });
  const openProposals = async (page: Page) => {
    await page.locator('[data-view-id="proposals"]').click();
    await panel(page).waitFor();
  };
  const openCable = async (page: Page, code: string) => {
    await page.locator('[data-view-id="cableList"]').click();
    await page.locator("tr.cable-row", { hasText: code }).first().click();
    await page.locator('[data-role="cable-detail"]').waitFor();
  };
  const cloudBundle = async () => {
    const { data, error } = await owner.client.from("projects").select("project_bundle, cloud_revision").eq("id", projectId).single();
    expect(error).toBeNull();
    return data as { project_bundle: { connections: Json[]; devices: Json[] }; cloud_revision: number };
  };

  beforeAll(async () => {
    owner = await newUser("proposals-owner");
    editor = await newUser("proposals-editor");
    technician = await newUser("proposals-technician");
    const organizationId = await createOrganization(owner, `Studio ${name}`, [editor, technician]);
    projectId = (
      await createProject(owner, {
        name,
        organization_id: organizationId,
        project_bundle: {
          devices: [
            { id: "dev-sw-a", typeId: "switch-24p", label: "Switch A", x: 100, y: 80 },
            { id: "dev-sw-b", typeId: "switch-24p", label: "Switch B", x: 400, y: 80 },
            { id: "dev-mixer", typeId: "audio-mixer", label: "Mixer", x: 100, y: 300 },
          ],
          connections: CABLES,
          racks: [{ id: "rack-prop", name: "Rack A", totalU: 12, zone: "" }],
        },
      })
    ).id;
    for (const [member, role] of [[editor, "editor"], [technician, "technician"]] as const) {
      expect((await owner.client.from("project_members").insert({ project_id: projectId, user_id: member.id, role })).error).toBeNull();
    }
    site = await serveSyncProbe();
    browser = await launchBrowser();
    pages.technician = await openAs(technician);
    pages.editor = await openAs(editor);
  }, 240_000);

  afterAll(async () => {
    for (const context of contexts) await context.close().catch(() => undefined);
    await browser?.close();
    await site?.close();
  });

  it("lets the technician propose on a read-only copy, moving nothing", async () => {
    const page = pages.technician;
    await until(() => callSyncProbe(page, "syncState"), (s) => s.status === "read-only", "the read-only session");

    for (const [cable, status] of [[A, "posato"], [C, "posato"]] as const) {
      await openCable(page, cable.code as string);
      const control = page.locator('[data-role="propose-status"]');
      await control.getByRole("button", { name: "Proponi modifica" }).click();
      await control.locator("select").selectOption(status);
      await control.locator('[data-role="propose-send"]').click();
      await control.locator('[data-role="propose-send"]').waitFor({ state: "detached" });
    }

    await openCable(page, B.code as string);
    await page.locator('[data-role="propose-repatch"]').click();
    const form = page.locator('[data-role="propose-repatch-form"]');
    await form.locator("select").first().selectOption("dev-mixer");
    const ports = await form.locator("select").nth(1).locator("option").evaluateAll((options) => options.map((option) => (option as HTMLOptionElement).value).filter(Boolean));
    expect(ports.length).toBeGreaterThan(0);
    await form.locator("select").nth(1).selectOption(ports[0]!);
    await form.locator('[data-role="propose-send"]').click();
    await form.waitFor({ state: "detached" });

    await page.locator('[data-view-id="rack"]').click();
    await page.locator('[data-role="rack-device-entry"][data-device-id="dev-mixer"] [data-role="arm-device"]').click();
    await page.locator('[data-role="rack-free-row"][data-unit="3"]').first().click();

    await openProposals(page);
    await until(() => panel(page).locator(".proposal-card").count(), (count) => count === 4, "four pending cards");
    expect(await panel(page).locator(".proposal-card", { hasText: "Proposta da te" }).count()).toBe(4);
    expect(await panel(page).locator("button").count()).toBe(0);
    expect(await panel(page).textContent()).toContain("in attesa di approvazione da un collaboratore o dal proprietario.");
    const open = await callSyncProbe(page, "openProject");
    expect(open?.connections).toHaveLength(10);
    expect((await cloudBundle()).project_bundle.devices.find((device) => device.id === "dev-mixer")?.rackId ?? null).toBeNull();
  });

  it("lets the editor approve, reject after the question, and approve the rest, the deleted cable's kept pending", async () => {
    const page = pages.editor;
    await openProposals(page);
    await until(() => panel(page).locator(".proposal-card").count(), (count) => count === 4, "the four proposals");
    const before = (await cloudBundle()).cloud_revision;

    await card(page, `Cavo ${A.code as string}:`).getByRole("button", { name: "Approva" }).click();
    await until(() => panel(page).locator(".proposal-card").count(), (count) => count === 3, "A approved");
    await page.locator('[data-view-id="cableList"]').click();
    // An editor's row holds its values in fields.
    const row = page.locator(`tr.cable-row:has(input[value="${A.code as string}"])`).first();
    await row.waitFor();
    const shown = [...(await row.locator("select").evaluateAll((fields) => fields.map((field) => (field as HTMLSelectElement).value))), (await row.textContent()) ?? ""];
    expect(shown.some((value) => value === "posato" || value.includes("Posato"))).toBe(true);

    await openProposals(page);
    await card(page, `Cavo ${B.code as string}:`).getByRole("button", { name: "Rifiuta" }).click();
    const dialog = page.locator('[data-role="confirm-dialog"]');
    expect(await dialog.textContent()).toContain(`Rifiutare la proposta "Cavo ${B.code as string}: destinazione`);
    await dialog.getByRole("button", { name: "Conferma" }).click();
    await until(() => panel(page).locator('[data-role="resolved-proposals"]').textContent(), (text) => (text ?? "").includes("Rifiutata"), "B rejected");

    await callSyncProbe(page, "removeConnection", C.id as string);
    await panel(page).getByRole("button", { name: "Approva tutte" }).click();
    await until(() => panel(page).locator('[data-role="proposals-message"]').textContent().catch(() => null), (text) => text === OBSOLETE, "the obsolete message");
    expect(await panel(page).locator(".proposal-card").count()).toBe(1);
    expect(await card(page, `Cavo ${C.code as string}:`).count()).toBe(1);
    await saveScreenshot(page, "proposals");

    // Approvals are ordinary edits: they reach the cloud with the next save.
    await until(() => cloudBundle(), (cloud) => cloud.cloud_revision > before && cloud.project_bundle.devices.some((device) => device.id === "dev-mixer" && device.rackId === "rack-prop"), "the cloud document", 30_000);
    const cloud = (await cloudBundle()).project_bundle;
    expect(cloud.connections.find((cable) => cable.id === A.id)?.installStatus).toBe("posato");
    expect(cloud.connections.find((cable) => cable.id === B.id)).toMatchObject({ toDeviceId: "dev-sw-b", toPortId: B.toPortId });
    expect(cloud.devices.find((device) => device.id === "dev-mixer")).toMatchObject({ rackId: "rack-prop", rackPosition: 3 });
  });

  it("shows the technician the resolutions", async () => {
    const page = pages.technician;
    await page.locator('[data-view-id="cableList"]').click();
    await openProposals(page);
    await until(() => panel(page).locator('[data-role="resolved-proposals"]').textContent().catch(() => ""), (text) => (text ?? "").includes("Approvata") && (text ?? "").includes("Rifiutata"), "the resolved list");
    expect(errors).toEqual([]);
  });
});
