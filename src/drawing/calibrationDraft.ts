// The two-point calibration in progress, shared by the canvas (its press rule, the preview point
// and what it draws) and the "Calibrazione scala" panel (the distance and unit that complete it).
import { parseNumber, translate } from "../i18n";
import type { Point } from "../model/records";
import { DRAWING_UNITS, type DrawingCalibration, type DrawingUnit } from "./types";

export interface CalibrationDraft {
  pointA: Point | null;
  pointB: Point | null;
  /** Follows the pointer while only A is set. */
  previewPoint: Point | null;
}

export const EMPTY_CALIBRATION_DRAFT: CalibrationDraft = Object.freeze({ pointA: null, pointB: null, previewPoint: null });

/** How the canvas marks the draft: filled dots and the line between them, in screen pixels. */
export const CALIBRATION_MARK = Object.freeze({ color: "#f59e0b", dotRadius: 5, lineWidth: 1.5 });

export const CALIBRATION_UNITS: readonly DrawingUnit[] = DRAWING_UNITS;
export const DEFAULT_CALIBRATION_UNIT: DrawingUnit = "m";

/** A press of the calibrate tool: A (B cleared) when there is no A or both are set, else B. */
export function pressCalibrationPoint(draft: CalibrationDraft, point: Point): CalibrationDraft {
  if (draft.pointA === null || draft.pointB !== null) return { pointA: { ...point }, pointB: null, previewPoint: null };
  return { pointA: draft.pointA, pointB: { ...point }, previewPoint: null };
}

/** A pointer move: the preview follows it only while A alone is set; otherwise the same draft. */
export function moveCalibrationPointer(draft: CalibrationDraft, point: Point): CalibrationDraft {
  if (draft.pointA === null || draft.pointB !== null) return draft;
  return { ...draft, previewPoint: { ...point } };
}

/** The points the canvas dots and the segment it draws (to B, else to the preview). */
export function calibrationMarks(draft: CalibrationDraft): { dots: Point[]; segment: [Point, Point] | null } {
  const dots = [draft.pointA, draft.pointB].filter((point): point is Point => point !== null);
  const end = draft.pointB ?? draft.previewPoint;
  return { dots, segment: draft.pointA && end ? [draft.pointA, end] : null };
}

/** What the panel asks for next. */
export function calibrationStep(draft: CalibrationDraft): "first" | "second" | "distance" {
  if (draft.pointA === null) return "first";
  return draft.pointB === null ? "second" : "distance";
}

/** The distance field's value when it is a number above 0, else null (the button stays disabled). */
export function calibrationDistance(text: string): number | null {
  const parsed = parseNumber(text);
  if (parsed === "") return null;
  const value = Number(parsed);
  return value > 0 ? value : null;
}

/** The calibration the panel stores, or null while the draft or the distance is not complete. */
export function calibrationFromDraft(draft: CalibrationDraft, distanceText: string, unit: DrawingUnit): DrawingCalibration | null {
  const realDistance = calibrationDistance(distanceText);
  if (draft.pointA === null || draft.pointB === null || realDistance === null) return null;
  return { pointA: { ...draft.pointA }, pointB: { ...draft.pointB }, realDistance, unit };
}

/** The canvas status line's addition while calibrating. */
export function calibrationStatusText(): string {
  return `· ${translate("Clicca due punti a distanza nota")}`;
}
