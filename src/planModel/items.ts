// The plan items of one drawing: the unit of selection, snapping and CAD editing. Items are built
// again from the records on every change, but an unchanged record keeps its item (and the derived
// geometry cached on it), so rebuilding a large drawing costs little more than a walk over it.
import { mmPerUnit } from "../drawing/drawingRecord";
import type { Drawing } from "../drawing/types";
import { translate } from "../i18n";
import { fallbackRegistryEpoch, getEffectiveDeviceTypeCached } from "../library/deviceLibrary";
import { libraryStore } from "../library/libraryStore";
import type { CableRoute, Junction, LayoutFloor, LayoutZone, Rack } from "../model/catalogRecords";
import type { AnyRecord, Device } from "../model/records";
import type { DimensionRecord } from "../stores/dimensions";
import { devicePlanSize, hasPlanPosition, rackFootprintSize } from "../utils/deviceLayoutCable";
import { edges, geometryBounds, geometryCenter, keyPoints, normalizeRotation, type Bounds, type Edge, type KeyPoint, type PlanGeometry, type PlanPoints, type PlanRect } from "./geometry";

export type PlanItemKind = "device" | "rack" | "zone" | "floor" | "route" | "junction" | "dimension";
export type PlanCapability = "move" | "rotate" | "mirror" | "resize" | "duplicate" | "delete" | "order" | "vertices";

export interface PlanItem {
  key: string;
  kind: PlanItemKind;
  id: string;
  /** The traced floor of a junction point. */
  floorId?: string;
  label: string;
  z: number | null;
  caps: ReadonlySet<PlanCapability>;
  geometry: PlanGeometry;
  ref: AnyRecord;
}

const caps = (...list: PlanCapability[]): ReadonlySet<PlanCapability> => new Set(list);

export const CAPABILITIES: Readonly<Record<Exclude<PlanItemKind, "device">, ReadonlySet<PlanCapability>>> = {
  rack: caps("move"),
  zone: caps("move", "rotate", "mirror", "resize", "duplicate", "vertices"),
  floor: caps("move", "rotate", "mirror", "resize", "vertices"),
  route: caps("move", "rotate", "mirror", "resize", "duplicate", "vertices"),
  junction: caps("move"),
  dimension: caps("move", "rotate", "mirror", "duplicate", "delete", "vertices"),
};
const DEVICE_CAPS = caps("move", "rotate", "mirror", "duplicate", "delete", "order");
const DEVICE_CAPS_SCALED = caps("move", "rotate", "mirror", "resize", "duplicate", "delete", "order");

export function planItemKey(kind: PlanItemKind, id: string, floorId?: string): string {
  return floorId === undefined ? `${kind}:${id}` : `${kind}:${id}:${floorId}`;
}

/** The records a drawing's items are made of (all of the project's; the drawing's are picked here). */
export interface PlanRecords {
  drawing: Drawing;
  devices: readonly Device[];
  racks: readonly Rack[];
  zones: readonly LayoutZone[];
  floors: readonly LayoutFloor[];
  routes: readonly CableRoute[];
  junctions: readonly Junction[];
  dimensions: readonly DimensionRecord[];
}

const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const nameOr = (name: unknown, id: string) => (typeof name === "string" && name !== "" ? name : id);

// What a device's plan size and depth depend on: resolving the effective type is dear, and a
// moved device (a new record) keeps its type, so its size is kept by device id while these hold.
const SIZE_FIELDS = ["typeId", "customWidth", "customHeight", "customPhysicalWidthMm", "customPhysicalHeightMm", "customPhysicalDepthMm", "layoutWidthMm", "layoutHeightMm", "layoutDepthMm"] as const;

interface KnownSize {
  device: Device;
  scale: number | null;
  typeToken: string;
  size: { width: number; height: number; depth: number | null };
}

function deviceSize(cache: PlanItemCache, device: Device, drawing: Drawing, scale: number | null, typeToken: string): { width: number; height: number; depth: number | null } {
  const known = cache.sizes?.get(device.id);
  if (known && known.scale === scale && known.typeToken === typeToken && SIZE_FIELDS.every((field) => Object.is(known.device[field], device[field]))) return known.size;
  const { width, height } = devicePlanSize(device, drawing);
  const type = getEffectiveDeviceTypeCached(device);
  const depth = finite(device.layoutDepthMm) ? device.layoutDepthMm : finite(type.physicalDepthMm) ? type.physicalDepthMm : null;
  const size = { width, height, depth };
  cache.sizes?.set(device.id, { device, scale, typeToken, size });
  return size;
}

function deviceGeometry(device: Device, size: { width: number; height: number; depth: number | null }): PlanRect {
  const { depth } = size;
  return {
    x: finite(device.layoutX) ? device.layoutX : 0,
    y: finite(device.layoutY) ? device.layoutY : 0,
    width: size.width,
    height: size.height,
    rotation: normalizeRotation(finite(device.layoutRotation) ? device.layoutRotation : 0),
    mirrorX: device.layoutMirrorX === true,
    mirrorY: device.layoutMirrorY === true,
    depth,
  };
}

function rackGeometry(rack: Rack, drawing: Drawing): PlanRect {
  const { width, height } = rackFootprintSize(drawing);
  const cx = finite(rack.layoutX) ? rack.layoutX : 0;
  const cy = finite(rack.layoutY) ? rack.layoutY : 0;
  return { x: cx - width / 2, y: cy - height / 2, width, height, rotation: 0, mirrorX: false, mirrorY: false, depth: null };
}

const pointList = (points: PlanPoints["points"], closed: boolean): PlanPoints => ({ kind: "points", points: points.map((p) => ({ x: p.x, y: p.y })), closed });

interface Cached {
  item: PlanItem;
  /** What the item depends on besides its record. */
  scale: number | null;
  type: unknown;
}

/** The items made from one source list, kept while that list and what they depend on stay. */
interface Run {
  source: readonly object[];
  drawingId: string;
  scale: number | null;
  token: unknown;
  /** Other lists the run's choice of records depends on (placed racks, the drawing's floors). */
  also: readonly unknown[];
  items: PlanItem[];
}

/** Keeps the items of unchanged records between rebuilds (one cache per view). */
export interface PlanItemCache {
  items: WeakMap<object, Cached>;
  junctionPoints: WeakMap<object, Map<string, PlanItem>>;
  runs?: Map<string, Run>;
  /** The last answer, kept while every kind's items are the same. */
  last?: { parts: readonly PlanItem[][]; items: PlanItem[] };
  sizes?: Map<string, KnownSize>;
}

export function createPlanItemCache(): PlanItemCache {
  return { items: new WeakMap(), junctionPoints: new WeakMap(), runs: new Map(), sizes: new Map() };
}

/** The items of one kind: the last ones when nothing they come from changed, else `make`'s. */
function run(cache: PlanItemCache, name: string, source: readonly object[], drawingId: string, scale: number | null, token: unknown, also: readonly unknown[], make: () => PlanItem[]): PlanItem[] {
  const last = cache.runs?.get(name);
  if (last && last.source === source && last.drawingId === drawingId && last.scale === scale && last.token === token && last.also.length === also.length && last.also.every((entry, i) => entry === also[i])) {
    return last.items;
  }
  const items = make();
  cache.runs?.set(name, { source, drawingId, scale, token, also, items });
  return items;
}

function cachedItem(cache: PlanItemCache, record: object, scale: number | null, type: unknown, make: () => PlanItem): PlanItem {
  const hit = cache.items.get(record);
  if (hit && hit.scale === scale && hit.type === type) return hit.item;
  const item = make();
  cache.items.set(record, { item, scale, type });
  return item;
}

/**
 * The drawing's items in order: placed devices (not those of a rack placed on it), placed racks,
 * traced zones, traced floors, shared routes, junction points on its floors, dimensions.
 */
export function planItemsOf(records: PlanRecords, cache: PlanItemCache = createPlanItemCache()): PlanItem[] {
  const { drawing } = records;
  const drawingId = drawing.id;
  const scale = mmPerUnit(drawing);
  // The device types of the library and the project's snapshots, once per build.
  const typeToken = `${libraryStore.getVersion()}:${fallbackRegistryEpoch()}`;
  const placedRacks = records.racks.filter((rack) => rack.layoutDrawingId === drawingId && finite(rack.layoutX));
  const rackIds = new Set(placedRacks.map((rack) => rack.id));
  const devices = run(cache, "devices", records.devices, drawingId, scale, typeToken, [records.racks], () => {
    const out: PlanItem[] = [];
    for (const device of records.devices) {
      if (device.layoutDrawingId !== drawingId || !hasPlanPosition(device)) continue;
      if (typeof device.rackId === "string" && rackIds.has(device.rackId)) continue;
      out.push(
        cachedItem(cache, device, scale, typeToken, () => ({
          key: planItemKey("device", device.id),
          kind: "device",
          id: device.id,
          label: nameOr(device.label, device.id),
          z: finite(device.layoutZ) ? device.layoutZ : null,
          caps: scale !== null ? DEVICE_CAPS_SCALED : DEVICE_CAPS,
          geometry: deviceGeometry(device, deviceSize(cache, device, drawing, scale, typeToken)),
          ref: device,
        })),
      );
    }
    return out;
  });
  const racks = run(cache, "racks", records.racks, drawingId, scale, null, [], () =>
    placedRacks.map((rack) =>
      cachedItem(cache, rack, scale, null, () => ({
        key: planItemKey("rack", rack.id),
        kind: "rack",
        id: rack.id,
        label: typeof rack.name === "string" ? rack.name : rack.id,
        z: null,
        caps: CAPABILITIES.rack,
        geometry: rackGeometry(rack, drawing),
        ref: rack,
      })),
    ),
  );
  const shapes = <R extends { id: string; drawingId: unknown; name?: unknown; points: PlanPoints["points"] }>(list: readonly R[], kind: "zone" | "floor" | "route", closed: boolean) =>
    run(cache, kind, list, drawingId, null, null, [], () => {
      const out: PlanItem[] = [];
      for (const record of list) {
        if (record.drawingId !== drawingId || !Array.isArray(record.points)) continue;
        out.push(
          cachedItem(cache, record, null, null, () => ({
            key: planItemKey(kind, record.id),
            kind,
            id: record.id,
            label: nameOr(record.name, record.id),
            z: null,
            caps: CAPABILITIES[kind],
            geometry: pointList(record.points, closed),
            ref: record,
          })),
        );
      }
      return out;
    });
  const zones = shapes(records.zones, "zone", true);
  const floors = shapes(records.floors, "floor", true);
  const routes = shapes(records.routes, "route", false);
  const junctions = run(cache, "junctions", records.junctions, drawingId, null, null, [records.floors], () => {
    const out: PlanItem[] = [];
    const drawingFloors = new Set(records.floors.filter((floor) => floor.drawingId === drawingId).map((floor) => floor.id));
    for (const junction of records.junctions) {
      let byFloor = cache.junctionPoints.get(junction);
      if (!byFloor) cache.junctionPoints.set(junction, (byFloor = new Map<string, PlanItem>()));
      for (const point of junction.points) {
        if (!drawingFloors.has(point.floorId)) continue;
        let item = byFloor.get(point.floorId);
        if (!item) {
          item = {
            key: planItemKey("junction", junction.id, point.floorId),
            kind: "junction",
            id: junction.id,
            floorId: point.floorId,
            label: typeof junction.name === "string" ? junction.name : junction.id,
            z: null,
            caps: CAPABILITIES.junction,
            geometry: { kind: "points", points: [{ x: point.x, y: point.y }], closed: false },
            ref: junction,
          };
          byFloor.set(point.floorId, item);
        }
        out.push(item);
      }
    }
    return out;
  });
  const dimensionLabel = translate("Quota");
  const dimensions = run(cache, "dimensions", records.dimensions, drawingId, null, dimensionLabel, [], () => {
    const out: PlanItem[] = [];
    for (const dimension of records.dimensions) {
      if (dimension.drawingId !== drawingId) continue;
      out.push(
        cachedItem(cache, dimension, null, dimensionLabel, () => ({
          key: planItemKey("dimension", dimension.id),
          kind: "dimension",
          id: dimension.id,
          label: dimensionLabel,
          z: null,
          caps: CAPABILITIES.dimension,
          geometry: { kind: "points", points: [{ ...dimension.a }, { ...dimension.b }], closed: false },
          ref: dimension,
        })),
      );
    }
    return out;
  });
  const parts = [devices, racks, zones, floors, routes, junctions, dimensions];
  if (cache.last && cache.last.parts.every((part, i) => part === parts[i])) return cache.last.items;
  const items = parts.flat();
  cache.last = { parts, items };
  return items;
}

// Derived geometry, kept with the item: an unchanged item never computes it twice.
interface Derived {
  bounds: Bounds;
  keyPoints: KeyPoint[];
  edges: Edge[];
}
const derived = new WeakMap<PlanItem, Partial<Derived>>();

function derivedOf(item: PlanItem): Partial<Derived> {
  let entry = derived.get(item);
  if (!entry) derived.set(item, (entry = {}));
  return entry;
}

export function itemBounds(item: PlanItem): Bounds {
  const entry = derivedOf(item);
  return (entry.bounds ??= geometryBounds(item.geometry));
}

export function itemKeyPoints(item: PlanItem): KeyPoint[] {
  const entry = derivedOf(item);
  return (entry.keyPoints ??= keyPoints(item.geometry));
}

export function itemEdges(item: PlanItem): Edge[] {
  const entry = derivedOf(item);
  return (entry.edges ??= edges(item.geometry));
}

export function itemCenter(item: PlanItem) {
  return geometryCenter(item.geometry);
}

/** The kind word of the inspector's title. */
export function kindWord(kind: PlanItemKind): string {
  switch (kind) {
    case "device":
      return translate("dispositivo");
    case "rack":
      return translate("rack");
    case "zone":
      return translate("zona");
    case "floor":
      return translate("piano");
    case "route":
      return translate("percorso");
    case "junction":
      return translate("giunzione");
    default:
      return translate("quota");
  }
}
