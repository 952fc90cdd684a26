/// <reference types="vite/client" />
// Each language table other than English is a chunk of its own, fetched only for its language.
import type { TranslationTable } from "./runtime";

const modules = import.meta.glob<TranslationTable>(["./locales/*.ts", "!./locales/en.ts"], { import: "default" });

/** Resolves to the table module's default export; rejects when there is no such module or it fails to load. */
export function loadTable(id: string): Promise<TranslationTable> {
  const load = modules[`./locales/${id}.ts`];
  return load ? load() : Promise.reject(new Error(`no table module for "${id}"`));
}
