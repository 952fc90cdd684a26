// The inspector in English: the language is chosen when the translation runtime is evaluated, so
// this file loads everything afresh with English stored as the interface language.
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

beforeAll(() => {
  vi.stubGlobal("localStorage", { getItem: (key: string) => (key === "zunta-language" ? "en" : null), setItem: () => {}, removeItem: () => {} });
  vi.resetModules();
});

afterAll(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe("the CAD inspector in English", () => {
  // Loads the page modules afresh: slow on a busy machine.
  it("abbreviates width, height and depth as W, H and D", { timeout: 60_000 }, async () => {
    const { renderToString } = await import("react-dom/server");
    const { openPlan, planView } = await import("../../planModel/plan.fixture");
    const { CadInspector } = await import("./CadInspector");
    const view = planView(openPlan(), "d1");
    view.select("device:cam");
    const html = renderToString(<CadInspector controller={view.cad} />).replace(/<[^>]+>/g, "|");
    expect(html).toContain("cam · device");
    for (const letter of ["|W|", "|H|", "|D|", "|X|", "|Y|"]) expect(html).toContain(letter);
    expect(html).not.toContain("|L|");
  });
});
