// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GUIDE_PREFS_KEY, guidePrefs, seenGuides } from "../../help/guidePrefs";
import type { HelpContent, HelpMap } from "../../help/types";
import { HelpGuide, type HelpGuideProps } from "./HelpGuide";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const RACK_STEPS = ["rack.create-rack", "rack.place-devices", "rack.summary", "rack.print-export"];
const modules = vi.hoisted(() => ({ content: new Map<string, unknown>(), maps: new Map<string, unknown>(), failNext: 0 }));

vi.mock("../../help/modules", () => ({
  helpModules: {
    content: (area: string, language: string) => {
      if (modules.failNext > 0) {
        modules.failNext -= 1;
        return Promise.reject(new Error("offline"));
      }
      const found = modules.content.get(`${language}/${area}`);
      return found ? Promise.resolve(found) : Promise.reject(new Error("missing"));
    },
    map: (area: string) => {
      const found = modules.maps.get(area);
      return found ? Promise.resolve(found) : Promise.reject(new Error("missing"));
    },
  },
}));

function rackModules(editSteps: string[]) {
  const content: HelpContent = {
    title: "Rack",
    intro: "…",
    features: Object.fromEntries(RACK_STEPS.map((id) => [id, { title: `Titolo ${id}`, where: "Rack Layout › x", text: `Testo ${id}`, keywords: [] }])),
  };
  const map: HelpMap = { features: RACK_STEPS.map((id) => ({ id, refs: [], ...(editSteps.includes(id) ? { requires: ["can:edit"] } : {}) })) };
  modules.content.set("it/rack", content);
  modules.maps.set("rack", map);
}

let container: HTMLDivElement;
let root: Root;

function render(props: HelpGuideProps) {
  act(() => root.render(<HelpGuide {...props} />));
}

async function wait(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const guide = () => document.querySelector<HTMLElement>('[data-role="help-guide"]');
const stepLabel = () => guide()?.querySelector('[data-role="help-guide-step"]')?.textContent;
const button = (label: string) => [...(guide()?.querySelectorAll("button") ?? [])].find((element) => element.textContent === label);

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  guidePrefs.reload();
  seenGuides.clear();
  modules.content.clear();
  modules.maps.clear();
  modules.failNext = 0;
  rackModules([]);
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  document.body.innerHTML = "";
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("HelpGuide", () => {
  it("shows the screen's guide 600 ms after the screen opens, steps through it and ends with Fine", async () => {
    render({ scope: "project", screen: "rack" });
    await wait(599);
    expect(guide()).toBeNull();
    await wait(1);
    expect(stepLabel()).toBe("Passo 1 di 4");
    expect(guide()?.querySelector('[data-step="rack.create-rack"]')?.getAttribute("lang")).toBe("it");
    expect(button("Indietro")).toBeUndefined();
    for (let step = 2; step <= 4; step++) act(() => button("Avanti")?.click());
    expect(stepLabel()).toBe("Passo 4 di 4");
    act(() => button("Indietro")?.click());
    act(() => button("Avanti")?.click());
    act(() => button("Fine")?.click());
    expect(guide()).toBeNull();
  });

  it("waits in 1000 ms steps while a modal dialog is open", async () => {
    const dialog = document.createElement("div");
    dialog.setAttribute("aria-modal", "true");
    document.body.append(dialog);
    render({ scope: "project", screen: "rack" });
    await wait(600 + 1000);
    expect(guide()).toBeNull();
    dialog.remove();
    await wait(999);
    expect(guide()).toBeNull();
    await wait(1);
    expect(guide()).not.toBeNull();
  });

  it("hides while a lifted element shows on a phone-sized screen", async () => {
    vi.stubGlobal("matchMedia", (query: string) => ({ matches: query.includes("max-width: 640px"), addEventListener() {}, removeEventListener() {} }));
    render({ scope: "project", screen: "rack" });
    await wait(600);
    expect(guide()).not.toBeNull();
    const sheet = document.createElement("div");
    sheet.setAttribute("data-help-lifted", "");
    await act(async () => {
      document.body.append(sheet);
      await Promise.resolve();
    });
    expect(guide()).toBeNull();
    await act(async () => {
      sheet.remove();
      await Promise.resolve();
    });
    expect(stepLabel()).toBe("Passo 1 di 4");
  });

  it.each([
    ["seen in this opening", () => seenGuides.add("rack")],
    ["dismissed", () => localStorage.setItem(GUIDE_PREFS_KEY, JSON.stringify({ v: 1, enabled: true, dismissed: ["rack"] }))],
    ["with the guides off", () => localStorage.setItem(GUIDE_PREFS_KEY, JSON.stringify({ v: 1, enabled: false, dismissed: [] }))],
  ])("stays away when %s", async (_, arrange) => {
    arrange();
    guidePrefs.reload();
    render({ scope: "project", screen: "rack" });
    await wait(5000);
    expect(guide()).toBeNull();
  });

  it("shows once per opening of the program", async () => {
    render({ scope: "project", screen: "rack" });
    await wait(600);
    expect(guide()).not.toBeNull();
    render({ scope: "project", screen: "overview" });
    render({ scope: "project", screen: "rack" });
    await wait(5000);
    expect(guide()).toBeNull();
  });

  it.each([
    ["two edit steps", ["rack.create-rack", "rack.place-devices"], "Passo 1 di 2"],
    ["three edit steps", ["rack.create-rack", "rack.place-devices", "rack.print-export"], null],
  ])("a viewer keeps the steps without can: (%s)", async (_, editSteps, label) => {
    rackModules(editSteps);
    render({ scope: "project", screen: "rack", can: (permission) => permission !== "edit" });
    await wait(600);
    expect(stepLabel() ?? null).toBe(label);
    if (label) expect(guide()?.querySelector("[data-step]")?.getAttribute("data-step")).toBe("rack.summary");
  });

  it("offers Riprova when the content fails to load, and loads again", async () => {
    modules.failNext = 2; // Italian and English, once each
    render({ scope: "project", screen: "rack" });
    await wait(600);
    expect(guide()?.textContent).toContain("Impossibile caricare le funzioni di Zunta.");
    await act(async () => {
      button("Riprova")?.click();
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(stepLabel()).toBe("Passo 1 di 4");
  });

  it("closes with Escape, and when the screen changes", async () => {
    render({ scope: "project", screen: "rack" });
    await wait(600);
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(guide()).toBeNull();

    rackModules([]);
    seenGuides.clear();
    render({ scope: "project", screen: "overview" });
    render({ scope: "project", screen: "rack" });
    await wait(600);
    expect(guide()).not.toBeNull();
    render({ scope: "project", screen: "network" });
    expect(guide()).toBeNull();
  });

  it("dismisses for good, and says so when the choice cannot be stored", async () => {
    render({ scope: "project", screen: "rack" });
    await wait(600);
    act(() => button("Non mostrare più")?.click());
    expect(guide()).toBeNull();
    expect(JSON.parse(localStorage.getItem(GUIDE_PREFS_KEY) ?? "null")).toMatchObject({ dismissed: ["rack"] });

    localStorage.clear();
    guidePrefs.reload();
    seenGuides.clear();
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    render({ scope: "project", screen: "overview" });
    render({ scope: "project", screen: "rack" });
    await wait(600);
    act(() => button("Non mostrare più")?.click());
    expect(guide()?.textContent).toContain("Non è stato possibile salvare la scelta su questo dispositivo");
    expect(stepLabel()).toBe("");
    expect(guidePrefs.read().dismissed).toEqual(["rack"]);
  });
});
