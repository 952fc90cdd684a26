import { describe, expect, it } from "vitest";
import { queryTerms, searchHelp, type SearchCandidate } from "./ranker";

const feature = (id: string, fields: Partial<SearchCandidate> = {}): SearchCandidate => ({ id, title: "", where: "", text: "", keywords: [], ...fields });
const ids = async (query: string, candidates: SearchCandidate[]) => (await searchHelp({ query, candidates })).matches.map((match) => match.id);

describe("query terms", () => {
  it.each([
    ["come aggiungere un cavo", ["aggiunger", "cav"]],
    ["Perché non posso fare questo?", []],
    ["how do I add a rack", ["add", "rack"]],
    ["cavo cavi CAVI", ["cav"]],
    ["x 7 città", ["7", "citt"]],
    ["porte switch", ["port", "switch"]],
  ])("%j gives %j", (query, terms) => expect(queryTerms(query)).toEqual(terms));

  it("reads only the first 200 characters", () => expect(queryTerms(`${"a ".repeat(99)}xx rack`)).toEqual(["xx"]));
});

describe("searchHelp", () => {
  it("gives the empty answer for stop words only, or without candidates", async () => {
    expect(await searchHelp({ query: "come fare", candidates: [feature("a", { title: "come" })] })).toEqual({ status: "empty", matches: [] });
    expect(await searchHelp({ query: "cavo", candidates: [] })).toEqual({ status: "empty", matches: [] });
  });

  it("matches cavo and cavi alike, and ignores accents and case", async () => {
    const result = await searchHelp({ query: "come aggiungere un cavo", candidates: [feature("o", { title: "Aggiungere un cavo" }), feature("i", { title: "AGGIUNGERE CAVI" })] });
    expect(result.matches.map((match) => match.id)).toEqual(["o", "i"]);
    expect(result.matches[0]?.score).toBe(result.matches[1]?.score);
    expect(await ids("Città", [feature("c", { text: "CITTA" })])).toEqual(["c"]);
  });

  it.each([
    ["a shorter of 4 at half the longer", "port", "port1234", true],
    ["a shorter under half the longer", "port", "port12345", false],
    ["a shorter of 3", "por", "portal", false],
    ["the query longer than the content", "port1234", "port", true],
    ["different starts", "port", "xport12", false],
  ])("prefix matching: %s", async (_, query, token, matches) => expect(await ids(query, [feature("f", { text: token })])).toEqual(matches ? ["f"] : []));

  it("scores a small catalogue as worked out by hand", async () => {
    const candidates = [
      feature("a", { title: "Cavo", where: "Schema", text: "Un cavo nuovo", keywords: ["aggiungi"] }),
      feature("b", { title: "Zona", text: "cavi lunghi", keywords: ["aggiungere"] }),
      feature("c", { title: "Rack", keywords: ["armadio"] }),
    ];
    // Both terms are in two of three candidates: weight ln(1 + 3/3) each.
    // a: "aggiunger" by prefix in the keywords 0.7×3 = 2.1; "cav" in the title 2.5 plus 0.2 × the text's 1 = 2.7.
    // b: "aggiunger" in the keywords 3; "cav" in the text 1.
    const result = await searchHelp({ query: "aggiungere cavo", candidates });
    expect(result.status).toBe("ok");
    expect(result.matches.map((match) => match.id)).toEqual(["a", "b"]);
    expect(result.matches[0]?.score).toBeCloseTo(4.8 * Math.LN2, 9);
    expect(result.matches[1]?.score).toBeCloseTo(4 * Math.LN2, 9);
    expect(result.matches.every((match) => match.scoreKind === "lexical")).toBe(true);
  });

  it("keeps a candidate covering half the query's weight and drops one covering less", async () => {
    const two = [feature("x", { title: "cavo" }), feature("y", { title: "rack" }), feature("z", { title: "cavo rack" })];
    expect(await ids("cavo rack", two)).toEqual(["z", "x", "y"]);
    const three = [feature("x", { title: "cavo" }), feature("y", { title: "rack" }), feature("w", { title: "zona" }), feature("z", { title: "cavo rack zona" })];
    expect(await ids("cavo rack zona", three)).toEqual(["z"]);
  });

  it("drops what scores under 0.35 of the best", async () => {
    const candidates = [feature("prefix", { text: "cablaggiatura" }), feature("text", { text: "cablaggio" }), feature("title", { title: "cablaggio" })];
    // 0.7 and 1 against 2.5: 0.28 falls, 0.4 stays.
    expect(await ids("cablaggio", candidates)).toEqual(["title", "text"]);
  });

  it("keeps at most five, ties in catalogue order", async () => {
    const candidates = ["a", "b", "c", "d", "e", "f", "g"].map((id) => feature(id, { title: "rack" }));
    expect(await ids("rack", candidates.reverse())).toEqual(["g", "f", "e", "d", "c"]);
  });

  it("fails with an abort error when aborted before or during the search", async () => {
    const before = new AbortController();
    before.abort();
    await expect(searchHelp({ query: "cavo", candidates: [feature("a", { title: "cavo" })], signal: before.signal })).rejects.toMatchObject({ name: "AbortError" });
    const during = new AbortController();
    const search = searchHelp({ query: "cavo", candidates: [feature("a", { title: "cavo" })], signal: during.signal });
    during.abort();
    await expect(search).rejects.toMatchObject({ name: "AbortError" });
  });
});
