// Raster and SVG reading come with importers of their own; until they land such files are refused
// like any format the page cannot read, naming the file.
import type { DrawingImportResult } from "./types";
import { unsupportedDrawingFormat } from "./drawingFiles";

export function importImageFile(file: File): Promise<DrawingImportResult> {
  return Promise.reject(unsupportedDrawingFormat(file));
}

export function importSvgFile(file: File): Promise<DrawingImportResult> {
  return Promise.reject(unsupportedDrawingFormat(file));
}
