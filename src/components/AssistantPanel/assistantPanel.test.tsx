// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { closeAssistant, openAssistant, resetAssistant } from "../../help/assistantState";
import type { LiveSituation } from "../../help/destination";
import type { HelpContent, HelpMap } from "../../help/types";
import { AssistantPanel, type AssistantHostProps } from "./AssistantPanel";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const modules = vi.hoisted(() => ({ gate: Promise.resolve<void>(undefined) }));

const CONTENT: Record<string, HelpContent> = {
  schematic: {
    title: "System Schematic",
    intro: "…",
    features: { "schematic.connect-drag": { title: "Collegare un cavo", where: "System Schematic › porta", text: "Trascina da una porta all’altra.", keywords: ["cavo", "collegamento"] } },
  },
  rack: {
    title: "Rack Layout",
    intro: "…",
    features: { "rack.place-devices": { title: "Mettere i dispositivi nel rack", where: "Rack Layout", text: "Trascina un dispositivo.", keywords: ["armadio"] } },
  },
  updates: {
    title: "Aggiornamenti",
    intro: "…",
    features: { "updates.install": { title: "Installare un aggiornamento", where: "Aggiornamenti", text: "…", keywords: ["armadio"] } },
  },
};
const MAPS: Record<string, HelpMap> = {
  schematic: { features: [{ id: "schematic.connect-drag", requires: ["can:edit"], refs: [] }] },
  rack: { features: [{ id: "rack.place-devices", refs: [] }] },
  updates: { features: [{ id: "updates.install", requires: ["desktop"], refs: [] }] },
};

vi.mock("../../help/modules", () => ({
  helpModules: {
    content: async (area: string, language: string) => {
      await modules.gate;
      const found = language === "it" ? CONTENT[area] : undefined;
      if (!found) throw new Error("missing");
      return found;
    },
    map: async (area: string) => {
      const found = MAPS[area];
      if (!found) throw new Error("missing");
      return found;
    },
  },
}));

let live: LiveSituation;
const getLive = () => live;
let container: HTMLDivElement;
let root: Root;

function mount(props: Partial<AssistantHostProps> = {}) {
  const host: AssistantHostProps = { userId: "u1", getLive, onNavigate: vi.fn(() => true), ...props };
  act(() => root.render(<AssistantPanel {...host} />));
  return host;
}

const panel = () => document.querySelector<HTMLElement>('[data-role="assistant"]');
const input = () => panel()?.querySelector("input") as HTMLInputElement;
const buttonNamed = (label: string) => [...(panel()?.querySelectorAll("button") ?? [])].find((element) => element.textContent === label);
const results = () => [...(panel()?.querySelectorAll("[data-feature]") ?? [])].map((element) => element.getAttribute("data-feature"));

function type(text: string) {
  const field = input();
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(field, text);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function settle() {
  await act(async () => {
    for (let round = 0; round < 5; round++) await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

async function ask(text: string) {
  type(text);
  act(() => buttonNamed("Cerca")?.click());
  await settle();
}

beforeEach(() => {
  modules.gate = Promise.resolve();
  live = { isDesktop: false, isStoreBuild: false, signedIn: true, inProject: true, organization: false, ownerOrAdmin: false, cloudProject: false, projectOwner: true, can: () => true };
  const opener = document.createElement("button");
  opener.id = "opener";
  document.body.append(opener);
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => resetAssistant());
  act(() => root.unmount());
  document.body.innerHTML = "";
});

describe("AssistantPanel", () => {
  it("shows only the answer of the later of two quick searches", async () => {
    let open!: () => void;
    modules.gate = new Promise((resolve) => (open = resolve));
    mount();
    act(() => openAssistant());
    type("cavo");
    act(() => buttonNamed("Cerca")?.click());
    type("armadio");
    act(() => buttonNamed("Cerca")?.click());
    expect(panel()?.querySelector('[data-role="assistant-status"]')?.textContent).toBe("Ricerca in corso…");
    open();
    await settle();
    expect(results()).toEqual(["updates.install", "rack.place-devices"]);
  });

  it("does not search on Enter during a composition", async () => {
    mount();
    act(() => openAssistant("cavo"));
    act(() => void input().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, isComposing: true })));
    await settle();
    expect(panel()?.querySelector('[data-role="assistant-status"]')?.textContent).toBe("");
    act(() => void input().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
    await settle();
    expect(results()).toEqual(["schematic.connect-drag"]);
  });

  it("swallows Ctrl+K, keeps Tab inside, makes the page inert and gives the focus back on close", async () => {
    const opener = document.getElementById("opener") as HTMLButtonElement;
    opener.focus();
    mount();
    act(() => openAssistant());
    expect(opener.closest("[inert]")).not.toBeNull();
    const behind = vi.fn();
    window.addEventListener("keydown", behind);
    act(() => void document.activeElement?.dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true, bubbles: true })));
    window.removeEventListener("keydown", behind);
    expect(behind).not.toHaveBeenCalled();

    type("cavo");
    const focusables = [...(panel()?.querySelectorAll<HTMLElement>("button:not([disabled]), input") ?? [])];
    focusables.at(-1)?.focus();
    const tab = new KeyboardEvent("keydown", { key: "Tab", bubbles: true, cancelable: true });
    act(() => void document.activeElement?.dispatchEvent(tab));
    expect(tab.defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(focusables[0]);

    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(panel()).toBeNull();
    expect(opener.closest("[inert]")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("checks the situation again before going, and says when it changed", async () => {
    const host = mount();
    act(() => openAssistant());
    await ask("collegare un cavo");
    expect(buttonNamed("Vai alla schermata")).toBeDefined();
    live = { ...live, can: () => false };
    act(() => buttonNamed("Vai alla schermata")?.click());
    expect(panel()?.textContent).toContain("La situazione è cambiata: controlla di nuovo le indicazioni.");
    expect(panel()?.textContent).toContain("Il tuo ruolo nel progetto non lo consente");
    expect(host.onNavigate).not.toHaveBeenCalled();
  });

  it("shows the panel again after a failed navigation, with the focus on its button, and closes after one that worked", async () => {
    let answer = false;
    const onNavigate = vi.fn(() => Promise.resolve(answer));
    mount({ onNavigate });
    act(() => openAssistant());
    await ask("collegare un cavo");
    await act(async () => {
      buttonNamed("Vai alla schermata")?.click();
      await Promise.resolve();
    });
    await settle();
    expect(onNavigate).toHaveBeenCalledWith({ type: "project", view: "schematic" }, "u1");
    expect(panel()?.closest("[hidden]")).toBeNull();
    expect(document.activeElement?.getAttribute("data-go")).toBe("schematic.connect-drag");
    answer = true;
    act(() => buttonNamed("Vai alla schermata")?.click());
    await settle();
    expect(panel()).toBeNull();
  });

  it("offers the hand-off only on the dashboard, after a search", async () => {
    mount();
    act(() => openAssistant("armadio"));
    await ask("armadio");
    expect(panel()?.querySelector('[data-role="assistant-handoff"]')).toBeNull();
    act(() => closeAssistant());

    live = { isDesktop: false, isStoreBuild: false, signedIn: true, inProject: false, organization: false, ownerOrAdmin: false, sectionAvailable: (section) => section !== "updates" };
    const onAskHelp = vi.fn(() => true);
    mount({ onAskHelp });
    act(() => openAssistant());
    expect(panel()?.querySelector('[data-role="assistant-handoff"]')).toBeNull();
    await ask("armadio");
    // From the dashboard: the rack needs a project, the updates the desktop app.
    expect(panel()?.querySelector('[data-feature="rack.place-devices"] [data-note]')?.getAttribute("data-note")).toBe("open-project");
    expect(panel()?.querySelector('[data-feature="updates.install"] [data-reason]')?.textContent).toBe("Solo app desktop");
    act(() => buttonNamed("Chiedi aiuto")?.click());
    await settle();
    expect(onAskHelp).toHaveBeenCalledWith("armadio", "u1");
    expect(panel()).toBeNull();
  });
});
