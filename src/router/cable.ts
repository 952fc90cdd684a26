// One automatic cable: stubs out of both ports, the search window, the grid path (through the
// cache) or, past the obstacle limit, the simple form; then the clean-up.
import type { Point } from "../model/records";
import { sideNormal } from "../library/portGeometry";
import { boxesTouch, grow, OBSTACLE_MARGIN, type Box, type PlacedDevice, type PortEnd } from "./geometry";
import { gridSearch } from "./gridSearch";
import { pathCache, pathKey } from "./pathCache";
import { cleanRoute, type Run } from "./polyline";
import { SpatialGrid } from "./spatialGrid";

const MAX_STUB = 30;
const WINDOW_MARGIN = 400;

/** The runs already drawn, and how to find those inside a box. */
export interface RunSource {
  within(box: Box): Run[];
}

/** The devices' obstacles, found by box in the order of the device list. */
export class DeviceObstacles {
  private readonly grid = new SpatialGrid<PlacedDevice>();

  constructor(placed: Iterable<PlacedDevice>) {
    for (const device of placed) this.grid.add(device.obstacle, device);
  }

  /** The obstacles touching the box, but those of the given devices. */
  around(box: Box, except: PlacedDevice, alsoExcept: PlacedDevice): Box[] {
    const found: Box[] = [];
    for (const device of this.grid.query(box)) {
      if (device !== except && device !== alsoExcept && boxesTouch(device.obstacle, box)) found.push(device.obstacle);
    }
    return found;
  }
}

export interface CableContext {
  obstacles: DeviceObstacles;
  runs: RunSource;
  /** Quick routing: past this many window obstacles the route takes the simple form. */
  obstacleLimit?: number;
}

/** How far the stub leaves the port: at most 30, half the way to the other end, up to the first obstacle ahead. */
export function stubLength(end: PortEnd, other: Point, obstacles: readonly Box[]): number {
  const n = sideNormal(end.side);
  if (n.x === 0 && n.y === 0) return 0;
  const p = end.point;
  const ahead = (other.x - p.x) * n.x + (other.y - p.y) * n.y;
  let length = ahead > 0 ? Math.min(MAX_STUB, ahead / 2) : MAX_STUB;
  for (const o of obstacles) {
    if (n.x !== 0) {
      if (!(o.top < p.y && p.y < o.bottom)) continue;
      if (n.x > 0 && o.right > p.x) length = Math.min(length, Math.max(0, o.left - p.x));
      else if (n.x < 0 && o.left < p.x) length = Math.min(length, Math.max(0, p.x - o.right));
    } else {
      if (!(o.left < p.x && p.x < o.right)) continue;
      if (n.y > 0 && o.bottom > p.y) length = Math.min(length, Math.max(0, o.top - p.y));
      else if (n.y < 0 && o.top < p.y) length = Math.min(length, Math.max(0, p.y - o.bottom));
    }
  }
  return length;
}

function stubEnd(end: PortEnd, length: number): Point {
  const n = sideNormal(end.side);
  return { x: end.point.x + n.x * length, y: end.point.y + n.y * length };
}

export interface StubPlan {
  fromLength: number;
  toLength: number;
  start: Point;
  goal: Point;
  /** The window's obstacles: the other devices' inside the window, then both end blocks. */
  obstacles: Box[];
  /** The box whose runs the search pays for (found only when there is a search). */
  window: Box;
}

// Only what touches the stub's longest reach can shorten it.
function stubReach(end: PortEnd): Box {
  const n = sideNormal(end.side);
  const far = { x: end.point.x + n.x * MAX_STUB, y: end.point.y + n.y * MAX_STUB };
  return { left: Math.min(end.point.x, far.x), top: Math.min(end.point.y, far.y), right: Math.max(end.point.x, far.x), bottom: Math.max(end.point.y, far.y) };
}

/** Stubs, the end blocks as obstacles and the window of one cable. */
export function planCable(from: PortEnd, fromDevice: PlacedDevice, to: PortEnd, toDevice: PlacedDevice, context: CableContext): StubPlan {
  const fromLength = stubLength(from, to.point, context.obstacles.around(stubReach(from), fromDevice, toDevice));
  const toLength = stubLength(to, from.point, context.obstacles.around(stubReach(to), fromDevice, toDevice));
  const start = stubEnd(from, fromLength);
  const goal = stubEnd(to, toLength);
  const window: Box = grow(
    {
      left: Math.min(start.x, goal.x),
      top: Math.min(start.y, goal.y),
      right: Math.max(start.x, goal.x),
      bottom: Math.max(start.y, goal.y),
    },
    WINDOW_MARGIN,
  );
  // The other devices' obstacles inside the window, then both end blocks.
  const obstacles = context.obstacles.around(window, fromDevice, toDevice);
  for (const [device, length] of [
    [fromDevice, fromLength],
    [toDevice, toLength],
  ] as const) {
    const own = grow(device.rect, Math.min(OBSTACLE_MARGIN, length));
    if (boxesTouch(own, window)) obstacles.push(own);
  }
  return { fromLength, toLength, start, goal, obstacles, window };
}

/** The polyline of one automatic cable, port to port. */
export function routeCable(from: PortEnd, fromDevice: PlacedDevice, to: PortEnd, toDevice: PlacedDevice, context: CableContext): Point[] {
  const plan = planCable(from, fromDevice, to, toDevice, context);
  const { start, goal } = plan;
  let middle: Point[];
  if (context.obstacleLimit !== undefined && plan.obstacles.length > context.obstacleLimit) {
    middle = [start, { x: goal.x, y: start.y }, goal];
  } else {
    const runs = context.runs.within(plan.window);
    const key = pathKey(start, goal, plan.obstacles, runs);
    middle = pathCache.lookup(key, () => gridSearch(start, goal, plan.obstacles, runs));
  }
  return cleanRoute([from.point, ...middle, to.point]);
}
