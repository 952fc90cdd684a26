// The user library in Chromium against the backend stand-in (its test profile), as two devices of
// one account (contexts A and B, own storages): what A adds reaches B; A's edits made offline
// survive a reload and meet B's in a conflict that A settles from the sync panel; product photos
// are uploaded without their metadata, drawn upright, placed on, and shown on both devices, on B
// from its cache when the file service is out of reach. Signal types are made and changed in the
// sidebar's "Tipi Cavo"; a probe around the workspace (src/testing/LibraryProbeWorkspace.tsx)
// saves a custom device type as the quick form will and reads the library's state.
import { execFileSync } from "node:child_process";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newUser, server, type User } from "../backend/tests/integration/harness";
import { exifSegment, jpegBytes, jpegSegments, spliceAfterStart } from "../backend/tests/integration/testImages";
import type { LibraryProbeApi, ProbeLibraryState } from "../src/testing/libraryProbeApi";
import { createProjectFromDashboard, signIn } from "./frameSteps";
import { launchBrowser, modulesReplaced, saveScreenshot, serveForTestBackend, type StaticServer } from "./harness";

type Probe = LibraryProbeApi;

function call<K extends keyof Probe>(page: Page, name: K, ...args: Parameters<Probe[K]>): Promise<Awaited<ReturnType<Probe[K]>>> {
  return page.evaluate(
    ([fn, given]) => (window as unknown as { __zuntaLibraryProbe: Record<string, (...a: unknown[]) => unknown> }).__zuntaLibraryProbe[fn]!(...given),
    [name, args] as [string, unknown[]],
  ) as Promise<Awaited<ReturnType<Probe[K]>>>;
}

async function until<T>(read: () => Promise<T>, accept: (value: T) => boolean, what: string, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await read().catch(() => undefined as T);
    if (value !== undefined && accept(value)) return value;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeoutMs} ms; last ${JSON.stringify(value)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const state = (page: Page) => call(page, "state");
const settled = (page: Page, what: string) => until(() => state(page), (s) => s.pending === 0 && s.conflicts === 0 && s.lastError === null && s.lastSyncAt !== null, what);
const signal = (s: ProbeLibraryState, id: string) => s.signalTypes.find((t) => t.id === id);

interface Device {
  context: BrowserContext;
  page: Page;
  errors: string[];
}

const PROJECT = "Libreria condivisa";

async function openDevice(browser: Browser, site: StaticServer, user: User, project: string): Promise<Device> {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(site.url);
  await signIn(page, user.email);
  await createProjectFromDashboard(page, project);
  await page.locator('[data-role="workspace"]').waitFor();
  return { context, page, errors };
}

/** The schematic's sidebar on one of its tabs. */
async function sidebarTab(page: Page, tab: "library" | "cableTypes") {
  const sidebar = page.locator('[data-role="sidebar"]');
  if (!(await sidebar.count())) await page.locator('[data-view-id="schematic"]').click();
  await sidebar.locator(`[data-tab-id="${tab}"]`).click();
  return sidebar;
}

/** A new signal type from "Tipi Cavo"; answers its id. */
async function createSignalType(page: Page, name: string): Promise<string> {
  const sidebar = await sidebarTab(page, "cableTypes");
  await sidebar.getByLabel("Nome nuovo tipo (es. HDBaseT)").fill(name);
  await sidebar.getByRole("button", { name: "+ Aggiungi" }).click();
  const made = await until(() => state(page), (s) => s.signalTypes.some((t) => t.label === name), `the signal type ${name}`);
  return made.signalTypes.find((t) => t.label === name)!.id;
}

/** The name field of a signal type's card in "Tipi Cavo". */
async function signalName(page: Page, id: string) {
  const sidebar = await sidebarTab(page, "cableTypes");
  return sidebar.locator(`[data-signal-type="${id}"] input[title="Nome del tipo di segnale"]`);
}

/** Back to the dashboard and into the project again: the library scope is set anew and synced. */
async function reopen(device: Device, project: string): Promise<void> {
  const { page } = device;
  if (await page.locator('[data-role="workspace"]').count()) {
    await page.locator('[data-role="nav-exit"]').click();
    await page.locator('[data-role="dashboard"]').waitFor();
  }
  await page.locator(".project-row", { hasText: project }).getByRole("button", { name: project }).click();
  await page.locator('[data-role="workspace"]').waitFor();
}

const origin = (url: string) => new URL(url).origin;
const routeTo = (base: string) => (url: URL) => url.origin === origin(base);

describe("the user library on two devices of one account", () => {
  let site: StaticServer;
  let browser: Browser;
  let user: User;
  let a: Device;
  let b: Device;
  let dante = "";
  let second = "";

  beforeAll(async () => {
    user = await newUser("library-e2e");
    site = await serveForTestBackend(server, [modulesReplaced({ "src/App/Workspace.tsx": "src/testing/LibraryProbeWorkspace.tsx" })]);
    browser = await launchBrowser();
    a = await openDevice(browser, site, user, `${PROJECT} A`);
    await settled(a.page, "A's library synced at opening");
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  it("brings a new signal type, a recoloured built-in and a custom device type made on A to B", async () => {
    dante = await createSignalType(a.page, "Dante AES67");
    await a.page.locator('[data-signal-type="lan"] input[type="color"]').fill("#ff00aa");
    expect(await call(a.page, "saveCustomType", { id: "custom-e2e-matrix", name: "Matrice 4x4", category: "Video", ports: [{ id: "in1", label: "IN 1", type: "video", side: "left", offset: 0.5 }] })).toBe(true);
    await settled(a.page, "A's three entries stored");

    b = await openDevice(browser, site, user, `${PROJECT} B`);
    const onB = await until(() => state(b.page), (s) => s.customTypes.some((t) => t.id === "custom-e2e-matrix") && signal(s, dante) !== undefined && signal(s, "lan")?.color === "#ff00aa", "B's copy of A's library");
    expect(signal(onB, dante)?.label).toBe("Dante AES67");
    expect(onB.scope).toBe(`acct:${user.id}`);
    // B's sidebar shows all three.
    expect(await (await signalName(b.page, dante)).inputValue()).toBe("Dante AES67");
    expect(await b.page.locator('[data-signal-type="lan"] input[type="color"]').inputValue()).toBe("#ff00aa");
    const library = await sidebarTab(b.page, "library");
    await library.getByLabel("Cerca dispositivo...").fill("Matrice 4x4");
    await library.locator('[data-library-type="custom-e2e-matrix"]').waitFor();
  });

  it("keeps A's offline edits across a reload and settles their conflict with B's from the panel", async () => {
    const backend = routeTo(server.apiUrl);
    await a.context.route(backend, (route) => route.abort("internetdisconnected"));
    second = await createSignalType(a.page, "Linea 2");
    await a.page.reload();
    await a.page.locator('[data-role="dashboard"]').waitFor();
    await reopen(a, `${PROJECT} A`);
    expect(await (await signalName(a.page, second)).inputValue()).toBe("Linea 2");
    await (await signalName(a.page, dante)).fill("Dante A");

    await (await signalName(b.page, dante)).fill("Dante B");
    await settled(b.page, "B's rename stored");

    // Back online: the browser's online event starts A's sync, which meets B's rename.
    await a.context.unroute(backend);
    await a.context.setOffline(true);
    await a.context.setOffline(false);
    const panel = a.page.locator('[data-role="library-sync-panel"]');
    await expect.poll(() => panel.locator("button.library-sync-toggle").textContent(), { timeout: 20_000 }).toBe("Libreria dispositivi: 1 elemento richiede una scelta");
    await panel.locator("button.library-sync-toggle").click();
    const row = panel.locator(`[data-section="conflicts"] li[data-row="port_type_override/${dante}"]`);
    await expect.poll(() => row.textContent()).toContain("Modificato qui e, in modo diverso, nel cloud.");
    await saveScreenshot(a.page, "library-sync");
    await row.getByRole("button", { name: "Tieni la mia" }).click();
    await settled(a.page, "A's choice stored");
    expect(await panel.count()).toBe(0);

    await reopen(b, `${PROJECT} B`);
    const onB = await until(() => state(b.page), (s) => signal(s, dante)?.label === "Dante A" && signal(s, second) !== undefined, "A's name and A's second type on B");
    expect(signal(onB, second)?.label).toBe("Linea 2");
    expect(await (await signalName(b.page, dante)).inputValue()).toBe("Dante A");
  });

  it("uploads photos without their metadata, upright, with the rear ports placed, shown on both devices", async () => {
    const typeId = "custom-e2e-photo";
    const seeded = await user.client.from("device_library_entries").insert({
      scope_key: `acct:${user.id}`,
      entry_kind: "custom_device",
      entry_id: typeId,
      created_by: user.id,
      data: { id: typeId, name: "Amplificatore 2 canali", category: "Audio", ports: [{ id: "out-a", label: "OUT A", type: "speaker", side: "right", offset: 0.3 }, { id: "out-b", label: "OUT B", type: "speaker", side: "right", offset: 0.7 }] },
    });
    expect(seeded.error).toBeNull();
    await call(a.page, "sync");
    await until(() => state(a.page), (s) => s.customTypes.some((t) => t.id === typeId), "the seeded type on A");

    const front = jpegBytes(240, 180, "gradient:yellow-green");
    const frontWithGps = spliceAfterStart(front, exifSegment({ orientation: 1, gpsLatitude: [45, 27, 50] }));
    // Stored 160 wide and 100 high; the camera says to turn it a quarter to the right to show it.
    const rear = jpegBytes(160, 100, "gradient:red-blue");
    const rearTurned = spliceAfterStart(rear, exifSegment({ orientation: 6 }));

    const card = async (page: Page) => {
      const library = await sidebarTab(page, "library");
      await library.getByLabel("Cerca dispositivo...").fill("Amplificatore 2 canali");
      return library.locator(`[data-library-type="${typeId}"]`);
    };
    await (await card(a.page)).click();
    // A type without photos shows its photos section closed.
    await a.page.locator('[data-role="type-section-photos"] .type-editor-section-title').click();
    const section = a.page.locator('[data-testid="device-type-images"]');
    await section.waitFor();
    await a.page.setInputFiles('[data-testid="library-image-input-front"]', { name: "fronte.jpg", mimeType: "image/jpeg", buffer: frontWithGps });
    await section.locator('[data-slot="front"] [data-testid="library-image-preview"] img').waitFor();
    await a.page.setInputFiles('[data-testid="library-image-input-rear"]', { name: "retro.jpg", mimeType: "image/jpeg", buffer: rearTurned });
    const preview = section.locator('[data-slot="rear"] [data-testid="library-image-preview"]');
    await preview.locator("img").waitFor();
    const box = (await preview.boundingBox())!;
    // Upright the photo is 100 wide and 160 high.
    expect(box.width / box.height).toBeCloseTo(100 / 160, 1);
    await preview.click({ position: { x: box.width * 0.25, y: box.height * 0.2 } });
    await preview.click({ position: { x: box.width * 0.75, y: box.height * 0.8 } });
    await expect.poll(() => preview.locator(".library-image-marker").count()).toBe(2);
    await expect.poll(() => section.textContent()).toContain("Porte posizionate: 2 di 2");
    await settled(a.page, "A's photos stored");

    const stored = await user.client.from("device_library_entries").select("data").eq("scope_key", `acct:${user.id}`).eq("entry_id", typeId).single();
    const images = (stored.data as { data: { images: { front: { assetId: string }; rear: { assetId: string; mapAspect: number; ports: { portId: string; x: number; y: number }[] } } } }).data.images;
    expect(images.rear.mapAspect).toBeCloseTo(0.625, 5);
    expect(images.rear.ports.map((p) => [p.portId, p.x, p.y])).toEqual([
      ["out-a", expect.closeTo(0.25, 1), expect.closeTo(0.2, 1)],
      ["out-b", expect.closeTo(0.75, 1), expect.closeTo(0.8, 1)],
    ]);

    const download = async (assetId: string) => {
      const res = await fetch(`${server.fileUrl}/library-image-download`, { method: "POST", headers: { "content-type": "application/json", authorization: `Bearer ${user.accessToken}` }, body: JSON.stringify({ assetId }) });
      expect(res.status).toBe(200);
      return Buffer.from(await res.arrayBuffer());
    };
    // The front is the camera's file without its Exif block, and nothing else changed.
    expect((await download(images.front.assetId)).equals(front)).toBe(true);
    // The rear was drawn upright: 100 wide, 160 high, red (the top of the stored picture) on the right.
    const storedRear = await download(images.rear.assetId);
    expect(jpegSegments(storedRear).some(([marker]) => marker === 0xe1)).toBe(false);
    const frame = jpegSegments(storedRear).find(([marker]) => marker >= 0xc0 && marker <= 0xc2)![1];
    expect([(frame[7]! << 8) | frame[8]!, (frame[5]! << 8) | frame[6]!]).toEqual([100, 160]);
    const [left, right] = execFileSync("/usr/bin/convert", ["jpg:-", "-format", "%[pixel:p{5,80}] %[pixel:p{94,80}]", "info:"], { input: storedRear })
      .toString()
      .split(" ")
      .map((colour) => colour.match(/\d+/g)!.map(Number));
    expect(left![2]).toBeGreaterThan(left![0]!);
    expect(right![0]).toBeGreaterThan(right![2]!);

    const thumbnail = async (page: Page) => (await card(page)).locator('img[data-role="library-thumbnail"]');
    await (await thumbnail(a.page)).waitFor();
    await saveScreenshot(a.page, "library-images");

    await call(b.page, "sync");
    await (await thumbnail(b.page)).waitFor();
    // B again, with the file service out of reach: the photo comes from B's cache.
    await b.context.route(routeTo(server.fileUrl), (route) => route.abort("internetdisconnected"));
    await b.page.reload();
    await b.page.locator('[data-role="dashboard"]').waitFor();
    await reopen(b, `${PROJECT} B`);
    const cached = await thumbnail(b.page);
    await cached.waitFor();
    expect(await cached.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(240);

    expect(a.errors).toEqual([]);
    expect(b.errors).toEqual([]);
  });
});
