// A Vite plugin for the test builds of the real page: some of its modules replaced by others.
// Shared by the browser tests' harness and the PDF probe page's build (no test runner here).
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";

const rootDir = fileURLToPath(new URL("..", import.meta.url));

/**
 * Builds the real page with some of its modules replaced: each key (a path from the repository's
 * root) by its value. Imports made by a replacement itself reach the real module, so a replacement
 * can wrap what it replaces.
 */
export function modulesReplaced(replacements: Readonly<Record<string, string>>): Plugin {
  const byModule = new Map(Object.entries(replacements).map(([from, to]) => [resolve(rootDir, from), resolve(rootDir, to)]));
  const substitutes = new Set(byModule.values());
  return {
    name: "zunta-test:modules-replaced",
    enforce: "pre",
    async resolveId(source, importer, options) {
      if (importer && substitutes.has(importer)) return null;
      const resolved = await this.resolve(source, importer, { ...options, skipSelf: true });
      return (resolved && byModule.get(resolved.id)) ?? null;
    },
  };
}

