// The CAD commands on a selection of plan items, as plans: new geometries, copies, deletions and
// stacking changes. A plan changes nothing by itself; the controller writes it as one transaction.
import { translate } from "../i18n";
import { timeId } from "../model/ids";
import type { Point } from "../model/records";
import type { StoreRecord } from "../stores/catalogStore";
import { alignShifts, distributeShifts, type AlignMode, type DistributeAxis } from "../utils/alignDistribute";
import {
  boundsCenter,
  geometryBounds,
  isRect,
  jointBounds,
  mirrorGeometry,
  normalizeRotation,
  rectCenter,
  recenter,
  rotateGeometry,
  translateGeometry,
  type Bounds,
  type MirrorAxis,
  type PlanGeometry,
  type PlanRect,
} from "./geometry";
import { itemBounds, type PlanCapability, type PlanItem } from "./items";

export interface ClipboardEntry {
  /** The item's key. */
  id: string;
  geometry: PlanGeometry;
}

/** One per page, shared by all drawings. */
export interface CadClipboard {
  items: ClipboardEntry[];
  drawingId: string;
  /** The copied items with their records. */
  sources: PlanItem[];
  copiedAt: number;
}

export type OrderMode = "front" | "back" | "forward" | "backward";
export type PositionAnchor = "topLeft" | "center";

export interface CadCommandArguments {
  copy: undefined;
  paste: undefined;
  duplicate: undefined;
  delete: undefined;
  rotate: number | undefined;
  setRotation: number;
  mirror: MirrorAxis;
  align: AlignMode;
  distribute: DistributeAxis;
  nudge: { dx: number; dy: number };
  setPosition: { target: { x?: number | null; y?: number | null }; anchor: PositionAnchor };
  setSize: { width?: number | null; height?: number | null; lock: boolean };
  setDepth: number;
  order: OrderMode;
}

export type CadCommand = keyof CadCommandArguments;

export interface CommandContext {
  /** Every item of the drawing. */
  items: readonly PlanItem[];
  /** The effective selection. */
  selected: readonly PlanItem[];
  /** Grid step in drawing units. */
  step: number;
  clipboard: CadClipboard | null;
  drawingId: string;
  now?: () => number;
}

export interface NewRecord {
  kind: "zone" | "route" | "dimension";
  record: StoreRecord;
}

export interface CadPlan {
  edits: { item: PlanItem; geometry: PlanGeometry }[];
  deviceCopies: { source: PlanItem; geometry: PlanRect }[];
  newRecords: NewRecord[];
  /** Devices taken off the drawing. */
  unplace: string[];
  /** Dimensions deleted. */
  deleteDimensions: string[];
  zOrder: { id: string; z: number }[];
  clearSelection: boolean;
  /** The new selection is the copies made (records first, then devices). */
  selectCopies: boolean;
  clipboard: CadClipboard | null;
}

function emptyPlan(): CadPlan {
  return { edits: [], deviceCopies: [], newRecords: [], unplace: [], deleteDimensions: [], zOrder: [], clearSelection: false, selectCopies: false, clipboard: null };
}

const able = (items: readonly PlanItem[], capability: PlanCapability) => items.filter((item) => item.caps.has(capability));
const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

function boundsOf(geometries: readonly PlanGeometry[]): Bounds | null {
  return jointBounds(geometries.map(geometryBounds));
}

function moved(items: readonly PlanItem[], change: (item: PlanItem) => PlanGeometry): CadPlan | null {
  if (items.length === 0) return null;
  const plan = emptyPlan();
  plan.edits = items.map((item) => ({ item, geometry: change(item) }));
  return plan;
}

function copies(sources: readonly { item: PlanItem; geometry: PlanGeometry }[], context: CommandContext): CadPlan | null {
  const usable = sources.filter((source) => source.item.caps.has("duplicate"));
  if (usable.length === 0) return null;
  const bounds = boundsOf(usable.map((source) => source.geometry))!;
  const offset = context.step > 0 ? context.step : Math.max(1, 0.05 * (bounds.maxX - bounds.minX));
  const now = (context.now ?? Date.now)();
  const plan = emptyPlan();
  plan.selectCopies = true;
  for (const { item, geometry } of usable) {
    const shifted = translateGeometry(geometry, offset, offset);
    if (item.kind === "device") {
      if (isRect(shifted)) plan.deviceCopies.push({ source: item, geometry: shifted });
      continue;
    }
    if (isRect(shifted)) continue;
    const points = shifted.points.map((p) => ({ x: p.x, y: p.y }));
    const name = typeof item.ref.name === "string" ? item.ref.name.trim() : "";
    if (item.kind === "zone") plan.newRecords.push({ kind: "zone", record: { ...item.ref, id: timeId("lzone", now), drawingId: context.drawingId, name: translate("{0} (copia)", [name]), points } });
    else if (item.kind === "route") plan.newRecords.push({ kind: "route", record: { ...item.ref, id: timeId("route", now), drawingId: context.drawingId, name: translate("{0} (copia)", [name]), points } });
    else if (item.kind === "dimension" && points.length >= 2) plan.newRecords.push({ kind: "dimension", record: { ...item.ref, id: timeId("dim", now), drawingId: context.drawingId, a: points[0]!, b: points[1]! } });
  }
  return plan;
}

/** Scales about a corner: point lists point by point, rectangles by their turned size. */
function scaledAbout(geometry: PlanGeometry, origin: Point, sx: number, sy: number): PlanGeometry {
  const scale = (p: Point) => ({ x: origin.x + (p.x - origin.x) * sx, y: origin.y + (p.y - origin.y) * sy });
  if (!isRect(geometry)) return { ...geometry, points: geometry.points.map(scale) };
  const quarter = geometry.rotation / 90;
  const square = Math.abs(quarter - Math.round(quarter)) < 1e-9;
  const swapped = square && Math.round(quarter) % 2 === 1;
  const mean = (sx + sy) / 2;
  const fw = square ? (swapped ? sy : sx) : mean;
  const fh = square ? (swapped ? sx : sy) : mean;
  return recenter({ ...geometry, width: geometry.width * fw, height: geometry.height * fh }, scale(rectCenter(geometry)));
}

function sizePlan(context: CommandContext, { width, height, lock }: CadCommandArguments["setSize"]): CadPlan | null {
  const { selected } = context;
  if (selected.length === 0 || selected.some((item) => !item.caps.has("resize"))) return null;
  const w = finite(width) ? width : null;
  const h = finite(height) ? height : null;
  const only = selected.length === 1 ? selected[0]! : null;
  if (only && isRect(only.geometry)) {
    const rect = only.geometry;
    const ratio = rect.width === 0 || rect.height === 0 ? 1 : rect.height / rect.width;
    const newWidth = w ?? (lock && h !== null ? h / ratio : rect.width);
    const newHeight = h ?? (lock && w !== null ? w * ratio : rect.height);
    if (!(newWidth > 0) || !(newHeight > 0)) return null;
    return moved([only], () => ({ ...rect, width: newWidth, height: newHeight }));
  }
  const bounds = jointBounds(selected.map(itemBounds))!;
  const spanX = bounds.maxX - bounds.minX;
  const spanY = bounds.maxY - bounds.minY;
  const fx = w !== null && spanX !== 0 ? w / spanX : null;
  const fy = h !== null && spanY !== 0 ? h / spanY : null;
  const sx = lock ? (fx ?? fy ?? 1) : (fx ?? 1);
  const sy = lock ? (fx ?? fy ?? 1) : (fy ?? 1);
  const origin = { x: bounds.minX, y: bounds.minY };
  return moved(selected, (item) => scaledAbout(item.geometry, origin, sx, sy));
}

function orderPlan(context: CommandContext, mode: OrderMode): CadPlan | null {
  const chosen = new Set(context.selected.filter((item) => item.kind === "device").map((item) => item.id));
  if (chosen.size === 0) return null;
  const devices = context.items
    .map((item, index) => ({ item, index }))
    .filter(({ item }) => item.kind === "device")
    .sort((a, b) => (a.item.z === null ? (b.item.z === null ? 0 : -1) : b.item.z === null ? 1 : a.item.z - b.item.z) || a.index - b.index)
    .map(({ item }) => item);
  let list = devices;
  const isChosen = (item: PlanItem) => chosen.has(item.id);
  if (mode === "front") list = [...devices.filter((item) => !isChosen(item)), ...devices.filter(isChosen)];
  else if (mode === "back") list = [...devices.filter(isChosen), ...devices.filter((item) => !isChosen(item))];
  else if (mode === "forward") {
    list = [...devices];
    for (let i = list.length - 2; i >= 0; i -= 1) if (isChosen(list[i]!) && !isChosen(list[i + 1]!)) [list[i], list[i + 1]] = [list[i + 1]!, list[i]!];
  } else {
    list = [...devices];
    for (let i = 1; i < list.length; i += 1) if (isChosen(list[i]!) && !isChosen(list[i - 1]!)) [list[i], list[i - 1]] = [list[i - 1]!, list[i]!];
  }
  const plan = emptyPlan();
  list.forEach((item, index) => {
    if (item.z !== index) plan.zOrder.push({ id: item.id, z: index });
  });
  return plan.zOrder.length > 0 ? plan : null;
}

/** What a command would do to the selection; null when it does nothing. */
export function planCommand<C extends CadCommand>(command: C, argument: CadCommandArguments[C], context: CommandContext): CadPlan | null {
  const { selected } = context;
  if (command !== "paste" && selected.length === 0) return null;
  switch (command) {
    case "copy": {
      const items = able(selected, "duplicate");
      if (items.length === 0) return null;
      const plan = emptyPlan();
      plan.clipboard = {
        items: items.map((item) => ({ id: item.key, geometry: item.geometry })),
        drawingId: context.drawingId,
        sources: [...items],
        copiedAt: (context.now ?? Date.now)(),
      };
      return plan;
    }
    case "paste": {
      const clipboard = context.clipboard;
      if (!clipboard || clipboard.sources.length === 0) return null;
      const geometries = new Map(clipboard.items.map((entry) => [entry.id, entry.geometry]));
      return copies(
        clipboard.sources.map((item) => ({ item, geometry: geometries.get(item.key) ?? item.geometry })),
        context,
      );
    }
    case "duplicate":
      return copies(
        selected.map((item) => ({ item, geometry: item.geometry })),
        context,
      );
    case "delete": {
      const items = able(selected, "delete");
      const plan = emptyPlan();
      plan.clearSelection = true;
      plan.unplace = items.filter((item) => item.kind === "device").map((item) => item.id);
      plan.deleteDimensions = items.filter((item) => item.kind === "dimension").map((item) => item.id);
      return plan;
    }
    case "rotate": {
      const items = able(selected, "rotate");
      const angle = finite(argument) ? argument : 90;
      if (items.length === 0) return null;
      const centre = boundsCenter(jointBounds(items.map(itemBounds))!);
      return moved(items, (item) => rotateGeometry(item.geometry, angle, centre));
    }
    case "setRotation": {
      const items = able(selected, "rotate");
      const first = items[0];
      if (!first || !isRect(first.geometry) || !finite(argument)) return null;
      const delta = normalizeRotation(argument) - first.geometry.rotation;
      const centre = items.length === 1 ? rectCenter(first.geometry) : boundsCenter(jointBounds(items.map(itemBounds))!);
      return moved(items, (item) => rotateGeometry(item.geometry, delta, centre));
    }
    case "mirror": {
      const items = able(selected, "mirror");
      if (items.length === 0) return null;
      const centre = boundsCenter(jointBounds(items.map(itemBounds))!);
      return moved(items, (item) => mirrorGeometry(item.geometry, argument as MirrorAxis, centre));
    }
    case "align":
    case "distribute": {
      const items = able(selected, "move");
      const boxes = items.map(itemBounds);
      const shifts = command === "align" ? alignShifts(boxes, argument as AlignMode) : distributeShifts(boxes, argument as DistributeAxis);
      const changed = items.map((item, i) => ({ item, shift: shifts[i]! })).filter(({ shift }) => shift.dx !== 0 || shift.dy !== 0);
      if (changed.length === 0) return null;
      const plan = emptyPlan();
      plan.edits = changed.map(({ item, shift }) => ({ item, geometry: translateGeometry(item.geometry, shift.dx, shift.dy) }));
      return plan;
    }
    case "nudge": {
      const { dx, dy } = argument as CadCommandArguments["nudge"];
      const unit = context.step > 0 ? context.step : 1;
      return moved(able(selected, "move"), (item) => translateGeometry(item.geometry, dx * unit, dy * unit));
    }
    case "setPosition": {
      const { target, anchor } = argument as CadCommandArguments["setPosition"];
      const items = able(selected, "move");
      if (items.length === 0) return null;
      const bounds = jointBounds(items.map(itemBounds))!;
      const reference = anchor === "center" ? boundsCenter(bounds) : { x: bounds.minX, y: bounds.minY };
      const dx = finite(target.x) ? target.x - reference.x : 0;
      const dy = finite(target.y) ? target.y - reference.y : 0;
      if (dx === 0 && dy === 0) return null;
      return moved(items, (item) => translateGeometry(item.geometry, dx, dy));
    }
    case "setSize":
      return sizePlan(context, argument as CadCommandArguments["setSize"]);
    case "setDepth": {
      if (!finite(argument)) return null;
      const items = able(selected, "resize").filter((item) => isRect(item.geometry));
      return moved(items, (item) => ({ ...(item.geometry as PlanRect), depth: argument }));
    }
    case "order":
      return orderPlan(context, argument as OrderMode);
    default:
      return null;
  }
}
