// Loading the help: one area's content in the first language that has it, an area with its map,
// and the whole catalogue with what fell back and what failed.
import { HELP_AREA_DEFS, HELP_AREAS, type HelpAreaId } from "./areas";
import { helpModules, type HelpModuleSource } from "./modules";
import type { CatalogueArea, CatalogueFeature, HelpCatalogue, HelpContent } from "./types";

export const CATALOGUE_UNAVAILABLE = "help-catalogue-unavailable";

/** The languages tried for a request: the asked one, English, Italian, each once. */
export function languageChain(language: string): string[] {
  return [...new Set([language, "en", "it"])];
}

function isContent(value: unknown): value is HelpContent {
  if (typeof value !== "object" || value === null) return false;
  const content = value as Partial<HelpContent>;
  return typeof content.title === "string" && typeof content.intro === "string" && typeof content.features === "object" && content.features !== null;
}

export async function loadHelpContent(area: string, language: string, source: HelpModuleSource = helpModules): Promise<{ language: string; content: HelpContent } | null> {
  for (const candidate of languageChain(language)) {
    try {
      const content = await source.content(area, candidate);
      if (isContent(content)) return { language: candidate, content };
    } catch {
      // Missing in this language: the next one.
    }
  }
  return null;
}

export interface LoadedHelpArea {
  language: string;
  content: HelpContent;
  /** Feature id → the map's own requirements. */
  requires: Readonly<Record<string, readonly string[]>>;
}

export async function loadHelpArea(area: string, language: string, source: HelpModuleSource = helpModules): Promise<LoadedHelpArea | null> {
  const loaded = await loadAreaModules(area, language, source);
  if (!loaded) return null;
  const requires: Record<string, readonly string[]> = {};
  for (const entry of loaded.map.features) requires[entry.id] = entry.requires ?? [];
  return { language: loaded.language, content: loaded.content, requires };
}

async function loadAreaModules(area: string, language: string, source: HelpModuleSource) {
  const [content, map] = await Promise.all([loadHelpContent(area, language, source), source.map(area).catch(() => null)]);
  if (!content || !map || !Array.isArray(map.features)) return null;
  return { ...content, map };
}

function union(...lists: readonly (readonly string[])[]): string[] {
  return [...new Set(lists.flat())];
}

async function loadCatalogueArea(id: HelpAreaId, language: string, source: HelpModuleSource): Promise<CatalogueArea | null> {
  const loaded = await loadAreaModules(id, language, source);
  if (!loaded) return null;
  const def = HELP_AREA_DEFS[id];
  const features: CatalogueFeature[] = [];
  for (const entry of loaded.map.features) {
    // Own keys only: a feature named like an object's built-in must not find one.
    const text = Object.hasOwn(loaded.content.features, entry.id) ? loaded.content.features[entry.id] : undefined;
    if (!text) continue;
    features.push({
      id: entry.id,
      title: text.title,
      where: text.where,
      text: text.text,
      keywords: text.keywords,
      requires: union(def.requires, entry.requires ?? []),
      destination: entry.destination ?? def.destination,
    });
  }
  return {
    id,
    title: loaded.content.title,
    intro: loaded.content.intro,
    language: loaded.language,
    destination: def.destination,
    requires: def.requires,
    features,
  };
}

export async function loadHelpCatalogue(language: string, source: HelpModuleSource = helpModules): Promise<HelpCatalogue> {
  const loaded = await Promise.all(HELP_AREAS.map((id) => loadCatalogueArea(id, language, source)));
  const areas: CatalogueArea[] = [];
  const failedAreas: HelpAreaId[] = [];
  const fallbackLanguages: string[] = [];
  HELP_AREAS.forEach((id, index) => {
    const area = loaded[index];
    if (!area) {
      failedAreas.push(id);
      return;
    }
    areas.push(area);
    if (area.language !== language && !fallbackLanguages.includes(area.language)) fallbackLanguages.push(area.language);
  });
  if (areas.length === 0) throw new Error(CATALOGUE_UNAVAILABLE);
  return { areas, fallbackLanguages, failedAreas };
}
