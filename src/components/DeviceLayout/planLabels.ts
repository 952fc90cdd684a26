// What the floor-plan canvas's overlays need worked out before drawing: the devices' drawing order
// and mirroring, the device code labels and the floor name labels with their candidates. Plain
// functions, run once per layout change.
import type { Point } from "../../model/records";
import type { Rect } from "./planGestures";

interface Ordered {
  layoutZ?: unknown;
}

/** By `layoutZ` ascending, missing first; ties keep their order. */
export function byLayoutZ<T extends Ordered>(devices: readonly T[]): T[] {
  const z = (device: T) => (typeof device.layoutZ === "number" && Number.isFinite(device.layoutZ) ? device.layoutZ : -Infinity);
  return devices
    .map((device, index) => ({ device, index }))
    .sort((a, b) => z(a.device) - z(b.device) || a.index - b.index)
    .map((entry) => entry.device);
}

/** The block's rotation and flip for a mirrored device (the block itself knows no mirroring). */
export function mirroredPose(rotation: number, mirrorX: boolean, mirrorY: boolean): { rotation: number; flip: "horizontal" | "vertical" | null } {
  if (mirrorX && mirrorY) return { rotation: (((rotation + 180) % 360) + 360) % 360, flip: null };
  if (mirrorX || mirrorY) return { rotation: (((360 - rotation) % 360) + 360) % 360, flip: mirrorX ? "horizontal" : "vertical" };
  return { rotation, flip: null };
}

const overlap = (a: Rect, b: Rect) => Math.max(0, Math.min(a.x2, b.x2) - Math.max(a.x1, b.x1)) * Math.max(0, Math.min(a.y2, b.y2) - Math.max(a.y1, b.y1));

/** The first candidate overlapping none of `others`, else the least total overlap (the earlier on a tie). */
function bestCandidate(candidates: readonly Rect[], others: readonly Rect[]): number {
  let best = 0;
  let bestArea = Infinity;
  for (let i = 0; i < candidates.length; i += 1) {
    const area = others.reduce((sum, other) => sum + overlap(candidates[i]!, other), 0);
    if (area === 0) return i;
    if (area < bestArea) {
      bestArea = area;
      best = i;
    }
  }
  return best;
}

export interface CodeLabelInput {
  id: string;
  code: string;
  /** The plan rectangle before rotation. */
  rect: { x: number; y: number; width: number; height: number; rotation: number };
}

export interface CodeLabel {
  id: string;
  code: string;
  box: Rect;
}

/** Code labels beside the devices, in input order, avoiding the labels placed before. */
export function placeCodeLabels(devices: readonly CodeLabelInput[], fontScale: number): CodeLabel[] {
  const placed: CodeLabel[] = [];
  for (const device of devices) {
    const code = device.code.trim();
    if (code === "") continue;
    const h = 14 * fontScale;
    const w = Math.max(16, Math.round(([...code].length * 5.5 + 12) * fontScale));
    const r = device.rect;
    const swap = r.rotation === 90 || r.rotation === 270;
    const bw = swap ? r.height : r.width;
    const bh = swap ? r.width : r.height;
    const cx = r.x + r.width / 2;
    const cy = r.y + r.height / 2;
    const box = { x1: cx - bw / 2, y1: cy - bh / 2, x2: cx + bw / 2, y2: cy + bh / 2 };
    const gap = 4;
    const at = (x: number, y: number): Rect => ({ x1: x, y1: y, x2: x + w, y2: y + h });
    const candidates = [at(cx - w / 2, box.y1 - gap - h), at(box.x2 + gap, cy - h / 2), at(cx - w / 2, box.y2 + gap), at(box.x1 - gap - w, cy - h / 2)];
    const chosen = candidates[bestCandidate(candidates, placed.map((label) => label.box))]!;
    placed.push({ id: device.id, code, box: chosen });
  }
  return placed;
}

export type TextAnchor = "start" | "middle" | "end";

export interface FloorLabel {
  x: number;
  y: number;
  anchor: TextAnchor;
}

export interface FloorLabelInput {
  name: string;
  bounds: Rect;
  /** Other floors' bounds. */
  otherFloors: readonly Rect[];
  /** Bounds of the traced zones of this floor. */
  zones: readonly Rect[];
  /** The crop, else the whole drawing. */
  allowed: Rect;
  /** `floorName` size / 9 / the view scale. */
  s: number;
}

function labelBox(label: FloorLabel, w: number, h: number): Rect {
  const x1 = label.anchor === "start" ? label.x : label.anchor === "end" ? label.x - w : label.x - w / 2;
  return { x1, y1: label.y - h / 2, x2: x1 + w, y2: label.y + h / 2 };
}

const inside = (inner: Rect, outer: Rect) => inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;

/** Outside the floor where it fits, else inside, away from the floor's zones. */
export function placeFloorLabel(input: FloorLabelInput): FloorLabel {
  const { bounds: b, s } = input;
  const w = Math.max(16, Math.round(([...input.name].length * 5.5 + 12) * s));
  const h = 16 * s;
  const gap = 10;
  const cx = (b.x1 + b.x2) / 2;
  const cy = (b.y1 + b.y2) / 2;
  const outside: FloorLabel[] = [
    { x: b.x1 - gap, y: cy, anchor: "end" },
    { x: b.x2 + gap, y: cy, anchor: "start" },
    { x: cx, y: b.y1 - gap - h / 2, anchor: "middle" },
    { x: cx, y: b.y2 + gap + h / 2, anchor: "middle" },
  ];
  for (const label of outside) {
    const box = labelBox(label, w, h);
    if (inside(box, input.allowed) && input.otherFloors.every((other) => overlap(box, other) === 0)) return label;
  }
  const top = b.y1 + gap + h / 2;
  const bottom = b.y2 - gap - h / 2;
  const within: FloorLabel[] = [
    { x: cx, y: cy, anchor: "middle" },
    { x: b.x1 + gap, y: top, anchor: "start" },
    { x: b.x2 - gap, y: top, anchor: "end" },
    { x: b.x1 + gap, y: bottom, anchor: "start" },
    { x: b.x2 - gap, y: bottom, anchor: "end" },
  ];
  return within[bestCandidate(within.map((label) => labelBox(label, w, h)), input.zones)]!;
}

/** The bounds of a point list. */
export function pointsRect(points: readonly Point[]): Rect {
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  return { x1: Math.min(...xs), y1: Math.min(...ys), x2: Math.max(...xs), y2: Math.max(...ys) };
}
