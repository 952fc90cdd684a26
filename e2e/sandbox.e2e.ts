// The script sandbox in Chromium: a build of the real page (its content security policy allows
// WebAssembly but no eval) whose App runs agent scripts through the real pool and worker against a
// fixture project (src/testing/SandboxProbeApp.tsx). Hostile scripts end with their kind and text,
// and every script after them starts clean.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { openPage, saveScreenshot, serveAppReplacedBy, useBrowser } from "./harness";

// What the probe's run answers.
type SandboxOutcome = { ok: true; result: unknown; logs: string[]; logTruncated: boolean; hostCalls: number } | { ok: false; kind: string; message: string; logs: string[] };

async function openProbe(browser: Browser, url: string) {
  const opened = await openPage(browser, url);
  await opened.page.waitForFunction(() => "__zuntaSandbox" in window);
  return opened;
}

type Overrides = Record<string, number>;
const run = (page: Page, code: string, overrides: Overrides = {}) =>
  page.evaluate(
    ([script, limits]) => (window as unknown as { __zuntaSandbox: { run(c: string, l: Overrides): Promise<SandboxOutcome> } }).__zuntaSandbox.run(script, limits),
    [code, overrides] as const,
  );

// Filling the memory takes a few seconds on a busy machine: the bomb gets a deadline of a minute.
const SLOW = { deadlineMs: 60_000 };

const failure = (kind: string, message: string | RegExp) => ({ ok: false, kind, message: typeof message === "string" ? message : expect.stringMatching(message) });

const HOSTILE: [string, string, object, Overrides?][] = [
  ["a loop forever", "while (true) {}", failure("timeout", "execution exceeded 5000 ms")],
  ["endless allocation", "const keep = []; for (;;) keep.push({ n: keep.length, s: 'x'.repeat(64) });", failure("oom", /memory/), SLOW],
  ["deep recursion", "const f = (n) => f(n + 1) + 1; return f(0);", failure("error", /stack|recursion/i)],
  ["more than 500 host calls", "for (let i = 0; i < 501; i++) { try { projects.list(); } catch (e) {} } return 'done';", failure("limit", "more than 500 host calls")],
  ["a result of 262,145 bytes", "return 'x'.repeat(262_143);", failure("result-too-large", "result larger than 262144 bytes")],
  ["a result nested 65 deep", "let v = 0; for (let i = 0; i < 65; i++) v = [v]; return v;", failure("result-too-deep", "result nesting deeper than 64")],
  ["a promise that never settles", "await new Promise(() => {}); return 1;", failure("never-settles", "promise can never settle: no pending host calls and no timers exist in the sandbox")],
  ["more than 5,000 log calls", "for (let i = 0; i < 5_001; i++) console.log(i); return 1;", failure("limit", "more than 5000 log calls")],
  [
    "a script replacing JSON.parse and deleting the host bridges",
    "JSON.parse = () => ({ forged: true }); String.prototype.slice = () => 'forged'; const deleted = [delete globalThis.projects, delete globalThis.devices]; const p = await projects.list(); return [deleted, p.total, typeof __host, typeof __log];",
    { ok: true, result: [[false, false], 1, "undefined", "undefined"] },
  ],
  [
    "logs over their caps",
    "console.log('x'.repeat(5_000)); for (let i = 0; i < 40; i++) console.log('y'.repeat(4_000)); globalThis.leaked = 'yes'; Object.prototype.polluted = 1; return 'logged';",
    { ok: true, result: "logged", logTruncated: true, logs: expect.arrayContaining([`${"x".repeat(4_096)}…`]) },
  ],
];

describe("the script sandbox in a browser", () => {
  const session = useBrowser(() => serveAppReplacedBy("src/testing/SandboxProbeApp.tsx"));

  it("loads the engine under the page's policy, which allows WebAssembly and refuses scripts it did not ship", async () => {
    const { page, errors } = await openProbe(session.browser, session.server.url);
    await expect.poll(() => page.getByTestId("runtime").textContent()).toBe("Sandbox");
    const policy = await page.evaluate(() => document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute("content") ?? "");
    expect(policy).toContain("script-src 'self' 'wasm-unsafe-eval'");
    // The policy is in force: a script the page did not ship is refused.
    const refused = await page.evaluate(
      () =>
        new Promise<string>((resolve) => {
          document.addEventListener("securitypolicyviolation", (event) => resolve(event.effectiveDirective));
          const script = document.createElement("script");
          script.textContent = "window.__ran = true";
          document.head.append(script);
          setTimeout(() => resolve("no violation"), 2_000);
        }),
    );
    expect(refused).toBe("script-src-elem");
    expect(await run(page, "return 6 * 7;")).toMatchObject({ ok: true, result: 42 });
    // The refused script is the only complaint.
    expect(errors).toEqual([expect.stringContaining("Content Security Policy")]);
    await page.close();
  });

  it("ends each hostile script with its kind and text, and the next one runs clean", async () => {
    const { page, errors } = await openProbe(session.browser, session.server.url);
    for (const [name, code, expected, overrides] of HOSTILE) {
      expect(await run(page, code, overrides), name).toMatchObject(expected);
      const clean = await run(page, "return [typeof leaked, typeof ({}).polluted, typeof JSON.parse('1'), 'ok'];");
      expect(clean, `after ${name}`).toMatchObject({ ok: true, result: ["undefined", "undefined", "number", "ok"] });
    }
    expect(errors).toEqual([]);
    await page.close();
  }, 240_000);

  it("reads the fixture project through the host API", async () => {
    const { page, errors } = await openProbe(session.browser, session.server.url);
    const outcome = await run(
      page,
      [
        "const list = await projects.list();",
        "const summary = await projects.summary();",
        "const page = await devices.list({ limit: 1 });",
        "const found = await search({ query: 'proiettore' });",
        "const cable = await cables.get({ id: 'cbl-1' });",
        "let refused;",
        "try { await devices.get({ id: 'dev-proj', colour: 'red' }); } catch (e) { refused = e.message; }",
        "console.log('read', list.items[0].name);",
        "return { project: list.items[0], counts: summary.counts, first: page.items[0].label, next: page.nextOffset,",
        "  found: found.items.map((hit) => hit.kind + ':' + hit.item.id), product: found.items[0].item.product.model, cable: cable.code, refused };",
      ].join("\n"),
    );
    expect(outcome).toEqual({
      ok: true,
      result: {
        project: { ref: "p_0123456789abcdef01234567", name: "Villa Rossi", source: "local", available: true },
        counts: { devices: 2, cables: 1, zones: 1, racks: 1, floors: 0, rackAccessories: 0, kitInstances: 0, printAreas: 0 },
        first: "Proiettore sala riunioni",
        next: 1,
        found: ["devices:dev-proj"],
        product: "PL-5000",
        cable: "C-001",
        refused: "[bad_request] The request is not valid.",
      },
      logs: ["read Villa Rossi"],
      logTruncated: false,
      hostCalls: 6,
    });
    await saveScreenshot(page, "sandbox-reads-fixture-project");
    expect(errors).toEqual([]);
    await page.close();
  });
});
