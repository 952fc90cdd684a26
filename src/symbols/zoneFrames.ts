// Zone frames of a one-zone view: guests of one home zone that lie near each other share a dashed
// frame labelled with their zone; the viewed zone's own devices get the home frame when there are
// guest frames or the zone has a colour.
import { placeCaption, type PlacementPort, type Rect } from "./placement";

export interface FrameDevice {
  id: string;
  /** The block's rectangle as drawn. */
  rect: Rect;
  guest: boolean;
  /** For a guest: its home zone. */
  homeKey?: string;
  homeLabel?: string;
  homeColor?: string | null;
  ports?: readonly PlacementPort[];
  groups?: readonly PlacementPort[];
}

export interface ZoneFrame {
  kind: "home" | "guest";
  zoneKey: string;
  label: string;
  color: string | null;
  box: Rect;
  labelRect: Rect;
  deviceIds: string[];
}

export interface FrameStyle {
  stroke: string;
  fill: string;
  fillOpacity: number;
}

const TOUCH = 48;
const PAD = 6;

const grow = (rect: Rect, by: number): Rect => ({ x1: rect.x1 - by, y1: rect.y1 - by, x2: rect.x2 + by, y2: rect.y2 + by });
const touch = (a: Rect, b: Rect) => a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
const union = (rects: readonly Rect[]): Rect => ({
  x1: Math.min(...rects.map((r) => r.x1)),
  y1: Math.min(...rects.map((r) => r.y1)),
  x2: Math.max(...rects.map((r) => r.x2)),
  y2: Math.max(...rects.map((r) => r.y2)),
});

/** Groups of the items, joined when any two of them touch (union of every touching pair). */
export function touchingGroups<T>(items: readonly T[], touches: (a: T, b: T) => boolean): T[][] {
  const parent = items.map((_, i) => i);
  const find = (i: number): number => (parent[i] === i ? i : (parent[i] = find(parent[i]!)));
  for (let i = 0; i < items.length; i++) {
    for (let j = i + 1; j < items.length; j++) if (touches(items[i]!, items[j]!)) parent[find(j)] = find(i);
  }
  const groups = new Map<number, T[]>();
  items.forEach((item, i) => {
    const root = find(i);
    const group = groups.get(root);
    if (group) group.push(item);
    else groups.set(root, [item]);
  });
  return [...groups.values()];
}

function frameOf(kind: ZoneFrame["kind"], key: string, label: string, color: string | null, members: readonly FrameDevice[], all: readonly FrameDevice[], obstacles: readonly Rect[]): ZoneFrame {
  const bodies = union(members.map((device) => device.rect));
  const single = members.length === 1 ? members[0]! : null;
  const others = all.filter((device) => !members.includes(device)).map((device) => device.rect);
  const caption = single
    ? placeCaption({ box: single.rect, text: label, ports: single.ports, groups: single.groups, obstacles })
    : placeCaption({ box: bodies, text: label, obstacles: [...others, ...obstacles] });
  const box = union([...members.map((device) => grow(device.rect, PAD)), grow(caption.rect, PAD)]);
  return { kind, zoneKey: key, label, color, box, labelRect: caption.rect, deviceIds: members.map((device) => device.id) };
}

export interface ZoneFramesInput {
  devices: readonly FrameDevice[];
  viewed: { key: string; label: string; color: string | null };
  obstacles?: readonly Rect[];
}

export function zoneFrames({ devices, viewed, obstacles = [] }: ZoneFramesInput): ZoneFrame[] {
  const frames: ZoneFrame[] = [];
  const byHome = new Map<string, FrameDevice[]>();
  for (const device of devices) {
    if (!device.guest) continue;
    const key = device.homeKey ?? "";
    const list = byHome.get(key);
    if (list) list.push(device);
    else byHome.set(key, [device]);
  }
  for (const [key, guests] of byHome) {
    for (const group of touchingGroups(guests, (a, b) => touch(grow(a.rect, TOUCH), grow(b.rect, TOUCH)))) {
      const first = group[0]!;
      frames.push(frameOf("guest", key, first.homeLabel ?? key, first.homeColor ?? null, group, devices, obstacles));
    }
  }
  const home = devices.filter((device) => !device.guest);
  if (home.length > 0 && (frames.length > 0 || viewed.color)) frames.unshift(frameOf("home", viewed.key, viewed.label, viewed.color, home, devices, obstacles));
  return frames;
}

export function frameStyle(frame: Pick<ZoneFrame, "kind" | "color">): FrameStyle {
  if (frame.color) return { stroke: frame.color, fill: frame.color, fillOpacity: 0.16 };
  const stroke = frame.kind === "home" ? "#10b981" : "#38bdf8";
  return { stroke, fill: stroke, fillOpacity: 0.07 };
}

const BAND_WIDEN = 58;

export interface PrintBandOptions {
  /** The printed view: bands run from its top to its bottom, less the inset. */
  view: Rect;
  inset?: number;
  /** Between two neighbouring bands. */
  gap?: number;
}

/**
 * Frames of a printed one-zone view merged into vertical bands: frames whose horizontal extents
 * overlap become one band, widened by 58 on both sides and stretched over the view's height less
 * the inset. Neighbours that would overlap split at the midpoint of the gap between their contents
 * with a gap between them, or meet at their contents' edges when that gap is too small. A band's
 * label moves to its top or bottom edge, whichever it was nearer. Answers null when a band would
 * hold frames of different kinds or zones: the frames are then printed as they are.
 */
export function printBands(frames: readonly ZoneFrame[], { view, inset = 12, gap = 12 }: PrintBandOptions): ZoneFrame[] | null {
  if (frames.length === 0) return [];
  const sorted = [...frames].sort((a, b) => a.box.x1 - b.box.x1);
  const groups: ZoneFrame[][] = [];
  let right = -Infinity;
  for (const frame of sorted) {
    const last = groups[groups.length - 1];
    if (last && frame.box.x1 <= right) {
      last.push(frame);
      right = Math.max(right, frame.box.x2);
    } else {
      groups.push([frame]);
      right = frame.box.x2;
    }
  }
  if (groups.some((group) => group.some((frame) => frame.kind !== group[0]!.kind || frame.zoneKey !== group[0]!.zoneKey))) return null;
  const contents = groups.map((group) => ({ x1: Math.min(...group.map((f) => f.box.x1)), x2: Math.max(...group.map((f) => f.box.x2)) }));
  const edges = contents.map((c) => ({ x1: c.x1 - BAND_WIDEN, x2: c.x2 + BAND_WIDEN }));
  for (let i = 0; i + 1 < edges.length; i++) {
    if (edges[i]!.x2 + gap <= edges[i + 1]!.x1) continue;
    const middle = (contents[i]!.x2 + contents[i + 1]!.x1) / 2;
    edges[i]!.x2 = Math.max(contents[i]!.x2, middle - gap / 2);
    edges[i + 1]!.x1 = Math.min(contents[i + 1]!.x1, middle + gap / 2);
  }
  const y1 = view.y1 + inset;
  const y2 = view.y2 - inset;
  return groups.map((group, i) => {
    const first = group[0]!;
    const box = { x1: edges[i]!.x1, y1, x2: edges[i]!.x2, y2 };
    const label = first.labelRect;
    const height = label.y2 - label.y1;
    const width = label.x2 - label.x1;
    const nearTop = label.y1 - box.y1 <= box.y2 - label.y2;
    const top = nearTop ? box.y1 + PAD : box.y2 - PAD - height;
    const left = Math.min(Math.max(label.x1, box.x1 + PAD), box.x2 - PAD - width);
    return {
      ...first,
      box,
      labelRect: { x1: left, y1: top, x2: left + width, y2: top + height },
      deviceIds: group.flatMap((frame) => frame.deviceIds),
    };
  });
}
