// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CommandPalette } from "./CommandPalette";
import type { PaletteGroup } from "./paletteModel";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let host: HTMLElement | null = null;

afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
  root = null;
});

function mount(getGroups: (query: string) => PaletteGroup[], onClose = vi.fn()) {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<CommandPalette open onClose={onClose} getGroups={getGroups} />));
  const input = host.querySelector<HTMLInputElement>("input")!;
  const key = (name: string) => act(() => void input.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true })));
  const type = (text: string) =>
    act(() => {
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      setter.call(input, text);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
  const active = () => host!.querySelector(".palette-row.active .palette-row-title")?.textContent;
  return { host, input, key, type, active, onClose };
}

describe("the search window", () => {
  it("moves the active row with the keys, starts again on a new query and runs the first action with Enter", () => {
    const first = vi.fn();
    const second = vi.fn();
    const groups: PaletteGroup[] = [
      { key: "a", label: "A", items: [{ key: "1", title: "One", actions: [{ label: "Apri", run: first }] }] },
      { key: "empty", label: "Empty", items: [] },
      { key: "b", label: "B", items: [{ key: "2", title: "Two", actions: [{ label: "Apri", run: second }] }] },
    ];
    const { host, key, type, active, onClose } = mount(() => groups);
    // A group without rows or note is not shown.
    expect([...host.querySelectorAll(".palette-group")].map((group) => group.getAttribute("data-group"))).toEqual(["a", "b"]);
    expect(active()).toBe("One");
    key("ArrowDown");
    key("ArrowDown");
    expect(active()).toBe("Two");
    type("t");
    expect(active()).toBe("One");
    key("ArrowDown");
    key("Enter");
    // The window closes first, then the action runs.
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(1);
    expect(onClose.mock.invocationCallOrder[0]).toBeLessThan(second.mock.invocationCallOrder[0]!);
  });

  it("keeps the window open for a keepOpen action, with the focus back in the field", () => {
    const show = vi.fn();
    const { input, key, onClose } = mount(() => [{ key: "find", label: "Trova", items: [{ key: "1", title: "List", actions: [{ label: "Mostra", run: show, keepOpen: true }] }] }]);
    input.blur();
    key("Enter");
    expect(show).toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(input);
  });

  it("shows a missing row struck through, a star, the group note, and both empty texts", () => {
    const toggle = vi.fn();
    const rows = (query: string): PaletteGroup[] =>
      query === "x"
        ? []
        : [
            { key: "fav", label: "Preferiti", items: [{ key: "1", title: "Gone", missing: true, favorite: { on: true, toggle }, actions: [{ label: "Rimuovi", run: vi.fn() }] }] },
            { key: "clients", label: "Clienti", note: "non disponibili", items: [] },
          ];
    const { host, type } = mount(rows);
    expect(host.querySelector(".palette-row s")?.textContent).toBe("Gone");
    expect(host.textContent).toContain("Non più presente");
    expect(host.textContent).toContain("non disponibili");
    const star = host.querySelector<HTMLButtonElement>("[data-role=palette-star]")!;
    expect(star.title).toBe("Rimuovi dai preferiti");
    act(() => star.click());
    expect(toggle).toHaveBeenCalled();
    type("x");
    expect(host.querySelector("[data-role=palette-empty]")?.textContent).toBe("Nessun risultato per “x”.");
    type("  ");
    expect(host.textContent).toContain("Gone");
  });

  it("says what to do with an empty query and nothing to show, and closes on Escape and on the backdrop", () => {
    const { host, key, onClose } = mount(() => []);
    expect(host.querySelector("[data-role=palette-empty]")?.textContent).toBe("Scrivi per cercare.");
    key("Escape");
    act(() => void host.querySelector("[data-role=command-palette-backdrop]")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
