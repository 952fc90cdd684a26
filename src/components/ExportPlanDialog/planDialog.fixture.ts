import type { PreviewSheet } from "../../exports/planPreviews";
import { sheetGeometry } from "../../sheets/geometry";

export function previewSheet(id: string, kind: PreviewSheet["kind"] = "single", orientation: "landscape" | "portrait" = "landscape"): PreviewSheet {
  return { id, title: `Foglio ${id}`, kind, paper: "A3", orientation, scaleLabel: "1:2", geometry: sheetGeometry({ paper: "A3", orientation }), viewport: { x: 0, y: 0, w: 100, h: 70 }, keyPlan: null };
}
