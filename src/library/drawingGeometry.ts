// Geometry of drawing elements in the body's unit square, as the drawing editor works it: bounds,
// moves, mirrors and mirror links, alignment, distribution, copying a drawing from another type.
import type { Point, Port } from "../model/records";
import {
  BOX_KINDS,
  isAutoPortElement,
  newElementId,
  readDrawing,
  type DrawingBodyStyle,
  type DrawingElement,
  type MirrorAxis,
} from "./deviceDrawing";

export interface ElementBounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

type Loose = DrawingElement & Record<string, unknown>;
const n = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** Box kinds their box, lines and polylines their points, every other kind its centre only. */
export function elementBounds(element: DrawingElement): ElementBounds {
  const e = element as Loose;
  if (BOX_KINDS.has(e.kind)) {
    const x = n(e.x);
    const y = n(e.y);
    return { minX: x, minY: y, maxX: x + n(e.w), maxY: y + n(e.h) };
  }
  if (e.kind === "line") {
    return { minX: Math.min(n(e.x1), n(e.x2)), minY: Math.min(n(e.y1), n(e.y2)), maxX: Math.max(n(e.x1), n(e.x2)), maxY: Math.max(n(e.y1), n(e.y2)) };
  }
  if (e.kind === "polyline") {
    const points = Array.isArray(e.points) ? e.points : [];
    if (points.length === 0) return { minX: 0, minY: 0, maxX: 0, maxY: 0 };
    const xs = points.map((p) => n(p.x));
    const ys = points.map((p) => n(p.y));
    return { minX: Math.min(...xs), minY: Math.min(...ys), maxX: Math.max(...xs), maxY: Math.max(...ys) };
  }
  return { minX: n(e.x), minY: n(e.y), maxX: n(e.x), maxY: n(e.y) };
}

const centreOf = (b: ElementBounds): Point => ({ x: (b.minX + b.maxX) / 2, y: (b.minY + b.maxY) / 2 });

export function moveElement<T extends DrawingElement>(element: T, dx: number, dy: number): T {
  if (dx === 0 && dy === 0) return element;
  const e = element as T & Record<string, unknown>;
  if (e.kind === "line") return { ...e, x1: n(e.x1) + dx, y1: n(e.y1) + dy, x2: n(e.x2) + dx, y2: n(e.y2) + dy };
  if (e.kind === "polyline") {
    const points = Array.isArray(e.points) ? (e.points) : [];
    return { ...e, points: points.map((p) => ({ ...p, x: n(p.x) + dx, y: n(p.y) + dy })) };
  }
  return { ...e, x: n(e.x) + dx, y: n(e.y) + dy };
}

/** Reflected in the body's centre line: "x" flips left and right, "y" top and bottom. */
export function mirrorElement<T extends DrawingElement>(element: T, axis: MirrorAxis): T {
  const e = element as T & Record<string, unknown>;
  const [c, size] = axis === "x" ? (["x", "w"] as const) : (["y", "h"] as const);
  if (BOX_KINDS.has(e.kind)) return { ...e, [c]: 1 - n(e[c]) - n(e[size]) };
  if (e.kind === "line") return { ...e, [`${c}1`]: 1 - n(e[`${c}1`]), [`${c}2`]: 1 - n(e[`${c}2`]) };
  if (e.kind === "polyline") {
    const points = Array.isArray(e.points) ? (e.points) : [];
    return { ...e, points: points.map((p) => ({ ...p, [c]: 1 - n(p[c]) })) };
  }
  return { ...e, [c]: 1 - n(e[c]) };
}

/** The members that say where an element of this kind is and how big. */
export function geometryMembers(kind: string): readonly string[] {
  if (BOX_KINDS.has(kind)) return ["x", "y", "w", "h"];
  if (kind === "line") return ["x1", "y1", "x2", "y2"];
  if (kind === "polyline") return ["points"];
  return ["x", "y"];
}

function linkedPartner(elements: readonly DrawingElement[], element: DrawingElement): DrawingElement | undefined {
  if (!element.mirrorLinkId || !element.mirrorAxis) return undefined;
  return elements.find(
    (other) =>
      other.id === element.mirrorLinkId && other.id !== element.id && other.kind === element.kind && other.mirrorLinkId === element.id && other.mirrorAxis === element.mirrorAxis,
  );
}

/** After a change of one element, its mirror-linked partner takes the mirror of its geometry. */
export function syncMirrorPartner(elements: readonly DrawingElement[], changedId: string): DrawingElement[] {
  const changed = elements.find((element) => element.id === changedId);
  const partner = changed && linkedPartner(elements, changed);
  if (!changed || !partner) return [...elements];
  const mirrored = mirrorElement(changed, changed.mirrorAxis!) as Loose;
  const patch: Record<string, unknown> = {};
  for (const member of geometryMembers(changed.kind)) patch[member] = structuredClone(mirrored[member]);
  return elements.map((element) => (element === partner ? ({ ...element, ...patch }) : element));
}

function withoutLink<T extends DrawingElement>(element: T): T {
  const { mirrorLinkId: _link, mirrorAxis: _axis, ...rest } = element;
  return rest as T;
}

/** Pairs two elements of the same kind as mirror images of each other across `axis`. */
export function linkMirrorPair(elements: readonly DrawingElement[], a: string, b: string, axis: MirrorAxis): DrawingElement[] {
  const first = elements.find((element) => element.id === a);
  const second = elements.find((element) => element.id === b);
  if (!first || !second || a === b || first.kind !== second.kind) return [...elements];
  const unlinked = unlinkMirror(unlinkMirror(elements, a), b);
  return unlinked.map((element) =>
    element.id === a ? { ...element, mirrorLinkId: b, mirrorAxis: axis } : element.id === b ? { ...element, mirrorLinkId: a, mirrorAxis: axis } : element,
  );
}

/** Clears the link of an element and of whatever points at it. */
export function unlinkMirror(elements: readonly DrawingElement[], id: string): DrawingElement[] {
  return elements.map((element) => (element.id === id || element.mirrorLinkId === id ? withoutLink(element) : element));
}

/** Removes the elements; a partner left behind loses its link. */
export function removeElements(elements: readonly DrawingElement[], ids: Iterable<string>): DrawingElement[] {
  const gone = new Set(ids);
  return elements
    .filter((element) => !gone.has(element.id))
    .map((element) => (element.mirrorLinkId !== undefined && gone.has(element.mirrorLinkId) ? withoutLink(element) : element));
}

export type AlignMode = "left" | "right" | "top" | "bottom" | "centerX" | "centerY";

/** How the alignment operations read and move one kind of item (drawing elements, face layers). */
export interface AlignAccess<T> {
  id(item: T): string;
  bounds(item: T): ElementBounds;
  move(item: T, dx: number, dy: number): T;
}

const elementAccess: AlignAccess<DrawingElement> = { id: (element) => element.id, bounds: elementBounds, move: moveElement };

/** Aligns the chosen items (two or more) on their common edge or mean centre. */
export function alignItems<T>(items: readonly T[], ids: Iterable<string>, mode: AlignMode, access: AlignAccess<T>): T[] {
  const chosen = new Set(ids);
  const picked = items.filter((item) => chosen.has(access.id(item)));
  if (picked.length < 2) return [...items];
  const bounds = new Map(picked.map((item) => [access.id(item), access.bounds(item)]));
  const all = [...bounds.values()];
  const mean = (pick: (b: ElementBounds) => number) => all.reduce((sum, b) => sum + pick(b), 0) / all.length;
  const target = {
    left: Math.min(...all.map((b) => b.minX)),
    right: Math.max(...all.map((b) => b.maxX)),
    top: Math.min(...all.map((b) => b.minY)),
    bottom: Math.max(...all.map((b) => b.maxY)),
    centerX: mean((b) => centreOf(b).x),
    centerY: mean((b) => centreOf(b).y),
  }[mode];
  return items.map((item) => {
    const b = bounds.get(access.id(item));
    if (!b) return item;
    switch (mode) {
      case "left":
        return access.move(item, target - b.minX, 0);
      case "right":
        return access.move(item, target - b.maxX, 0);
      case "top":
        return access.move(item, 0, target - b.minY);
      case "bottom":
        return access.move(item, 0, target - b.maxY);
      case "centerX":
        return access.move(item, target - centreOf(b).x, 0);
      default:
        return access.move(item, 0, target - centreOf(b).y);
    }
  });
}

/** Aligns the chosen elements (two or more) on their common edge or mean centre. */
export function alignElements(elements: readonly DrawingElement[], ids: Iterable<string>, mode: AlignMode): DrawingElement[] {
  return alignItems(elements, ids, mode, elementAccess);
}

/** Spaces the centres of the chosen items (three or more) evenly between the outer two. */
export function distributeItems<T>(items: readonly T[], ids: Iterable<string>, axis: MirrorAxis, access: AlignAccess<T>): T[] {
  const chosen = new Set(ids);
  const along = (item: T) => centreOf(access.bounds(item))[axis];
  const order = items.filter((item) => chosen.has(access.id(item))).sort((a, b) => along(a) - along(b));
  if (order.length < 3) return [...items];
  const first = along(order[0]!);
  const step = (along(order[order.length - 1]!) - first) / (order.length - 1);
  const shift = new Map(order.map((item, i) => [access.id(item), first + i * step - along(item)]));
  return items.map((item) => {
    const d = shift.get(access.id(item));
    if (d === undefined) return item;
    return axis === "x" ? access.move(item, d, 0) : access.move(item, 0, d);
  });
}

/** Spaces the centres of the chosen elements (three or more) evenly between the outer two. */
export function distributeElements(elements: readonly DrawingElement[], ids: Iterable<string>, axis: MirrorAxis): DrawingElement[] {
  return distributeItems(elements, ids, axis, elementAccess);
}

/** Moves the chosen items so that the middle of their combined bounds is at `centre` on the axis. */
export function centreItems<T>(items: readonly T[], ids: Iterable<string>, axis: MirrorAxis, centre: number, access: AlignAccess<T>): T[] {
  const chosen = new Set(ids);
  const picked = items.filter((item) => chosen.has(access.id(item)));
  if (picked.length === 0) return [...items];
  const all = picked.map(access.bounds);
  const min = Math.min(...all.map((b) => (axis === "x" ? b.minX : b.minY)));
  const max = Math.max(...all.map((b) => (axis === "x" ? b.maxX : b.maxY)));
  const d = centre - (min + max) / 2;
  return items.map((item) => (chosen.has(access.id(item)) ? (axis === "x" ? access.move(item, d, 0) : access.move(item, 0, d)) : item));
}

export interface CopiedDrawing {
  elements: DrawingElement[];
  bodyStyle: DrawingBodyStyle | null;
  /** Copied elements that are not ports. */
  artwork: number;
  copiedPorts: number;
  skippedPorts: number;
}

/**
 * Another type's drawing for this one: its artwork, and its ports where this type has the same
 * port ids (or this drawing's own ports kept). Copies get new ids; mirror links follow them.
 */
export function copyDrawingFromType(
  source: unknown,
  currentElements: readonly DrawingElement[],
  targetPorts: readonly Pick<Port, "id">[],
  includePorts: boolean,
): CopiedDrawing {
  const drawing = readDrawing(source);
  const sourceElements = (drawing?.elements ?? []).filter((element) => !(element.kind === "port" && isAutoPortElement(element)));
  const targetIds = new Set(targetPorts.map((port) => port.id));
  const copied: DrawingElement[] = [];
  let skippedPorts = 0;
  for (const element of sourceElements) {
    if (element.kind !== "port") copied.push(element);
    else if (!includePorts) continue;
    else if (targetIds.has(element.portId)) copied.push(element);
    else skippedPorts += 1;
  }
  const newIds = new Map(copied.map((element) => [element.id, newElementId()]));
  const renamed = copied.map((element) => {
    const copy = { ...structuredClone(element), id: newIds.get(element.id)! };
    if (element.mirrorLinkId === undefined && element.mirrorAxis === undefined) return copy;
    const partner = element.mirrorLinkId === undefined ? undefined : newIds.get(element.mirrorLinkId);
    return partner ? { ...copy, mirrorLinkId: partner } : withoutLink(copy);
  });
  const copiedPorts = renamed.filter((element) => element.kind === "port").length;
  const kept = includePorts ? [] : currentElements.filter((element) => element.kind === "port");
  const bodyStyle = drawing?.bodyStyle ? structuredClone(drawing.bodyStyle) : null;
  return { elements: [...renamed, ...kept], bodyStyle, artwork: renamed.length - copiedPorts, copiedPorts, skippedPorts };
}

/** The elements without any port element, and how many were removed. */
export function removePortElements(elements: readonly DrawingElement[]): { elements: DrawingElement[]; removed: number } {
  const ports = elements.filter((element) => element.kind === "port").map((element) => element.id);
  return { elements: removeElements(elements, ports), removed: ports.length };
}
