import { describe, expect, it } from "vitest";
import { HELP_AREAS } from "./areas";
import { CATALOGUE_UNAVAILABLE, loadHelpArea, loadHelpCatalogue, loadHelpContent } from "./loader";
import type { HelpModuleSource } from "./modules";
import type { HelpContent, HelpMap } from "./types";

const text = (title: string) => ({ title, where: "A › B", text: `${title}.`, keywords: [title.toLowerCase()] });

function content(area: string, language: string, ids: string[]): HelpContent {
  return { title: `${area} ${language}`, intro: "…", features: Object.fromEntries(ids.map((id) => [id, text(`${id} ${language}`)])) };
}

/** Modules by path: "content/<language>/<area>" and "map/<area>"; anything else is missing. */
function fakeSource(modules: Record<string, HelpContent | HelpMap>): HelpModuleSource & { asked: string[] } {
  const asked: string[] = [];
  const get = <T>(path: string) => {
    asked.push(path);
    return path in modules ? Promise.resolve(modules[path] as T) : Promise.reject(new Error(`missing ${path}`));
  };
  return { asked, content: (area, language) => get(`content/${language}/${area}`), map: (area) => get(`map/${area}`) };
}

describe("loadHelpContent", () => {
  it("falls from German to English, then Italian, asking each once", async () => {
    const source = fakeSource({ "content/it/rack": content("rack", "it", []), "content/en/about": content("about", "en", []) });
    expect(await loadHelpContent("about", "de", source)).toMatchObject({ language: "en", content: { title: "about en" } });
    expect(await loadHelpContent("rack", "de", source)).toMatchObject({ language: "it" });
    expect(await loadHelpContent("field", "en", source)).toBeNull();
    expect(source.asked.filter((path) => path.endsWith("/field"))).toEqual(["content/en/field", "content/it/field"]);
  });

  it("needs the map too for an area", async () => {
    const source = fakeSource({ "content/it/rack": content("rack", "it", ["rack.a"]) });
    expect(await loadHelpArea("rack", "it", source)).toBeNull();
    const mapped = fakeSource({ "content/it/rack": content("rack", "it", ["rack.a"]), "map/rack": { features: [{ id: "rack.a", requires: ["can:edit"], refs: [] }] } });
    expect(await loadHelpArea("rack", "it", mapped)).toMatchObject({ language: "it", requires: { "rack.a": ["can:edit"] } });
  });
});

describe("loadHelpCatalogue", () => {
  it("joins map and content in map order, with the area's requirements and destination", async () => {
    const source = fakeSource({
      "content/en/proposals": content("proposals", "en", ["proposals.approve", "proposals.list", "proposals.unmapped"]),
      "map/proposals": {
        features: [
          { id: "proposals.list", refs: [] },
          { id: "proposals.missing", refs: [] },
          { id: "proposals.approve", requires: ["cloud-project", "can:edit"], destination: { scope: "project", view: "history" }, refs: [] },
        ],
      },
      "content/it/about": content("about", "it", ["about.version"]),
      "map/about": { features: [{ id: "about.version", refs: [] }] },
    });
    const catalogue = await loadHelpCatalogue("de", source);
    expect(catalogue.areas.map((area) => [area.id, area.language])).toEqual([
      ["about", "it"],
      ["proposals", "en"],
    ]);
    expect(catalogue.fallbackLanguages).toEqual(["it", "en"]);
    expect(catalogue.failedAreas).toEqual(HELP_AREAS.filter((id) => id !== "about" && id !== "proposals"));
    const proposals = catalogue.areas[1];
    expect(proposals?.features.map((feature) => [feature.id, feature.requires, feature.destination])).toEqual([
      ["proposals.list", ["cloud-project"], { scope: "project", view: "proposals" }],
      ["proposals.approve", ["cloud-project", "can:edit"], { scope: "project", view: "history" }],
    ]);
  });

  it("does not count the requested language as a fall-back", async () => {
    const source = fakeSource({ "content/it/about": content("about", "it", []), "map/about": { features: [] } });
    expect((await loadHelpCatalogue("it", source)).fallbackLanguages).toEqual([]);
  });

  it("fails when no area loads", async () => {
    await expect(loadHelpCatalogue("it", fakeSource({ "content/it/about": content("about", "it", []) }))).rejects.toThrow(CATALOGUE_UNAVAILABLE);
  });
});
