// The open project's drawings: one of the catalog stores (document key `drawings`, cloud entity
// type `drawing`). Every operation replaces the drawing it changes; an unknown id changes nothing.
import { entityLayerName } from "../drawing/drawingRecord";
import { compressEntityRanges } from "../drawing/entityGeometry";
import type { Bounds, Drawing, DrawingCalibration, DrawingLayer } from "../drawing/types";
import { normalizeDrawingRecord } from "../model/drawingRecords";
import { isRecord } from "../model/records";
import { createCatalogStore } from "./catalogStore";

// Hydration and upserts take stored records, which may come from older documents or other devices.
export const drawingsStore = createCatalogStore<Drawing>({
  name: "drawings",
  entityType: "drawing",
  normalize: (raw) => (isRecord(raw) ? (normalizeDrawingRecord(raw) as Drawing) : null),
});

/** Hydration: the open project's list (null: none); marks nothing for the cloud and saves nothing. */
export const setDrawings = drawingsStore.hydrate;
export const getDrawings = drawingsStore.get;

export function addDrawing(drawing: Drawing): string {
  return drawingsStore.add(drawing);
}

export function removeDrawing(id: string): void {
  drawingsStore.remove(id);
}

export function setDrawingName(id: string, name: string): void {
  drawingsStore.patch(id, { name });
}

export function setDrawingRevision(id: string, revision: string): void {
  drawingsStore.patch(id, { revision });
}

export function setDrawingCrop(id: string, crop: Bounds | null): void {
  drawingsStore.patch(id, { crop });
}

/** Stores the calibration with the scale it gives; clearing it keeps the drawing's units. */
export function setDrawingCalibration(id: string, calibration: DrawingCalibration | null): void {
  if (calibration === null) {
    drawingsStore.patch(id, { calibration: null, scale: null });
    return;
  }
  const distance = Math.hypot(calibration.pointB.x - calibration.pointA.x, calibration.pointB.y - calibration.pointA.y);
  drawingsStore.patch(id, {
    calibration,
    scale: distance > 0 ? calibration.realDistance / distance : null,
    units: calibration.unit,
  });
}

/** Degrees, stored within 0 to less than 360. */
export function setDrawingRotation(id: string, degrees: number): void {
  if (!Number.isFinite(degrees)) return;
  drawingsStore.patch(id, { rotation: ((degrees % 360) + 360) % 360 });
}

export function setDrawingOpacity(id: string, opacity: number): void {
  if (Number.isNaN(opacity)) return;
  drawingsStore.patch(id, { opacity: Math.min(1, Math.max(0, opacity)) });
}

export function setDrawingColorByLayer(id: string, colorByLayer: boolean): void {
  drawingsStore.patch(id, { colorByLayer });
}

/** Changes the layers `change` touches; a drawing whose layers all come back unchanged is left alone. */
function changeLayers(id: string, change: (layer: DrawingLayer) => DrawingLayer): void {
  drawingsStore.update(id, (drawing) => {
    let changed = false;
    const layers = drawing.layers.map((layer) => {
      const next = change(layer);
      if (next !== layer) changed = true;
      return next;
    });
    return changed ? { ...drawing, layers } : drawing;
  });
}

function setLayerField<K extends keyof DrawingLayer>(layer: DrawingLayer, key: K, value: DrawingLayer[K]): DrawingLayer {
  return Object.is(layer[key], value) ? layer : { ...layer, [key]: value };
}

function isLayer(layer: DrawingLayer, name: string): boolean {
  return entityLayerName(layer.name) === entityLayerName(name);
}

export function setDrawingLayerVisible(id: string, layerName: string, visible: boolean): void {
  changeLayers(id, (layer) => (isLayer(layer, layerName) ? setLayerField(layer, "visible", visible) : layer));
}

export function setDrawingLayerObstacle(id: string, layerName: string, obstacle: boolean): void {
  changeLayers(id, (layer) => (isLayer(layer, layerName) ? setLayerField(layer, "obstacle", obstacle) : layer));
}

export function setAllDrawingLayersVisible(id: string, visible: boolean): void {
  changeLayers(id, (layer) => setLayerField(layer, "visible", visible));
}

export function setDrawingLayerColorOverride(id: string, layerName: string, color: string | null): void {
  changeLayers(id, (layer) => (isLayer(layer, layerName) ? setLayerField(layer, "colorOverride", color) : layer));
}

export function resetDrawingLayerColors(id: string): void {
  changeLayers(id, (layer) => ((layer.colorOverride ?? null) === null ? layer : { ...layer, colorOverride: null }));
}

/** Hides the named layers and leaves the others as they are. */
export function hideDrawingLayers(id: string, layerNames: readonly string[]): void {
  changeLayers(id, (layer) => (layerNames.some((name) => isLayer(layer, name)) ? setLayerField(layer, "visible", false) : layer));
}

/** The deleted entities of that geometry file, as ranges; an empty set clears them. */
export function setDrawingCadEdits(id: string, geometryFileId: string | null, deletedIndices: Iterable<number>): void {
  const ranges = compressEntityRanges(deletedIndices);
  drawingsStore.patch(id, { cadEdits: ranges.length === 0 ? null : { geometryFileId, deletedEntityRanges: ranges } });
}

/**
 * New content for a drawing. The user's settings stay (name, revision, crop, calibration, scale,
 * units, rotation, opacity, colour mode, local-import provenance and any other field); the content
 * fields come from the new drawing, layer colour overrides are kept by layer name, and deleted
 * entities are forgotten since they indexed the old content.
 */
export function replaceDrawingFile(id: string, content: Drawing): void {
  drawingsStore.update(id, (drawing) => {
    const overrides = new Map(drawing.layers.map((layer) => [layer.name, layer.colorOverride ?? null]));
    return {
      ...drawing,
      sourceType: content.sourceType,
      width: content.width,
      height: content.height,
      bounds: content.bounds ?? { minX: 0, minY: 0, maxX: content.width, maxY: content.height },
      vectorEntities: content.vectorEntities ?? [],
      rasterBackground: content.rasterBackground ?? null,
      importProfile: content.importProfile,
      geometryFileId: content.geometryFileId ?? null,
      rasterFileId: content.rasterFileId ?? null,
      sourceFileId: content.sourceFileId ?? null,
      layers: (content.layers ?? []).map((layer) => ({ ...layer, colorOverride: overrides.get(layer.name) ?? null })),
      cadEdits: null,
    };
  });
}

/** The raster now lives in the file service. */
export function setDrawingRasterFileId(id: string, fileId: string): void {
  drawingsStore.patchMany([{ id, fields: { rasterBackground: null, rasterFileId: fileId } }]);
}

/** The entities now live in a geometry file. */
export function setDrawingGeometryFileId(id: string, fileId: string): void {
  drawingsStore.patchMany([{ id, fields: { vectorEntities: [], geometryFileId: fileId } }]);
}
