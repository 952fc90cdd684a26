// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { loadHelpCatalogue } from "../../help/loader";
import { FallbackNotice } from "./helpTexts";
import { HelpIndex } from "./HelpIndex";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe("the help over its real modules", () => {
  it("gives a German interface the English content, with the notice naming English", async () => {
    const catalogue = await loadHelpCatalogue("de");
    expect(catalogue.areas.length).toBeGreaterThan(0);
    expect(catalogue.areas.every((area) => area.language === "en")).toBe(true);
    expect(catalogue.fallbackLanguages).toEqual(["en"]);
    expect(renderToString(<FallbackNotice languages={catalogue.fallbackLanguages} />)).toContain("la leggi in English.");
  });

  it("lists the areas in table order, their features in map order with their badges, marked with their language", async () => {
    const container = document.createElement("div");
    document.body.append(container);
    const root = createRoot(container);
    act(() => root.render(<HelpIndex />));
    for (let round = 0; round < 100 && !container.querySelector("[data-area]"); round++) {
      await act(async () => {
        await new Promise((resolve) => setTimeout(resolve, 20));
      });
    }
    const areas = [...container.querySelectorAll("[data-area]")].map((element) => element.getAttribute("data-area"));
    expect(areas.indexOf("about")).toBeLessThan(areas.indexOf("rack"));
    const rack = container.querySelector('[data-area="rack"]');
    expect([...(rack?.querySelectorAll("[data-feature]") ?? [])].map((element) => element.getAttribute("data-feature")).slice(0, 3)).toEqual(["rack.create-rack", "rack.rack-settings", "rack.place-devices"]);
    expect(rack?.querySelector("[lang]")?.getAttribute("lang")).toBe("it");
    const updatesLink = container.querySelector('[data-feature="about.updates-link"] [data-badge]');
    expect(updatesLink?.textContent).toBe("Solo app desktop");
    act(() => root.unmount());
  });
});
