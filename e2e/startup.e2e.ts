import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { WIPE_DATABASES } from "../src/boot/deviceWipe";
import { openPage, useBrowser } from "./harness";

const started = (page: Page) => expect.poll(() => page.getByTestId("runtime").textContent()).not.toBeNull();

// Creates databases (each with one record) and storage keys in the page's origin.
async function fillDevice(page: Page, databases: readonly string[], flag: boolean): Promise<void> {
  await page.evaluate(
    async ({ names, flag }) => {
      for (const name of names) {
        const open = (version?: number) =>
          new Promise<IDBDatabase>((resolve, reject) => {
            const request = version === undefined ? indexedDB.open(name) : indexedDB.open(name, version);
            request.onupgradeneeded = () => {
              if (!request.result.objectStoreNames.contains("kv")) request.result.createObjectStore("kv", { keyPath: "key" });
            };
            request.onsuccess = () => resolve(request.result);
            request.onerror = () => reject(request.error!);
          });
        let db = await open();
        // One the page made already (the consent database, where the start-up reads the agent
        // access switch) gets the store in a new version.
        if (!db.objectStoreNames.contains("kv")) {
          const version = db.version;
          db.close();
          db = await open(version + 1);
        }
        const filled = db;
        await new Promise<void>((resolve, reject) => {
          const tx = filled.transaction("kv", "readwrite");
          tx.objectStore("kv").put({ key: "zunta-library-v2:user:u1:meta", value: "{}" });
          tx.oncomplete = () => (filled.close(), resolve());
          tx.onerror = () => reject(tx.error!);
        });
      }
      for (const storage of [localStorage, sessionStorage]) {
        for (const key of ["zunta-language", "av-schematic-theme", "sb-ref-auth-token", "loglevel", "other-app"]) {
          storage.setItem(key, key === "zunta-language" ? "it" : "x");
        }
      }
      if (flag) localStorage.setItem("zunta-device-wipe-pending", "1");
    },
    { names: databases, flag },
  );
}

const storedKeys = (page: Page) =>
  page.evaluate(() => [Object.keys(localStorage).sort(), Object.keys(sessionStorage).sort()]);

const wipeResult = (page: Page) =>
  page.evaluate(() => ("__zuntaDeviceWipeResult" in window ? window.__zuntaDeviceWipeResult : "not yet"));

describe("the page's start-up", () => {
  const session = useBrowser();

  it("wipes the device when the flag is pending", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await started(page);
    expect(await wipeResult(page)).toBeNull();
    await fillDevice(page, [...WIPE_DATABASES, "someone-else"], true);
    await page.reload();
    await started(page);
    expect(await wipeResult(page)).toEqual({ ok: true, failed: [] });
    // The library cache opens again after the wipe, and the consent database when the start-up
    // reads the agent access switch: both empty.
    await expect
      .poll(() => page.evaluate(async () => (await indexedDB.databases()).map((db) => db.name).sort()))
      .toEqual(["someone-else", "zunta-agent-consents", "zunta-library-cache"]);
    for (const name of ["zunta-library-cache", "zunta-agent-consents"]) {
      const rows = await page.evaluate(
        (database) =>
          new Promise<number>((resolve, reject) => {
            const request = indexedDB.open(database);
            request.onsuccess = () => {
              const db = request.result;
              const stores = [...db.objectStoreNames];
              const tx = db.transaction(stores);
              let total = 0;
              for (const store of stores) {
                const count = tx.objectStore(store).count();
                count.onsuccess = () => (total += count.result);
              }
              tx.oncomplete = () => (db.close(), resolve(total));
              tx.onerror = () => reject(tx.error!);
            };
            request.onerror = () => reject(request.error!);
          }),
        name,
      );
      expect(rows, name).toBe(0);
    }
    // Of the program's keys only the tab's id is there again: the page that started after the wipe set it.
    expect(await storedKeys(page)).toEqual([["other-app"], ["other-app", "zunta-tab-id"]]);
    expect(errors).toEqual([]);
    await page.close();
  });

  it("keeps the flag while another window holds a database open", async () => {
    const context = await session.browser.newContext();
    // Another page of the origin that is not the application: it keeps only its own connection.
    const other = await context.newPage();
    await other.goto(`${session.server.url}zunta-icon.png`);
    await other.evaluate(
      () =>
        new Promise<void>((resolve) => {
          const request = indexedDB.open("av-schematic-projects");
          request.onsuccess = () => resolve();
        }),
    );
    const page = await context.newPage();
    await page.goto(session.server.url);
    await started(page);
    await fillDevice(page, [], true);
    const reloaded = Date.now();
    await page.reload();
    await expect.poll(() => wipeResult(page), { timeout: 15_000 }).toEqual({ ok: false, failed: ["av-schematic-projects"] });
    expect(Date.now() - reloaded).toBeGreaterThanOrEqual(3000);
    await started(page);
    expect(await storedKeys(page)).toEqual([["other-app", "zunta-device-wipe-pending"], ["other-app", "zunta-tab-id"]]);
    await context.close();
  });

  it("keeps keys of an input-method composition from the application", async () => {
    const { page } = await openPage(session.browser, session.server.url);
    await started(page);
    const seen = await page.evaluate(() => {
      const keys: string[] = [];
      window.addEventListener("keydown", (event) => keys.push(event.key));
      const input = document.createElement("input");
      document.body.append(input);
      input.dispatchEvent(new KeyboardEvent("keydown", { key: "composing", isComposing: true, bubbles: true }));
      input.dispatchEvent(new KeyboardEvent("keydown", { key: "processing", keyCode: 229, bubbles: true }));
      input.dispatchEvent(new KeyboardEvent("keydown", { key: "k", bubbles: true }));
      return keys;
    });
    expect(seen).toEqual(["k"]);
    await page.close();
  });

  it("refuses files dropped outside a drop zone, and leaves other drags alone", async () => {
    const { page } = await openPage(session.browser, session.server.url);
    await started(page);
    const outcome = await page.evaluate(() => {
      const drag = (type: string, withFile: boolean) => {
        const data = new DataTransfer();
        if (withFile) data.items.add(new File(["x"], "pianta.dwg"));
        else data.setData("text/plain", "testo");
        const event = new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true });
        document.body.dispatchEvent(event);
        return event.defaultPrevented;
      };
      return {
        fileOver: drag("dragover", true),
        fileDrop: drag("drop", true),
        textOver: drag("dragover", false),
      };
    });
    // The "none" drop effect is not observable on a page-made drag; the unit test covers it.
    expect(outcome).toEqual({ fileOver: true, fileDrop: true, textOver: false });
    await page.close();
  });

  it("marks Latin runs in a right-to-left interface", async () => {
    const { page } = await openPage(session.browser, session.server.url);
    await page.evaluate(() => localStorage.setItem("zunta-language", "ar"));
    await page.reload();
    await expect.poll(() => page.getByTestId("runtime").textContent()).toBe("تطبيق ويب");
    const marked = (selector: string) => page.evaluate((s) => document.querySelector(s)?.hasAttribute("data-ltr"), selector);
    expect(await marked("h1")).toBe(true);
    await expect.poll(() => marked('[data-testid="version"]')).toBe(true);
    expect(await marked('[data-testid="runtime"]')).toBe(false);
    expect(await marked("main")).toBe(false);

    await page.evaluate(() => {
      const box = document.createElement("div");
      box.id = "added";
      box.innerHTML =
        '<p id="latin">RJ45 <b>Cat6</b></p><p id="mixed">كابل RJ45</p><div id="block"><span>A</span><div>B</div></div><svg><text id="drawn">Z</text></svg>';
      document.body.append(box);
    });
    await expect.poll(() => marked("#latin")).toBe(true);
    expect(await marked("#latin b")).toBe(true);
    expect(await marked("#mixed")).toBe(false);
    expect(await marked("#drawn")).toBe(false);
    expect(await marked("#added")).toBe(false);
    expect(await marked("#block")).toBe(false);
    await page.evaluate(() => {
      const latin = document.querySelector("#latin b")?.firstChild;
      if (latin) latin.textContent = "كابل";
    });
    await expect.poll(() => marked("#latin")).toBe(false);
    await page.close();
  });

  it("offers a cut-off placeholder as the input's title", async () => {
    const { page } = await openPage(session.browser, session.server.url);
    await started(page);
    const hint = (id: string) =>
      page.evaluate((i) => {
        const input = document.getElementById(i) as HTMLInputElement;
        return [input.title, input.hasAttribute("data-placeholder-hint")];
      }, id);
    await page.evaluate(() => {
      const placeholder = "Cerca per nome, codice o indirizzo IP del dispositivo";
      document.body.insertAdjacentHTML(
        "beforeend",
        `<input id="narrow" style="width:60px" placeholder="${placeholder}">` +
          `<input id="own" style="width:60px" title="Il mio titolo" placeholder="${placeholder}">`,
      );
    });
    await page.hover("#narrow");
    expect(await hint("narrow")).toEqual(["Cerca per nome, codice o indirizzo IP del dispositivo", true]);
    await page.evaluate(() => ((document.getElementById("narrow") as HTMLInputElement).style.width = "900px"));
    await page.focus("#narrow");
    expect(await hint("narrow")).toEqual(["", false]);
    await page.hover("#own");
    expect(await hint("own")).toEqual(["Il mio titolo", false]);
    await page.close();
  });
});
