/// <reference types="vite/client" />
// Each content and map module is a chunk of its own, fetched only when asked for, like the locale
// tables. Never import one statically: it would travel in the main bundle.
import type { HelpContent, HelpMap } from "./types";

/** Where the help's modules come from; tests give a fake one. */
export interface HelpModuleSource {
  /** Rejects when there is no such module or it fails to load. */
  content(area: string, language: string): Promise<HelpContent>;
  map(area: string): Promise<HelpMap>;
}

const contents = import.meta.glob<HelpContent>("./content/*/*.ts", { import: "default" });
const maps = import.meta.glob<HelpMap>("./map/*.ts", { import: "default" });

function load<T>(table: Record<string, () => Promise<T>>, path: string): Promise<T> {
  const loader = table[path];
  return loader ? loader() : Promise.reject(new Error(`no help module "${path}"`));
}

export const helpModules: HelpModuleSource = {
  content: (area, language) => load(contents, `./content/${language}/${area}.ts`),
  map: (area) => load(maps, `./map/${area}.ts`),
};
