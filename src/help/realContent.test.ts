// The assistant's search over the help content as shipped: what a user types must reach the feature
// that answers it, first.
import { describe, expect, it } from "vitest";
import { loadHelpCatalogue } from "./loader";
import { searchHelp } from "./ranker";

async function firstMatch(query: string, language: string): Promise<string | undefined> {
  const catalogue = await loadHelpCatalogue(language);
  const candidates = catalogue.areas.flatMap((area) => area.features);
  const result = await searchHelp({ query, language, candidates });
  return result.matches[0]?.id;
}

describe("searching the real help content", () => {
  it.each([
    ["formato data", "it", "preferences.date-format"],
    ["date format", "en", "preferences.date-format"],
    ["cambiare la password", "it", "account.change-password"],
    ["tema scuro", "it", "preferences.theme"],
    ["dark mode", "en", "preferences.theme"],
    ["rimuovere i dati dal computer", "it", "account.remove-device-data"],
    ["aggiungere un cliente", "it", "clients.create"],
  ])("%j (%s) ranks %s first", async (query, language, id) => {
    expect(await firstMatch(query, language)).toBe(id);
  });
});
