// CAD dimensions on a drawing: the stored record, its normalisation, what it measures, its label
// and the geometry it is drawn with.
import { currentLocale } from "../i18n";
import type { Dimension } from "../model/catalogRecords";
import { isRecord, type Point } from "../model/records";

export const DIMENSION_KINDS = ["aligned", "horizontal", "vertical"] as const;
export type DimensionKind = (typeof DIMENSION_KINDS)[number];

/** Millimetres per dimension unit. */
export const DIMENSION_UNIT_MM = { mm: 1, cm: 10, m: 1000 } as const;
export type DimensionUnit = keyof typeof DIMENSION_UNIT_MM;

const MAX_PRECISION = 3;

export interface DimensionRecord extends Dimension {
  drawingId: string | null;
  kind: DimensionKind;
  a: Point;
  b: Point;
  offset: number;
  unit: DimensionUnit;
  precision: number;
  text: string | null;
}

function isPoint(value: unknown): value is Point {
  return isRecord(value) && Number.isFinite(value.x) && Number.isFinite(value.y);
}

function oneOf<T extends string>(values: readonly T[], value: unknown, fallback: T): T {
  return values.includes(value as T) ? (value as T) : fallback;
}

/** The valid form of a stored dimension (the same object when it is valid already), or null. */
export function normalizeDimension(raw: unknown): DimensionRecord | null {
  if (!isRecord(raw) || typeof raw.id !== "string" || raw.id === "" || !isPoint(raw.a) || !isPoint(raw.b)) return null;
  const precision = raw.precision;
  const fields = {
    drawingId: typeof raw.drawingId === "string" ? raw.drawingId : null,
    kind: oneOf(DIMENSION_KINDS, raw.kind, "aligned"),
    offset: typeof raw.offset === "number" && Number.isFinite(raw.offset) ? raw.offset : 0,
    unit: oneOf(Object.keys(DIMENSION_UNIT_MM) as DimensionUnit[], raw.unit, "mm"),
    precision: Number.isInteger(precision) && (precision as number) >= 0 && (precision as number) <= MAX_PRECISION ? (precision as number) : 0,
    text: typeof raw.text === "string" && raw.text.trim() !== "" ? raw.text : null,
  };
  const same = Object.entries(fields).every(([key, value]) => Object.is(raw[key], value));
  return (same ? raw : { ...raw, ...fields }) as DimensionRecord;
}

/** The measured length in drawing units. */
export function dimensionValue(dimension: DimensionRecord): number {
  const { a, b } = dimension;
  if (dimension.kind === "horizontal") return Math.abs(b.x - a.x);
  if (dimension.kind === "vertical") return Math.abs(b.y - a.y);
  return Math.hypot(b.x - a.x, b.y - a.y);
}

const formatters = new Map<string, Intl.NumberFormat>();

function fixedDecimals(value: number, decimals: number, locale: string): string {
  const key = `${locale}|${decimals}`;
  let format = formatters.get(key);
  if (!format) {
    format = new Intl.NumberFormat(locale, { useGrouping: false, minimumFractionDigits: decimals, maximumFractionDigits: decimals });
    formatters.set(key, format);
  }
  return format.format(value);
}

/**
 * The measured value with exactly `precision` decimals: in drawing units (" u") on a drawing
 * without scale, else in the dimension's own unit.
 */
export function dimensionLabel(dimension: DimensionRecord, mmPerUnit: number | null, locale: string = currentLocale): string {
  const value = dimensionValue(dimension);
  if (mmPerUnit === null || !Number.isFinite(mmPerUnit)) return `${fixedDecimals(value, dimension.precision, locale)} u`;
  const real = (value * mmPerUnit) / DIMENSION_UNIT_MM[dimension.unit];
  return `${fixedDecimals(real, dimension.precision, locale)} ${dimension.unit}`;
}

/** The text shown: the label, the user's text with every "<>" replaced by the label, or the text alone. */
export function dimensionText(dimension: DimensionRecord, mmPerUnit: number | null, locale: string = currentLocale): string {
  if (dimension.text === null) return dimensionLabel(dimension, mmPerUnit, locale);
  if (!dimension.text.includes("<>")) return dimension.text;
  return dimension.text.split("<>").join(dimensionLabel(dimension, mmPerUnit, locale));
}

function alignedNormal(a: Point, b: Point): Point {
  const length = Math.hypot(b.x - a.x, b.y - a.y) || 1;
  return { x: (b.y - a.y) / length, y: -(b.x - a.x) / length };
}

export interface DimensionGeometry {
  /** The dimension line. */
  start: Point;
  end: Point;
  /** The direction in which a positive offset moves the line away from the measured points. */
  normal: Point;
  /** From `a` to `start` and from `b` to `end`. */
  extensions: readonly [readonly [Point, Point], readonly [Point, Point]];
  textAt: Point;
  /** Degrees, folded into (-90, 90] so the text never reads upside down. */
  textAngle: number;
}

export function dimensionGeometry(dimension: DimensionRecord): DimensionGeometry {
  const { a, b, offset } = dimension;
  let start: Point;
  let end: Point;
  let normal: Point;
  if (dimension.kind === "horizontal") {
    const y = Math.min(a.y, b.y) - offset;
    start = { x: a.x, y };
    end = { x: b.x, y };
    normal = { x: 0, y: -1 };
  } else if (dimension.kind === "vertical") {
    const x = Math.max(a.x, b.x) + offset;
    start = { x, y: a.y };
    end = { x, y: b.y };
    normal = { x: 1, y: 0 };
  } else {
    normal = alignedNormal(a, b);
    start = { x: a.x + normal.x * offset, y: a.y + normal.y * offset };
    end = { x: b.x + normal.x * offset, y: b.y + normal.y * offset };
  }
  let textAngle = (Math.atan2(end.y - start.y, end.x - start.x) * 180) / Math.PI;
  if (textAngle > 90) textAngle -= 180;
  else if (textAngle <= -90) textAngle += 180;
  return {
    start,
    end,
    normal,
    extensions: [
      [a, start],
      [b, end],
    ],
    textAt: { x: (start.x + end.x) / 2, y: (start.y + end.y) / 2 },
    textAngle,
  };
}

/** The offset that puts the dimension line under the pointer (dragging the line). */
export function dimensionOffsetAt(dimension: Pick<DimensionRecord, "kind" | "a" | "b">, pointer: Point): number {
  const { a, b } = dimension;
  if (dimension.kind === "horizontal") return Math.min(a.y, b.y) - pointer.y;
  if (dimension.kind === "vertical") return pointer.x - Math.max(a.x, b.x);
  const normal = alignedNormal(a, b);
  return (pointer.x - a.x) * normal.x + (pointer.y - a.y) * normal.y;
}

function between(value: number, p: number, q: number): boolean {
  return value >= Math.min(p, q) && value <= Math.max(p, q);
}

/** The kind of a dimension placed by three clicks (two points and the line's position). */
export function dimensionKindFromClicks(a: Point, b: Point, pointer: Point, forced?: DimensionKind | null): DimensionKind {
  if (forced) return forced;
  if (between(pointer.x, a.x, b.x)) return "horizontal";
  if (between(pointer.y, a.y, b.y)) return "vertical";
  return "aligned";
}
