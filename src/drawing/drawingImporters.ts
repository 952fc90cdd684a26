// The import dispatcher: a chosen file goes to the first importer whose extensions name it, else
// to the one whose MIME type prefix it starts with (the longest), and comes back as a drawing
// record. PDF files never reach it: they go to the PDF page dialog first.
import { normalizeImportResult } from "./drawingRecord";
import { fileExtension, unsupportedDrawingFormat } from "./drawingFiles";
import { LOCAL_DXF_MAX_UNITS } from "./dxfImport";
import { importDxf } from "./dxfImportRunner";
import { importImageFile, importSvgFile } from "./imageImporters";
import type { Drawing, DrawingImportResult, DrawingSourceType } from "./types";

export interface DrawingImporter {
  key: "image" | "svg" | "dxf" | "dwg";
  extensions: readonly string[];
  mimePrefixes: readonly string[];
  sourceType: DrawingSourceType;
  /** The file as a normalised drawing record. */
  importFile(file: File): Promise<Drawing>;
}

/** A DWG becomes a placeholder whose content arrives by conversion; the file is not read. */
export function importDwgPlaceholder(file: File): DrawingImportResult {
  return { sourceType: "dwg", file, fileName: file.name };
}

export const DRAWING_IMPORTERS: readonly DrawingImporter[] = Object.freeze([
  {
    key: "image",
    extensions: ["png", "jpg", "jpeg"],
    mimePrefixes: ["image/"],
    sourceType: "image",
    importFile: async (file) => normalizeImportResult(await importImageFile(file)),
  },
  {
    key: "svg",
    extensions: ["svg"],
    mimePrefixes: ["image/svg+xml"],
    sourceType: "svg",
    importFile: async (file) => normalizeImportResult(await importSvgFile(file)),
  },
  {
    key: "dxf",
    extensions: ["dxf"],
    mimePrefixes: [],
    sourceType: "dxf",
    // Every DXF within the budget, in a worker: one small file can insert a block millions of times.
    importFile: (file) => importDxf(file, { maxUnits: LOCAL_DXF_MAX_UNITS }),
  },
  {
    key: "dwg",
    extensions: ["dwg"],
    mimePrefixes: [],
    sourceType: "dwg",
    importFile: async (file) => normalizeImportResult(importDwgPlaceholder(file)),
  },
] satisfies DrawingImporter[]);

export function findDrawingImporter(file: { name: string; type: string }): DrawingImporter | null {
  const extension = fileExtension(file.name);
  const byExtension = DRAWING_IMPORTERS.find((entry) => entry.extensions.includes(extension));
  if (byExtension) return byExtension;
  let best: DrawingImporter | null = null;
  let bestLength = 0;
  for (const entry of DRAWING_IMPORTERS) {
    for (const prefix of entry.mimePrefixes) {
      if (file.type.startsWith(prefix) && prefix.length > bestLength) {
        best = entry;
        bestLength = prefix.length;
      }
    }
  }
  return best;
}

/** The chosen file as a drawing record; fails with the importer's error or the unsupported-format one. */
export async function importDrawingFile(file: File): Promise<Drawing> {
  const importer = findDrawingImporter(file);
  if (!importer) throw unsupportedDrawingFormat(file);
  return importer.importFile(file);
}
