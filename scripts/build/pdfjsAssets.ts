// pdf.js fetches its standard fonts, character maps, image decoders and colour profiles at run time
// from folder URLs. The page may load nothing from elsewhere, so the build copies those folders
// under pdfjs/ with their names unchanged (pdf.js asks for them by name), and the development
// server answers the same paths.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, extname, join } from "node:path";
import type { Plugin } from "vite";

export const PDFJS_DATA_FOLDERS = ["cmaps", "standard_fonts", "wasm", "iccs"] as const;
const OUT_DIR = "pdfjs";

export function pdfjsPackageDir(): string {
  return dirname(createRequire(import.meta.url).resolve("pdfjs-dist/package.json"));
}

/** Every data file, as [path under the output, file on disk]; licence files travel with them. */
export function pdfjsDataFiles(packageDir = pdfjsPackageDir()): [string, string][] {
  const files: [string, string][] = [];
  for (const folder of PDFJS_DATA_FOLDERS) {
    const dir = join(packageDir, folder);
    for (const name of readdirSync(dir).sort()) {
      const file = join(dir, name);
      if (statSync(file).isFile()) files.push([`${OUT_DIR}/${folder}/${name}`, file]);
    }
  }
  return files;
}

const DEV_TYPES: Record<string, string> = { ".wasm": "application/wasm", ".js": "text/javascript" };

export function pdfjsAssets(): Plugin {
  return {
    name: "zunta:pdfjs-assets",
    generateBundle() {
      for (const [fileName, file] of pdfjsDataFiles()) this.emitFile({ type: "asset", fileName, source: readFileSync(file) });
    },
    configureServer(server) {
      const files = new Map(pdfjsDataFiles().map(([path, file]) => [`/${path}`, file]));
      server.middlewares.use((request, response, next) => {
        const file = files.get((request.url ?? "").split("?")[0]!);
        if (!file) return next();
        response.setHeader("Content-Type", DEV_TYPES[extname(file)] ?? "application/octet-stream");
        response.end(readFileSync(file));
      });
    },
  };
}
