// The project provider and local saving in Chromium, on a build of the real page whose App is a
// harness (src/testing/ProjectProbeApp.tsx) that signs in a local owner and opens that owner's
// project: edits survive a reload, stay with their account, and the desktop build publishes the
// open editor to agent access.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openPage, serveAppReplacedBy, useBrowser } from "./harness";

interface ProbeWindow {
  __zuntaProjectProbe: {
    editorRegistry: { current(): { providerId: string; canEdit(): boolean; dispatch(action: unknown): { devices: { id: string; label: string }[] } } | null };
    committedProject: { read(): { projectId: string; generation: number; providerId: string; state: { devices: unknown[] } } | null };
    currentHydration(): { projectId: string | null; generation: number; providerId: string | null };
  };
}

const text = (page: Page, id: string) => page.getByTestId(id).textContent();
const saveState = async (page: Page) => JSON.parse((await text(page, "save-state")) ?? "null") as Record<string, unknown>;

async function opened(page: Page): Promise<void> {
  await page.getByTestId("devices").waitFor({ state: "attached" });
}

async function savedAfterEdits(page: Page): Promise<void> {
  await expect.poll(() => saveState(page)).toMatchObject({ unsaved: false, saving: false, failed: false, error: null });
}

describe("the project provider in the browser", () => {
  const session = useBrowser(() => serveAppReplacedBy("src/testing/ProjectProbeApp.tsx"));

  it("keeps an edit of the reducer and of a catalog store across a reload, for its account only", async () => {
    const context = await session.browser.newContext();
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(session.server.url);
    await opened(page);
    expect(await text(page, "devices")).toBe("");

    await page.getByTestId("add-device").click();
    await page.getByTestId("add-zone").click();
    const label = await text(page, "devices");
    expect(label).not.toBe("");
    await savedAfterEdits(page);

    await page.reload();
    await opened(page);
    expect(await text(page, "devices")).toBe(label);
    expect(await text(page, "zones")).toBe("Zona 1");

    // Another account signed in on the same browser opens a project of its own.
    await page.goto(`${session.server.url}?owner=user-other`);
    await opened(page);
    expect(await text(page, "devices")).toBe("");
    expect(await text(page, "zones")).toBe("");
    expect(errors).toEqual([]);
    await context.close();
  });

  it("publishes the open editor and its committed state in the desktop build, and saves what the handle dispatches", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url, {
      prepare: async (p) => {
        await p.addInitScript(() => {
          Object.defineProperty(window, "__ZUNTA_DESKTOP__", { value: Object.freeze({ ipc: "http://ipc.localhost/" }) });
        });
        await p.route("http://ipc.localhost/**", (route) => route.fulfill({ status: 200, contentType: "application/json", body: "null" }));
      },
    });
    await opened(page);
    await page.getByTestId("add-device").click();
    await savedAfterEdits(page);

    const published = await page.evaluate(() => {
      const probe = (window as unknown as ProbeWindow).__zuntaProjectProbe;
      const hydration = probe.currentHydration();
      const handle = probe.editorRegistry.current();
      const committed = probe.committedProject.read();
      return {
        handleIsProviders: handle !== null && handle.providerId === hydration.providerId,
        canEdit: handle?.canEdit(),
        committed: committed && { ...committed, state: committed.state.devices.length },
        hydration,
      };
    });
    expect(published).toEqual({
      handleIsProviders: true,
      canEdit: true,
      committed: { projectId: published.hydration.projectId, generation: published.hydration.generation, providerId: published.hydration.providerId, state: 1 },
      hydration: expect.objectContaining({ projectId: expect.stringMatching(/^proj-/) }),
    });

    // The handle dispatches synchronously: the answer and the rendered page both show the edit.
    const dispatched = await page.evaluate(() => {
      const handle = (window as unknown as ProbeWindow).__zuntaProjectProbe.editorRegistry.current()!;
      const before = handle.dispatch({ type: "SELECT", selection: null });
      const after = handle.dispatch({ type: "RENAME_DEVICE", id: before.devices[0]!.id, label: "Dal agente" });
      return { answered: after.devices[0]!.label, rendered: document.querySelector('[data-testid="devices"]')?.textContent };
    });
    expect(dispatched).toEqual({ answered: "Dal agente", rendered: "Dal agente" });
    await savedAfterEdits(page);
    await page.reload();
    await opened(page);
    expect(await text(page, "devices")).toBe("Dal agente");
    expect(errors).toEqual([]);
    await page.close();
  });
});
