// One gesture of the floor-plan CAD tools changes devices (reducer) and layout records (stores)
// together, as one undoable step. The transaction collects both halves; committing applies the
// store half and hands the device half, with the store lists before and after, to the reducer so
// undo and redo can put the stores back.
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
  /** Takes the device off the drawing. */
  unplace?: boolean;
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

/** The project API's `applyCadTransaction`, which dispatches the device half. */
export type ApplyCadTransaction = (transaction: CadTransactionPayload) => unknown;

function emptyLists(): Record<CadStoreKind, MutableChanges> {
  const lists = {} as Record<CadStoreKind, MutableChanges>;
  for (const kind of CAD_STORE_KINDS) lists[kind] = { upserts: [], deletes: [] };
  return lists;
}

export function createCadTransaction(): CadTransaction {
  return { deviceUpdates: [], deviceCopies: [], after: emptyLists(), before: emptyLists() };
}

function isRecorded(changes: MutableChanges, id: string): boolean {
  return changes.deletes.includes(id) || changes.upserts.some((record) => record.id === id);
}

/** The record as this transaction leaves it so far: its recorded upsert, else the store's. */
function currentRecord(tx: CadTransaction, kind: CadStoreKind, id: string): StoreRecord | undefined {
  return tx.after[kind].upserts.find((record) => record.id === id) ?? CAD_STORES[kind].find(id);
}

/** Records the new content of a store record; `before` keeps what the store held when first recorded. */
export function recordCadUpsert(tx: CadTransaction, kind: CadStoreKind, record: StoreRecord): void {
  const after = tx.after[kind];
  const index = after.upserts.findIndex((entry) => entry.id === record.id);
  if (index >= 0) {
    after.upserts[index] = record;
    return;
  }
  after.deletes = after.deletes.filter((id) => id !== record.id);
  after.upserts.push(record);
  const before = tx.before[kind];
  if (isRecorded(before, record.id)) return;
  const stored = CAD_STORES[kind].find(record.id);
  if (stored) before.upserts.push(stored);
  else before.deletes.push(record.id);
}

/** Records the deletion of a store record. */
export function recordCadDelete(tx: CadTransaction, kind: CadStoreKind, id: string): void {
  const after = tx.after[kind];
  const before = tx.before[kind];
  after.upserts = after.upserts.filter((record) => record.id !== id);
  if (before.deletes.includes(id)) {
    // Made by this same transaction: forgetting it is enough.
    before.deletes = before.deletes.filter((entry) => entry !== id);
    return;
  }
  const stored = CAD_STORES[kind].find(id);
  if (!stored) return;
  if (!after.deletes.includes(id)) after.deletes.push(id);
  if (!isRecorded(before, id)) before.upserts.push(stored);
}

/** Adds fields to the device's update (later fields win). */
export function recordCadDeviceUpdate(tx: CadTransaction, update: CadDeviceUpdate): void {
  const index = tx.deviceUpdates.findIndex((entry) => entry.id === update.id);
  if (index >= 0) tx.deviceUpdates[index] = { ...tx.deviceUpdates[index], ...update };
  else tx.deviceUpdates.push({ ...update });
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

function deviceUpdateOf(device: Device | undefined, item: CadEditedItem, next: PlanRect, context: CadGeometryContext): CadDeviceUpdate {
  const old = isRect(item.geometry) ? item.geometry : null;
  const update: CadDeviceUpdate = { id: item.id, layoutX: next.x, layoutY: next.y, layoutRotation: next.rotation };
  const source = device ?? (item.ref as Partial<Device>);
  if (next.mirrorX || source.layoutMirrorX === true || old?.mirrorX) update.layoutMirrorX = next.mirrorX;
  if (next.mirrorY || source.layoutMirrorY === true || old?.mirrorY) update.layoutMirrorY = next.mirrorY;
  const scale = mmPerUnit(context.drawing);
  if (scale !== null && old && (Math.abs(next.width - old.width) > SIZE_EPSILON || Math.abs(next.height - old.height) > SIZE_EPSILON)) {
    update.layoutWidthMm = next.width * scale;
    update.layoutHeightMm = next.height * scale;
  }
  if (next.depth !== null && next.depth !== (old?.depth ?? null)) update.layoutDepthMm = next.depth;
  const floorAt = context.floorAt ?? layoutFloorAt;
  const floor = floorAt({ x: next.x, y: next.y }, context.drawing.id);
  if (floor !== ((source.layoutFloorId as string | null | undefined) ?? null)) update.layoutFloorId = floor;
  return update;
}

/** Turns edited plan geometry into device updates and store upserts of the transaction. */
export function collectCadGeometry(tx: CadTransaction, edits: readonly CadGeometryEdit[], context: CadGeometryContext): void {
  const devicesById = new Map(context.devices.map((device) => [device.id, device]));
  for (const { item, geometry } of edits) {
    if (item.kind === "device") {
      if (isRect(geometry)) recordCadDeviceUpdate(tx, deviceUpdateOf(devicesById.get(item.id), item, geometry, context));
      continue;
    }
    const current = currentRecord(tx, item.kind, item.id) ?? (item.ref as StoreRecord);
    switch (item.kind) {
      case "rack": {
        if (!isRect(geometry)) break;
        const layoutX = geometry.x + geometry.width / 2;
        const layoutY = geometry.y + geometry.height / 2;
        recordCadUpsert(tx, "rack", { ...current, layoutX, layoutY });
        for (const device of context.devices) {
          if (device.rackId === item.id && device.layoutDrawingId === context.drawing.id) recordCadDeviceUpdate(tx, { id: device.id, layoutX, layoutY });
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

/** Applies the store half and dispatches the device half; false (and nothing done) when the gesture changed nothing. */
export function commitCadTransaction(tx: CadTransaction, applyCadTransaction: ApplyCadTransaction, drawingId: string, gestureId: string | null = null): boolean {
  if (isCadTransactionEmpty(tx)) return false;
  const storesAfter = frozenLists(tx.after);
  const storesBefore = frozenLists(tx.before);
  applyCadStoreLists(storesAfter);
  applyCadTransaction({
    drawingId,
    deviceUpdates: tx.deviceUpdates.map((update) => ({ ...update })),
    deviceCopies: tx.deviceCopies.map((copy) => ({ ...copy })),
    storesBefore,
    storesAfter,
    gestureId,
  });
  return true;
}
