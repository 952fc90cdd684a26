// The page of the floor-plan canvas benchmark (floorPlan.measure.ts builds the real page with this
// as its App). It seeds a calibrated 120 × 80 m drawing of 2,000,000 entities (20,000 texts, 40
// layers) and a plan over it (bench/model/generate.ts's devices and cables, 2,000 placed, 3,000
// cables of which 1,000 routed, 60 zones, 2 floors, 10 racks), writes them into the stores, and on
// the driver's call mounts the real canvas over the real provider and stores. Beside it: the
// geometry render worker alone (`init`, `render` of the region and size the canvas drew), and a bare
// bitmap in an SVG moved by the same animation-frame write, whose frames are printed beside ours.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import { generateProject } from "../model/generate";
import { DrawingCanvas, type DrawingCanvasHandle, type PlanCanvasActions } from "../../src/components/DeviceLayout/DrawingCanvas";
import type { PlanSelection } from "../../src/components/DeviceLayout/PlanOverlays";
import { useCadClipboard, useCadController } from "../../src/components/DeviceLayout/useCadController";
import { usePlanCanvasActions } from "../../src/components/DeviceLayout/usePlanCanvasActions";
import { usePortTypes } from "../../src/components/useLibrary";
import { createViewScheduler } from "../../src/components/CanvasKit/viewScheduler";
import type { View } from "../../src/components/CanvasKit/navigation";
import { createDrawingRecord } from "../../src/drawing/drawingRecord";
import { packEntities, rememberPackedForm, type PackedEntities } from "../../src/drawing/entityPacking";
import type { GeometryRenderAnswer, RenderLayer } from "../../src/drawing/geometryRenderMessages";
import type { Drawing, VectorEntity } from "../../src/drawing/types";
import { languageWorkerName } from "../../src/i18n";
import type { ProjectBundle } from "../../src/model/bundle";
import { splitProjectBundle } from "../../src/model/bundle";
import type { Connection, Device } from "../../src/model/records";
import { ProjectProvider, useProject } from "../../src/provider/ProjectProvider";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { getDrawings } from "../../src/stores/drawingsStore";
import { useCableRoutes, useDrawings, useLayoutFloors, useRacks } from "../../src/stores/hooks";
import { beginProjectHydration } from "../../src/stores/projectHydration";
import { BOTH_TOGGLES_ON, sameFloor, shownCables } from "../../src/utils/deviceLayoutCable";
import { resolveViewTypography } from "../../src/utils/viewTypography";

// Millimetre units, calibrated at 1 mm a unit.
export const WIDTH = 120_000;
export const HEIGHT = 80_000;
export const VIEW_W = 1600;
export const VIEW_H = 1000;
const DRAWING_ID = "drawing-bench";
const LAYERS = Array.from({ length: 40 }, (_, i) => ({ name: `L${String(i).padStart(2, "0")}`, visible: true, color: `hsl(${i * 9}, 80%, 60%)` }));

export interface FirstDraw {
  /** Mount to the fitted bitmap shown with the overlays painted. */
  ms: number;
  /** The region and bitmap size of that bitmap, for the bare worker. */
  region: { minX: number; minY: number; maxX: number; maxY: number; scale: number };
  width: number;
  height: number;
}

export interface FloorPlanBench {
  /** `entities`: fewer for a quick look at the page's own costs (the goals are on 2,000,000). */
  prepare(entities: number): Promise<{ entities: number; texts: number; devices: number; cables: number; routed: number }>;
  mount(): Promise<FirstDraw>;
  /** Per frame: input handled plus the frame's work until its layout is done (the idle wait for the frame left out). */
  panFrames(steps: number): Promise<number[]>;
  wheelFrames(steps: number): Promise<number[]>;
  /** Zooms by the "+" button until ×20 the fitted zoom, and waits for the bitmap. */
  zoomIn(): Promise<FirstDraw>;
  /** Wheel notches across the region's zoom limit: ms from the last one to the new bitmap shown. */
  zoomSettle(direction: 1 | -1): Promise<{ ms: number; region: FirstDraw["region"]; width: number; height: number }>;
  bareInit(): Promise<number>;
  bareRender(region: FirstDraw["region"], width: number, height: number): Promise<number>;
  barePanFrames(steps: number): Promise<number[]>;
  bareWheelFrames(steps: number): Promise<number[]>;
}

declare global {
  interface Window {
    __floorPlanBench?: FloorPlanBench;
  }
}

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function generateEntities(count: number, texts: number): VectorEntity[] {
  const random = seeded(20261217);
  const list = new Array<VectorEntity>(count);
  const textEvery = Math.floor(count / texts);
  for (let i = 0; i < count; i += 1) {
    const layer = LAYERS[Math.floor(random() * LAYERS.length)]!.name;
    const x = random() * WIDTH;
    const y = random() * HEIGHT;
    const pick = random();
    if (i % textEvery === 0) list[i] = { kind: "text", x, y, value: `Locale ${i / textEvery}`, height: 150 + random() * 250, rotation: random() < 0.2 ? 90 : 0, layer };
    else if (pick < 0.6) list[i] = { kind: "line", x1: x, y1: y, x2: x + (random() - 0.5) * 500, y2: y + (random() - 0.5) * 500, layer };
    else if (pick < 0.8) {
      const start = random() * Math.PI * 2;
      list[i] = { kind: "arc", cx: x, cy: y, r: 20 + random() * 200, startAngle: start, endAngle: start + random() * Math.PI, layer };
    } else list[i] = { kind: "polyline", points: Array.from({ length: 4 }, () => ({ x: x + random() * 400, y: y + random() * 400 })), closed: random() < 0.5, layer };
  }
  return list;
}

const square = (x: number, y: number, w: number, h: number) => [
  { x, y },
  { x: x + w, y },
  { x: x + w, y: y + h },
  { x, y: y + h },
];

/** The plan: devices placed over the drawing, floors its two halves, zones a grid, racks in a row, routed cables. */
function planBundle(drawing: Drawing): ProjectBundle {
  const random = seeded(7);
  const base = generateProject({ devices: 2000, connections: 3000 });
  const floors = [
    { id: "lf-0", drawingId: DRAWING_ID, name: "Piano terra", color: "#facc15", points: square(500, 500, WIDTH / 2 - 1000, HEIGHT - 1000), floorRefId: null, elevationM: 0 },
    { id: "lf-1", drawingId: DRAWING_ID, name: "Piano primo", color: "#f472b6", points: square(WIDTH / 2 + 500, 500, WIDTH / 2 - 1000, HEIGHT - 1000), floorRefId: null, elevationM: 3 },
  ];
  const zones = Array.from({ length: 60 }, (_, i) => {
    const col = i % 10;
    const row = Math.floor(i / 10);
    const w = WIDTH / 10;
    const h = HEIGHT / 6;
    return { id: `lz-${i}`, drawingId: DRAWING_ID, name: `Zona ${i + 1}`, color: `hsl(${i * 6}, 70%, 55%)`, points: square(col * w + 800, row * h + 800, w - 1600, h - 1600), zone: `Zona ${i + 1}`, floorId: col < 5 ? "lf-0" : "lf-1" };
  });
  const racks = base.racks.slice(0, 10).map((rack, i) => ({ ...rack, layoutDrawingId: DRAWING_ID, layoutX: 5000 + i * 11_000, layoutY: HEIGHT / 2 }));
  const rackIds = new Set(racks.map((rack) => rack.id));
  const devices: Device[] = base.devices.map((device) => {
    const x = 1000 + random() * (WIDTH - 2000);
    const inRack = device.rackId && rackIds.has(device.rackId);
    return {
      ...device,
      rackId: inRack ? device.rackId : null,
      layoutDrawingId: DRAWING_ID,
      layoutX: x,
      layoutY: 1000 + random() * (HEIGHT - 2000),
      layoutFloorId: x < WIDTH / 2 ? "lf-0" : "lf-1",
    };
  });
  const connections: Connection[] = base.connections.map((cable, i) =>
    i < 1000 ? { ...cable, layoutRoute: [{ x: 0, y: 0 }, ...Array.from({ length: 3 }, () => ({ x: random() * WIDTH, y: random() * HEIGHT })), { x: 0, y: 0 }] } : cable,
  );
  return { ...base, devices, connections, racks: [...racks, ...base.racks.slice(10)], drawings: [drawing], deviceLayoutFloors: floors, deviceLayoutZones: zones };
}

const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(test: () => boolean, timeoutMs = 300_000): Promise<void> {
  const end = performance.now() + timeoutMs;
  while (!test()) {
    if (performance.now() > end) throw new Error("timed out");
    await frame();
  }
}

/** The bitmap shown: the foreignObject's region and the canvas's size. */
function shownBitmap(root: ParentNode): { key: string; region: FirstDraw["region"]; width: number; height: number } | null {
  const canvas = root.querySelector<HTMLCanvasElement>("[data-pdf-cad-canvas]");
  const box = canvas?.parentElement;
  if (!canvas || !box || Number(box.getAttribute("width")) === 0) return null;
  const [x, y, w, h] = ["x", "y", "width", "height"].map((name) => Number(box.getAttribute(name))) as [number, number, number, number];
  return { key: `${x} ${y} ${w} ${h} ${canvas.width}`, region: { minX: x, minY: y, maxX: x + w, maxY: y + h, scale: canvas.width / w }, width: canvas.width, height: canvas.height };
}

const NO_SELECTION: PlanSelection = { deviceId: null, cableId: null, routeId: null, zoneId: null, floorId: null, junctionId: null, rackId: null, editingZoneId: null, editingFloorId: null };

function Plan({ handle }: { handle: React.RefObject<DrawingCanvasHandle | null> }) {
  const project = useProject();
  const drawings = useDrawings();
  const racks = useRacks();
  const routes = useCableRoutes();
  const floors = useLayoutFloors();
  const signalTypes = usePortTypes();
  const drawing = drawings[0] ?? null;
  const [clipboard, setClipboard] = useCadClipboard();
  const controller = useCadController({ drawing, viewScale: 1, clipboard, setClipboard });
  const selectRecord = useCallback<PlanCanvasActions["selectRecord"]>(() => undefined, []);
  const actions = usePlanCanvasActions(drawing, controller, selectRecord);
  const devicesById = useMemo(() => new Map(project.devices.map((entry) => [entry.id, entry])), [project.devices]);
  const cables = useMemo(() => (drawing ? shownCables(project.connections, project.devices, racks, drawing.id, BOTH_TOGGLES_ON) : []), [project.connections, project.devices, racks, drawing]);
  const shownRoutes = useMemo(() => new Set(routes.map((route) => route.id)), [routes]);
  const onSameFloor = useCallback((a: Device, b: Device) => sameFloor(a, b, floors), [floors]);
  const typography = useMemo(() => resolveViewTypography(project.titleBlock, "deviceLayout"), [project.titleBlock]);
  const colors = useMemo(() => ({ medium: "screen" as const, theme: "dark" as const }), []);
  return (
    <DrawingCanvas
      ref={handle}
      drawing={drawing}
      tool="pan"
      controller={controller}
      actions={actions}
      canEdit={project.canEdit}
      selection={NO_SELECTION}
      cables={cables}
      cableEnds={devicesById}
      sameFloor={onSameFloor}
      shownRoutes={shownRoutes}
      typography={typography}
      signalTypes={signalTypes}
      colors={colors}
      showNavigator
    />
  );
}

/** A bitmap of the same size in an SVG, moved by the same animation-frame write: the floor of a frame. */
function BareBitmap() {
  const canvas = useRef<HTMLCanvasElement>(null);
  const view = useRef<View>({ x: 0, y: 0, scale: 1 });
  const scheduler = useMemo(
    () =>
      createViewScheduler({
        apply: (next) => document.querySelector("svg[data-bare] > g")?.setAttribute("transform", `translate(${next.x} ${next.y}) scale(${next.scale})`),
        commit: () => undefined,
      }),
    [],
  );
  useEffect(() => {
    const c = canvas.current!;
    c.width = VIEW_W * 1.5;
    c.height = VIEW_H * 1.5;
    const g = c.getContext("2d")!;
    g.strokeStyle = "#e2e8f0";
    for (let i = 0; i < 2000; i += 1) g.strokeRect((i * 37) % c.width, (i * 53) % c.height, 40, 30);
    return () => scheduler.dispose();
  }, [scheduler]);
  return (
    <svg
      data-bare=""
      width={VIEW_W}
      height={VIEW_H}
      style={{ position: "absolute", inset: 0, touchAction: "none" }}
      onPointerMove={(event) => {
        if (event.buttons !== 1) return;
        view.current = { ...view.current, x: view.current.x + event.movementX, y: view.current.y + event.movementY };
        scheduler.write(view.current);
      }}
      onWheel={(event) => {
        const k = event.deltaY < 0 ? 1.1 : 1 / 1.1;
        view.current = { x: event.clientX - (event.clientX - view.current.x) * k, y: event.clientY - (event.clientY - view.current.y) * k, scale: view.current.scale * k };
        scheduler.write(view.current);
      }}
    >
      <g>
        <foreignObject x={-VIEW_W * 0.25} y={-VIEW_H * 0.25} width={VIEW_W * 1.5} height={VIEW_H * 1.5}>
          <canvas ref={canvas} style={{ width: "100%", height: "100%", display: "block" }} />
        </foreignObject>
      </g>
    </svg>
  );
}

/** `steps` frames of an input on `target`: the handler's time plus the frame's work until its layout is done. */
async function framesOf(target: Element, steps: number, send: (i: number) => void, end?: () => void): Promise<number[]> {
  const times: number[] = [];
  for (let i = 1; i <= steps; i += 1) {
    await frame();
    const start = performance.now();
    send(i);
    const handled = performance.now() - start;
    const frameStart = await frame();
    // Layout now: the frame's work ends with it.
    target.getBoundingClientRect();
    times.push(handled + (performance.now() - frameStart));
  }
  end?.();
  await frame();
  return times;
}

function panOn(target: Element, steps: number): Promise<number[]> {
  const box = target.getBoundingClientRect();
  const x = box.left + box.width / 2;
  const y = box.top + box.height / 2;
  const init = { bubbles: true, pointerId: 1, pointerType: "mouse", isPrimary: true };
  target.dispatchEvent(new PointerEvent("pointerdown", { ...init, button: 0, buttons: 1, clientX: x, clientY: y }));
  return framesOf(
    target,
    steps,
    (i) => target.dispatchEvent(new PointerEvent("pointermove", { ...init, button: -1, buttons: 1, clientX: x + i * 4, clientY: y + (i % 2) * 2, movementX: 4, movementY: i % 2 ? 2 : -2 })),
    () => target.dispatchEvent(new PointerEvent("pointerup", { ...init, button: 0, buttons: 0, clientX: x + steps * 4, clientY: y })),
  );
}

function wheelOn(target: Element, steps: number): Promise<number[]> {
  const box = target.getBoundingClientRect();
  // In and out in turn about the centre: the zoom stays where it was.
  return framesOf(target, steps, (i) =>
    target.dispatchEvent(new WheelEvent("wheel", { bubbles: true, cancelable: true, deltaY: i % 2 ? -40 : 40, deltaMode: 0, clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 })),
  );
}

let packed: PackedEntities | null = null;
let bare: Worker | null = null;
let requestId = 0;
const host = () => document.getElementById("plan-host")!;

function nextAnswer(want: (answer: GeometryRenderAnswer) => boolean): Promise<GeometryRenderAnswer> {
  return new Promise((resolve) => {
    const listen = (event: MessageEvent<GeometryRenderAnswer>) => {
      if (!want(event.data)) return;
      bare!.removeEventListener("message", listen);
      resolve(event.data);
    };
    bare!.addEventListener("message", listen);
  });
}

/** Waits for a bitmap different from `before`, then for the view to settle (no new bitmap for 1 s); answers the last one and when it came. */
async function settledBitmap(before: string | null, handle: DrawingCanvasHandle): Promise<{ at: number; shown: NonNullable<ReturnType<typeof shownBitmap>> }> {
  let last = shownBitmap(host());
  let at = performance.now();
  await until(() => {
    const now = shownBitmap(host());
    if (now && now.key !== last?.key) {
      last = now;
      at = performance.now();
    }
    return last !== null && last.key !== before;
  });
  console.log(`[bench:floor-plan] a bitmap shown: ${last!.key}`);
  await handle.waitForPrintReady();
  for (;;) {
    await sleep(1000);
    const now = shownBitmap(host());
    if (now && now.key !== last!.key) {
      last = now;
      at = performance.now();
      await handle.waitForPrintReady();
      continue;
    }
    break;
  }
  return { at, shown: last! };
}

const handle: React.RefObject<DrawingCanvasHandle | null> = { current: null };

const bench: FloorPlanBench = {
  async prepare(count) {
    const started = performance.now();
    const entities = generateEntities(count, 20_000);
    packed = packEntities(entities);
    console.log(`[bench:floor-plan] entities made and packed in ${Math.round(performance.now() - started)} ms`);
    const drawing: Drawing = {
      ...createDrawingRecord({ sourceType: "dxf", width: WIDTH, height: HEIGHT, name: "Pianta 120 × 80 m", vectorEntities: entities, layers: LAYERS }),
      id: DRAWING_ID,
      units: "mm",
      scale: 1,
      calibration: { pointA: { x: 0, y: 0 }, pointB: { x: 1000, y: 0 }, realDistance: 1000, unit: "mm" },
    };
    const bundle = planBundle(drawing);
    beginProjectHydration("bench");
    hydrateCatalogStores(splitProjectBundle(bundle).catalogs);
    // As a decoded geometry file does: the list remembers its packed form, which `init` copies.
    rememberPackedForm(getDrawings()[0]!.vectorEntities, packed);
    console.log(`[bench:floor-plan] plan written into the stores at ${Math.round(performance.now() - started)} ms`);
    (window as unknown as { __bundle: ProjectBundle }).__bundle = bundle;
    return {
      entities: entities.length,
      texts: entities.filter((entity) => entity.kind === "text").length,
      devices: bundle.devices.length,
      cables: bundle.connections.length,
      routed: bundle.connections.filter((cable) => cable.layoutRoute).length,
    };
  },
  async mount() {
    const bundle = (window as unknown as { __bundle: ProjectBundle }).__bundle;
    const started = performance.now();
    createRoot(host()).render(
      <ProjectProvider initialProject={bundle}>
        <Plan handle={handle} />
      </ProjectProvider>,
    );
    await until(() => handle.current !== null);
    console.log(`[bench:floor-plan] canvas mounted after ${Math.round(performance.now() - started)} ms`);
    // The drawing's texts and the overlays count as much as the bitmap: the draw ends with the later.
    let paintedAt = 0;
    const painted = until(() => host().querySelector('[data-role="device-body"]') !== null && host().querySelector("text[data-entity-index]") !== null).then(() => {
      paintedAt = performance.now();
    });
    const { at, shown } = await settledBitmap(null, handle.current!);
    await painted;
    console.log(`[bench:floor-plan] bitmap settled after ${Math.round(performance.now() - started)} ms; bitmap at ${Math.round(at - started)} ms, texts and overlays at ${Math.round(paintedAt - started)} ms`);
    return { ms: Math.max(at, paintedAt) - started, region: shown.region, width: shown.width, height: shown.height };
  },
  panFrames: (steps) => panOn(host().querySelector("svg.plan-svg")!, steps),
  wheelFrames: (steps) => wheelOn(host().querySelector("svg.plan-svg")!, steps),
  async zoomIn() {
    const before = shownBitmap(host())?.key ?? null;
    const plus = host().querySelector<HTMLButtonElement>('button[title="Aumenta zoom"]')!;
    const started = performance.now();
    // 1.2^16 ≈ 18.5, 1.2^17 ≈ 22: the 17th press passes ×20.
    for (let i = 0; i < 17; i += 1) plus.click();
    const { at, shown } = await settledBitmap(before, handle.current!);
    return { ms: at - started, region: shown.region, width: shown.width, height: shown.height };
  },
  async zoomSettle(direction) {
    const svg = host().querySelector("svg.plan-svg")!;
    const box = svg.getBoundingClientRect();
    const before = shownBitmap(host())?.key ?? null;
    // Four notches of 1.07 (1.31): past the region's 2^0.35 limit; timed from the last.
    const notch = () =>
      svg.dispatchEvent(new WheelEvent("wheel", { bubbles: true, cancelable: true, deltaY: direction > 0 ? -100 : 100, deltaMode: 0, clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 }));
    for (let i = 0; i < 3; i += 1) notch();
    const started = performance.now();
    notch();
    const { at, shown } = await settledBitmap(before, handle.current!);
    return { ms: at - started, region: shown.region, width: shown.width, height: shown.height };
  },
  async bareInit() {
    bare ??= new Worker(new URL("../../src/drawing/geometryRenderWorker.ts", import.meta.url), { type: "module", name: languageWorkerName() });
    const ready = nextAnswer((answer) => answer.type === "ready");
    const started = performance.now();
    bare.postMessage({ type: "init", entities: packed, nativeWidth: WIDTH, nativeHeight: HEIGHT });
    await ready;
    return performance.now() - started;
  },
  async bareRender(region, width, height) {
    requestId += 1;
    const id = requestId;
    const done = nextAnswer((answer) => "requestId" in answer && answer.requestId === id);
    const started = performance.now();
    const layers: RenderLayer[] = LAYERS.map((layer) => ({ name: layer.name, visible: true, color: layer.color }));
    bare!.postMessage({ type: "render", requestId: id, generation: id, ...region, canvasWidthPx: width, canvasHeightPx: height, layers, colorByLayer: false, defaultStrokeColor: "#e2e8f0" });
    const answer = await done;
    const ms = performance.now() - started;
    if (answer.type === "rendered") answer.imageBitmap.close();
    return ms;
  },
  async barePanFrames(steps) {
    const target = document.querySelector("svg[data-bare]")!;
    return panOn(target, steps);
  },
  async bareWheelFrames(steps) {
    return wheelOn(document.querySelector("svg[data-bare]")!, steps);
  },
};

export function App() {
  useEffect(() => {
    window.__floorPlanBench = bench;
  }, []);
  const [bareShown, setBareShown] = useState(false);
  useEffect(() => {
    (window as unknown as { __showBare: () => void }).__showBare = () => setBareShown(true);
  }, []);
  return (
    <div style={{ position: "relative", width: VIEW_W, height: VIEW_H }}>
      <p data-testid="floor-plan-bench" style={{ position: "absolute", margin: 0, zIndex: -1 }}>
        floor-plan bench
      </p>
      <div id="plan-host" style={{ position: "absolute", inset: 0 }} />
      {bareShown && <BareBitmap />}
    </div>
  );
}
