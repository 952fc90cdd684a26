import { describe, expect, it } from "vitest";
import { type ApiDocEntry, NO_MATCH_TEXT, renderApiDocs, SANDBOX_API_DOCS, searchApiDocs, UNTRUSTED_TEXT_NOTE } from "./apiDocs";

const names = (query: string, max?: number) => searchApiDocs(query, max).map((entry) => entry.name);
const FIRST_FIVE = ["projects.list", "projects.summary", "devices.list", "devices.get", "cables.list"];

describe("the script API catalogue", () => {
  it("holds thirty entries, the list and get pairs between the project entries and search", () => {
    expect(SANDBOX_API_DOCS.map((entry) => entry.name)).toEqual([
      "projects.list",
      "projects.summary",
      ...["devices", "cables", "racks", "zones", "floors", "rackAccessories", "kitInstances", "printAreas"].flatMap((kind) => [
        `${kind}.list`,
        `${kind}.get`,
      ]),
      "search",
      "type Page / List / ProjectRef / ProjectSummary",
      "type Device",
      "type Cable",
      "type Rack / Zone / Floor / RackAccessory / KitInstance / PrintArea",
      "proposals.propose",
      "proposal operations",
      "library.listTypes",
      "library.getType",
      "errors",
      "limits",
      "console.log",
    ]);
    const cables = SANDBOX_API_DOCS[4];
    expect(cables?.signature).toBe("cables.list(opts?: { ref?: string; offset?: number; limit?: number }): Promise<Page<Cable>>");
    expect(cables?.keywords).toBe("cables list page offset limit cables (connections between ports).");
    expect(cables?.description.endsWith("not to the page. `lastRecordResult` is the result of the most recent test record, NOT the overall test result of the cable: never infer a global PASS from it.")).toBe(true);
    expect(SANDBOX_API_DOCS[5]).toEqual({
      name: "cables.get",
      signature: "cables.get(opts: { ref?: string; id: string }): Promise<Cable | null>",
      description: "One Cable by id, or null if there is none in the snapshot.",
      keywords: "cables get id lookup cable",
      example: "",
    });
    expect(SANDBOX_API_DOCS[22]?.description).toBe(UNTRUSTED_TEXT_NOTE);
    expect(SANDBOX_API_DOCS[20]?.description.startsWith(`${UNTRUSTED_TEXT_NOTE} Strings are cut`)).toBe(true);
  });
});

describe("searchApiDocs", () => {
  it.each([
    // 9, 9, 4 (the word is in the keywords), 1, 1
    ["devices", ["devices.list", "devices.get", "kitInstances.list", "type Page / List / ProjectRef / ProjectSummary", "proposals.propose"]],
    // a tie at 9: the catalogue's order decides
    ["summary", ["projects.summary", "type Page / List / ProjectRef / ProjectSummary"]],
    ["...", ["console.log"]],
    ["typeId", ["library.listTypes", "type Device", "type Cable", "type Rack / Zone / Floor / RackAccessory / KitInstance / PrintArea", "proposal operations"]],
    ["zzzqqq", []],
  ])("%j finds %j", (query, expected) => {
    expect(names(query, 30)).toEqual(expected);
  });

  it.each(["", "!!! èàü"])("answers the first entries for the query %j, which has no words", (query) => {
    expect(names(query)).toEqual(FIRST_FIVE);
  });

  it("answers at most the maximum, five by default", () => {
    expect(names("a")).toHaveLength(5);
    expect(names("a", 2)).toHaveLength(2);
    expect(names("", 3)).toEqual(FIRST_FIVE.slice(0, 3));
  });

  it("counts a repeated word each time and only the first twenty words", () => {
    // "summary" twice outweighs "console" once; past the twentieth word nothing counts.
    expect(names("console summary summary", 1)).toEqual(["projects.summary"]);
    expect(names(`${"zzzqqq ".repeat(20)}console`, 30)).toEqual([]);
  });
});

describe("renderApiDocs", () => {
  it("answers the no-match text for no entries", () => {
    expect(renderApiDocs([])).toBe(NO_MATCH_TEXT);
  });

  it("writes the name, the signature, the description and the example, leaving out empty parts", () => {
    const text = renderApiDocs([SANDBOX_API_DOCS[29] as ApiDocEntry, SANDBOX_API_DOCS[27] as ApiDocEntry]);
    expect(text).toBe(
      [
        "## console.log",
        "```ts",
        "console.log(...args): void",
        "```",
        "Collected and returned with the result (capped at 64 KiB / 5000 calls).",
        "",
        "## errors",
        (SANDBOX_API_DOCS[27] as { description: string }).description,
        "Example:",
        "```js",
        "try { await devices.get({ id: 'x' }) } catch (e) { return String(e.message) }",
        "```",
      ].join("\n"),
    );
  });
});
