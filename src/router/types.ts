// Shapes the router reads and produces. Plain data: routes cross the worker boundary as they are,
// with the connection record replaced by its id (see protocol.ts).
import type { Connection, Point, Port } from "../model/records";

/** The part of a placed device the router reads. */
export interface LayoutDevice {
  id: string;
  x: number;
  y: number;
  rotation?: number;
}

/** A device's resolved type as far as routing goes: the body size and the ports. */
export interface LayoutType {
  width?: number;
  height?: number;
  ports?: readonly Port[];
}

/** Gives the type a device is routed with; called once per device object and job. */
export type DeviceTypeResolver<D extends LayoutDevice = LayoutDevice> = (device: D) => LayoutType;

export interface LabelPosition {
  x: number;
  y: number;
  vertical: boolean;
}

export interface SegmentMarker {
  fraction: number;
  x: number;
  y: number;
}

export type SpanStyle = { key: "da_posare"; dash: "2 2" } | { key: "normal"; dash: null };

export interface RenderSegment {
  points: Point[];
  d: string;
  startFraction: number;
  endFraction: number;
  installStatus: string;
  physicalCableTypeId: string | null;
  physicalTypeDiffers: boolean;
  style: SpanStyle;
}

export interface BranchPath {
  deviceId: string;
  portId: string;
  branchId: string;
  points: Point[];
  d: string;
  missingPortId: string | null;
  renderSegments: RenderSegment[] | null;
  segmentMarkers: SegmentMarker[];
}

/** Everything of a routed cable except the record it routes. */
export interface RouteShape {
  points: Point[];
  hopPoints: Point[];
  d: string;
  labelPos: LabelPosition | null;
  extraPaths: BranchPath[];
  fromMissingPortId: string | null;
  toMissingPortId: string | null;
  segmentMarkers: SegmentMarker[];
  renderSegments: RenderSegment[] | null;
}

export interface CableRoute<C extends Connection = Connection> extends RouteShape {
  connection: C;
}

export interface CableLayoutJob<C extends Connection = Connection> {
  /** Routes for about `budgetMs` (at least one connection); true once finished. */
  step(budgetMs: number): boolean;
  readonly done: boolean;
  /** The routes once done, else null. */
  readonly result: CableRoute<C>[] | null;
  /** Connections handled so far (skipped ones included), out of `total`. */
  readonly routedCount: number;
  readonly total: number;
  /** Quick routes of the cables routed so far, from the `from`-th routed cable on. */
  partialRenders(from?: number): CableRoute<C>[];
  /** The bare routes of the cables routed so far, from the `from`-th on. */
  routedSince(from: number): RoutedEntry<C>[];
}

/** One routed cable before the finish: its polyline and missing port ids. */
export interface RoutedEntry<C extends Connection = Connection> {
  connection: C;
  points: Point[];
  fromMissingPortId: string | null;
  toMissingPortId: string | null;
}

export interface LayoutProgress {
  routed: number;
  total: number;
}
