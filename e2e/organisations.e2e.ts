// Organisations, members, clients and brand logos in Chromium against the backend stand-in that
// the test command starts: A creates an organisation and adds B, sets a logo and the standards,
// creates a client with a logo, assigns it to a linked cloud project from the overview's card,
// archives it, and shares the project with B from the access card. The page is built for the test
// profile with the sync probe around the workspace (src/testing/SyncProbeWorkspace.tsx), which
// links local copies to cloud projects as the dashboard's download will.
import { deflateSync } from "node:zlib";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createProject, newUser, server, type User } from "../backend/tests/integration/harness";
import { type Person, signedInPerson } from "./frameSteps";
import { launchBrowser, saveScreenshot, type StaticServer } from "./harness";
import { callSyncProbe, serveSyncProbe } from "./syncProbe";

async function until<T>(read: () => Promise<T>, accept: (value: T) => boolean, what: string, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (accept(value)) return value;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeoutMs} ms; last ${JSON.stringify(value)}`);
    await new Promise((r) => setTimeout(r, 150));
  }
}

// A real PNG (a 24×24 square in two colours), so that the page can show it.
function squarePng(): Buffer {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes: Buffer) => {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff]! ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const out = Buffer.alloc(data.length + 12);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), data.length + 8);
    return out;
  };
  const size = 24;
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.concat(
    Array.from({ length: size }, (_, y) =>
      Buffer.from([0, ...Array.from({ length: size }, (_, x) => ((x < size / 2) !== (y < size / 2) ? [20, 90, 200] : [240, 160, 20])).flat()]),
    ),
  );
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header), chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}

const organisationPage = (page: Page) => page.locator('[data-role="organization-page"]');
const memberRow = (page: Page, user: User) => organisationPage(page).locator(`[data-role="organization-members"] li[data-user-id="${user.id}"]`);

async function openOrganisation(page: Page, name: string): Promise<void> {
  await page.locator('[data-role="open-organizations"]').click();
  await page.locator('[data-role="organizations-view"]').getByRole("button", { name, exact: true }).click();
  await organisationPage(page).waitFor();
}

async function openClients(page: Page, organisation: string): Promise<void> {
  await page.locator('[data-role="open-clients"]').click();
  await page.locator('[data-role="clients-view"]').getByRole("button", { name: organisation, exact: true }).click();
  await page.getByRole("heading", { name: `Clienti — ${organisation}` }).waitFor();
}

async function uploadLogo(page: Page, scope: ReturnType<Page["locator"]>, png: Buffer): Promise<void> {
  const chooser = page.waitForEvent("filechooser");
  await scope.locator('[data-role="upload-logo"]').click();
  await (await chooser).setFiles({ name: "logo.png", mimeType: "image/png", buffer: png });
  await scope.locator('[data-role="brand-logo"][data-status="ready"] img').waitFor();
}

/** Opens the local copy linked to a cloud project (seeded by the probe) from the projects list. */
async function openLinkedCopy(person: Person, site: StaticServer, cloudProjectId: string, name: string): Promise<string> {
  const localId = await callSyncProbe(person.page, "seedLinkedProject", cloudProjectId);
  await person.page.goto(site.url);
  await person.page.locator(".project-row", { hasText: name }).getByRole("button", { name }).click();
  await person.page.locator('[data-role="workspace"]').waitFor();
  await until(() => callSyncProbe(person.page, "syncState"), (s) => s.status === "synced", "the sync session");
  return localId;
}

async function closeProject(page: Page): Promise<void> {
  await page.getByRole("button", { name: "Progetti", exact: true }).click();
  await page.locator('[data-role="dashboard"]').waitFor();
}

describe("organisations, members, clients and logos", () => {
  let site: StaticServer;
  let browser: Browser;
  let a: Person;
  let b: Person;
  const png = squarePng();
  const stamp = Date.now().toString(36);
  const organisation = `Studio ${stamp}`;
  let organizationId = "";
  let clientId = "";

  beforeAll(async () => {
    const [userA, userB] = await Promise.all([newUser("orgs-a"), newUser("orgs-b")]);
    site = await serveSyncProbe();
    browser = await launchBrowser();
    [a, b] = await Promise.all([signedInPerson(browser, site, userA, { viewport: { width: 1280, height: 900 } }), signedInPerson(browser, site, userB, { viewport: { width: 1280, height: 900 } })]);
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  it("A creates an organisation and adds B as a member, then as an administrator; A's own demotion is refused; B sees the role", async () => {
    await a.page.locator('[data-role="open-organizations"]').click();
    await a.page.getByRole("button", { name: "+ Nuova organizzazione" }).click();
    await a.page.getByPlaceholder("Nome organizzazione...").fill(organisation);
    await a.page.getByPlaceholder("Nome organizzazione...").press("Enter");
    await a.page.locator('[data-role="organizations-view"] li', { hasText: organisation }).getByText("0 progetti").waitFor();
    await openOrganisation(a.page, organisation);
    organizationId = (await organisationPage(a.page).getAttribute("data-organization-id"))!;
    await expect.poll(() => organisationPage(a.page).locator('[data-role="my-role"]').textContent()).toBe("Proprietario");

    const add = organisationPage(a.page).locator('[data-role="add-organization-member"]');
    expect(await add.getByLabel("Ruolo del nuovo membro").inputValue()).toBe("member");
    await add.getByLabel("Email del nuovo membro").fill(` ${b.user.email.toUpperCase()} `);
    await add.getByLabel("Email del nuovo membro").press("Enter");
    await expect.poll(() => memberRow(a.page, b.user).locator("select").inputValue()).toBe("member");
    await memberRow(a.page, b.user).locator("select").selectOption({ label: "Amministratore" });
    await expect.poll(async () => (await a.user.client.from("organization_members").select("role").eq("user_id", b.user.id).single()).data?.role).toBe("admin");

    await memberRow(a.page, a.user).locator("select").selectOption({ label: "Membro" });
    await organisationPage(a.page).getByText("Modifica ruolo non riuscita — deve sempre restare almeno un owner.").waitFor();
    await expect.poll(() => memberRow(a.page, a.user).locator("select").inputValue()).toBe("owner");

    await openOrganisation(b.page, organisation);
    await expect.poll(() => organisationPage(b.page).locator('[data-role="my-role"]').textContent()).toBe("Amministratore");
    await organisationPage(b.page).locator('[data-role="organization-profile"]').getByRole("button", { name: "Modifica" }).waitFor();
    expect(await memberRow(b.page, a.user).locator("select").inputValue()).toBe("owner");
  });

  it("A sets a PNG logo on the profile; a block size of 20,000 is gone after a reload", async () => {
    const profile = organisationPage(a.page).locator('[data-role="organization-profile"]');
    await profile.getByRole("button", { name: "Modifica" }).click();
    await uploadLogo(a.page, profile, png);
    await profile.getByRole("textbox", { name: "Città" }).fill("Bologna");
    await profile.getByRole("button", { name: "Salva", exact: true }).click();
    await profile.getByRole("button", { name: "Modifica" }).waitFor();
    await profile.locator('[data-role="brand-logo"][data-status="ready"] img').waitFor();
    await profile.getByText("Bologna").waitFor();

    const standards = organisationPage(a.page).locator('[data-role="organization-standards"]');
    await standards.locator('[data-key="tricicloBlockSize"]').fill("20000");
    await standards.getByLabel("Cartiglio: redatto da").fill("Ufficio tecnico");
    await standards.locator('[data-role="save-standards"]').click();
    await standards.getByText("Standard salvati: valgono per i progetti creati da ora in poi.").waitFor();

    await a.page.reload();
    await a.page.locator('[data-role="dashboard"]').waitFor();
    await openOrganisation(a.page, organisation);
    const reloaded = organisationPage(a.page).locator('[data-role="organization-standards"]');
    await expect.poll(() => reloaded.getByLabel("Cartiglio: redatto da").inputValue()).toBe("Ufficio tecnico");
    expect(await reloaded.locator('[data-key="tricicloBlockSize"]').inputValue()).toBe("");
    await organisationPage(a.page).locator('[data-role="organization-profile"] [data-role="brand-logo"][data-status="ready"]').waitFor();
    await saveScreenshot(a.page, "organisation");
  });

  it("A creates a client with a logo; offline from the file service A still sees it, B does not", async () => {
    await openClients(a.page, organisation);
    await a.page.getByRole("button", { name: "+ Nuovo cliente" }).click();
    const form = a.page.locator('[data-role="client-form"]');
    expect(await form.getByRole("button", { name: "Salva", exact: true }).isDisabled()).toBe(true);
    await form.getByRole("textbox", { name: "Nome cliente *" }).fill("   ");
    expect(await form.getByRole("button", { name: "Salva", exact: true }).isDisabled()).toBe(true);
    await uploadLogo(a.page, form, png);
    await form.getByRole("textbox", { name: "Nome cliente *" }).fill("Cliente Uno");
    await form.getByRole("textbox", { name: "Città" }).fill("Modena");
    await form.getByRole("button", { name: "Salva", exact: true }).click();
    const row = a.page.locator('[data-role="active-clients"] li', { hasText: "Cliente Uno" });
    await row.getByText("0 progetti").waitFor();
    clientId = (await row.getAttribute("data-client-id"))!;

    const fileService = new URL(server.fileUrl).origin;
    for (const person of [a, b]) await person.context.route((url) => url.origin === fileService, (route) => route.abort());
    await row.getByRole("button", { name: "Cliente Uno" }).click();
    await a.page.locator('[data-role="client-page"] [data-role="brand-logo"][data-status="ready"] img').waitFor();
    await openClients(b.page, organisation);
    await b.page.getByRole("button", { name: "Cliente Uno" }).click();
    const bLogo = b.page.locator('[data-role="client-page"] [data-role="brand-logo"]');
    await bLogo.locator("text=Non disponibile offline").waitFor();
    expect(await bLogo.getAttribute("data-status")).toBe("unavailable");
    for (const person of [a, b]) await person.context.unrouteAll();
  });

  it("A assigns the client from a linked project's card, archives it, and it stays there only", async () => {
    const name = `Progetto ${stamp}`;
    const project = await createProject(a.user, { name, organization_id: organizationId, project_bundle: { devices: [{ id: "dev-1-e2e00", typeId: "switch-24p", label: "SW-01", x: 100, y: 80 }] } });
    const localId = await openLinkedCopy(a, site, project.id, name);
    const card = a.page.locator('[data-role="client-card"]');
    const choice = card.getByLabel("Cliente del progetto");
    await expect.poll(() => choice.isEnabled()).toBe(true);
    await choice.selectOption({ label: "Cliente Uno" });
    await expect.poll(async () => (await a.user.client.from("projects").select("client_id").eq("id", project.id).single()).data?.client_id).toBe(clientId);
    await until(() => callSyncProbe(a.page, "storedMeta", localId), (meta) => (meta as { cloudClientId?: string } | undefined)?.cloudClientId === clientId, "the stored client");

    const revision = (await callSyncProbe(a.page, "syncState")).cloudRevision!;
    await callSyncProbe(a.page, "renameDevice", "dev-1-e2e00", "SW-02");
    await until(() => callSyncProbe(a.page, "syncState"), (s) => s.status === "synced" && s.cloudRevision === revision + 1, "A's edit synced");
    expect(((await callSyncProbe(a.page, "storedMeta", localId)) as { cloudClientId?: string }).cloudClientId).toBe(clientId);

    await closeProject(a.page);
    await openClients(a.page, organisation);
    await a.page.getByRole("button", { name: "Cliente Uno" }).click();
    await a.page.locator('[data-role="client-projects"]').getByText(name).waitFor();
    await a.page.getByRole("button", { name: "Archivia" }).click();
    await a.page.locator('[data-role="confirm-dialog"]').getByRole("button", { name: "Conferma" }).click();
    await a.page.getByRole("button", { name: "Riattiva" }).waitFor();
    await a.page.getByRole("button", { name: "← Clienti" }).click();
    await a.page.locator('[data-role="archived-clients"] li', { hasText: "Cliente Uno" }).waitFor();
    expect(await a.page.locator('[data-role="active-clients"] li', { hasText: "Cliente Uno" }).count()).toBe(0);

    await a.page.locator('[data-role="dashboard"] [data-role="open-projects"]').click();
    await a.page.locator(".project-row", { hasText: name }).getByRole("button", { name }).click();
    await expect.poll(() => a.page.locator('[data-role="client-card"] select option:checked').textContent()).toBe("Cliente Uno (archiviato)");
    await closeProject(a.page);

    const otherName = `Altro ${stamp}`;
    const other = await createProject(a.user, { name: otherName, organization_id: organizationId });
    await openLinkedCopy(a, site, other.id, otherName);
    const otherChoice = a.page.locator('[data-role="client-card"]').getByLabel("Cliente del progetto");
    await expect.poll(() => otherChoice.isEnabled()).toBe(true);
    expect(await otherChoice.locator("option").allTextContents()).toEqual(["Non assegnato"]);
    await closeProject(a.page);
  });

  it("A shares the project with B as technician from the access card; closing records one access event", async () => {
    const name = `Progetto ${stamp}`;
    await a.page.locator(".project-row", { hasText: name }).getByRole("button", { name }).click();
    await until(() => callSyncProbe(a.page, "syncState"), (s) => s.status === "synced", "the sync session");
    const access = a.page.locator('[data-role="collaborators"]');
    await access.getByText("Nessun membro aggiunto oltre al proprietario e agli amministratori dell’organizzazione.").waitFor();
    await access.getByRole("button", { name: "Gestisci accesso…" }).click();
    const dialog = a.page.locator('[data-role="project-sharing"]');
    await dialog.getByLabel("Membro da aggiungere").selectOption({ label: b.user.email });
    await dialog.getByLabel("Ruolo", { exact: true }).selectOption({ label: "Tecnico" });
    await dialog.getByRole("button", { name: "Aggiungi" }).click();
    await dialog.getByText("Tutti i membri dell'organizzazione hanno già accesso.").waitFor();
    await dialog.getByRole("button", { name: "Chiudi" }).click();
    await access.getByText(`${b.user.email} · Tecnico`).waitFor();
    await saveScreenshot(a.page, "project-access");

    // The audit tab is still to come: the event is read from the synced cloud copy.
    const projectId = (await a.page.locator('[data-role="workspace"]').getAttribute("data-project-id"))!;
    const cloudId = ((await callSyncProbe(a.page, "storedMeta", projectId)) as { cloudProjectId?: string }).cloudProjectId!;
    const events = await until(
      async () => {
        const { data } = await a.user.client.from("projects").select("project_bundle").eq("id", cloudId).single();
        const audit = ((data?.project_bundle as { auditEvents?: { type: string; summary: string; meta: unknown; target: unknown }[] }).auditEvents ?? []);
        return audit.filter((event) => event.type === "collaborator_role_changed");
      },
      (found) => found.length > 0,
      "the access event in the cloud copy",
    );
    expect(events).toEqual([
      expect.objectContaining({
        summary: `Accesso concesso a ${b.user.email}: Tecnico`,
        meta: { before: null, after: "technician" },
        target: expect.objectContaining({ type: "member", id: b.user.id, label: b.user.email }),
      }),
    ]);
    for (const person of [a, b]) expect(person.errors).toEqual([]);
  });
});
