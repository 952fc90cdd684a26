// The one factory every importer goes through, and the normalisation that turns an importer's raw
// result into a drawing record.
import { translate } from "../i18n";
import { newId } from "../model/ids";
import { entityBounds, expandEntityRanges, translateEntity } from "./entityGeometry";
import { packEntities, type PackedEntities } from "./entityPacking";
import type {
  Drawing,
  DrawingImportProfile,
  DrawingImportResult,
  DrawingLayer,
  DrawingSourceType,
  RasterBackground,
  VectorEntity,
} from "./types";

/** The layer colour cycle: position i of a layer in its list takes entry i mod 8. */
export const LAYER_COLORS = ["#38bdf8", "#f472b6", "#facc15", "#4ade80", "#fb923c", "#a78bfa", "#2dd4bf", "#f87171"] as const;

export function layerColor(index: number): string {
  return LAYER_COLORS[((index % LAYER_COLORS.length) + LAYER_COLORS.length) % LAYER_COLORS.length]!;
}

/** An entity's layer as every test, colour lookup and filter reads it. */
export function entityLayerName(layer: string | null | undefined): string {
  return layer ? layer : "0";
}

const METRES_PER_UNIT: Readonly<Record<string, number>> = { mm: 0.001, cm: 0.01, m: 1, in: 0.0254, ft: 0.3048 };

export function unitToMetres(unit: string): number {
  return METRES_PER_UNIT[unit] ?? 1;
}

const MM_PER_UNIT: Readonly<Record<string, number>> = { mm: 1, cm: 10, m: 1000, in: 25.4, ft: 304.8 };

/** Millimetres per drawing unit of a calibrated drawing; null while it has no scale. */
export function mmPerUnit(drawing: Pick<Drawing, "scale" | "units">): number | null {
  if (typeof drawing.scale !== "number" || !Number.isFinite(drawing.scale)) return null;
  return drawing.scale * (MM_PER_UNIT[drawing.units] ?? 1);
}

/**
 * The deleted entity indices that apply: none unless they were made for the current geometry file,
 * and only those below `entityCount` (the entities the reader holds, inline or from the file).
 */
export function deletedEntityIndices(drawing: Pick<Drawing, "cadEdits" | "geometryFileId">, entityCount: number): Set<number> {
  const edits = drawing.cadEdits;
  if (!edits || (edits.geometryFileId ?? null) !== (drawing.geometryFileId ?? null)) return new Set();
  return expandEntityRanges(Array.isArray(edits.deletedEntityRanges) ? edits.deletedEntityRanges : null, entityCount);
}

export function newDrawingId(): string {
  return newId("drawing");
}

export const EMPTY_SIZE = 100;

function importProfile(sourceType: DrawingSourceType): DrawingImportProfile {
  return {
    sourceType,
    page: null,
    selectedRegion: null,
    visibleLayers: [],
    hiddenLayers: [],
    crop: null,
    units: "mm",
    scale: null,
    visualMode: "normal",
    opacity: 1,
    monochrome: false,
  };
}

export interface DrawingContent {
  sourceType: DrawingSourceType;
  width: number;
  height: number;
  name: string;
  rasterBackground?: RasterBackground | null;
  vectorEntities?: VectorEntity[];
  layers?: DrawingLayer[];
}

export function createDrawingRecord(content: DrawingContent): Drawing {
  const { sourceType, width, height, name, rasterBackground = null, vectorEntities = [], layers = [] } = content;
  return {
    id: newDrawingId(),
    name,
    revision: "",
    sourceType,
    width,
    height,
    units: "mm",
    bounds: { minX: 0, minY: 0, maxX: width, maxY: height },
    crop: null,
    calibration: null,
    scale: null,
    rotation: 0,
    opacity: 1,
    colorByLayer: false,
    layers,
    vectorEntities,
    rasterBackground,
    rasterFileId: null,
    sourceFileId: null,
    geometryFileId: null,
    cadEdits: null,
    importProfile: importProfile(sourceType),
  };
}

/** Whether every number that places or sizes the entity is finite; a kind this version does not know passes. */
export function hasFiniteGeometry(entity: VectorEntity): boolean {
  const e = entity;
  switch (e.kind) {
    case "line":
      return Number.isFinite(e.x1) && Number.isFinite(e.y1) && Number.isFinite(e.x2) && Number.isFinite(e.y2);
    case "polyline":
      return Array.isArray(e.points) && e.points.every((point) => Number.isFinite(point?.x) && Number.isFinite(point?.y));
    case "circle":
      return Number.isFinite(e.cx) && Number.isFinite(e.cy) && Number.isFinite(e.r);
    case "arc":
      return Number.isFinite(e.cx) && Number.isFinite(e.cy) && Number.isFinite(e.r) && Number.isFinite(e.startAngle) && Number.isFinite(e.endAngle);
    case "text":
      return Number.isFinite(e.x) && Number.isFinite(e.y) && Number.isFinite(e.height) && Number.isFinite(e.rotation);
    default:
      return true;
  }
}

/** The entities without those carrying a non-finite number (one would size the whole drawing NaN); the same list when none does. */
export function dropNonFiniteEntities(entities: readonly VectorEntity[]): VectorEntity[] {
  for (let i = 0; i < entities.length; i += 1) {
    if (!hasFiniteGeometry(entities[i]!)) return entities.filter(hasFiniteGeometry);
  }
  return entities as VectorEntity[];
}

/**
 * Where the entities move and the drawing's size: their extent starts at a margin from (0, 0); the
 * margin comes from the width alone (2 %, at least 1) and is used on both axes. Null when no
 * entity has an extent.
 */
export function entityExtent(entities: readonly VectorEntity[]): { dx: number; dy: number; width: number; height: number } | null {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  let found = false;
  for (const entity of entities) {
    const bounds = entityBounds(entity);
    if (!bounds) continue;
    found = true;
    if (bounds.minX < minX) minX = bounds.minX;
    if (bounds.minY < minY) minY = bounds.minY;
    if (bounds.maxX > maxX) maxX = bounds.maxX;
    if (bounds.maxY > maxY) maxY = bounds.maxY;
  }
  if (!found) return null;
  const margin = Math.max(1, (maxX - minX) * 0.02);
  return { dx: margin - minX, dy: margin - minY, width: maxX - minX + 2 * margin, height: maxY - minY + 2 * margin };
}

/** Moves the entities to their margin from (0, 0) and sizes the drawing around them (`entityExtent`). */
export function normalizeEntities(entities: readonly VectorEntity[]): { entities: VectorEntity[]; width: number; height: number } {
  const extent = entityExtent(entities);
  if (!extent) return { entities: [], width: EMPTY_SIZE, height: EMPTY_SIZE };
  return {
    entities: entities.map((entity) => translateEntity(entity, extent.dx, extent.dy)),
    width: extent.width,
    height: extent.height,
  };
}

/** The importer's layers, then every layer the entities use that the list lacks, in first-use order. */
export function mergeEntityLayers(layers: readonly DrawingLayer[], entities: readonly VectorEntity[]): DrawingLayer[] {
  const merged = [...layers];
  const known = new Set(merged.map((layer) => layer.name));
  for (const entity of entities) {
    const name = entityLayerName(entity.layer);
    if (known.has(name)) continue;
    known.add(name);
    merged.push({ name, visible: true, color: layerColor(merged.length) });
  }
  return merged;
}

/** The record for an importer's result; throws for a source type no importer makes. */
export function normalizeImportResult(result: DrawingImportResult): Drawing {
  switch (result.sourceType) {
    case "image":
    case "pdf": {
      const { sourceType, width, height, dataUrl, mimeType, fileName } = result;
      return createDrawingRecord({ sourceType, width, height, name: fileName, rasterBackground: { dataUrl, mimeType, fileName } });
    }
    case "svg":
    case "dxf": {
      const moved = normalizeEntities(dropNonFiniteEntities(result.vectorEntities ?? []));
      return createDrawingRecord({
        sourceType: result.sourceType,
        width: moved.width,
        height: moved.height,
        name: result.fileName,
        vectorEntities: moved.entities,
        layers: mergeEntityLayers(result.layers ?? [], moved.entities),
      });
    }
    case "dwg":
      // The content arrives later, by conversion.
      return createDrawingRecord({ sourceType: "dwg", width: EMPTY_SIZE, height: EMPTY_SIZE, name: result.fileName });
    default: {
      const sourceType = (result as { sourceType?: unknown }).sourceType;
      throw new Error(translate('normalizeImportResult: nessun normalizzatore per sourceType "{0}"', [String(sourceType)]));
    }
  }
}

/**
 * `normalizeImportResult` of a vector result for a worker: the record without its entities, and
 * the entities moved into place on the way into their packed form (no moved copy of each).
 * Unpacked, the two are what `normalizeImportResult` gives.
 */
export function normalizeVectorResultPacked(result: {
  sourceType: "svg" | "dxf";
  vectorEntities: VectorEntity[];
  layers: DrawingLayer[];
  fileName: string;
}): { drawing: Drawing; packed: PackedEntities } {
  const finite = dropNonFiniteEntities(result.vectorEntities ?? []);
  const extent = entityExtent(finite);
  const placed = extent ? finite : [];
  const packed = packEntities(placed, extent ? { dx: extent.dx, dy: extent.dy } : {});
  const drawing = createDrawingRecord({
    sourceType: result.sourceType,
    width: extent ? extent.width : EMPTY_SIZE,
    height: extent ? extent.height : EMPTY_SIZE,
    name: result.fileName,
    layers: mergeEntityLayers(result.layers ?? [], placed),
  });
  return { drawing, packed };
}
