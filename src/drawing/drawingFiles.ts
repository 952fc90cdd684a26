// What kind of drawing file a chosen file is, by name and type, and the road it takes into the
// project: the PDF page dialog, the DWG dialog of the desktop build, or straight through the
// dispatcher.
import { translate } from "../i18n";

/** The part of the name after its last dot (the whole name when it has none), lower-cased. */
export function fileExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return (dot < 0 ? name : name.slice(dot + 1)).toLowerCase();
}

export function isPdfDrawingFile(file: { name: string; type: string }): boolean {
  return file.type === "application/pdf" || file.name.toLowerCase().endsWith(".pdf");
}

export function isDwgFile(file: { name: string } | null | undefined): boolean {
  return file ? file.name.toLowerCase().endsWith(".dwg") : false;
}

export type DrawingImportRoad = "pdf-dialog" | "dwg-dialog" | "direct";

/** PDF to its page dialog; DWG to the DWG dialog in the desktop build (the web build sends it to the cloud directly); the rest directly. */
export function drawingImportRoad(file: { name: string; type: string }, desktop: boolean): DrawingImportRoad {
  if (isPdfDrawingFile(file)) return "pdf-dialog";
  if (desktop && isDwgFile(file)) return "dwg-dialog";
  return "direct";
}

export function unsupportedDrawingFormat(file: { name: string }): Error {
  return new Error(
    translate(
      'Formato non supportato: "{0}". Formati importabili: immagini PNG/JPG, PDF, SVG, DXF, DWG (convertito automaticamente in background).',
      [file.name],
    ),
  );
}
