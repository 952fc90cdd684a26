// Steps through the application frame that several browser tests take the way a user does.
import type { Browser, BrowserContext, BrowserContextOptions, Page } from "playwright-core";
import { PASSWORD, type User } from "../backend/tests/integration/harness";

export const dashboard = (page: Page) => page.locator('[data-role="dashboard"]');
export const signInForm = (page: Page) => page.locator('[data-form="signIn"]');

/** Signs in from the sign-in screen and waits for the dashboard. */
export async function signIn(page: Page, email: string): Promise<void> {
  const form = signInForm(page);
  await form.getByLabel("Email").fill(email);
  await form.getByLabel("Password", { exact: true }).fill(PASSWORD);
  await form.getByRole("button", { name: "Accedi" }).click();
  await dashboard(page).waitFor();
}

/** One user of a test with several: a browser context of their own, its page and its page errors. */
export interface Person {
  user: User;
  context: BrowserContext;
  page: Page;
  errors: string[];
}

/** Opens the site in a new context of the browser and signs the user in there. */
export async function signedInPerson(browser: Browser, site: { url: string }, user: User, options: BrowserContextOptions = {}): Promise<Person> {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, ...options });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(site.url);
  await signIn(page, user.email);
  return { user, context, page, errors };
}

/** "+ Nuovo progetto" on the projects page: names the project and creates it (it then opens). */
export async function createProjectFromDashboard(page: Page, name: string): Promise<void> {
  const projects = page.locator('[data-role="dashboard-nav"] [data-section="projects"]');
  if ((await page.locator('[data-role="projects-view"]').count()) === 0) await projects.click();
  await page.locator('[data-role="new-project"]').click();
  await page.getByLabel("Nome progetto...").fill(name);
  await page.getByRole("button", { name: "Crea", exact: true }).click();
}

/** Leaves the open project through the navigation: on a phone its way out is in the "Altro" sheet. */
export async function leaveProject(page: Page): Promise<void> {
  const more = page.locator('[data-role="phone-more"]');
  if (await more.isVisible()) await more.click();
  await page.locator('[data-role="nav-exit"]').click();
}
