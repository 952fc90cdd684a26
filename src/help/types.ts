// The shapes of the help's modules and of the loaded catalogue.
import type { HelpAreaId, HelpDestination } from "./areas";

export interface HelpFeatureText {
  title: string;
  /** The path to the feature, its steps joined by "›". */
  where: string;
  text: string;
  keywords: readonly string[];
}

/** One area in one language (a module under content/<language>/). */
export interface HelpContent {
  title: string;
  intro: string;
  features: Readonly<Record<string, HelpFeatureText>>;
}

export interface HelpRef {
  /** A project source file, without its extension. */
  file: string;
  /** A literal fragment that file holds. */
  text: string;
}

export interface HelpMapEntry {
  id: string;
  requires?: readonly string[];
  destination?: HelpDestination;
  refs: readonly HelpRef[];
}

/** One area's language-independent map (a module under map/): its features in display order. */
export interface HelpMap {
  features: readonly HelpMapEntry[];
}

export interface CatalogueFeature extends HelpFeatureText {
  id: string;
  requires: readonly string[];
  destination: HelpDestination;
}

export interface CatalogueArea {
  id: HelpAreaId;
  title: string;
  intro: string;
  /** The language the content was actually loaded in. */
  language: string;
  destination: HelpDestination;
  requires: readonly string[];
  features: readonly CatalogueFeature[];
}

export interface HelpCatalogue {
  areas: readonly CatalogueArea[];
  /** Languages used instead of the requested one. */
  fallbackLanguages: readonly string[];
  /** Areas that could not be loaded. */
  failedAreas: readonly HelpAreaId[];
}
