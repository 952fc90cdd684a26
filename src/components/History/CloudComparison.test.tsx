// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { emptyProjectBundle } from "../../model/bundle";
import type { Comparison } from "../../sync/syncEngine";
import { CloudComparison } from "./CloudComparison";

vi.mock("../../sync/engine", () => ({ compareWithCloud: vi.fn() }));
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = "";
});

async function shown(compare: () => Promise<Comparison>, navigationOf?: (item: { id: string }) => (() => void) | null) {
  const container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() => root!.render(<CloudComparison compare={compare} navigationOf={navigationOf} />));
  await act(async () => container.querySelector("button")!.click());
  return container;
}

const device = (id: string, label: string) => ({ id, typeId: "t", label, x: 0, y: 0 });

describe("the comparison with the cloud copy", () => {
  it("lists what this device changed against the cloud under its own title, with a way to each record", async () => {
    const cloud = { ...emptyProjectBundle(), devices: [device("d1", "Proiettore")] };
    const local = { ...emptyProjectBundle(), devices: [device("d1", "Proiettore sala"), device("d2", "Schermo")] };
    const go = vi.fn();
    const container = await shown(
      async () => ({ ok: true, title: "Questo dispositivo rispetto al cloud", local, cloud, cloudRevision: 4 }),
      (item) => (item.id === "d2" ? go : null),
    );
    expect(container.querySelector("h3")!.textContent).toBe("Questo dispositivo rispetto al cloud: +1 · −0 · ~1");
    act(() => container.querySelector<HTMLButtonElement>('[data-group="devices"] button')!.click());
    const added = container.querySelector('[data-kind="added"]')!;
    expect(added.textContent).toContain("Schermo");
    act(() => added.querySelector<HTMLButtonElement>('[data-role="comparison-goto"]')!.click());
    expect(go).toHaveBeenCalledOnce();
    expect(container.querySelector('[data-kind="changed"] [data-role="comparison-goto"]')).toBeNull();
  });

  it.each<[string, () => Promise<Comparison>, string]>([
    ["the engine's message", async () => ({ ok: false, message: "Sessione scaduta" }), "Sessione scaduta"],
    ["a thrown error as the failure text", () => Promise.reject(new Error("boom")), "Confronto non riuscito."],
  ])("shows %s when the comparison fails", async (_, compare, text) => {
    const container = await shown(compare);
    expect(container.querySelector(".form-error")!.textContent).toBe(text);
    expect(container.querySelector("h3")).toBeNull();
  });
});
