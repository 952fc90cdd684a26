import { describe, expect, it } from "vitest";
import { HELP_AREAS } from "../../src/help/areas";
import type { HelpContent, HelpMap } from "../../src/help/types";
import { checkHelp, type HelpSources } from "./check";

interface Draft {
  it: HelpContent;
  en: HelpContent;
  map: HelpMap;
  files: Record<string, string>;
}

const feature = (where: string) => ({ title: "T", where, text: "Testo.", keywords: ["k"] });

/** One real area (rack, with its four guide steps), every other area pending. */
function sources(change: (draft: Draft) => void = () => {}): HelpSources {
  const ids = ["rack.create-rack", "rack.place-devices", "rack.summary", "rack.print-export"];
  const draft: Draft = {
    it: { title: "Rack", intro: "…", features: Object.fromEntries(ids.map((id) => [id, feature("Rack Layout › Nuovo rack")])) },
    en: { title: "Rack", intro: "…", features: Object.fromEntries(ids.map((id) => [id, feature("Rack Layout › New rack")])) },
    map: { features: ids.map((id) => ({ id, requires: ["can:edit"], refs: [{ file: "src/components/Rack/RackPage", text: "Nuovo rack" }] })) },
    files: { "src/components/Rack/RackPage": "<button>{translate(\"Nuovo rack\")}</button>" },
  };
  change(draft);
  return {
    contents: { it: { rack: draft.it }, en: { rack: draft.en } },
    maps: { rack: draft.map },
    english: { "Nuovo rack": "New rack", "Rack Layout": "Rack Layout" },
    readSource: (file) => draft.files[file] ?? null,
    pending: HELP_AREAS.filter((id) => id !== "rack"),
  };
}

describe("the help check", () => {
  it("passes a sound area", () => expect(checkHelp(sources())).toEqual([]));

  it.each([
    ["a ref whose text was removed", (d: Draft) => (d.files["src/components/Rack/RackPage"] = "<button>Crea</button>"), "rack.create-rack: src/components/Rack/RackPage no longer holds \"Nuovo rack\""],
    ["a ref file that is gone", (d: Draft) => delete d.files["src/components/Rack/RackPage"], "rack.create-rack: ref file src/components/Rack/RackPage is missing"],
    ["a feature missing in English", (d: Draft) => delete (d.en.features as Record<string, unknown>)["rack.summary"], "rack.summary: missing in the en content"],
    ["an unknown guide step", (d: Draft) => {
      d.map = { features: d.map.features.filter((entry) => entry.id !== "rack.summary") };
      delete (d.it.features as Record<string, unknown>)["rack.summary"];
      delete (d.en.features as Record<string, unknown>)["rack.summary"];
    }, "guide rack: step rack.summary does not exist"],
    ["an unknown requirement", (d: Draft) => (d.map.features[0] as { requires?: string[] }).requires = ["can:fly"], "rack.create-rack: unknown requirement \"can:fly\""],
    ["an id without its area", (d: Draft) => (d.map.features[3] as { id: string }).id = "racks.print-export", "racks.print-export: not \"rack.<hyphenated-name>\""],
    ["an empty text", (d: Draft) => ((d.it.features["rack.summary"] as { text: string }).text = " "), "rack.summary (it): empty text"],
    ["an English where with its own words", (d: Draft) => ((d.en.features["rack.summary"] as { where: string }).where = "Rack Layout › Add rack"), "rack.summary: English \"where\" step 2 should be \"New rack\""],
  ])("fails on %s", (_, change, problem) => expect(checkHelp(sources(change))).toContain(problem));

  it("fails on a missing area that is not pending", () => {
    const all = sources();
    expect(checkHelp({ ...all, pending: all.pending?.filter((id) => id !== "about") })).toEqual(["about: no map module", "about: no it content module", "about: no en content module"]);
  });
});
