// Stands in for App in the render client's browser test (e2e/geometryRender.e2e.ts); the product
// never imports it. Two bare canvases host a render client each over the same small drawing: one
// with the page's host (a worker where the platform offers one), one drawing on the page. The test
// works them through `window.__renderProbe`.
import { useEffect, useRef } from "react";
import { GeometryRenderClient, pageRenderHost, type GeometryClientInput } from "../drawing/geometryRenderClient";
import type { SelectionMode } from "../drawing/entityGrid";
import type { VectorEntity } from "../drawing/types";

const ENTITIES: VectorEntity[] = [
  { kind: "line", x1: 50, y1: 100, x2: 750, y2: 100, layer: "MURI" },
  { kind: "text", x: 300, y: 108, value: "Sala", height: 24, rotation: 0, layer: "TESTI" },
  { kind: "line", x1: 50, y1: 300, x2: 750, y2: 300, layer: "MURI" },
  { kind: "circle", cx: 400, cy: 450, r: 60, layer: "ARREDI" },
];

const INPUT: GeometryClientInput = {
  drawingId: "probe",
  drawingName: "probe",
  entities: ENTITIES,
  nativeWidth: 800,
  nativeHeight: 600,
  layers: [
    { name: "MURI", visible: true, color: "#ff0000" },
    { name: "TESTI", visible: true, color: "#ffffff" },
    { name: "ARREDI", visible: true, color: "#00ff00" },
  ],
  colorByLayer: true,
  defaultStrokeColor: "#e2e8f0",
  // The line at y = 300 is deleted.
  deleted: new Set([2]),
  selected: new Set(),
  geometryLoading: false,
  geometryUnavailable: false,
};

interface ProbeClient {
  inWorker: boolean;
  ready(): Promise<void>;
  /** The bitmap's pixel at a drawing point (the region starts at (-200, -150) at zoom 1). */
  pixel(x: number, y: number): [number, number, number, number];
  pick(x: number, y: number): Promise<number | null>;
  area(minX: number, minY: number, maxX: number, maxY: number, mode: SelectionMode): Promise<number[]>;
}

declare global {
  interface Window {
    __renderProbe?: Record<"worker" | "page", ProbeClient>;
  }
}

function probeClient(canvas: HTMLCanvasElement, inWorker: boolean): ProbeClient {
  let answer: ((value: unknown) => void) | null = null;
  const host = pageRenderHost();
  const client = new GeometryRenderClient(inWorker ? host : { ...host, createWorker: () => null }, {
    onEntityClick: (index) => answer?.(index),
    onAreaSelect: (indices) => answer?.(indices),
    onChange: () => undefined,
  });
  client.setCanvas(canvas);
  client.update(INPUT);
  client.setView({ minX: 0, minY: 0, maxX: 800, maxY: 600 }, 1);
  const ask = <T,>(send: () => void) =>
    new Promise<T>((resolve) => {
      answer = resolve as (value: unknown) => void;
      send();
    });
  return {
    inWorker: client.inWorker,
    ready: () => client.waitForPrintReady(),
    pixel: (x, y) => Array.from(canvas.getContext("2d")!.getImageData(Math.round(x + 200), Math.round(y + 150), 1, 1).data) as [number, number, number, number],
    pick: (x, y) => ask<number | null>(() => client.pick({ x, y }, 1, false)),
    area: (minX, minY, maxX, maxY, mode) => ask<number[]>(() => client.selectArea({ minX, minY, maxX, maxY }, mode, false)),
  };
}

export function App() {
  const workerCanvas = useRef<HTMLCanvasElement>(null);
  const pageCanvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    window.__renderProbe = { worker: probeClient(workerCanvas.current!, true), page: probeClient(pageCanvas.current!, false) };
  }, []);
  return (
    <div style={{ display: "flex", gap: 8, background: "#0f172a", padding: 8 }}>
      <canvas ref={workerCanvas} data-testid="worker-canvas" style={{ width: 600, height: 450 }} />
      <canvas ref={pageCanvas} data-testid="page-canvas" style={{ width: 600, height: 450 }} />
    </div>
  );
}
