// Drives the built web application in Debian's Chromium: a static server for dist/ (answering
// unknown routes with index.html, as the desktop shell does), builds of test pages, and a headless
// browser.
import { createReadStream, existsSync, readFileSync, statSync } from "node:fs";
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type JSHandle, type Locator, type Page } from "playwright-core";
import { build, type InlineConfig, type Plugin } from "vite";
import { modulesReplaced } from "./modulesReplaced";
import { afterAll, beforeAll } from "vitest";
import { parseSettings, settingsPath } from "../vite.config";

export { modulesReplaced };
export const rootDir = fileURLToPath(new URL("..", import.meta.url));
export const distDir = resolve(rootDir, "dist");

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
  ".ttf": "font/ttf",
  ".txt": "text/plain; charset=utf-8",
};

export interface StaticServer {
  url: string;
  close(): Promise<void>;
}

export async function serveDist(root = distDir): Promise<StaticServer> {
  if (!existsSync(join(root, "index.html"))) throw new Error(`${root} holds no build; run npm run build`);
  const server: Server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? "/", "http://localhost").pathname);
    let file = normalize(join(root, path));
    // Never outside the build folder; unknown routes are the application itself.
    if (!file.startsWith(root + sep) || !existsSync(file) || !statSync(file).isFile()) file = join(root, "index.html");
    response.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise<void>((done) => server.close(() => done())),
  };
}

// Browser tests not about the first-use guides run with them off, so no guide covers what they
// click; a page that already stored its own choice keeps it.
const GUIDES_OFF = `try {
  if (localStorage.getItem("zunta-help-guides") === null) localStorage.setItem("zunta-help-guides", JSON.stringify({ v: 1, enabled: false, dismissed: [] }));
} catch {}`;

export interface LaunchOptions {
  /** Leaves the first-use guides on (the guides' own tests). */
  guides?: boolean;
}

export async function launchBrowser(options: LaunchOptions = {}): Promise<Browser> {
  const browser = await launchChromium();
  if (options.guides) return browser;
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (...args: Parameters<Browser["newContext"]>) => {
    const context = await newContext(...args);
    await context.addInitScript(GUIDES_OFF);
    return context;
  };
  // A page of its own context, as Playwright's newPage makes it, with the same script.
  browser.newPage = async (...args: Parameters<Browser["newPage"]>) => {
    const context = await browser.newContext(...args);
    const page = await context.newPage();
    page.on("close", () => void context.close().catch(() => undefined));
    return page;
  };
  return browser;
}

function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.ZUNTA_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

export interface OpenOptions {
  /** Runs before the page is loaded: routes, init scripts. */
  prepare?: (page: Page) => Promise<void>;
  /**
   * "quiet" (the default) answers the build's backend address as a backend without published
   * terms, so a page that meets the sign-in screen reaches no server; "live" lets the page talk to
   * whatever its build points at.
   */
  backend?: "quiet" | "live";
}

/** The build settings the pages under test were built with (dist/ and the probe builds). */
export const buildSettings = parseSettings(readFileSync(settingsPath(), "utf8"), settingsPath());

// Every call to the backend's origin answers an empty list: no terms published, nothing stored.
async function quietBackend(page: Page): Promise<void> {
  const origin = new URL(buildSettings.backendUrl).origin;
  await page.route(
    (url) => url.origin === origin,
    (route) => {
      const headers = {
        "Access-Control-Allow-Origin": "*",
        "Access-Control-Allow-Headers": route.request().headers()["access-control-request-headers"] ?? "*",
        "Access-Control-Allow-Methods": "GET,POST,PATCH,DELETE,OPTIONS",
      };
      if (route.request().method() === "OPTIONS") return route.fulfill({ status: 204, headers });
      return route.fulfill({ status: 200, headers, contentType: "application/json", body: "[]" });
    },
  );
}

// A page that records console errors and uncaught exceptions, so a test can require none.
export async function openPage(
  browser: Browser,
  url: string,
  options: OpenOptions = {},
): Promise<{ page: Page; errors: string[] }> {
  const page = await browser.newPage();
  const errors: string[] = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(error.message));
  if (options.backend !== "live") await quietBackend(page);
  await options.prepare?.(page);
  await page.goto(url);
  return { page, errors };
}

/** Builds a page with Vite into a folder of its own and serves it; closing also removes the folder. */
export async function serveBuild(config: InlineConfig): Promise<StaticServer> {
  const outDir = await mkdtemp(join(tmpdir(), "zunta-e2e-"));
  try {
    await build({ logLevel: "warn", ...config, build: { ...config.build, outDir, emptyOutDir: true } });
    const server = await serveDist(outDir);
    return {
      url: server.url,
      close: async () => {
        await server.close();
        await rm(outDir, { recursive: true, force: true });
      },
    };
  } catch (e) {
    await rm(outDir, { recursive: true, force: true });
    throw e;
  }
}

/** The addresses and key of a backend stand-in, as its harness describes it. */
export interface BackendTarget {
  apiUrl: string;
  fileUrl: string;
  settings: { publishableKey: string };
}

/**
 * Serves the real page built for `target` (its addresses and key in place of settings/build.json's,
 * since the stand-in's test profile listens on ports of its choosing), with `plugins`.
 */
export async function serveForTestBackend(target: BackendTarget, plugins: Plugin[] = []): Promise<StaticServer> {
  const dir = await mkdtemp(join(tmpdir(), "zunta-e2e-settings-"));
  const file = join(dir, "build.json");
  const settings = JSON.parse(await readFile(settingsPath(), "utf8")) as Record<string, unknown>;
  await writeFile(
    file,
    JSON.stringify({
      ...settings,
      backendUrl: target.apiUrl,
      backendPublishableKey: target.settings.publishableKey,
      fileServiceUrl: target.fileUrl,
      storageUrl: target.fileUrl,
    }),
  );
  // The page's settings are read when Vite loads its configuration.
  const previous = process.env.ZUNTA_SETTINGS;
  process.env.ZUNTA_SETTINGS = file;
  try {
    return await serveBuild({ root: rootDir, configFile: resolve(rootDir, "vite.config.ts"), plugins });
  } finally {
    if (previous === undefined) delete process.env.ZUNTA_SETTINGS;
    else process.env.ZUNTA_SETTINGS = previous;
    await rm(dir, { recursive: true, force: true });
  }
}

/** The gates that let every probe build in without an account (src/testing/OpenGates.tsx). */
const OPEN_GATES = { "src/App/gates.tsx": "src/testing/OpenGates.tsx" };

/** Builds the real page with `replacement` (a module exporting `App`) in place of src/App/App.tsx, without the gates. */
export function appReplacedBy(replacement: string): Plugin {
  return modulesReplaced({ "src/App/App.tsx": replacement, ...OPEN_GATES });
}

/** Serves a build of the real page whose App is `replacement`, without the gates. */
export function serveAppReplacedBy(replacement: string): Promise<StaticServer> {
  return serveBuild({ root: rootDir, configFile: resolve(rootDir, "vite.config.ts"), plugins: [appReplacedBy(replacement)] });
}

export interface BrowserSession {
  server: StaticServer;
  browser: Browser;
}

/** For a describe block: serves the built application (or what `serve` gives) and opens Chromium. */
export function useBrowser(serve: () => Promise<StaticServer> = () => serveDist()): BrowserSession {
  const session = {} as BrowserSession;
  beforeAll(async () => {
    session.server = await serve();
    session.browser = await launchBrowser();
  });
  afterAll(async () => {
    await session.browser?.close();
    await session.server?.close();
  });
  return session;
}

/** Where the browser tests leave their screenshots: test-artifacts/ at the repository's top. */
export const artifactsDir = resolve(rootDir, "test-artifacts");

/** Saves what the page shows as test-artifacts/<name>.png (the whole page unless `fullPage` is false). */
/** A drag's data holding one file with this text, made in the page, as a file dragged from the desktop. */
export function fileTransfer(page: Page, name: string, text: string): Promise<JSHandle<DataTransfer>> {
  return page.evaluateHandle(
    ({ name, text }) => {
      const data = new DataTransfer();
      data.items.add(new File([text], name));
      return data;
    },
    { name, text },
  );
}

export async function saveScreenshot(page: Page, name: string, options: { fullPage?: boolean } = {}): Promise<string> {
  await mkdir(artifactsDir, { recursive: true });
  const path = join(artifactsDir, `${name}.png`);
  await page.screenshot({ path, fullPage: options.fullPage ?? true });
  return path;
}

/** Picks an option as a user does: the select is reached first, since lazy selects build their options then. */
export async function chooseOption(select: Locator, value: string | { label: string }): Promise<void> {
  await select.focus();
  await select.selectOption(value);
}
