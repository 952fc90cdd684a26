// The licence notices of what the application carries, written into the build as
// /third-party-notices.txt: every npm package with code in the page's bundles (workers included),
// and the Debian packages that the desktop program carries or links (shell/notices/debian-packages.txt).
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Plugin } from "vite";

export interface Notice {
  title: string;
  text: string;
}

const NODE_MODULES = "/node_modules/";
const LICENCE_FILE = /^(licen[cs]e|copying|notice)([.-][\w.-]*)?$/i;

/** The folder of the npm package a module comes from, or null for the application's own code. */
export function packageDirOf(moduleId: string): string | null {
  const path = moduleId.replace(/^\0/, "").replace(/\?.*$/, "").replaceAll("\\", "/");
  const at = path.lastIndexOf(NODE_MODULES);
  if (at < 0) return null;
  const parts = path.slice(at + NODE_MODULES.length).split("/");
  const name = parts[0]?.startsWith("@") ? parts.slice(0, 2).join("/") : parts[0];
  return name ? `${path.slice(0, at)}${NODE_MODULES}${name}` : null;
}

export function npmNotice(dir: string): Notice {
  const manifest = JSON.parse(readFileSync(join(dir, "package.json"), "utf8")) as { name?: string; version?: string; license?: unknown };
  const title = `${manifest.name ?? dir} ${manifest.version ?? ""}`.trim();
  const files = readdirSync(dir)
    .filter((name) => LICENCE_FILE.test(name))
    .sort();
  const texts = files.map((name) => readFileSync(join(dir, name), "utf8").trim());
  const licence = typeof manifest.license === "string" ? manifest.license : "see the package";
  return { title, text: texts.length > 0 ? texts.join("\n\n") : `Licence: ${licence} (the package ships no licence file).` };
}

/** The package's Debian copyright file; a build without it would ship incomplete notices. */
export function debianNotice(packageName: string, docRoot = "/usr/share/doc"): Notice {
  const file = join(docRoot, packageName, "copyright");
  if (!existsSync(file)) throw new Error(`the licence notices need ${file}: install the Debian package ${packageName}`);
  return { title: `${packageName} (Debian package)`, text: readFileSync(file, "utf8").trim() };
}

export function readPackageList(text: string): string[] {
  return text
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "" && !line.startsWith("#"));
}

/** Notices with the same text once, under all their titles. */
export function mergeNotices(notices: readonly Notice[]): Notice[] {
  const byText = new Map<string, string[]>();
  for (const { title, text } of notices) byText.set(text, [...(byText.get(text) ?? []), title]);
  return [...byText].map(([text, titles]) => ({ title: titles.join(", "), text }));
}

export function formatNotices(npm: readonly Notice[], native: readonly Notice[]): string {
  const rule = "=".repeat(78);
  const section = (heading: string, notices: readonly Notice[]) => [
    rule,
    heading,
    rule,
    ...mergeNotices(notices).flatMap((notice) => ["", `--- ${notice.title} ---`, "", notice.text]),
    "",
  ];
  return [
    "Zunta uses the following third-party software. Their licence notices follow.",
    "",
    ...section("Libraries of the application (npm packages)", npm),
    ...section("Libraries of the desktop program (Debian packages)", native),
  ].join("\n");
}

export interface NoticesOptions {
  /** The Debian package list of the desktop program. */
  nativeList: string;
  docRoot?: string;
}

/**
 * The plugin for the page's build, and `worker()` for its workers' builds: workers are bundled
 * before the page's bundle is written, so their packages are known by then.
 */
export function thirdPartyNotices(options: NoticesOptions): { page: Plugin; worker: () => Plugin } {
  const packages = new Set<string>();
  const collect = (bundle: Record<string, { type: string; moduleIds?: string[] }>) => {
    for (const item of Object.values(bundle)) {
      if (item.type !== "chunk") continue;
      for (const id of item.moduleIds ?? []) {
        const dir = packageDirOf(id);
        if (dir) packages.add(dir);
      }
    }
  };
  return {
    page: {
      name: "zunta:third-party-notices",
      apply: "build",
      generateBundle(_output, bundle) {
        collect(bundle);
        const npm = [...packages].map((dir) => npmNotice(dir)).sort((a, b) => a.title.localeCompare(b.title));
        const native = readPackageList(readFileSync(options.nativeList, "utf8")).map((name) => debianNotice(name, options.docRoot));
        this.emitFile({ type: "asset", fileName: "third-party-notices.txt", source: formatNotices(npm, native) });
      },
    },
    worker: () => ({
      name: "zunta:third-party-notices-worker",
      apply: "build",
      generateBundle(_output, bundle) {
        collect(bundle);
      },
    }),
  };
}
