// The CAD settings of the floor plan, remembered on this device (`zunta-cad-settings`). Anything
// stored that is not an accepted value reads back as its default; storage that fails reads as the
// defaults and forgets writes.
import { mmPerUnit } from "../drawing/drawingRecord";
import type { Drawing } from "../drawing/types";

export const CAD_SETTINGS_KEY = "zunta-cad-settings";

export const ANGLE_STEPS = [0, 15, 45, 90] as const;
export const DIMENSION_KIND_CHOICES = ["", "aligned", "horizontal", "vertical"] as const;
export const DIMENSION_UNIT_CHOICES = ["mm", "cm", "m"] as const;
export const DIMENSION_PRECISIONS = [0, 1, 2, 3] as const;

export interface CadSettings {
  gridVisible: boolean;
  gridStepMm: number;
  snapEnabled: boolean;
  snapGrid: boolean;
  snapObjects: boolean;
  snapKeyPoints: boolean;
  snapIntersections: boolean;
  angleStep: (typeof ANGLE_STEPS)[number];
  snapTolerancePx: number;
  dimensionKind: (typeof DIMENSION_KIND_CHOICES)[number];
  dimensionUnit: (typeof DIMENSION_UNIT_CHOICES)[number];
  dimensionPrecision: (typeof DIMENSION_PRECISIONS)[number];
}

export const DEFAULT_CAD_SETTINGS: Readonly<CadSettings> = Object.freeze({
  gridVisible: true,
  gridStepMm: 100,
  snapEnabled: true,
  snapGrid: true,
  snapObjects: true,
  snapKeyPoints: true,
  snapIntersections: true,
  angleStep: 45,
  snapTolerancePx: 8,
  dimensionKind: "",
  dimensionUnit: "mm",
  dimensionPrecision: 0,
});

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

function oneOf<T>(values: readonly T[], value: unknown, fallback: T): T {
  return values.includes(value as T) ? (value as T) : fallback;
}

function numberIn(value: unknown, low: number, high: number, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) && value >= low && value <= high ? value : fallback;
}

function flag(value: unknown, fallback: boolean): boolean {
  return typeof value === "boolean" ? value : fallback;
}

export function normalizeCadSettings(raw: unknown): CadSettings {
  const d = DEFAULT_CAD_SETTINGS;
  const s = isObject(raw) ? raw : {};
  return {
    gridVisible: flag(s.gridVisible, d.gridVisible),
    gridStepMm: numberIn(s.gridStepMm, 1, 100000, d.gridStepMm),
    snapEnabled: flag(s.snapEnabled, d.snapEnabled),
    snapGrid: flag(s.snapGrid, d.snapGrid),
    snapObjects: flag(s.snapObjects, d.snapObjects),
    snapKeyPoints: flag(s.snapKeyPoints, d.snapKeyPoints),
    snapIntersections: flag(s.snapIntersections, d.snapIntersections),
    angleStep: oneOf(ANGLE_STEPS, s.angleStep, d.angleStep),
    snapTolerancePx: numberIn(s.snapTolerancePx, 1, 40, d.snapTolerancePx),
    dimensionKind: oneOf(DIMENSION_KIND_CHOICES, s.dimensionKind, d.dimensionKind),
    dimensionUnit: oneOf(DIMENSION_UNIT_CHOICES, s.dimensionUnit, d.dimensionUnit),
    dimensionPrecision: oneOf(DIMENSION_PRECISIONS, s.dimensionPrecision, d.dimensionPrecision),
  };
}

type StorageLike = Pick<Storage, "getItem" | "setItem">;

function defaultStorage(): StorageLike | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readCadSettings(storage: StorageLike | null = defaultStorage()): CadSettings {
  try {
    const text = storage?.getItem(CAD_SETTINGS_KEY);
    return normalizeCadSettings(text ? JSON.parse(text) : null);
  } catch {
    return { ...DEFAULT_CAD_SETTINGS };
  }
}

/** Normalises, stores and answers the settings. */
export function writeCadSettings(settings: unknown, storage: StorageLike | null = defaultStorage()): CadSettings {
  const normalized = normalizeCadSettings(settings);
  try {
    storage?.setItem(CAD_SETTINGS_KEY, JSON.stringify(normalized));
  } catch {
    // Storage refused: the settings hold for this page only.
  }
  return normalized;
}

/** The grid step in drawing units: millimetres on a calibrated drawing, else taken as units. */
export function gridStepUnits(settings: Pick<CadSettings, "gridStepMm">, drawing: Pick<Drawing, "scale" | "units">): number {
  const scale = mmPerUnit(drawing);
  return scale !== null && scale > 0 ? settings.gridStepMm / scale : settings.gridStepMm;
}

/** The snap tolerance in drawing units at a view scale (pixels per unit). */
export function snapToleranceUnits(settings: Pick<CadSettings, "snapTolerancePx">, viewScale: number): number {
  return viewScale > 0 && Number.isFinite(viewScale) ? settings.snapTolerancePx / viewScale : settings.snapTolerancePx;
}
