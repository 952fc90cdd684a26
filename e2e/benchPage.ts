// What the Chromium benchmarks of the views share: their page built as the product ships and
// opened in Chromium, calls into the bench object the page puts on `window`, and the medians of
// each measure against its baseline turned into RESULT lines.
import react from "@vitejs/plugin-react";
import { appendFileSync, readFileSync } from "node:fs";
import type { Browser, Page } from "playwright-core";
import { parseSettings, settingsPath } from "../vite.config";
import { launchBrowser, serveBuild, type BackendTarget, type StaticServer } from "./harness";

export interface BenchPageOptions {
  /** The folder holding the bench's index.html. */
  root: string;
  /** Its name in log lines, as `bench:<name>`. */
  name: string;
  /** The `window` member the page sets once its project is ready. */
  global: string;
  viewport?: { width: number; height: number };
  /** Logs each call's step before it runs. */
  trace?: boolean;
}

export interface BenchPage<Bench> {
  page: Page;
  /** Runs one step of the page's bench object; answers its milliseconds. */
  call(step: keyof Bench & string, ...args: unknown[]): Promise<number>;
  /** Reads one plain member of the page's bench object. */
  read<Key extends keyof Bench & string>(member: Key): Promise<Bench[Key]>;
  close(): Promise<void>;
}

export async function openBenchPage<Bench>(options: BenchPageOptions): Promise<BenchPage<Bench>> {
  const settings = parseSettings(readFileSync(settingsPath(), "utf8"), settingsPath());
  // The product's build: React's production runtime and the JSX transform that goes with it
  // (the plugin reads the mode from here; Vitest sets "test").
  process.env.NODE_ENV = "production";
  const server: StaticServer = await serveBuild({
    root: options.root,
    configFile: false,
    logLevel: "error",
    plugins: [react()],
    mode: "production",
    define: {
      "process.env.NODE_ENV": JSON.stringify("production"),
      "import.meta.env.ZUNTA_VERSION": JSON.stringify(settings.version),
      "import.meta.env.ZUNTA_VENDOR_SITE": JSON.stringify(settings.vendorSite),
      "import.meta.env.ZUNTA_PRIVACY_MAIL": JSON.stringify(settings.privacyMail),
    },
  });
  let browser: Browser | undefined;
  try {
    browser = await launchBrowser();
    const page = await browser.newPage({ viewport: options.viewport ?? { width: 1280, height: 900 } });
    page.on("pageerror", (error) => console.error(`[bench:${options.name}] page error:`, error.message));
    await page.goto(server.url);
    await page.waitForFunction((global) => (window as unknown as Record<string, unknown>)[global] !== undefined, options.global, { timeout: 300_000 });
    const opened = browser;
    return {
      page,
      call: (step, ...args) => {
        if (options.trace) console.log(`[bench:${options.name}] ${step}`);
        return page.evaluate(
          async ([global, name, given]) => {
            const bench = (window as unknown as Record<string, Record<string, (...a: unknown[]) => Promise<number>>>)[global]!;
            return (await bench[name]!(...given)) ?? 0;
          },
          [options.global, step, args] as const,
        );
      },
      read: (member) =>
        page.evaluate(([global, name]) => (window as unknown as Record<string, Record<string, unknown>>)[global]![name], [options.global, member] as const) as Promise<never>,
      close: async () => {
        await opened.close();
        await server.close();
      },
    };
  } catch (error) {
    await browser?.close();
    await server.close();
    throw error;
  }
}

export interface StandInBenchPageOptions {
  /** The folder holding the bench's index.html. */
  root: string;
  /** Its name in log lines, as `bench:<name>`. */
  name: string;
  /** The stand-in the page talks to. */
  target: BackendTarget;
  viewport?: { width: number; height: number };
  /** React's production runtime, as the product ships (else the build's default). */
  production?: boolean;
}

/** A bench page built against the backend stand-in and opened in Chromium; the bench signs in itself. */
export async function openStandInBenchPage(options: StandInBenchPageOptions): Promise<{ page: Page; close(): Promise<void> }> {
  const settings = parseSettings(readFileSync(settingsPath(), "utf8"), settingsPath());
  if (options.production) process.env.NODE_ENV = "production";
  const server = await serveBuild({
    root: options.root,
    configFile: false,
    logLevel: "error",
    ...(options.production ? { plugins: [react()], mode: "production" } : {}),
    define: {
      ...(options.production ? { "process.env.NODE_ENV": JSON.stringify("production") } : {}),
      "import.meta.env.ZUNTA_VERSION": JSON.stringify(settings.version),
      "import.meta.env.ZUNTA_VENDOR_SITE": JSON.stringify(settings.vendorSite),
      "import.meta.env.ZUNTA_PRIVACY_MAIL": JSON.stringify(settings.privacyMail),
      "import.meta.env.ZUNTA_BACKEND_URL": JSON.stringify(options.target.apiUrl),
      "import.meta.env.ZUNTA_BACKEND_PUBLISHABLE_KEY": JSON.stringify(options.target.settings.publishableKey),
      "import.meta.env.ZUNTA_FILE_SERVICE_URL": JSON.stringify(options.target.fileUrl),
    },
  });
  let browser: Browser | undefined;
  try {
    browser = await launchBrowser();
    const page = await browser.newPage(options.viewport ? { viewport: options.viewport } : {});
    page.on("pageerror", (error) => console.error(`[bench:${options.name}] page error:`, error.message));
    await page.goto(server.url);
    const opened = browser;
    return {
      page,
      close: async () => {
        await opened.close();
        await server.close();
      },
    };
  } catch (error) {
    await browser?.close();
    await server.close();
    throw error;
  }
}

export const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

/** The RESULT lines of one run: each goal a ratio of medians, measure over baseline. */
export function benchResults() {
  const lines: string[] = [];
  return {
    lines,
    ratio(what: string, measured: number[], baseline: number[], goal: number): void {
      const ratio = median(measured) / median(baseline);
      console.log(`${what}: ${median(measured).toFixed(1)} ms against ${median(baseline).toFixed(1)} ms (${ratio.toFixed(2)}×)`);
      lines.push(`RESULT ${what} ${ratio.toFixed(2)}x <=${goal}x ${ratio <= goal ? "met" : "short"}`);
    },
    /** To the file `run` collects them in, else to the log. */
    write(): void {
      const file = process.env.ZUNTA_BENCH_RESULTS;
      if (file) appendFileSync(file, lines.map((line) => `${line}\n`).join(""));
      else console.log(lines.join("\n"));
    },
  };
}
