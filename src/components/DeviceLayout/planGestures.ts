// The floor-plan canvas's pointer logic as plain decisions: what a press starts (one decision over
// the ordered press rules), and what a move does to the running gesture. The canvas executes the
// answers; nothing here touches the DOM, a store or the project.
import type { Point } from "../../model/records";
import type { DimensionDraft } from "../../planModel/controller";
import type { CadSettings } from "../../planModel/settings";
import { dimensionKindFromClicks, dimensionOffsetAt } from "../../stores/dimensions";
import { isTouch, movedEnough, pressOnDevice, type ScreenPoint, type View } from "../CanvasKit/navigation";
import type { PlanTool } from "./planView";

export type ResizeAxis = "width" | "height" | "both";

/** What the pressed element says about itself (the nearest `data-role` and the plan item key). */
export interface PressTarget {
  role: string | null;
  /** The element's data attributes (`data-device-id` → deviceId…). */
  data: Readonly<Record<string, string | undefined>>;
  /** The plan item key of the element, when it stands for one. */
  key: string | null;
}

export interface PressInput {
  tool: PlanTool;
  pointerType: string;
  button: number;
  alt: boolean;
  /** Shift, Meta or Ctrl. */
  additive: boolean;
  /** Fingers down, this one included. */
  fingers: number;
  /** A gesture runs that a second finger may not interrupt (not an unmoved finger drag). */
  busy: boolean;
  canEdit: boolean;
  hasCad: boolean;
  armedDeviceId: string | null;
  target: PressTarget;
  /** The CAD selection. */
  selection: readonly string[];
  canMove(key: string): boolean;
  /** The device the view has selected. */
  selectedDeviceId: string | null;
  drafts: {
    dimensionPoints: number;
    sharedRoute: { auto: boolean; points: number } | null;
    zoneDraft: boolean;
    floorDraft: boolean;
    editingZoneId: string | null;
    editingFloorId: string | null;
    /** Points of the calibration (or measure) draft. */
    twoPoint: number;
    pendingJunction: boolean;
    pendingRack: boolean;
  };
}

export type PressAction =
  | { kind: "none" }
  | { kind: "pinch" }
  | { kind: "tap-place"; deviceId: string }
  | { kind: "pan" }
  | { kind: "rotate" }
  | { kind: "dimension-point" }
  | { kind: "toggle"; key: string }
  | { kind: "group-move"; keys: string[] }
  | { kind: "resize"; deviceId: string; axis: ResizeAxis }
  | { kind: "pin"; deviceId: string; signalType: string }
  | { kind: "vertex"; target: "cable" | "route" | "zone" | "floor"; id: string; index: number }
  /** `select`: selected only, never dragged (no edit right); `select-pan`: a finger on an unselected one. */
  | { kind: "device"; deviceId: string; press: ItemPress }
  | { kind: "rack"; rackId: string; press: ItemPress }
  | { kind: "select"; what: "route" | "zone" | "floor" | "junction" | "rack" | "cable"; id: string }
  | { kind: "route-point" }
  | { kind: "trace-point"; shape: "zone" | "floor" }
  | { kind: "place-junction" }
  | { kind: "place-rack" }
  | { kind: "pick" }
  | { kind: "crop" }
  | { kind: "two-point"; tool: "calibrate" | "measure" }
  | { kind: "align-pick" };

export type ItemPress = "drag" | "armed-drag" | "select-pan" | "select";

export interface PressDecision {
  /** Made the only CAD selection before the action (rule 6). */
  selectOnly: string | null;
  action: PressAction;
}

const NONE: PressAction = { kind: "none" };
const decided = (action: PressAction, selectOnly: string | null = null): PressDecision => ({ selectOnly, action });

/** What starts without the edit right: pan, zoom, pinch, selection, picking and measuring. */
function allowedReadOnly(action: PressAction): PressAction {
  switch (action.kind) {
    case "none":
    case "pinch":
    case "pan":
    case "toggle":
    case "select":
    case "pick":
      return action;
    case "two-point":
      return action.tool === "measure" ? action : NONE;
    case "device":
    case "rack":
      return action.press === "select-pan" ? action : { ...action, press: "select" };
    default:
      return NONE;
  }
}

/** One press, checked against the rules in their order. */
export function decidePress(input: PressInput): PressDecision {
  const decision = decideRules(input);
  return input.canEdit ? decision : { ...decision, action: allowedReadOnly(decision.action) };
}

function decideRules(input: PressInput): PressDecision {
  const { tool, target, drafts } = input;
  const role = target.role;
  const data = target.data;
  const touch = isTouch(input.pointerType);
  // 1. Fingers: a second one may pinch; with two or more nothing else starts.
  if (touch && input.fingers >= 2) return decided(input.fingers === 2 && !input.busy ? { kind: "pinch" } : NONE);
  // 2. A device armed for tap placement.
  if (input.armedDeviceId !== null) return decided({ kind: "tap-place", deviceId: input.armedDeviceId });
  // 3. Middle button or Alt: pan; other buttons nothing.
  if (input.button === 1 || (input.button === 0 && input.alt)) return decided({ kind: "pan" });
  if (input.button !== 0) return decided(NONE);
  // 4. The rotation handle.
  if (role === "cad-rotate-handle") return decided({ kind: "rotate" });
  // 5. Dimensions.
  if (tool === "dimension" && input.hasCad) return decided({ kind: "dimension-point" });
  // 6. A plan item in pan and select, by mouse or pen.
  let selectOnly: string | null = null;
  if ((tool === "pan" || tool === "select") && !touch && target.key !== null && input.hasCad) {
    const key = target.key;
    const selected = input.selection.includes(key);
    if (input.additive) return decided({ kind: "toggle", key });
    const single = selected && input.selection.length === 1 && (key.startsWith("device:") || key.startsWith("rack:"));
    if (!selected) selectOnly = key;
    else if (!single) {
      const keys = input.selection.filter((entry) => input.canMove(entry));
      return decided(keys.length > 0 ? { kind: "group-move", keys } : NONE);
    }
  }
  const go = (action: PressAction) => decided(action, selectOnly);
  // 7. Handles of the selected device.
  if (role === "resize-handle" && data.deviceId) return go({ kind: "resize", deviceId: data.deviceId, axis: (data.axis as ResizeAxis) ?? "both" });
  if (role === "layout-port-pin" && data.deviceId) return go({ kind: "pin", deviceId: data.deviceId, signalType: data.signalType ?? "" });
  const deviceId = role === "device-body" ? (data.deviceId ?? null) : null;
  const rackId = role === "rack-body" ? (data.rackId ?? null) : null;
  const alreadySelected = (id: string, kind: "device" | "rack") =>
    kind === "device" ? input.selectedDeviceId === id : input.selection.includes(`rack:${id}`);
  const devicePress = (id: string): PressAction => ({ kind: "device", deviceId: id, press: pressOnDevice(input.pointerType, alreadySelected(id, "device")) });
  const index = Number(data.index);
  // 8. Cable routes.
  if (tool === "route") {
    if (role === "layout-route-vertex-handle" && data.cableId) return go({ kind: "vertex", target: "cable", id: data.cableId, index });
    if (deviceId) return go(devicePress(deviceId));
  }
  // 9. Shared routes.
  if (tool === "shared-route") {
    if (role === "shared-route-vertex-handle" && data.routeId) return go({ kind: "vertex", target: "route", id: data.routeId, index });
    if (role === "shared-route-line" && data.routeId) return go({ kind: "select", what: "route", id: data.routeId });
    if (!drafts.sharedRoute && deviceId) return go(devicePress(deviceId));
    if (drafts.sharedRoute) return go({ kind: "route-point" });
  }
  // 10. Traced zones and floors.
  for (const shape of ["zone", "floor"] as const) {
    if (tool !== `${shape}-trace`) continue;
    const editing = shape === "zone" ? drafts.editingZoneId : drafts.editingFloorId;
    const vertexRole = shape === "zone" ? "layout-zone-vertex-handle" : "layout-floor-vertex-handle";
    const id = shape === "zone" ? data.zoneId : data.floorId;
    if (editing !== null && role === vertexRole && id === editing) return go({ kind: "vertex", target: shape, id, index });
    if (role === (shape === "zone" ? "layout-zone-fill" : "layout-floor-outline") && id) return go({ kind: "select", what: shape, id });
    if (shape === "zone" ? drafts.zoneDraft : drafts.floorDraft) return go({ kind: "trace-point", shape });
  }
  // 11. Junctions.
  if (tool === "junction") {
    if (role === "layout-junction-marker" && data.junctionId) return go({ kind: "select", what: "junction", id: data.junctionId });
    if (drafts.pendingJunction) return go({ kind: "place-junction" });
  }
  // 12. Racks.
  if (tool === "rack") {
    if (rackId) return go({ kind: "select", what: "rack", id: rackId });
    if (drafts.pendingRack) return go({ kind: "place-rack" });
  }
  // 13. CAD entities.
  if (tool === "select") return go(input.hasCad && deviceId ? devicePress(deviceId) : { kind: "pick" });
  // 14. Drags in pan.
  if (tool === "pan") {
    if (rackId) return go({ kind: "rack", rackId, press: pressOnDevice(input.pointerType, alreadySelected(rackId, "rack")) });
    if (deviceId) return go(devicePress(deviceId));
  }
  // 15. Cables.
  if ((tool === "pan" || tool === "route") && role === "layout-cable" && data.cableId) return go({ kind: "select", what: "cable", id: data.cableId });
  // 16-17.
  if (tool === "pan") return go({ kind: "pan" });
  if (tool === "crop") return go({ kind: "crop" });
  if (tool === "calibrate" || tool === "measure") return go({ kind: "two-point", tool });
  if (tool === "align-pick") return go({ kind: "align-pick" });
  return go(NONE);
}

// ---- Pointer moves -------------------------------------------------------------------------

export type Gesture =
  | { kind: "group"; gestureId: string; start: Point }
  | { kind: "rotate"; gestureId: string; key: string; centre: Point; angle: number | null }
  | { kind: "pan"; startView: View; startScreen: ScreenPoint }
  | { kind: "pinch" }
  | { kind: "pick"; startScreen: ScreenPoint; start: Point; area: Rect | null; mode: "window" | "crossing"; shift: boolean }
  | { kind: "pin"; deviceId: string; signalType: string }
  | { kind: "resize"; deviceId: string; axis: ResizeAxis }
  | { kind: "vertex"; target: "cable" | "route" | "zone" | "floor"; id: string; index: number; points: Point[]; moved: boolean }
  | { kind: "device"; deviceId: string; start: Point; anchor: Point; startScreen: ScreenPoint; finger: boolean; moved: boolean }
  | { kind: "rack"; rackId: string; grab: Point; gestureId: string; startScreen: ScreenPoint; finger: boolean; moved: boolean }
  | { kind: "crop"; start: Point };

export interface Rect {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}

export interface MoveInput {
  p: Point;
  screen: ScreenPoint;
  alt: boolean;
}

/** What the canvas needs of the plan to follow a move. */
export interface MoveDeps {
  /** The snapped displacement of a group move (or of one device's item); raw without CAD. */
  snapMove(dx: number, dy: number): { dx: number; dy: number };
  /** A point snapped, leaving out the given plan item keys. */
  snapPoint(p: Point, excluded: readonly string[]): Point;
  /** A rotation snapped to the step (the settings decide whether snapping is on). */
  snapAngle(degrees: number): number;
  /** The device's plan rectangle (drawing units, anchor at the top-left corner before rotation). */
  deviceRect(deviceId: string): { x: number; y: number; width: number; height: number; rotation: number } | null;
  /** The device's current stored size, in mm when the drawing is calibrated, else in units. */
  deviceSize(deviceId: string): { width: number; height: number };
  /** Millimetres per drawing unit; null while uncalibrated. */
  mmPerUnit: number | null;
}

export type MoveEffect =
  | { kind: "none" }
  | { kind: "group"; dx: number; dy: number }
  | { kind: "rotate"; angle: number }
  | { kind: "pan"; view: View }
  | { kind: "area"; rect: Rect; mode: "window" | "crossing" }
  | { kind: "pin"; p: Point }
  | { kind: "resize"; width: number; height: number; unit: "mm" | "units" }
  | { kind: "vertex"; points: Point[] }
  | { kind: "device"; x: number; y: number }
  | { kind: "rack"; centre: Point }
  | { kind: "crop"; rect: Rect };

const rectOf = (a: Point, b: Point): Rect => ({ x1: Math.min(a.x, b.x), y1: Math.min(a.y, b.y), x2: Math.max(a.x, b.x), y2: Math.max(a.y, b.y) });

/** The angle of the rotation handle: 0 when the pointer is straight above the centre. */
export function handleAngle(centre: Point, p: Point, alt: boolean, snap: (degrees: number) => number): number {
  const raw = ((Math.atan2(p.y - centre.y, p.x - centre.x) * 180) / Math.PI + 90 + 360) % 360;
  const angle = alt ? raw : snap(raw);
  return Math.round(angle * 100) / 100;
}

/**
 * A resize handle dragged to p: the size in the device's own frame. The least size (30) and the
 * rounding apply to what is stored: millimetres on a calibrated drawing, units otherwise.
 */
export function resizeFromHandle(
  rect: { x: number; y: number; width: number; height: number; rotation: number },
  p: Point,
  axis: ResizeAxis,
  current: { width: number; height: number },
  mmPerUnit: number | null,
): { width: number; height: number; unit: "mm" | "units" } {
  const centre = { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
  const radians = (-rect.rotation * Math.PI) / 180;
  const dx = p.x - centre.x;
  const dy = p.y - centre.y;
  const local = { x: dx * Math.cos(radians) - dy * Math.sin(radians) + rect.width / 2, y: dx * Math.sin(radians) + dy * Math.cos(radians) + rect.height / 2 };
  const k = mmPerUnit ?? 1;
  return {
    width: axis === "height" ? current.width : Math.max(30, Math.round(local.x * k)),
    height: axis === "width" ? current.height : Math.max(30, Math.round(local.y * k)),
    unit: mmPerUnit === null ? "units" : "mm",
  };
}

/** One pointer move of the running gesture: its next state and what the canvas does. */
export function stepGesture(gesture: Gesture, move: MoveInput, deps: MoveDeps): { gesture: Gesture; effect: MoveEffect } {
  const { p } = move;
  const keep = (effect: MoveEffect) => ({ gesture, effect });
  switch (gesture.kind) {
    case "group": {
      const snapped = deps.snapMove(p.x - gesture.start.x, p.y - gesture.start.y);
      return keep({ kind: "group", dx: snapped.dx, dy: snapped.dy });
    }
    case "rotate": {
      const angle = handleAngle(gesture.centre, p, move.alt, deps.snapAngle);
      return { gesture: { ...gesture, angle }, effect: { kind: "rotate", angle } };
    }
    case "pan": {
      const { startView: v, startScreen: s } = gesture;
      return keep({ kind: "pan", view: { scale: v.scale, x: v.x + move.screen.x - s.x, y: v.y + move.screen.y - s.y } });
    }
    case "pinch":
      return keep({ kind: "none" });
    case "pick": {
      if (!gesture.area && !movedEnough(gesture.startScreen, move.screen, 4)) return keep({ kind: "none" });
      const mode = move.screen.x - gesture.startScreen.x >= 0 ? "window" : "crossing";
      const area = rectOf(gesture.start, p);
      return { gesture: { ...gesture, area, mode }, effect: { kind: "area", rect: area, mode } };
    }
    case "pin":
      return keep({ kind: "pin", p });
    case "resize": {
      const rect = deps.deviceRect(gesture.deviceId);
      if (!rect) return keep({ kind: "none" });
      const snapped = deps.snapPoint(p, [`device:${gesture.deviceId}`]);
      return keep({ kind: "resize", ...resizeFromHandle(rect, snapped, gesture.axis, deps.deviceSize(gesture.deviceId), deps.mmPerUnit) });
    }
    case "vertex": {
      const excluded = gesture.target === "cable" ? [] : [`${gesture.target}:${gesture.id}`];
      const points = gesture.points.slice();
      points[gesture.index] = deps.snapPoint(p, excluded);
      return { gesture: { ...gesture, points, moved: true }, effect: { kind: "vertex", points } };
    }
    case "device": {
      if (gesture.finger && !gesture.moved && !movedEnough(gesture.startScreen, move.screen, 10)) return keep({ kind: "none" });
      const d = deps.snapMove(p.x - gesture.start.x, p.y - gesture.start.y);
      return { gesture: { ...gesture, moved: true }, effect: { kind: "device", x: gesture.anchor.x + d.dx, y: gesture.anchor.y + d.dy } };
    }
    case "rack": {
      if (gesture.finger && !gesture.moved && !movedEnough(gesture.startScreen, move.screen, 10)) return keep({ kind: "none" });
      return { gesture: { ...gesture, moved: true }, effect: { kind: "rack", centre: { x: p.x - gesture.grab.x, y: p.y - gesture.grab.y } } };
    }
    case "crop":
      return keep({ kind: "crop", rect: rectOf(gesture.start, p) });
  }
}

// ---- Dimensions --------------------------------------------------------------------------

/** The dimension that a third press at p places (and the preview shows while the pointer is at p). */
export function dimensionFromClicks(a: Point, b: Point, p: Point, settings: Pick<CadSettings, "dimensionKind" | "dimensionUnit" | "dimensionPrecision">): DimensionDraft & Required<Pick<DimensionDraft, "unit" | "precision">> {
  const kind = settings.dimensionKind || dimensionKindFromClicks(a, b, p);
  return { kind, a, b, offset: dimensionOffsetAt({ kind, a, b }, p), unit: settings.dimensionUnit, precision: settings.dimensionPrecision };
}

// ---- Double-click vertex edits -------------------------------------------------------------

function segmentDistance(p: Point, a: Point, b: Point): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length = dx * dx + dy * dy;
  const t = length === 0 ? 0 : Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / length));
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/** p inserted after the vertex that starts the nearest edge (the closing edge of a closed shape too). */
export function insertVertex(points: readonly Point[], p: Point, closed: boolean): Point[] {
  const edges = closed ? points.length : points.length - 1;
  if (edges < 1) return [...points, p];
  let best = 0;
  let bestDistance = Infinity;
  for (let i = 0; i < edges; i += 1) {
    const d = segmentDistance(p, points[i]!, points[(i + 1) % points.length]!);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return [...points.slice(0, best + 1), p, ...points.slice(best + 1)];
}

/** The vertex removed, when the shape keeps at least its least count (3 closed, 2 open); else null. */
export function removeVertex(points: readonly Point[], index: number, closed: boolean): Point[] | null {
  if (points.length <= (closed ? 3 : 2) || index < 0 || index >= points.length) return null;
  return points.filter((_, i) => i !== index);
}

// ---- Picking texts and drops ---------------------------------------------------------------

export { pickText } from "../../drawing/entityGrid";

/** The device a drop places: only a drag of the device type carrying an id of the project. */
export function droppedDevice(types: readonly string[], read: (type: string) => string, known: (id: string) => boolean, type: string): string | null {
  if (!types.includes(type)) return null;
  const id = read(type);
  return id !== "" && known(id) ? id : null;
}
