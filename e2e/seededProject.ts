// Opens a project whose stored document holds a fixture: made from the dashboard, closed, written
// in the local projects database, and opened again.
import type { Page } from "playwright-core";
import { createProjectFromDashboard, dashboard, leaveProject } from "./frameSteps";

const workspace = (page: Page) => page.locator('[data-role="workspace"]');

/** Creates a project, closes it and writes the fixture into its stored document; answers its id. */
export async function seedProject(page: Page, name: string, fixture: Record<string, unknown>): Promise<string> {
  await createProjectFromDashboard(page, name);
  await workspace(page).waitFor();
  const projectId = (await workspace(page).getAttribute("data-project-id")) ?? "";
  await leaveProject(page);
  await dashboard(page).waitFor();
  await page.evaluate(
    async ({ id, data }) => {
      const db = await new Promise<IDBDatabase>((done, fail) => {
        const request = indexedDB.open("av-schematic-projects");
        request.onsuccess = () => done(request.result);
        request.onerror = () => fail(request.error!);
      });
      const tx = db.transaction("projectData", "readwrite");
      const store = tx.objectStore("projectData");
      const read = store.get(id);
      read.onsuccess = () => {
        const record = read.result as { id: string; data: Record<string, unknown> };
        record.data = { ...record.data, ...data };
        store.put(record);
      };
      await new Promise<void>((done, fail) => {
        tx.oncomplete = () => done();
        tx.onerror = () => fail(tx.error!);
      });
      db.close();
    },
    { id: projectId, data: fixture },
  );
  return projectId;
}

/** Creates a project, closes it, writes the fixture into its stored document and opens it again. */
export async function openSeededProject(page: Page, name: string, fixture: Record<string, unknown>): Promise<void> {
  await seedProject(page, name, fixture);
  await page.locator(".project-row", { hasText: name }).getByRole("button", { name }).click();
  await workspace(page).waitFor();
}

