// The assistant's search: a small lexical ranker over the help's features that runs in the page and
// sends nothing. Words are compared without accents and case, by a crude stem, with prefixes
// counting for less, and rarer words weighing more.

const FIELD_WEIGHTS = { keywords: 3, title: 2.5, where: 1, text: 1 } as const;
const PREFIX_SCORE = 0.7;
const OTHER_FIELDS_SHARE = 0.2;
const MIN_COVERAGE = 0.5;
const RELATIVE_CUTOFF = 0.35;
const MAX_RESULTS = 5;
export const QUERY_LIMIT = 200;

const STOP_WORDS: ReadonlySet<string> = new Set(
  (
    "a ad al alla alle allo ai agli anche ancora che chi ci come con contro cosa cose cui da dal dalla dalle dei del della delle dello di dove e ed ha ho hai i il in io la le lo li loro ma mi mio miei mia mie ne nel nella nelle nei negli non o per perche piu poi puo posso possibile possono quale quali quando quanto quella quelle quelli quello questa queste questi questo qui se sei si sia sono su sul sulla sulle sui suo sue sua tra fra tu un una uno unaltro ti tuo tuoi tua tue ora volta voglio vorrei vuoi devo deve dobbiamo faccio fai fare fa facciamo fatto essere stato mettere " +
    "a an and are as at be but by can could do does for from has have how i if in into is it its me my no not of on or our should so than that the their then there these they this to us was we what when where which who why will with would you your"
  ).split(" "),
);

export function normalizeText(text: string): string {
  return text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
}

export function tokenize(text: string): string[] {
  return normalizeText(text).match(/[\p{L}\p{N}]+/gu) ?? [];
}

const VOWELS = new Set(["a", "e", "i", "o", "u"]);

export function stem(token: string): string {
  let word = token;
  if (word.length > 3 && word.endsWith("s")) word = word.slice(0, -1);
  if (word.length > 3 && VOWELS.has(word.slice(-1))) word = word.slice(0, -1);
  return word;
}

export function queryTerms(query: string): string[] {
  const terms: string[] = [];
  for (const token of tokenize(query.slice(0, QUERY_LIMIT))) {
    if (STOP_WORDS.has(token)) continue;
    if (token.length === 1 && !/^\p{N}$/u.test(token)) continue;
    const term = stem(token);
    if (!terms.includes(term)) terms.push(term);
  }
  return terms;
}

export interface SearchCandidate {
  id: string;
  title: string;
  where: string;
  text: string;
  keywords: readonly string[];
}

export interface SearchMatch {
  id: string;
  score: number;
  scoreKind: "lexical";
}

export interface SearchResult {
  status: "ok" | "empty";
  matches: SearchMatch[];
}

export interface SearchRequest {
  query: string;
  /** The language of the candidates (their texts are compared as written). */
  language?: string;
  candidates: readonly SearchCandidate[];
  signal?: AbortSignal;
}

const EMPTY: SearchResult = Object.freeze({ status: "empty", matches: [] });

function throwIfAborted(signal: AbortSignal | undefined) {
  if (signal?.aborted) throw new DOMException("The search was cancelled.", "AbortError");
}

type Field = keyof typeof FIELD_WEIGHTS;
const FIELDS = Object.keys(FIELD_WEIGHTS) as Field[];

function fieldTokens(candidate: SearchCandidate): Record<Field, ReadonlySet<string>> {
  const stems = (text: string) => new Set(tokenize(text).map(stem));
  return {
    keywords: stems(candidate.keywords.join(" ")),
    title: stems(candidate.title),
    where: stems(candidate.where),
    text: stems(candidate.text),
  };
}

function termFieldScore(term: string, tokens: ReadonlySet<string>): number {
  if (tokens.has(term)) return 1;
  for (const token of tokens) {
    const [shorter, longer] = token.length <= term.length ? [token, term] : [term, token];
    if (shorter.length >= 4 && shorter.length * 2 >= longer.length && longer.startsWith(shorter)) return PREFIX_SCORE;
  }
  return 0;
}

export async function searchHelp({ query, candidates, signal }: SearchRequest): Promise<SearchResult> {
  throwIfAborted(signal);
  await Promise.resolve();
  throwIfAborted(signal);
  const terms = queryTerms(query);
  if (terms.length === 0 || candidates.length === 0) return EMPTY;

  const scored = candidates.map((candidate) => {
    const tokens = fieldTokens(candidate);
    return terms.map((term) => {
      let best = 0;
      let sum = 0;
      let any = 0;
      for (const field of FIELDS) {
        const raw = termFieldScore(term, tokens[field]);
        const weighted = raw * FIELD_WEIGHTS[field];
        best = Math.max(best, weighted);
        sum += weighted;
        any = Math.max(any, raw);
      }
      return { combined: best + OTHER_FIELDS_SHARE * (sum - best), any };
    });
  });

  const n = candidates.length;
  const weights = terms.map((_, t) => Math.log(1 + n / (1 + scored.filter((perTerm) => (perTerm[t]?.any ?? 0) > 0).length)));
  const totalWeight = weights.reduce((a, b) => a + b, 0);

  const kept: { index: number; score: number }[] = [];
  scored.forEach((perTerm, index) => {
    let score = 0;
    let covered = 0;
    perTerm.forEach(({ combined, any }, t) => {
      const weight = weights[t] ?? 0;
      if (any <= 0) return;
      score += weight * combined;
      covered += weight;
    });
    if (totalWeight > 0 && covered / totalWeight >= MIN_COVERAGE) kept.push({ index, score });
  });

  throwIfAborted(signal);
  if (kept.length === 0) return EMPTY;
  kept.sort((a, b) => b.score - a.score || a.index - b.index);
  const floor = RELATIVE_CUTOFF * (kept[0]?.score ?? 0);
  const matches = kept
    .filter(({ score }) => score >= floor)
    .slice(0, MAX_RESULTS)
    .map(({ index, score }) => ({ id: (candidates[index] as SearchCandidate).id, score, scoreKind: "lexical" as const }));
  return { status: "ok", matches };
}
