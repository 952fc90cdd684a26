// The drawing record: one floor-plan background of the open project, in drawing units with X to
// the right and Y downward, occupying (0, 0)..(width, height) once normalised.
import type { AnyRecord, Point } from "../model/records";

export const DRAWING_SOURCE_TYPES = ["image", "pdf", "svg", "dxf", "dwg"] as const;
export type DrawingSourceType = (typeof DRAWING_SOURCE_TYPES)[number];

export const DRAWING_UNITS = ["mm", "cm", "m", "in", "ft"] as const;
export type DrawingUnit = (typeof DRAWING_UNITS)[number];

export interface Bounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

export interface DrawingLayer {
  /** Unique within its drawing. */
  name: string;
  visible: boolean;
  /** From the layer colour cycle. */
  color: string;
  /** Walls for the automatic cable-route tracing; absent means false. */
  obstacle?: boolean;
  /** The user's colour; wins over `color` wherever colours by layer apply. */
  colorOverride?: string | null;
  [key: string]: unknown;
}

export interface DrawingCalibration {
  pointA: Point;
  pointB: Point;
  realDistance: number;
  unit: DrawingUnit;
}

export interface DrawingCadEdits {
  /** The geometry file the ranges index into; the deletions count only while it is current. */
  geometryFileId: string | null;
  /** [first, last] inclusive or [index], ascending, not overlapping. */
  deletedEntityRanges: EntityRange[];
}

export type EntityRange = [number] | [number, number];

export interface RasterBackground {
  dataUrl: string;
  mimeType: string;
  fileName: string;
}

export interface DrawingImportProfile {
  sourceType: DrawingSourceType;
  page: number | null;
  selectedRegion: Bounds | null;
  visibleLayers: string[];
  hiddenLayers: string[];
  crop: Bounds | null;
  units: DrawingUnit;
  scale: number | null;
  visualMode: string;
  opacity: number;
  monochrome: boolean;
}

interface EntityBase {
  /** Empty or missing counts as layer "0". */
  layer?: string;
}

export interface LineEntity extends EntityBase {
  kind: "line";
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}

export interface PolylineEntity extends EntityBase {
  kind: "polyline";
  points: Point[];
  closed: boolean;
}

export interface CircleEntity extends EntityBase {
  kind: "circle";
  cx: number;
  cy: number;
  r: number;
}

/** Runs from `startAngle` towards increasing angles to `endAngle` (radians). */
export interface ArcEntity extends EntityBase {
  kind: "arc";
  cx: number;
  cy: number;
  r: number;
  startAngle: number;
  endAngle: number;
}

/** (x, y) is the start of the baseline; `rotation` in degrees about it. */
export interface TextEntity extends EntityBase {
  kind: "text";
  x: number;
  y: number;
  value: string;
  height: number;
  rotation: number;
}

export type VectorEntity = LineEntity | PolylineEntity | CircleEntity | ArcEntity | TextEntity;

export interface Drawing {
  id: string;
  name: string;
  revision: string;
  sourceType: DrawingSourceType;
  width: number;
  height: number;
  units: DrawingUnit;
  bounds: Bounds;
  crop: Bounds | null;
  calibration: DrawingCalibration | null;
  /** Real length in `units` per drawing unit; null while uncalibrated. */
  scale: number | null;
  /** Degrees, 0 to less than 360, about the drawing's centre. */
  rotation: number;
  opacity: number;
  colorByLayer: boolean;
  layers: DrawingLayer[];
  /** Inline entities; empty once they live in the geometry file. */
  vectorEntities: VectorEntity[];
  rasterBackground: RasterBackground | null;
  rasterFileId: string | null;
  sourceFileId: string | null;
  geometryFileId: string | null;
  cadEdits: DrawingCadEdits | null;
  importProfile: DrawingImportProfile;
  /** Only on drawings made by a local DWG conversion. */
  localImport?: AnyRecord;
  [key: string]: unknown;
}

/** What an importer hands over before normalisation. */
export type DrawingImportResult =
  | { sourceType: "image" | "pdf"; width: number; height: number; dataUrl: string; mimeType: string; fileName: string }
  | { sourceType: "svg" | "dxf"; vectorEntities: VectorEntity[]; layers: DrawingLayer[]; fileName: string }
  | { sourceType: "dwg"; file: Blob; fileName: string };
