// @vitest-environment jsdom
// The geometry layer in a page: the bitmap's element sits over the displayed region with the PDF
// export's marks, and the client is fed and ended with the canvas.
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { GeometryRenderAnswer, GeometryRenderRequest } from "../../drawing/geometryRenderMessages";
import type { GeometryClientHost, RenderWorkerPort } from "../../drawing/geometryRenderClient";
import type { Drawing } from "../../drawing/types";
import { useGeometryLayer, type GeometryLayerState } from "./useGeometryLayer";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
// jsdom has no 2D context: the bitmap is not drawn, only placed.
vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);

const DRAWING = {
  id: "d1",
  name: "Piano terra",
  width: 1000,
  height: 1000,
  layers: [{ name: "0", visible: true, color: "#f00" }],
  colorByLayer: false,
  vectorEntities: [{ kind: "line", x1: 0, y1: 100, x2: 1000, y2: 100, layer: "0" }],
  geometryFileId: null,
  cadEdits: null,
  crop: { minX: 100, minY: 50, maxX: 600, maxY: 450 },
} as unknown as Drawing;

function fakeHost() {
  const posted: GeometryRenderRequest[] = [];
  let listener: ((event: { data: GeometryRenderAnswer }) => void) | null = null;
  let terminated = false;
  const port = {
    postMessage: (message: GeometryRenderRequest) => posted.push(message),
    addEventListener: (type: string, handler: never) => {
      if (type === "message") listener = handler;
    },
    removeEventListener: () => undefined,
    terminate: () => (terminated = true),
  } as unknown as RenderWorkerPort;
  const host: GeometryClientHost = { createWorker: () => port, devicePixelRatio: () => 1, setTimeout: () => 0, clearTimeout: () => undefined };
  return { host, posted, answer: (data: GeometryRenderAnswer) => listener?.({ data }), terminated: () => terminated };
}

let container: HTMLDivElement | null = null;
afterEach(() => container?.remove());

describe("the geometry layer", () => {
  it("places the bitmap over the displayed region with the export's marks, and ends the worker on unmount", async () => {
    const worker = fakeHost();
    let layer: GeometryLayerState | null = null;
    function Probe() {
      layer = useGeometryLayer({ drawing: DRAWING, selected: new Set(), defaultStrokeColor: "#0f172a", printCadRotationDeg: 90, onCadEntityClick: () => undefined, onCadAreaSelect: () => undefined, host: worker.host });
      return <svg>{layer.element}</svg>;
    }
    container = document.createElement("div");
    document.body.append(container);
    const root = createRoot(container);
    await act(async () => root.render(<Probe />));
    await act(async () => {
      worker.answer({ type: "ready" });
      layer!.setView({ x1: 0, y1: 0, x2: 800, y2: 600 }, 1);
    });
    const render = worker.posted.find((message) => message.type === "render")!;
    expect(render).toMatchObject({ minX: -200, minY: -150, maxX: 1000, maxY: 750, canvasWidthPx: 1200, canvasHeightPx: 900 });
    await act(async () =>
      worker.answer({
        type: "rendered",
        requestId: render.requestId,
        generation: render.generation,
        imageBitmap: { close: () => undefined } as unknown as ImageBitmap,
        entityCount: 1,
        region: { minX: -200, minY: -150, maxX: 1000, maxY: 750 },
        scale: 1,
        canvasWidthPx: 1200,
        canvasHeightPx: 900,
        timings: { queryMs: 0, groupingMs: 0, drawCallsMs: 0, clearMs: 0, totalMs: 0 },
        pendingLatestAgeMs: 0,
      }),
    );
    const box = container.querySelector("foreignObject")!;
    expect(["x", "y", "width", "height"].map((name) => box.getAttribute(name))).toEqual(["-200", "-150", "1200", "900"]);
    const canvas = container.querySelector("canvas")!;
    expect(canvas.dataset).toMatchObject({ pdfCadCanvas: "true", pdfCadRotation: "90" });
    expect(JSON.parse(canvas.dataset.pdfCadClip!)).toEqual({ x: 300, y: 200, w: 500, h: 400, regionW: 1200, regionH: 900 });
    await expect(layer!.waitForGeometry()).resolves.toBeUndefined();

    act(() => root.unmount());
    expect(worker.terminated()).toBe(true);
  });
});
