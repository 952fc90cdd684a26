// Messages between a floor-plan canvas and its geometry render worker.
import type { PackedEntities } from "./entityPacking";
import type { SelectionMode } from "./entityGrid";
import type { Bounds, VectorEntity } from "./types";

export interface RenderLayer {
  name: string;
  visible: boolean;
  color: string;
}

export type GeometryRenderRequest =
  /** Entities packed as the import workers send them (or, from older callers, as records). */
  | { type: "init"; entities: PackedEntities | VectorEntity[]; nativeWidth: number; nativeHeight: number }
  | { type: "setDeletedMask"; deletedIndices: number[] }
  | { type: "setSelection"; selectedIndices: number[] }
  | {
      type: "render";
      requestId: number;
      generation: number;
      minX: number;
      minY: number;
      maxX: number;
      maxY: number;
      scale: number;
      canvasWidthPx: number;
      canvasHeightPx: number;
      layers: RenderLayer[];
      colorByLayer: boolean;
      defaultStrokeColor: string;
    }
  | { type: "hitTest"; requestId: number; x: number; y: number; tolerance: number; visibleLayers: string[] }
  | { type: "areaSelect"; requestId: number; boundsNative: Bounds; mode: SelectionMode; visibleLayers: string[] };

export interface RenderTimings {
  queryMs: number;
  groupingMs: number;
  drawCallsMs: number;
  clearMs: number;
  totalMs: number;
}

export type CancelStage = "after-query" | "after-group" | "mid-draw" | "after-draw";

export type GeometryRenderAnswer =
  | { type: "ready" }
  | {
      type: "rendered";
      requestId: number;
      generation: number;
      imageBitmap: ImageBitmap;
      entityCount: number;
      region: Bounds;
      scale: number;
      canvasWidthPx: number;
      canvasHeightPx: number;
      timings: RenderTimings;
      pendingLatestAgeMs: number;
    }
  | { type: "cancelled"; requestId: number; stage: CancelStage; drawn: number | null; total: number | null; wastedMs: number; cancellationLatencyMs: number }
  | { type: "hitTestResult"; requestId: number; hit: false }
  | { type: "hitTestResult"; requestId: number; hit: true; layer: string; entityKind: VectorEntity["kind"]; distance: number; entityIndex: number }
  | { type: "areaSelectResult"; requestId: number; entityIndices: number[]; mode: SelectionMode };
