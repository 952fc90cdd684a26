// The set-up most workspace browser tests start from: the workspace's probe build served against
// the backend stand-in, and a new user signed in on a fresh page.
import type { BrowserContext, BrowserContextOptions, Page } from "playwright-core";
import { newUser, server } from "../backend/tests/integration/harness";
import { signIn, signInForm } from "./frameSteps";
import { launchBrowser, modulesReplaced, serveForTestBackend, type StaticServer } from "./harness";

export interface SignedInProbe {
  site: StaticServer;
  context: BrowserContext;
  page: Page;
  email: string;
}

/** Page errors land in `errors`; `clipboard` lets the page read and write the clipboard; `guides` leaves the first-use guides on. */
export async function signedInProbe(user: string, errors: string[], options: { context?: BrowserContextOptions; clipboard?: boolean; guides?: boolean } = {}): Promise<SignedInProbe> {
  const site = await serveForTestBackend(server, [modulesReplaced({ "src/App/App.tsx": "src/testing/FrameProbeApp.tsx" })]);
  const { email } = await newUser(user);
  const browser = await launchBrowser({ guides: options.guides ?? false });
  const context = await browser.newContext(options.context);
  if (options.clipboard) await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(site.url).origin });
  const page = await context.newPage();
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(site.url);
  await signInForm(page).waitFor();
  await signIn(page, email);
  return { site, context, page, email };
}
