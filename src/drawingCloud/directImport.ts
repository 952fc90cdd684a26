// The direct road of a chosen drawing file (every file but a PDF, and a DWG in the desktop
// build, which have dialogs of their own): read it, attach it to the cloud, add it.
import { importDrawingFile } from "../drawing/drawingImporters";
import type { Drawing } from "../drawing/types";
import { addDrawing } from "../stores/drawingsStore";
import { attachDrawingToCloud } from "./attachDrawing";

export async function importDrawingDirectly(file: File): Promise<Drawing> {
  const drawing = await importDrawingFile(file);
  const attached = await attachDrawingToCloud(drawing, { originalFile: file });
  addDrawing(attached);
  return attached;
}
