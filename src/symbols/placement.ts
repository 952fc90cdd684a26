// Captions placed around a block (guest captions, zone frame labels, DXF captions): the cheapest
// of four spots 20 outside the box, away from ports, port group captions and other obstacles.

export interface Rect {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}

export type PlacementSide = "top" | "right" | "bottom" | "left";

export interface PlacementPort {
  x: number;
  y: number;
  side: string;
}

export interface PlacementInput {
  box: Rect;
  text: string;
  /** The block's ports, in the drawing's frame, with their sides as drawn. */
  ports?: readonly PlacementPort[];
  /** The centres of the block's port groups, with their sides. */
  groups?: readonly PlacementPort[];
  /** Other things on the page the label should keep off. */
  obstacles?: readonly Rect[];
  /** The page; leaving it costs 100000. */
  area?: Rect | null;
}

export interface PlacedCaption {
  side: PlacementSide;
  rect: Rect;
  score: number;
}

const GAP = 20;
const HEIGHT = 13;
const SIDES: readonly PlacementSide[] = ["top", "right", "bottom", "left"];

export const captionWidth = (text: string) => Math.max(24, Math.round([...text].length * 5.6 + 8));

export function rectOverlap(a: Rect, b: Rect): number {
  const w = Math.min(a.x2, b.x2) - Math.max(a.x1, b.x1);
  const h = Math.min(a.y2, b.y2) - Math.max(a.y1, b.y1);
  return w > 0 && h > 0 ? w * h : 0;
}

export function rectDistance(a: Rect, b: Rect): number {
  const dx = Math.max(0, a.x1 - b.x2, b.x1 - a.x2);
  const dy = Math.max(0, a.y1 - b.y2, b.y1 - a.y2);
  return Math.hypot(dx, dy);
}

const square = (x: number, y: number, size: number): Rect => ({ x1: x - size / 2, y1: y - size / 2, x2: x + size / 2, y2: y + size / 2 });

function outward(side: string): { x: number; y: number } {
  if (side === "top") return { x: 0, y: -1 };
  if (side === "bottom") return { x: 0, y: 1 };
  if (side === "left") return { x: -1, y: 0 };
  if (side === "right") return { x: 1, y: 0 };
  return { x: 0, y: 0 };
}

export function candidateRect(box: Rect, side: PlacementSide, width: number): Rect {
  const cx = (box.x1 + box.x2) / 2;
  const cy = (box.y1 + box.y2) / 2;
  switch (side) {
    case "top":
      return { x1: cx - width / 2, y1: box.y1 - GAP - HEIGHT, x2: cx + width / 2, y2: box.y1 - GAP };
    case "bottom":
      return { x1: cx - width / 2, y1: box.y2 + GAP, x2: cx + width / 2, y2: box.y2 + GAP + HEIGHT };
    case "right":
      return { x1: box.x2 + GAP, y1: cy - HEIGHT / 2, x2: box.x2 + GAP + width, y2: cy + HEIGHT / 2 };
    default:
      return { x1: box.x1 - GAP - width, y1: cy - HEIGHT / 2, x2: box.x1 - GAP, y2: cy + HEIGHT / 2 };
  }
}

const inside = (rect: Rect, area: Rect) => rect.x1 >= area.x1 && rect.y1 >= area.y1 && rect.x2 <= area.x2 && rect.y2 <= area.y2;

/** The lowest score wins, in the order top, right, bottom, left. */
export function placeCaption(input: PlacementInput): PlacedCaption {
  const width = captionWidth(input.text);
  const ports = input.ports ?? [];
  const portObstacles = [
    ...ports.map((port) => square(port.x, port.y, 20)),
    ...(input.groups ?? []).map((group) => {
      const out = outward(group.side);
      return square(group.x + out.x * 18, group.y + out.y * 18, 52);
    }),
  ];
  let best: PlacedCaption | null = null;
  for (const side of SIDES) {
    const rect = candidateRect(input.box, side, width);
    let score = 0;
    for (const obstacle of portObstacles) score += 3 * rectOverlap(rect, obstacle);
    for (const obstacle of input.obstacles ?? []) {
      score += 10 * rectOverlap(rect, obstacle);
      const distance = rectDistance(rect, obstacle);
      if (distance < 10) score += 25 * (10 - distance);
    }
    score += 40 * ports.filter((port) => port.side === side).length;
    if (input.area && !inside(rect, input.area)) score += 100000;
    if (!best || score < best.score) best = { side, rect, score };
  }
  return best!;
}
