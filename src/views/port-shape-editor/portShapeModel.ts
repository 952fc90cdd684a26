// The port shape editor's work on a signal type's face layers (millimetres around the port point):
// the starting layers, new layers, drags, symmetry, alignment, fields, and the writes into the
// user's signal type override that every change makes at once.
import { translate } from "../../i18n";
import { alignItems, centreItems, distributeItems, type AlignAccess, type AlignMode } from "../../library/drawingGeometry";
import { layerBounds, type FaceLayerKind, type PortShapeLayer } from "../../library/faceGeometry";
import { portFaceLayers } from "../../library/portFaces";
import { getPortTypeOverride, restorePortTypeOverrideMember, savePortTypeOverride, type PortType } from "../../library/signalTypes";
import type { MirrorAxis } from "../../library/deviceDrawing";
import type { Point } from "../../model/records";

export const SHAPE_CANVAS = 320;
/** 0.0075 × the canvas: a body as tall as the canvas. */
export const PX_PER_MM = 0.0075 * SHAPE_CANVAS;
export const LIGHT_COLORS = ["#22c55e", "#ef4444", "#eab308", "#3b82f6", "#e2e8f0"] as const;

let layerCounter = 0;
export function newLayerId(): string {
  layerCounter += 1;
  return `layer-${Date.now().toString(36)}-${layerCounter}`;
}

/** The face the editor starts from: the type's own composite, else its default family's, else its simple shape. */
export function startLayers(type: PortType): PortShapeLayer[] {
  return structuredClone([...portFaceLayers(type, {})]);
}

/** What the editor writes back when undone to where it opened: the member as it was, or none. */
export function openingShape(typeId: string): { shape: unknown } {
  const stored = getPortTypeOverride(typeId);
  return { shape: stored && Object.hasOwn(stored, "shape") ? structuredClone(stored.shape) : undefined };
}

export function writeComposite(typeId: string, layers: readonly PortShapeLayer[]): boolean {
  return savePortTypeOverride(typeId, { shape: { kind: "composite", layers: structuredClone([...layers]) } });
}

/** Back at the bottom of the undo stack: the override's `shape` as it was when the editor opened. */
export function restoreOpening(typeId: string, opening: { shape: unknown }): boolean {
  return restorePortTypeOverrideMember(typeId, "shape", opening.shape);
}

export function newLayer(kind: FaceLayerKind): PortShapeLayer {
  const id = newLayerId();
  if (kind === "text") return { id, kind, xMm: 0, yMm: 0, text: "TXT", sizeMm: 3, color: "#e2e8f0" };
  if (kind === "line") return { id, kind, x1Mm: -5, y1Mm: 0, x2Mm: 5, y2Mm: 0, color: "#94a3b8", strokeWidthMm: 0.5 };
  return {
    id,
    kind,
    xMm: 0,
    yMm: 0,
    widthMm: kind === "circle" ? 10 : 12,
    heightMm: 8,
    topWidthMm: 6,
    rotationDeg: 0,
    rx: kind === "rect" ? 1 : 0,
    color: "#94a3b8",
    borderColor: "#0f172a",
    borderWidth: 0.5,
  };
}

export function lightLayer(color: string): PortShapeLayer {
  return { id: newLayerId(), kind: "circle", xMm: 0, yMm: 0, widthMm: 3, color, borderWidth: 0 };
}

const n = (value: unknown, fallback = 0) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);
const tenth = (value: number) => Math.round(value * 10) / 10;

export function moveLayer(layer: PortShapeLayer, dx: number, dy: number): PortShapeLayer {
  if (layer.kind === "line") return { ...layer, x1Mm: n(layer.x1Mm) + dx, y1Mm: n(layer.y1Mm) + dy, x2Mm: n(layer.x2Mm) + dx, y2Mm: n(layer.y2Mm) + dy };
  return { ...layer, xMm: n(layer.xMm) + dx, yMm: n(layer.yMm) + dy };
}

/** Reflected about the port point; turned shapes turn the other way (and upside down across "y"). */
export function mirrorLayer(layer: PortShapeLayer, axis: MirrorAxis): PortShapeLayer {
  if (layer.kind === "line") {
    return axis === "x"
      ? { ...layer, x1Mm: -n(layer.x1Mm), x2Mm: -n(layer.x2Mm) }
      : { ...layer, y1Mm: -n(layer.y1Mm), y2Mm: -n(layer.y2Mm) };
  }
  const next = axis === "x" ? { ...layer, xMm: -n(layer.xMm) } : { ...layer, yMm: -n(layer.yMm) };
  if (layer.kind === "text" || layer.kind === "circle") return next;
  const rotation = n(layer.rotationDeg);
  const turned = axis === "x" ? -rotation : 180 - rotation;
  // Only a shape that is not symmetric top to bottom needs the half turn.
  const keepUpright = axis === "y" && layer.kind === "rect";
  return { ...next, rotationDeg: keepUpright ? (rotation === 0 ? 0 : -rotation) : ((turned % 360) + 360) % 360 };
}

const GEOMETRY: Readonly<Record<string, readonly (keyof PortShapeLayer)[]>> = {
  line: ["x1Mm", "y1Mm", "x2Mm", "y2Mm"],
  other: ["xMm", "yMm", "rotationDeg"],
};

/** After a change of one layer, its linked partner takes the mirror of its position. */
export function syncPartner(layers: readonly PortShapeLayer[], changedId: string): PortShapeLayer[] {
  const changed = layers.find((layer) => layer.id === changedId);
  if (!changed?.mirrorLinkId || !changed.mirrorAxis) return [...layers];
  const partner = layers.find((layer) => layer.id === changed.mirrorLinkId && layer.mirrorLinkId === changed.id && layer.kind === changed.kind);
  if (!partner) return [...layers];
  const mirrored = mirrorLayer(changed, changed.mirrorAxis);
  const patch: Partial<PortShapeLayer> = {};
  for (const member of GEOMETRY[changed.kind === "line" ? "line" : "other"]!) (patch as Record<string, unknown>)[member] = mirrored[member];
  return layers.map((layer) => (layer === partner ? { ...layer, ...patch } : layer));
}

/** A press on a layer's body then a drag: its centre to the pointer at 0.1 mm; a line moves by the pointer's travel. */
export function dragLayer(start: readonly PortShapeLayer[], id: string, from: Point, pointer: Point): PortShapeLayer[] {
  const next = start.map((layer) => {
    if (layer.id !== id) return layer;
    if (layer.kind === "line") return moveLayer(layer, tenth(pointer.x - from.x), tenth(pointer.y - from.y));
    return { ...layer, xMm: tenth(pointer.x), yMm: tenth(pointer.y) };
  });
  return syncPartner(next, id);
}

export function dragLineEnd(start: readonly PortShapeLayer[], id: string, end: 1 | 2, pointer: Point): PortShapeLayer[] {
  const next = start.map((layer) => (layer.id === id ? { ...layer, [`x${end}Mm`]: tenth(pointer.x), [`y${end}Mm`]: tenth(pointer.y) } : layer));
  return syncPartner(next, id);
}

export function mirrorSelectedLayers(layers: readonly PortShapeLayer[], ids: readonly string[], axis: MirrorAxis): { layers: PortShapeLayer[]; copies: string[] } {
  const chosen = new Set(ids);
  const copies = layers
    .filter((layer) => chosen.has(layer.id))
    .map((layer) => {
      const { mirrorLinkId: _link, mirrorAxis: _axis, role: _role, ...rest } = mirrorLayer(layer, axis);
      return { ...rest, id: newLayerId() };
    });
  return { layers: [...layers, ...copies], copies: copies.map((layer) => layer.id) };
}

function withoutLink(layer: PortShapeLayer): PortShapeLayer {
  const { mirrorLinkId: _link, mirrorAxis: _axis, ...rest } = layer;
  return rest;
}

export function linkLayers(layers: readonly PortShapeLayer[], a: string, b: string, axis: MirrorAxis): PortShapeLayer[] {
  const first = layers.find((layer) => layer.id === a);
  const second = layers.find((layer) => layer.id === b);
  if (!first || !second || a === b || first.kind !== second.kind) return [...layers];
  return layers.map((layer) => {
    if (layer.id === a) return { ...layer, mirrorLinkId: b, mirrorAxis: axis };
    if (layer.id === b) return { ...layer, mirrorLinkId: a, mirrorAxis: axis };
    return layer.mirrorLinkId === a || layer.mirrorLinkId === b ? withoutLink(layer) : layer;
  });
}

export function unlinkLayers(layers: readonly PortShapeLayer[], ids: readonly string[]): PortShapeLayer[] {
  const chosen = new Set(ids);
  return layers.map((layer) => (chosen.has(layer.id) || (layer.mirrorLinkId !== undefined && chosen.has(layer.mirrorLinkId)) ? withoutLink(layer) : layer));
}

export function layersLinked(layers: readonly PortShapeLayer[], ids: readonly string[]): boolean {
  if (ids.length !== 2) return false;
  const [a, b] = ids.map((id) => layers.find((layer) => layer.id === id));
  return !!a && !!b && a.mirrorLinkId === b.id && b.mirrorLinkId === a.id;
}

/** Removes a layer, never the last one; a partner left behind loses its link. */
export function removeLayer(layers: readonly PortShapeLayer[], id: string): PortShapeLayer[] {
  if (layers.length <= 1) return [...layers];
  return layers.filter((layer) => layer.id !== id).map((layer) => (layer.mirrorLinkId === id ? withoutLink(layer) : layer));
}

/** One place earlier (-1) or later (+1) in the drawing order. */
export function shiftLayer(layers: readonly PortShapeLayer[], id: string, by: -1 | 1): PortShapeLayer[] {
  const index = layers.findIndex((layer) => layer.id === id);
  const to = index + by;
  if (index < 0 || to < 0 || to >= layers.length) return [...layers];
  const next = [...layers];
  [next[index], next[to]] = [next[to]!, next[index]!];
  return next;
}

const layerAccess: AlignAccess<PortShapeLayer> = {
  id: (layer) => layer.id,
  bounds: (layer) => {
    const b = layerBounds(layer);
    return { minX: b.left, maxX: b.right, minY: b.top, maxY: b.bottom };
  },
  move: moveLayer,
};

export const alignLayers = (layers: readonly PortShapeLayer[], ids: readonly string[], mode: AlignMode) => alignItems(layers, ids, mode, layerAccess);
export const distributeLayers = (layers: readonly PortShapeLayer[], ids: readonly string[], axis: MirrorAxis) => distributeItems(layers, ids, axis, layerAccess);
/** Centres the selection on the port point. */
export const centreLayers = (layers: readonly PortShapeLayer[], ids: readonly string[], axis: MirrorAxis) => centreItems(layers, ids, axis, 0, layerAccess);

/** "{0} × {1} mm ({2})": the layers' extent together with the port point, and the connector text. */
export function shapeCaption(layers: readonly PortShapeLayer[], connector: string): string {
  let left = 0;
  let right = 0;
  let top = 0;
  let bottom = 0;
  for (const layer of layers) {
    const b = layerBounds(layer);
    left = Math.min(left, b.left);
    right = Math.max(right, b.right);
    top = Math.min(top, b.top);
    bottom = Math.max(bottom, b.bottom);
  }
  return translate("{0} × {1} mm ({2})", [String(Math.round(right - left)), String(Math.round(bottom - top)), connector]);
}

/** Lower bounds (and steps) of the property fields; fields without an entry take any number. */
export const LAYER_FIELD_MIN: Readonly<Partial<Record<keyof PortShapeLayer, number>>> = {
  strokeWidthMm: 0.1,
  sizeMm: 0.5,
  widthMm: 1,
  heightMm: 1,
  topWidthMm: 1,
  rx: 0,
  borderWidth: 0,
};
const LAYER_FIELD_MAX: Readonly<Partial<Record<keyof PortShapeLayer, number>>> = { borderWidth: 3 };

/** A typed value for a numeric field: clamped to the field's bounds; null for empty or bad input. */
export function layerFieldValue(field: keyof PortShapeLayer, text: string): number | null {
  const trimmed = text.trim().replace(",", ".");
  if (trimmed === "") return null;
  const value = Number(trimmed);
  if (!Number.isFinite(value)) return null;
  return Math.min(LAYER_FIELD_MAX[field] ?? Infinity, Math.max(LAYER_FIELD_MIN[field] ?? -Infinity, value));
}

/**
 * What undo and redo write: at the bottom of the stack the override's shape as it was when the
 * editor opened (so label variants come back), else the layers as a composite.
 */
export function writeHistoryState(typeId: string, layers: readonly PortShapeLayer[], atBottom: boolean, opening: { shape: unknown }): boolean {
  return atBottom ? restoreOpening(typeId, opening) : writeComposite(typeId, layers);
}
