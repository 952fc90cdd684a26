// The page's shared pieces in Chromium, in a build of the real page whose App is replaced by a
// probe (src/testing/ProbeApp.tsx): the error boundary and error ring, external links, drop zones.
import type { Page, Request } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { ErrorEntry } from "../src/platform/errorRing";
import { buildSettings, openPage, serveAppReplacedBy, useBrowser } from "./harness";

const SITE = buildSettings.vendorSite;

// The probe hands out the page's error ring.
const ring = (page: Page) =>
  page.evaluate(
    () => (window as unknown as { __zuntaProbe?: { recentErrors(): ErrorEntry[] } }).__zuntaProbe?.recentErrors() ?? [],
  );

// The desktop build as the shell makes it: the desktop flag, command calls answered by `answer`,
// and the shell's own link handler, which opens every _blank click the page left unprevented.
async function asDesktop(page: Page, answer: (cmd: string, args: unknown) => { status: number; body: unknown }) {
  const calls: { cmd: string; args: unknown }[] = [];
  await page.addInitScript(() => {
    Object.defineProperty(window, "__ZUNTA_DESKTOP__", { value: Object.freeze({ ipc: "http://ipc.localhost/" }) });
    const intercepted: string[] = [];
    Object.defineProperty(window, "__intercepted", { value: intercepted });
    addEventListener("click", (event) => {
      const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
      if (event.defaultPrevented || !(link instanceof HTMLAnchorElement) || link.target !== "_blank") return;
      event.preventDefault();
      intercepted.push(link.href);
    });
  });
  await page.route("http://ipc.localhost/**", async (route, request: Request) => {
    const cors = {
      "Access-Control-Allow-Origin": new URL(page.url()).origin,
      "Access-Control-Allow-Methods": "POST",
      "Access-Control-Allow-Headers": "content-type, path",
    };
    if (request.method() === "OPTIONS") return route.fulfill({ status: 204, headers: cors });
    const cmd = decodeURIComponent(new URL(request.url()).pathname.slice(1));
    const args: unknown = JSON.parse(request.postData() ?? "null");
    calls.push({ cmd, args });
    const { status, body } = answer(cmd, args);
    return route.fulfill({ status, headers: { ...cors, "Content-Type": "application/json" }, body: JSON.stringify(body) });
  });
  return calls;
}

function popups(page: Page): string[] {
  const opened: string[] = [];
  page.on("popup", (popup) => opened.push(popup.url()));
  return opened;
}

const intercepted = (page: Page) => page.evaluate(() => (window as unknown as { __intercepted: string[] }).__intercepted);
const settle = (page: Page) => page.waitForTimeout(300);

describe("the page's shared pieces", () => {
  const session = useBrowser(() => serveAppReplacedBy("src/testing/ProbeApp.tsx"));
  const open = (options?: Parameters<typeof openPage>[2]) => openPage(session.browser, session.server.url, options);

  it("shows the error panel for an error thrown while rendering, and keeps it redacted in the ring", async () => {
    const { page, errors } = await open();
    await page.getByTestId("break").click();
    await expect.poll(() => page.getByRole("heading").textContent()).toBe("Si è verificato un errore imprevisto");
    expect(await page.getByTestId("break").count()).toBe(0);
    const entries = await ring(page);
    expect(entries).toEqual([{ at: expect.stringMatching(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/), name: "Error", message: "render failed for ‹path›, see ‹email›" }]);
    expect(errors.some((text) => text.startsWith("[ErrorBoundary] uncaught render error"))).toBe(true);

    await page.getByRole("button", { name: "Ricarica" }).click();
    // The reloaded page goes through its whole start-up again: more than a second on a busy machine.
    await expect.poll(() => page.getByTestId("break").count(), { timeout: 15_000 }).toBe(1);
    expect(await ring(page)).toEqual([]);
    await page.close();
  });

  it("keeps errors outside rendering in the ring only", async () => {
    const { page } = await open();
    await page.getByTestId("break").waitFor();
    await page.evaluate(() => {
      setTimeout(() => {
        throw new TypeError("no answer from 10.0.0.12 after 30000 ms");
      });
      void Promise.reject(new RangeError("lost the bundle of project 6f1c2a9e-3b4d-4c5e-8f90-a1b2c3d4e5f6"));
    });
    const kept = () => ring(page).then((entries) => entries.map(({ name, message }) => [name, message]).sort());
    await expect.poll(kept).toEqual([
      ["RangeError", "lost the bundle of project ‹id›"],
      ["TypeError", "no answer from ‹ip› after ‹n› ms"],
    ]);
    expect(await page.getByTestId("break").count()).toBe(1);
    await page.close();
  });

  it("leaves an external link to the browser outside the desktop build", async () => {
    const { page } = await open({
      prepare: async (p) => {
        await p.context().route("https://elsewhere.example/**", (route) => route.fulfill({ body: "away" }));
      },
    });
    const [popup] = await Promise.all([page.waitForEvent("popup"), page.getByTestId("elsewhere").click()]);
    expect(popup.url()).toBe("https://elsewhere.example/");
    await page.close();
  });

  it("opens an approved link once through the shell, and refuses any other without asking it", async () => {
    let calls: { cmd: string; args: unknown }[] = [];
    const { page } = await open({ prepare: async (p) => void (calls = await asDesktop(p, () => ({ status: 200, body: null }))) });
    const opened = popups(page);
    await page.getByTestId("site").click();
    await expect.poll(() => calls).toEqual([{ cmd: "plugin:opener|open_url", args: { url: `${SITE}/help` } }]);

    await page.getByTestId("elsewhere").click();
    await expect.poll(() => page.getByRole("alert").textContent()).toBe(
      "Non è stato possibile aprire il link. Copia l’indirizzo e aprilo nel browser.",
    );
    await settle(page);
    expect(calls).toHaveLength(1);
    // Neither click was left for the shell's own handler, nor followed by the page.
    expect(await intercepted(page)).toEqual([]);
    expect(opened).toEqual([]);

    // The shell's handler itself still takes _blank links the page does not handle.
    await page.evaluate((href) => {
      const link = Object.assign(document.createElement("a"), { href, target: "_blank" });
      document.body.append(link);
      link.click();
    }, `${SITE}/plain`);
    expect(await intercepted(page)).toEqual([`${SITE}/plain`]);
    await page.close();
  });

  it("says so when the shell cannot open an approved link, and clears it after a success", async () => {
    let refuse = true;
    const { page } = await open({
      prepare: (p) =>
        asDesktop(p, (_cmd, args) =>
          refuse ? { status: 400, body: `Not allowed to open url ${(args as { url: string }).url}` } : { status: 200, body: null },
        ).then(() => undefined),
    });
    await page.getByTestId("site").click();
    await expect.poll(() => page.getByRole("alert").count()).toBe(1);
    refuse = false;
    await page.getByTestId("site").click();
    await expect.poll(() => page.getByRole("alert").count()).toBe(0);
    await page.close();
  });

  it("hands a dropped file of the zone's kinds to it, refuses others, and ignores text", async () => {
    const { page } = await open();
    const zone = page.getByTestId("zone");
    await zone.waitFor();
    const fire = (types: string[], names: string[] | null) =>
      page.evaluate(
        ({ types, names }) => {
          const target = document.querySelector('[data-testid="zone"]') as HTMLElement;
          const data = new DataTransfer();
          if (names) for (const name of names) data.items.add(new File(["x"], name));
          else data.setData("text/plain", "testo");
          const prevented = types.map((type) => {
            const event = new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true });
            target.dispatchEvent(event);
            return event.defaultPrevented;
          });
          return prevented;
        },
        { types, names },
      );
    const both = ["note.txt", "pianta.DWG"];

    expect(await fire(["dragenter", "dragover"], both)).toEqual([true, true]);
    await expect.poll(() => zone.getAttribute("data-over")).toBe("true");
    expect(await fire(["drop"], both)).toEqual([true]);
    await expect.poll(() => zone.textContent()).toBe("file pianta.DWG");
    expect(await zone.getAttribute("data-over")).toBe("false");

    await fire(["dragenter", "dragover", "drop"], ["note.txt"]);
    await expect.poll(() => zone.textContent()).toBe("rejected note.txt");

    expect(await fire(["dragenter", "dragover", "drop"], null)).toEqual([false, false, false]);
    await settle(page);
    expect(await zone.textContent()).toBe("rejected note.txt");
    expect(await zone.getAttribute("data-over")).toBe("false");
    await page.close();
  });
});
