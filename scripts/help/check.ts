// The help content's check: every area in both languages with its map, map and content agreeing,
// well-formed ids and fields, known requirements, every guide step present, every source ref still
// true, and the English `where` using the English labels of the Italian one.
import { GUIDE_STEPS, HELP_AREAS, REQUIREMENT_TOKENS } from "../../src/help/areas";
import type { HelpContent, HelpMap } from "../../src/help/types";

export const HELP_LANGUAGES = ["it", "en"] as const;

export interface HelpSources {
  /** Language → area → content module's default export. */
  contents: Record<string, Record<string, HelpContent | undefined>>;
  maps: Record<string, HelpMap | undefined>;
  /** The English translation table (Italian text → English). */
  english: Record<string, unknown>;
  /** A source file's text by its path without extension, or null when there is none. */
  readSource(file: string): string | null;
  /** Areas whose content is still to be written: reported apart, not as faults. */
  pending?: readonly string[];
}

const nonEmpty = (value: unknown): boolean => typeof value === "string" && value.trim() !== "";
const steps = (where: string) => where.split("›").map((step) => step.trim());

export function checkHelp(sources: HelpSources): string[] {
  const problems: string[] = [];
  const pending = new Set(sources.pending ?? []);
  for (const area of HELP_AREAS) {
    const map = sources.maps[area];
    const contents = HELP_LANGUAGES.map((language) => sources.contents[language]?.[area]);
    if (pending.has(area)) {
      if (map || contents.some(Boolean)) problems.push(`${area}: listed as pending but has modules`);
      continue;
    }
    if (!map) problems.push(`${area}: no map module`);
    HELP_LANGUAGES.forEach((language, index) => {
      if (!contents[index]) problems.push(`${area}: no ${language} content module`);
    });
    if (!map || contents.some((content) => !content)) continue;

    const idPattern = new RegExp(`^${area}\\.[a-z0-9]+(-[a-z0-9]+)*$`);
    const mapIds = map.features.map((entry) => entry.id);
    if (new Set(mapIds).size !== mapIds.length) problems.push(`${area}: the map repeats a feature`);
    for (const entry of map.features) {
      if (!idPattern.test(entry.id)) problems.push(`${entry.id}: not "${area}.<hyphenated-name>"`);
      for (const token of entry.requires ?? []) if (!REQUIREMENT_TOKENS.includes(token)) problems.push(`${entry.id}: unknown requirement "${token}"`);
      if (entry.refs.length === 0) problems.push(`${entry.id}: no source ref`);
      for (const ref of entry.refs) {
        const source = sources.readSource(ref.file);
        if (source === null) problems.push(`${entry.id}: ref file ${ref.file} is missing`);
        else if (!nonEmpty(ref.text) || !source.includes(ref.text)) problems.push(`${entry.id}: ${ref.file} no longer holds ${JSON.stringify(ref.text)}`);
      }
    }

    HELP_LANGUAGES.forEach((language, index) => {
      const content = contents[index] as HelpContent;
      if (!nonEmpty(content.title) || !nonEmpty(content.intro)) problems.push(`${area} (${language}): empty title or intro`);
      const contentIds = Object.keys(content.features);
      for (const id of mapIds) if (!contentIds.includes(id)) problems.push(`${id}: missing in the ${language} content`);
      for (const id of contentIds) if (!mapIds.includes(id)) problems.push(`${id}: in the ${language} content but not in the map`);
      for (const [id, feature] of Object.entries(content.features)) {
        const empty = (["title", "where", "text"] as const).filter((field) => !nonEmpty(feature[field]));
        if (!Array.isArray(feature.keywords) || feature.keywords.length === 0 || !feature.keywords.every(nonEmpty)) empty.push("keywords" as never);
        if (empty.length > 0) problems.push(`${id} (${language}): empty ${empty.join(", ")}`);
      }
    });

    for (const step of GUIDE_STEPS[area] ?? []) if (!mapIds.includes(step)) problems.push(`guide ${area}: step ${step} does not exist`);

    const [italian, english] = contents as [HelpContent, HelpContent];
    for (const id of mapIds) {
      const it = italian.features[id];
      const en = english.features[id];
      if (!it || !en || !nonEmpty(it.where) || !nonEmpty(en.where)) continue;
      const itSteps = steps(it.where);
      const enSteps = steps(en.where);
      itSteps.forEach((step, index) => {
        const translated = Object.hasOwn(sources.english, step) ? sources.english[step] : undefined;
        if (typeof translated === "string" && enSteps[index] !== translated) problems.push(`${id}: English "where" step ${index + 1} should be ${JSON.stringify(translated)}`);
      });
    }
  }
  return problems;
}
