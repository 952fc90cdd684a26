// The check over the real help content.
import { existsSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { expect, it } from "vitest";
import en from "../../src/i18n/locales/en";
import type { HelpContent, HelpMap } from "../../src/help/types";
import { checkHelp } from "./check";

const root = fileURLToPath(new URL("../..", import.meta.url));
const contentModules = import.meta.glob<HelpContent>("../../src/help/content/*/*.ts", { eager: true, import: "default" });
const mapModules = import.meta.glob<HelpMap>("../../src/help/map/*.ts", { eager: true, import: "default" });

function byArea<T>(modules: Record<string, T>, pattern: RegExp): Record<string, Record<string, T>> {
  const out: Record<string, Record<string, T>> = {};
  for (const [path, module] of Object.entries(modules)) {
    const match = pattern.exec(path);
    if (!match?.[1] || !match[2]) continue;
    (out[match[1]] ??= {})[match[2]] = module;
  }
  return out;
}

function readSource(file: string): string | null {
  for (const extension of [".ts", ".tsx", ".css"]) {
    const path = `${root}/${file}${extension}`;
    if (existsSync(path)) return readFileSync(path, "utf8");
  }
  return null;
}

it("the help content agrees with its map, its guides and the source it documents", () => {
  const contents = byArea(contentModules, /content\/([^/]+)\/([^/]+)\.ts$/);
  const maps = byArea(mapModules, /(map)\/([^/]+)\.ts$/).map ?? {};
  expect(checkHelp({ contents, maps, english: en, readSource })).toEqual([]);
});
