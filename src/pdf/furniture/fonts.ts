// Inter, normal and bold, added to a jsPDF document from the TrueType files' bytes (base64).
import { FONT, type Doc } from "./draw";

export const INTER_FILES = { normal: "Inter-Regular.ttf", bold: "Inter-Bold.ttf" } as const;

export function addInterFonts(doc: Doc, base64: { normal: string; bold: string }): void {
  for (const style of ["normal", "bold"] as const) {
    doc.addFileToVFS(INTER_FILES[style], base64[style]);
    doc.addFont(INTER_FILES[style], FONT, style);
  }
  doc.setFont(FONT, "normal");
}
