// The CAD controller of the active drawing: its items, the selection (tied to the view's selected
// device), the settings, and every change as one CAD transaction (steps of one gesture share its
// id and merge into one undo step). The page makes a new one on every change of the records; the
// items of unchanged records are kept (see `planItemsOf`).
import { mmPerUnit } from "../drawing/drawingRecord";
import type { Point } from "../model/records";
import {
  collectCadGeometry,
  commitCadTransaction,
  createCadTransaction,
  recordCadDelete,
  recordCadDeviceCopy,
  recordCadDeviceUpdate,
  recordCadUpsert,
  type CadTransaction,
} from "../stores/cadTransaction";
import { newDimensionId } from "../stores/dimensionStore";
import { normalizeDimension, type DimensionKind, type DimensionRecord, type DimensionUnit } from "../stores/dimensions";
import { layoutFloorAt } from "../stores/layoutStores";
import type { LayoutApi } from "./api";
import { planCommand, type CadClipboard, type CadCommand, type CadCommandArguments, type CadPlan } from "./commands";
import { floorLookup } from "./floors";
import { boundsContain, boundsMeet, translateGeometry, type Bounds, type PlanGeometry } from "./geometry";
import { createPlanItemCache, itemBounds, planItemKey, planItemsOf, type PlanItem, type PlanItemCache, type PlanRecords } from "./items";
import { gridStepUnits, normalizeCadSettings, snapToleranceUnits, type CadSettings } from "./settings";
import { createMoveSnapper, snapAngle, snapPoint, type MoveSnapper, type PointSnap } from "./snapping";

export type AreaMode = "window" | "crossing";

const DEVICE_PREFIX = planItemKey("device", "");

export interface CadControllerInput {
  records: PlanRecords;
  /** Keeps items of unchanged records between controllers (one per view). */
  cache?: PlanItemCache;
  /** The stored selection (item keys). */
  selection: readonly string[];
  setSelection(keys: string[]): void;
  /** The view's single selected device (the project's selection). */
  selectedDeviceId: string | null;
  settings: CadSettings;
  setSettings(settings: CadSettings): void;
  /** Screen pixels per drawing unit. */
  viewScale: number;
  clipboard: CadClipboard | null;
  setClipboard(clipboard: CadClipboard): void;
  api: Pick<LayoutApi, "applyCadTransaction" | "select">;
  floorAt?: (point: Point, drawingId: string) => string | null;
}

export interface DimensionDraft {
  kind: DimensionKind;
  a: Point;
  b: Point;
  offset: number;
  unit?: DimensionUnit;
  precision?: number;
}

export interface GroupEntry {
  key: string;
  /** The geometry when the gesture started: the group moves from it, never cumulatively. */
  start: PlanGeometry;
}

export interface CadController {
  items: readonly PlanItem[];
  byKey: ReadonlyMap<string, PlanItem>;
  /** The effective selection. */
  selection: readonly string[];
  selectedItems: readonly PlanItem[];
  settings: CadSettings;
  setSettings(patch: Partial<CadSettings>): void;
  selectKey(key: string | null, additive?: boolean): void;
  areaSelect(rect: Bounds, mode: AreaMode, additive?: boolean): void;
  selectAll(): void;
  clear(): void;
  moveFrom(group: readonly GroupEntry[], dx: number, dy: number, gestureId?: string | null): boolean;
  setGeometry(key: string, geometry: PlanGeometry, gestureId?: string | null): boolean;
  createDimension(draft: DimensionDraft): string | null;
  updateDimension(id: string, patch: Partial<DimensionRecord>): boolean;
  run<C extends CadCommand>(command: C, argument?: CadCommandArguments[C]): boolean;
  mmPerUnit: number | null;
  /** Grid step in drawing units. */
  step: number;
  hasClipboard: boolean;
  /** Snap tolerance in drawing units at the current view scale. */
  tolerance: number;
  /** For one group move: snapping against the items that do not move. */
  moveSnapper(moving: Iterable<string>): MoveSnapper;
  snapPoint(point: Point, excluded?: Iterable<string>): PointSnap;
  snapAngle(degrees: number): number;
}

/** The effective selection: existing keys only, tied to the view's single selected device. */
export function effectiveSelection(stored: readonly string[], byKey: ReadonlyMap<string, PlanItem>, selectedDeviceKey: string | null): string[] {
  const existing = stored.filter((key) => byKey.has(key));
  if (selectedDeviceKey === null) return existing.filter((key) => byKey.get(key)!.kind !== "device");
  if (existing.includes(selectedDeviceKey)) return existing;
  return byKey.has(selectedDeviceKey) ? [selectedDeviceKey] : [];
}

/** The item that stands for the selected device: its own, else the rack it is shown as. */
function itemKeyOfDevice(records: PlanRecords, byKey: ReadonlyMap<string, PlanItem>, deviceId: string | null): string | null {
  if (deviceId === null) return null;
  const own = planItemKey("device", deviceId);
  if (byKey.has(own)) return own;
  const device = records.devices.find((entry) => entry.id === deviceId);
  const rackKey = device && typeof device.rackId === "string" ? planItemKey("rack", device.rackId) : null;
  return rackKey !== null && byKey.has(rackKey) ? rackKey : own;
}

// The same items (nothing changed since the last controller) keep their map.
const keyMaps = new WeakMap<readonly PlanItem[], ReadonlyMap<string, PlanItem>>();

function keyMap(items: readonly PlanItem[]): ReadonlyMap<string, PlanItem> {
  let map = keyMaps.get(items);
  if (!map) keyMaps.set(items, (map = new Map(items.map((item) => [item.key, item]))));
  return map;
}

export function createCadController(input: CadControllerInput): CadController {
  const { records, api } = input;
  const { drawing } = records;
  const items = planItemsOf(records, input.cache ?? createPlanItemCache());
  const byKey = keyMap(items);
  const selection = effectiveSelection(input.selection, byKey, itemKeyOfDevice(records, byKey, input.selectedDeviceId));
  const selectedItems = selection.map((key) => byKey.get(key)!);
  const settings = input.settings;
  const scale = mmPerUnit(drawing);
  const step = gridStepUnits(settings, drawing);
  const tolerance = snapToleranceUnits(settings, input.viewScale);
  // Built on the first lookup: most controllers never look a floor up.
  let here: ((point: Point) => string | null) | null = null;
  const floorAt =
    input.floorAt ?? ((point: Point, drawingId: string) => (drawingId === drawing.id ? (here ??= floorLookup(records.floors, drawing.id))(point) : layoutFloorAt(point, drawingId)));
  const snapOptions = { settings, step, tolerance };

  /** Stores the keys and makes the device of the last device key the view's selection. */
  function select(keys: string[]): void {
    input.setSelection(keys);
    // By the key itself: copies just made are no items of this controller yet.
    const lastDevice = [...keys].reverse().find((key) => key.startsWith(DEVICE_PREFIX));
    api.select(lastDevice ? { kind: "device", id: lastDevice.slice(DEVICE_PREFIX.length) } : null);
  }

  /** Commits the transaction `build` fills; answers the ids of device copies, or null when nothing was committed. */
  function commit(build: (tx: CadTransaction) => void, gestureId: string | null): string[] | null {
    const tx = createCadTransaction();
    build(tx);
    let copies: string[] = [];
    const done = commitCadTransaction(
      tx,
      (payload) => {
        const answer = api.applyCadTransaction(payload);
        if (Array.isArray(answer)) copies = answer;
        return answer;
      },
      drawing.id,
      gestureId,
    );
    return done ? copies : null;
  }

  const context = { drawing, devices: records.devices, floorAt };
  // A plan item is what the transaction needs to know of an edited item.
  const edit = (tx: CadTransaction, edits: readonly { item: PlanItem; geometry: PlanGeometry }[]) => collectCadGeometry(tx, edits, context);

  function writePlan(plan: CadPlan): boolean {
    if (plan.clipboard) input.setClipboard(plan.clipboard);
    const writes = plan.edits.length + plan.deviceCopies.length + plan.newRecords.length + plan.unplace.length + plan.deleteDimensions.length + plan.zOrder.length;
    let copies: string[] | null = [];
    if (writes > 0) {
      copies = commit((tx) => {
        edit(tx, plan.edits);
        for (const { source, geometry } of plan.deviceCopies) {
          recordCadDeviceCopy(tx, {
            sourceId: source.id,
            layoutX: geometry.x,
            layoutY: geometry.y,
            layoutRotation: geometry.rotation,
            layoutMirrorX: geometry.mirrorX,
            layoutMirrorY: geometry.mirrorY,
            layoutFloorId: floorAt({ x: geometry.x, y: geometry.y }, drawing.id),
          });
        }
        for (const { kind, record } of plan.newRecords) recordCadUpsert(tx, kind, record);
        for (const id of plan.unplace) recordCadDeviceUpdate(tx, { id, unplace: true });
        for (const id of plan.deleteDimensions) recordCadDelete(tx, "dimension", id);
        for (const { id, z } of plan.zOrder) recordCadDeviceUpdate(tx, { id, layoutZ: z });
      }, null);
      if (copies === null) return false;
    }
    if (plan.clearSelection) select([]);
    if (plan.selectCopies) select([...plan.newRecords.map(({ kind, record }) => planItemKey(kind, record.id)), ...copies.map((id) => planItemKey("device", id))]);
    return writes > 0 || plan.clipboard !== null;
  }

  return {
    items,
    byKey,
    selection,
    selectedItems,
    settings,
    setSettings: (patch) => input.setSettings(normalizeCadSettings({ ...settings, ...patch })),
    selectKey(key, additive = false) {
      if (key === null) {
        if (!additive) select([]);
        return;
      }
      if (!additive) select([key]);
      else select(selection.includes(key) ? selection.filter((entry) => entry !== key) : [...selection, key]);
    },
    areaSelect(rect, mode, additive = false) {
      const hits = items.filter((item) => (mode === "window" ? boundsContain(rect, itemBounds(item)) : boundsMeet(rect, itemBounds(item)))).map((item) => item.key);
      if (!additive) select(hits);
      else select([...selection, ...hits.filter((key) => !selection.includes(key))]);
    },
    selectAll: () => select(items.map((item) => item.key)),
    clear: () => select([]),
    moveFrom(group, dx, dy, gestureId = null) {
      const edits = group.flatMap(({ key, start }) => {
        const item = byKey.get(key);
        return item && item.caps.has("move") ? [{ item, geometry: translateGeometry(start, dx, dy) }] : [];
      });
      return edits.length > 0 && commit((tx) => edit(tx, edits), gestureId) !== null;
    },
    setGeometry(key, geometry, gestureId = null) {
      const item = byKey.get(key);
      return !!item && commit((tx) => edit(tx, [{ item, geometry }]), gestureId) !== null;
    },
    createDimension(draft) {
      const record = normalizeDimension({
        id: newDimensionId(),
        drawingId: drawing.id,
        kind: draft.kind,
        a: draft.a,
        b: draft.b,
        offset: draft.offset,
        unit: draft.unit ?? "mm",
        precision: draft.precision ?? 0,
        text: null,
      });
      if (!record || commit((tx) => recordCadUpsert(tx, "dimension", record), null) === null) return null;
      select([planItemKey("dimension", record.id)]);
      return record.id;
    },
    updateDimension(id, patch) {
      const current = records.dimensions.find((dimension) => dimension.id === id);
      const record = current ? normalizeDimension({ ...current, ...patch, id }) : null;
      return !!record && commit((tx) => recordCadUpsert(tx, "dimension", record), null) !== null;
    },
    run(command, argument) {
      const plan = planCommand(command, argument as CadCommandArguments[typeof command], {
        items,
        selected: selectedItems,
        step,
        clipboard: input.clipboard,
        drawingId: drawing.id,
      });
      return plan !== null && writePlan(plan);
    },
    mmPerUnit: scale,
    step,
    hasClipboard: !!input.clipboard && input.clipboard.sources.length > 0,
    tolerance,
    moveSnapper(moving) {
      const keys = new Set(moving);
      return createMoveSnapper(
        items.filter((item) => !keys.has(item.key)),
        snapOptions,
      );
    },
    snapPoint: (point, excluded = []) => snapPoint(items, new Set(excluded), point, snapOptions),
    snapAngle: (degrees) => snapAngle(degrees, settings.angleStep),
  };
}
