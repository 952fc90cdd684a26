// One gesture of the floor-plan CAD tools changes devices (reducer) and layout records (stores)
// together, as one undoable step. The transaction collects both halves; committing hands the
// device half, with the store lists before and after, to the reducer so undo and redo can put the
// stores back, and applies the store half only once the project took it: a refused gesture changes
// nothing anywhere.
import type { Drawing } from "../drawing/types";
import { mmPerUnit } from "../drawing/drawingRecord";
import type { AnyRecord, Device, Point } from "../model/records";
import type { CatalogStore, StoreChanges, StoreRecord } from "./catalogStore";
import { dimensionStore } from "./dimensionStore";
import { cableRouteStore, junctionStore, layoutFloorAt, layoutFloorStore, layoutZoneStore, type JunctionPoint } from "./layoutStores";
import { rackStore } from "./rackStore";

export const CAD_STORE_KINDS = ["rack", "zone", "floor", "route", "junction", "dimension"] as const;
export type CadStoreKind = (typeof CAD_STORE_KINDS)[number];

const CAD_STORES: Readonly<Record<CadStoreKind, CatalogStore<StoreRecord>>> = {
  rack: rackStore,
  zone: layoutZoneStore,
  floor: layoutFloorStore,
  route: cableRouteStore,
  junction: junctionStore,
  dimension: dimensionStore,
};

export type CadStoreLists = Record<CadStoreKind, StoreChanges<StoreRecord>>;

export interface CadDeviceUpdate {
  id: string;
  /** Takes the device off its drawing, wherever it is. */
  unplace?: boolean;
  /** Puts the device on the transaction's drawing, wherever it was (a rack's devices follow the rack). */
  place?: boolean;
  layoutX?: number;
  layoutY?: number;
  layoutRotation?: number;
  layoutMirrorX?: boolean;
  layoutMirrorY?: boolean;
  layoutZ?: number | null;
  layoutFloorId?: string | null;
  layoutWidthMm?: number;
  layoutHeightMm?: number;
  layoutDepthMm?: number;
}

export interface CadDeviceCopy {
  sourceId: string;
  /** Given by the project API before dispatching when absent. */
  newId?: string;
  layoutX: number;
  layoutY: number;
  layoutRotation?: number;
  layoutMirrorX?: boolean;
  layoutMirrorY?: boolean;
  layoutFloorId?: string | null;
}

interface MutableChanges {
  upserts: StoreRecord[];
  deletes: string[];
}

export interface CadTransaction {
  deviceUpdates: CadDeviceUpdate[];
  deviceCopies: CadDeviceCopy[];
  after: Record<CadStoreKind, MutableChanges>;
  before: Record<CadStoreKind, MutableChanges>;
}

/** The device half as the reducer's `APPLY_CAD_TRANSACTION` carries it. */
export interface CadTransactionPayload {
  drawingId: string;
  deviceUpdates: CadDeviceUpdate[];
  deviceCopies: CadDeviceCopy[];
  storesBefore: CadStoreLists;
  storesAfter: CadStoreLists;
  gestureId: string | null;
}

/** The project API's `applyCadTransaction`, which dispatches the device half; null (or false) when the project refused it. */
export type ApplyCadTransaction = (transaction: CadTransactionPayload) => unknown;

function emptyLists(): Record<CadStoreKind, MutableChanges> {
  const lists = {} as Record<CadStoreKind, MutableChanges>;
  for (const kind of CAD_STORE_KINDS) lists[kind] = { upserts: [], deletes: [] };
  return lists;
}

export function createCadTransaction(): CadTransaction {
  return { deviceUpdates: [], deviceCopies: [], after: emptyLists(), before: emptyLists() };
}

// Gestures can touch thousands of records: what the transaction holds and what the stores hold
// is looked up by id, never by walking the lists.
interface TransactionIndex {
  after: Record<CadStoreKind, Map<string, number>>;
  before: Record<CadStoreKind, Set<string>>;
  devices: Map<string, number>;
}
const indexes = new WeakMap<CadTransaction, TransactionIndex>();

function indexOf(tx: CadTransaction): TransactionIndex {
  let index = indexes.get(tx);
  if (!index) {
    const after = {} as TransactionIndex["after"];
    const before = {} as TransactionIndex["before"];
    for (const kind of CAD_STORE_KINDS) {
      after[kind] = new Map(tx.after[kind].upserts.map((record, i) => [record.id, i]));
      before[kind] = new Set([...tx.before[kind].upserts.map((record) => record.id), ...tx.before[kind].deletes]);
    }
    index = { after, before, devices: new Map(tx.deviceUpdates.map((update, i) => [update.id, i])) };
    indexes.set(tx, index);
  }
  return index;
}

const storeIndexes = new WeakMap<readonly StoreRecord[], Map<string, StoreRecord>>();

/** The store's record of that id, through an index of its current list. */
function storedRecord(kind: CadStoreKind, id: string): StoreRecord | undefined {
  const list = CAD_STORES[kind].get();
  let byId = storeIndexes.get(list);
  if (!byId) storeIndexes.set(list, (byId = new Map(list.map((record) => [record.id, record]))));
  return byId.get(id);
}

/** The record as this transaction leaves it so far: its recorded upsert, else the store's. */
function currentRecord(tx: CadTransaction, kind: CadStoreKind, id: string): StoreRecord | undefined {
  const at = indexOf(tx).after[kind].get(id);
  return at !== undefined ? tx.after[kind].upserts[at] : storedRecord(kind, id);
}

/** Records the new content of a store record; `before` keeps what the store held when first recorded. */
export function recordCadUpsert(tx: CadTransaction, kind: CadStoreKind, record: StoreRecord): void {
  const index = indexOf(tx);
  const after = tx.after[kind];
  const at = index.after[kind].get(record.id);
  if (at !== undefined) {
    after.upserts[at] = record;
    return;
  }
  if (after.deletes.includes(record.id)) after.deletes = after.deletes.filter((id) => id !== record.id);
  index.after[kind].set(record.id, after.upserts.length);
  after.upserts.push(record);
  if (index.before[kind].has(record.id)) return;
  index.before[kind].add(record.id);
  const stored = storedRecord(kind, record.id);
  if (stored) tx.before[kind].upserts.push(stored);
  else tx.before[kind].deletes.push(record.id);
}

/** Records the deletion of a store record. */
export function recordCadDelete(tx: CadTransaction, kind: CadStoreKind, id: string): void {
  const index = indexOf(tx);
  const after = tx.after[kind];
  const before = tx.before[kind];
  if (index.after[kind].has(id)) {
    after.upserts = after.upserts.filter((record) => record.id !== id);
    index.after[kind] = new Map(after.upserts.map((record, i) => [record.id, i]));
  }
  if (before.deletes.includes(id)) {
    // Made by this same transaction: forgetting it is enough.
    before.deletes = before.deletes.filter((entry) => entry !== id);
    index.before[kind].delete(id);
    return;
  }
  const stored = storedRecord(kind, id);
  if (!stored) return;
  if (!after.deletes.includes(id)) after.deletes.push(id);
  if (!index.before[kind].has(id)) {
    index.before[kind].add(id);
    before.upserts.push(stored);
  }
}

/** Adds fields to the device's update (later fields win). */
export function recordCadDeviceUpdate(tx: CadTransaction, update: CadDeviceUpdate): void {
  pushDeviceUpdate(tx, { ...update });
}

/** `update` becomes the transaction's own (made here, or copied by the caller). */
function pushDeviceUpdate(tx: CadTransaction, update: CadDeviceUpdate): void {
  const index = indexOf(tx).devices;
  const at = index.get(update.id);
  if (at !== undefined) tx.deviceUpdates[at] = { ...tx.deviceUpdates[at], ...update };
  else {
    index.set(update.id, tx.deviceUpdates.length);
    tx.deviceUpdates.push(update);
  }
}

export function recordCadDeviceCopy(tx: CadTransaction, copy: CadDeviceCopy): void {
  tx.deviceCopies.push({ ...copy });
}

// Plan item geometry as the CAD tools edit it: a rectangle, or a list of points.
export interface PlanRect {
  x: number;
  y: number;
  width: number;
  height: number;
  rotation: number;
  mirrorX: boolean;
  mirrorY: boolean;
  depth: number | null;
}

export interface PlanPoints {
  kind: "points";
  points: Point[];
  closed: boolean;
}

export type PlanGeometry = PlanRect | PlanPoints;

export type PlanItemKind = "device" | CadStoreKind;

/** What a transaction needs to know of an edited plan item. */
export interface CadEditedItem {
  kind: PlanItemKind;
  id: string;
  /** The traced floor of a junction point. */
  floorId?: string;
  /** The geometry before the edit. */
  geometry: PlanGeometry;
  ref: AnyRecord;
}

export interface CadGeometryEdit {
  item: CadEditedItem;
  geometry: PlanGeometry;
}

export interface CadGeometryContext {
  drawing: Drawing;
  devices: readonly Device[];
  floorAt?: (point: Point, drawingId: string) => string | null;
}

const SIZE_EPSILON = 1e-9;

function isRect(geometry: PlanGeometry): geometry is PlanRect {
  return !("kind" in geometry);
}

function pointsOf(geometry: PlanGeometry): Point[] {
  return isRect(geometry) ? [] : geometry.points;
}

function deviceUpdateOf(device: Device | undefined, item: CadEditedItem, next: PlanRect, context: CadGeometryContext, scale: number | null, floorAt: NonNullable<CadGeometryContext["floorAt"]>): CadDeviceUpdate {
  const old = isRect(item.geometry) ? item.geometry : null;
  const update: CadDeviceUpdate = { id: item.id, layoutX: next.x, layoutY: next.y, layoutRotation: next.rotation };
  const source = device ?? (item.ref as Partial<Device>);
  if (next.mirrorX || source.layoutMirrorX === true || old?.mirrorX) update.layoutMirrorX = next.mirrorX;
  if (next.mirrorY || source.layoutMirrorY === true || old?.mirrorY) update.layoutMirrorY = next.mirrorY;
  if (scale !== null && old && (Math.abs(next.width - old.width) > SIZE_EPSILON || Math.abs(next.height - old.height) > SIZE_EPSILON)) {
    update.layoutWidthMm = next.width * scale;
    update.layoutHeightMm = next.height * scale;
  }
  if (next.depth !== null && next.depth !== (old?.depth ?? null)) update.layoutDepthMm = next.depth;
  const floor = floorAt({ x: next.x, y: next.y }, context.drawing.id);
  if (floor !== ((source.layoutFloorId as string | null | undefined) ?? null)) update.layoutFloorId = floor;
  return update;
}

/** Turns edited plan geometry into device updates and store upserts of the transaction. */
export function collectCadGeometry(tx: CadTransaction, edits: readonly CadGeometryEdit[], context: CadGeometryContext): void {
  const devicesById = new Map(context.devices.map((device) => [device.id, device]));
  let rackDevices: Map<string, Device[]> | null = null;
  const devicesOfRack = (rackId: string) => {
    if (!rackDevices) {
      rackDevices = new Map();
      for (const device of context.devices) {
        if (typeof device.rackId !== "string") continue;
        const list = rackDevices.get(device.rackId);
        if (list) list.push(device);
        else rackDevices.set(device.rackId, [device]);
      }
    }
    return rackDevices.get(rackId) ?? [];
  };
  const floorAt = context.floorAt ?? layoutFloorAt;
  const scale = mmPerUnit(context.drawing);
  for (const { item, geometry } of edits) {
    if (item.kind === "device") {
      if (isRect(geometry)) pushDeviceUpdate(tx, deviceUpdateOf(devicesById.get(item.id), item, geometry, context, scale, floorAt));
      continue;
    }
    const current = currentRecord(tx, item.kind, item.id) ?? (item.ref as StoreRecord);
    switch (item.kind) {
      case "rack": {
        if (!isRect(geometry)) break;
        const layoutX = geometry.x + geometry.width / 2;
        const layoutY = geometry.y + geometry.height / 2;
        recordCadUpsert(tx, "rack", { ...current, layoutDrawingId: context.drawing.id, layoutX, layoutY });
        // Its devices stand at its centre, on its drawing, on the floor under the centre.
        const floor = floorAt({ x: layoutX, y: layoutY }, context.drawing.id);
        for (const device of devicesOfRack(item.id)) {
          const update: CadDeviceUpdate = { id: device.id, layoutX, layoutY };
          if (device.layoutDrawingId !== context.drawing.id) update.place = true;
          if (floor !== (device.layoutFloorId ?? null)) update.layoutFloorId = floor;
          pushDeviceUpdate(tx, update);
        }
        break;
      }
      case "dimension": {
        const [a, b] = pointsOf(geometry);
        if (a && b) recordCadUpsert(tx, "dimension", { ...current, a, b });
        break;
      }
      case "junction": {
        const [point] = pointsOf(geometry);
        if (!point) break;
        const points = (current.points as JunctionPoint[]).map((entry) => (entry.floorId === item.floorId ? { ...entry, x: point.x, y: point.y } : entry));
        recordCadUpsert(tx, "junction", { ...current, points });
        break;
      }
      default:
        if (!isRect(geometry)) recordCadUpsert(tx, item.kind, { ...current, points: geometry.points });
    }
  }
}

export function isCadTransactionEmpty(tx: CadTransaction): boolean {
  if (tx.deviceUpdates.length > 0 || tx.deviceCopies.length > 0) return false;
  return CAD_STORE_KINDS.every((kind) => tx.after[kind].upserts.length === 0 && tx.after[kind].deletes.length === 0);
}

function frozenLists(lists: Record<CadStoreKind, MutableChanges>): CadStoreLists {
  const out = {} as CadStoreLists;
  for (const kind of CAD_STORE_KINDS) out[kind] = { upserts: [...lists[kind].upserts], deletes: [...lists[kind].deletes] };
  return out;
}

/** Applies each non-empty list to its store (commit and redo with "after", undo with "before"). */
export function applyCadStoreLists(lists: CadStoreLists): void {
  for (const kind of CAD_STORE_KINDS) {
    const changes = lists[kind];
    if (changes.upserts.length > 0 || changes.deletes.length > 0) CAD_STORES[kind].applyChanges(changes);
  }
}

/**
 * Dispatches the device half and, once the project took it, applies the store half; false (and
 * nothing changed anywhere) when the gesture changed nothing or the project refused it (no edit
 * right, or the right lost in the middle of a gesture).
 */
export function commitCadTransaction(tx: CadTransaction, applyCadTransaction: ApplyCadTransaction, drawingId: string, gestureId: string | null = null): boolean {
  if (isCadTransactionEmpty(tx)) return false;
  const storesAfter = frozenLists(tx.after);
  const storesBefore = frozenLists(tx.before);
  const answer = applyCadTransaction({
    drawingId,
    deviceUpdates: [...tx.deviceUpdates],
    deviceCopies: [...tx.deviceCopies],
    storesBefore,
    storesAfter,
    gestureId,
  });
  if (answer === null || answer === false) return false;
  applyCadStoreLists(storesAfter);
  return true;
}
