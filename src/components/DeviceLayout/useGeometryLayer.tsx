// The floor-plan canvas's vector geometry: one render client per canvas (a worker when the platform
// can draw off the page), fed with the drawing shown, and the element that shows its bitmap over
// the displayed region. The canvas mounts what this returns as its `geometryLayer`.
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { deletedEntityIndices } from "../../drawing/drawingRecord";
import { GeometryRenderClient, pageRenderHost, type DisplayedRegion, type GeometryClientHost } from "../../drawing/geometryRenderClient";
import type { SelectionMode } from "../../drawing/entityGrid";
import type { Drawing, VectorEntity } from "../../drawing/types";
import { useGeometryFile, type GeometryFileState } from "../../drawingCloud/geometryFileLoad";
import type { ContentRect } from "../CanvasKit/navigation";
import type { GeometryLayer } from "./DrawingCanvas";

export interface GeometryLayerOptions {
  drawing: Drawing | null;
  selected: ReadonlySet<number>;
  defaultStrokeColor: string;
  printCadRotationDeg?: number;
  onCadEntityClick(index: number | null, modifiers: { shiftKey: boolean }): void;
  onCadAreaSelect(indices: number[], modifiers: { shiftKey: boolean }): void;
  /** Tests give their own worker and timers. */
  host?: GeometryClientHost;
}

export interface GeometryLayerState extends GeometryLayer {
  /** The entities shown: the geometry file's when the drawing has one, else its own. */
  entities: readonly VectorEntity[];
  /** Their deleted indices. */
  deleted: ReadonlySet<number>;
  geometry: GeometryFileState["status"];
  /** The worker's failure text, once it failed. */
  failure: string | null;
}

const NO_ENTITIES: readonly VectorEntity[] = [];

export function useGeometryLayer(options: GeometryLayerOptions): GeometryLayerState {
  const { drawing, selected, defaultStrokeColor } = options;
  const file = useGeometryFile(drawing?.geometryFileId ?? null);
  const entities = drawing?.geometryFileId ? (file.entities ?? NO_ENTITIES) : (drawing?.vectorEntities ?? NO_ENTITIES);
  const deleted = useMemo(() => (drawing ? deletedEntityIndices(drawing, entities.length) : new Set<number>()), [drawing, entities.length]);

  const callbacks = useRef(options);
  useLayoutEffect(() => {
    callbacks.current = options;
  });
  const [client, setClient] = useState<GeometryRenderClient | null>(null);
  const [displayed, setDisplayed] = useState<DisplayedRegion | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const host = options.host;
  // Made and fed before the browser lays out the plan (layout effects): the worker's `init` of a
  // large drawing then runs while the page lays out and paints its texts and overlays.
  useLayoutEffect(() => {
    const made = new GeometryRenderClient(host ?? pageRenderHost(), {
      onEntityClick: (index, modifiers) => callbacks.current.onCadEntityClick(index, modifiers),
      onAreaSelect: (indices, modifiers) => callbacks.current.onCadAreaSelect(indices, modifiers),
      onChange: () => {
        setDisplayed(made.displayed);
        setFailure(made.failure?.message ?? null);
      },
    });
    setClient(made);
    return () => made.dispose();
  }, [host]);

  useLayoutEffect(() => {
    if (!client || !drawing) return;
    client.update({
      drawingId: drawing.id,
      drawingName: drawing.name,
      entities,
      nativeWidth: drawing.width,
      nativeHeight: drawing.height,
      layers: drawing.layers,
      colorByLayer: drawing.colorByLayer,
      defaultStrokeColor,
      deleted,
      selected,
      geometryLoading: file.status === "loading",
      geometryUnavailable: file.status === "unavailable",
    });
  }, [client, drawing, entities, deleted, selected, defaultStrokeColor, file.status]);

  const canvasRef = useCallback((element: HTMLCanvasElement | null) => client?.setCanvas(element), [client]);

  const setView = useCallback(
    (visible: ContentRect | null, scale: number) => {
      client?.noteViewGesture();
      client?.setView(visible && { minX: visible.x1, minY: visible.y1, maxX: visible.x2, maxY: visible.y2 }, scale);
    },
    [client],
  );
  const pick = useCallback((point: { x: number; y: number }, scale: number, shiftKey: boolean) => client?.pick(point, scale, shiftKey), [client]);
  const selectArea = useCallback(
    (rect: ContentRect, mode: SelectionMode, shiftKey: boolean) => client?.selectArea({ minX: rect.x1, minY: rect.y1, maxX: rect.x2, maxY: rect.y2 }, mode, shiftKey),
    [client],
  );
  const waitForGeometry = useCallback(() => (client ? client.waitForPrintReady() : Promise.resolve()), [client]);

  const element =
    drawing && entities.length > 0 ? (
      <GeometryBitmap drawing={drawing} displayed={displayed} rotation={options.printCadRotationDeg ?? 0} canvasRef={canvasRef} />
    ) : null;
  return { element, entities, deleted, geometry: file.status, failure, setView, pick, selectArea, waitForGeometry };
}

/** The bitmap over the displayed region (the old one stays until a new one comes), clipped to the crop, with the PDF export's marks. */
function GeometryBitmap({ drawing, displayed, rotation, canvasRef }: { drawing: Drawing; displayed: DisplayedRegion | null; rotation: number; canvasRef(element: HTMLCanvasElement | null): void }) {
  const region = displayed?.region;
  const crop = drawing.crop;
  const clipId = `plan-geometry-crop-${drawing.id}`;
  const clip =
    crop && region
      ? JSON.stringify({ x: crop.minX - region.minX, y: crop.minY - region.minY, w: crop.maxX - crop.minX, h: crop.maxY - crop.minY, regionW: region.maxX - region.minX, regionH: region.maxY - region.minY })
      : undefined;
  return (
    <g pointerEvents="none" clipPath={crop ? `url(#${clipId})` : undefined} data-testid="plan-geometry">
      {crop && (
        <clipPath id={clipId}>
          <rect x={crop.minX} y={crop.minY} width={crop.maxX - crop.minX} height={crop.maxY - crop.minY} />
        </clipPath>
      )}
      <foreignObject x={region?.minX ?? 0} y={region?.minY ?? 0} width={region ? region.maxX - region.minX : 0} height={region ? region.maxY - region.minY : 0}>
        <canvas
          ref={canvasRef}
          style={{ width: "100%", height: "100%", display: "block" }}
          data-pdf-cad-canvas="true"
          data-pdf-cad-rotation={String(rotation)}
          data-pdf-cad-clip={clip}
        />
      </foreignObject>
    </g>
  );
}
