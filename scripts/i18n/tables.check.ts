// Runs the table check over the page's code and the real tables, and prints each table's coverage.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, it } from "vitest";
import english from "../../src/i18n/locales/en";
import type { TranslationTable } from "../../src/i18n/runtime";
import { checkTables, formatCoverage } from "./check";
import { extractKeys, type SourceFile } from "./extract";

const ROOT = fileURLToPath(new URL("../..", import.meta.url));
const SOURCES = join(ROOT, "src");

function pageSources(): SourceFile[] {
  return readdirSync(SOURCES, { recursive: true, encoding: "utf8" })
    .filter((path) => /\.tsx?$/.test(path) && !/\.(test|d)\.tsx?$/.test(path))
    .map((path) => ({ path: relative(ROOT, join(SOURCES, path)), text: readFileSync(join(SOURCES, path), "utf8") }));
}

const modules = import.meta.glob<TranslationTable>(["../../src/i18n/locales/*.ts", "!../../src/i18n/locales/en.ts"], {
  eager: true,
  import: "default",
});
const others = Object.fromEntries(
  Object.entries(modules).map(([path, table]) => [/([^/]+)\.ts$/.exec(path)?.[1] ?? path, table]),
);

it("every text in the code has its English value, and the tables keep their form", () => {
  const { keys, problems } = extractKeys(pageSources());
  const report = checkTables(keys.values(), english, others);
  console.log(
    [
      `${keys.size} keys in the code; coverage of the other tables (what they lack falls back to English):`,
      formatCoverage(report.coverage),
      ...report.warnings.map((warning) => `warning: ${warning}`),
    ].join("\n"),
  );
  expect([...problems, ...report.errors]).toEqual([]);
});
