// @vitest-environment jsdom
// The canvas with its render client on a fake worker: the primary content is framed once known,
// print readiness waits for the bitmap, the select tool's click and area drag reach the worker (the
// drag to the plan items first), and the calibrate and measure tools share the calibration draft's
// press rule.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { GeometryRenderAnswer, GeometryRenderRequest } from "../../drawing/geometryRenderMessages";
import type { GeometryClientHost, RenderWorkerPort } from "../../drawing/geometryRenderClient";
import type { Drawing, VectorEntity } from "../../drawing/types";
import { getPortTypes } from "../../library/signalTypes";
import { openPlan, planDrawing, planView } from "../../planModel/plan.fixture";
import { resolveViewTypography } from "../../utils/viewTypography";
import { DrawingCanvas, type DrawingCanvasHandle, type DrawingCanvasProps, type PlanCanvasActions } from "./DrawingCanvas";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);

const W = 800;
const H = 600;

function fakeWorker() {
  const posted: GeometryRenderRequest[] = [];
  let listener: ((event: { data: GeometryRenderAnswer }) => void) | null = null;
  const port = {
    postMessage: (message: GeometryRenderRequest) => posted.push(message),
    addEventListener: (type: string, handler: never) => {
      if (type === "message") listener = handler;
    },
    removeEventListener: () => undefined,
    terminate: () => undefined,
  } as unknown as RenderWorkerPort;
  // The region's 150 ms wait after a view change runs at once; the print time-out is a real timer.
  const host: GeometryClientHost = {
    createWorker: () => port,
    devicePixelRatio: () => 1,
    setTimeout: (run, ms) => (ms <= 150 ? (run(), null) : setTimeout(run, ms)),
    clearTimeout: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
  };
  const answer = (data: GeometryRenderAnswer) => act(async () => listener?.({ data }));
  const last = <T extends GeometryRenderRequest["type"]>(type: T) => posted.filter((message) => message.type === type).at(-1) as Extract<GeometryRenderRequest, { type: T }> | undefined;
  return { host, posted, answer, last };
}

function rendered(request: Extract<GeometryRenderRequest, { type: "render" }>): GeometryRenderAnswer {
  return {
    type: "rendered",
    requestId: request.requestId,
    generation: request.generation,
    imageBitmap: { close: () => undefined } as unknown as ImageBitmap,
    entityCount: 1,
    region: { minX: request.minX, minY: request.minY, maxX: request.maxX, maxY: request.maxY },
    scale: request.scale,
    canvasWidthPx: request.canvasWidthPx,
    canvasHeightPx: request.canvasHeightPx,
    timings: { queryMs: 0, groupingMs: 0, drawCallsMs: 0, clearMs: 0, totalMs: 0 },
    pendingLatestAgeMs: 0,
  };
}

const SELECTION = { deviceId: null, cableId: null, routeId: null, zoneId: null, floorId: null, junctionId: null, rackId: null, editingZoneId: null, editingFloorId: null };
const NOOP = () => {};

function actions(fields: Partial<PlanCanvasActions> = {}): PlanCanvasActions {
  return { selectDevice: NOOP, selectCable: NOOP, selectRecord: NOOP, placeDevice: NOOP, moveDevice: NOOP, moveRack: NOOP, resizeDevice: NOOP, movePin: NOOP, setCableRoute: NOOP, setShapePoints: NOOP, ...fields };
}

/** A room of lines at the left (the primary content) and one line far right. */
function roomDrawing(): Drawing {
  const room: VectorEntity[] = Array.from({ length: 20 }, (_, i) => ({ kind: "line", x1: 20 + i * 5, y1: 20, x2: 20 + i * 5, y2: 120, layer: "0" }));
  const far: VectorEntity = { kind: "line", x1: 960, y1: 460, x2: 990, y2: 460, layer: "0" };
  const text: VectorEntity = { kind: "text", x: 500, y: 250, value: "Sala", height: 20, rotation: 0, layer: "0" };
  return planDrawing("geo", { layers: [{ name: "0", visible: true, color: "#fff" }] }, [...room, far, text]);
}

let root: Root | null = null;
/** Runs the fake timers `ms` on (animation frames included) and checks the frame. */
let frameAfter: (ms: number) => void = () => undefined;
let container: HTMLDivElement | null = null;

beforeEach(() => {
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockReturnValue({ x: 0, y: 0, left: 0, top: 0, width: W, height: H, right: W, bottom: H, toJSON: () => ({}) });
});

afterEach(() => {
  act(() => root?.unmount());
  container?.remove();
  root = null;
});

async function mount(fields: Partial<DrawingCanvasProps>) {
  const plan = openPlan();
  const view = planView(plan, "d1");
  const worker = fakeWorker();
  const handle = { current: null as DrawingCanvasHandle | null };
  const props: DrawingCanvasProps = {
    drawing: roomDrawing(),
    tool: "select",
    controller: view.cad,
    actions: actions(),
    canEdit: true,
    selection: SELECTION,
    cables: [],
    cableEnds: new Map(),
    sameFloor: () => true,
    shownRoutes: new Set(),
    typography: resolveViewTypography(null, "deviceLayout"),
    signalTypes: getPortTypes(),
    colors: { medium: "screen", theme: "dark" },
    geometryHost: worker.host,
    ...fields,
  };
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  const draw = (next: Partial<DrawingCanvasProps>) => act(async () => root!.render(<DrawingCanvas ref={(value) => void (handle.current = value)} {...props} {...next} />));
  await draw({});
  // The primary content is worked out after the first paint.
  await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
  return { worker, handle, draw, controller: props.controller!, svg: container.querySelector("svg.plan-svg")! };
}

function pointer(target: Element, type: string, x: number, y: number, fields: { shiftKey?: boolean; button?: number } = {}) {
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, ...fields });
  Object.defineProperty(event, "pointerId", { value: 1 });
  Object.defineProperty(event, "pointerType", { value: "mouse" });
  act(() => void target.dispatchEvent(event));
}

describe("the canvas and its render client", () => {
  it("frames the primary content once known, and is ready for print only once the worker's bitmap is shown", async () => {
    const { worker, handle } = await mount({});
    // ⛶ framed the room (100 × 100 units), not the whole drawing: the zoom is far above the fit-all one.
    const zoom = Number((document.querySelector('[data-testid="plan-zoom"]')!.textContent ?? "").replace("%", ""));
    expect(zoom).toBeGreaterThan(400);
    expect(worker.last("init")).toBeDefined();
    await worker.answer({ type: "ready" });
    const render = worker.last("render")!;
    // The region covers the view of the room, padded by a quarter.
    expect(render.minX).toBeLessThan(20);
    expect(render.maxX).toBeLessThan(400);
    let ready = false;
    void handle.current!.waitForPrintReady().then(() => (ready = true));
    await act(async () => undefined);
    expect(ready).toBe(false);
    await worker.answer(rendered(render));
    await act(async () => undefined);
    expect(ready).toBe(true);
  });

  it("sends a click to the worker, and an area drag to the plan items first, crossing from right to left", async () => {
    const entityClick = vi.fn();
    const entityArea = vi.fn();
    const { worker, svg, controller } = await mount({ actions: actions({ entityClick, entityArea }) });
    const areaSelect = vi.spyOn(controller, "areaSelect");
    await worker.answer({ type: "ready" });
    pointer(svg, "pointerdown", 300, 300);
    pointer(svg, "pointerup", 300, 300, { shiftKey: true });
    const hit = worker.last("hitTest")!;
    expect(hit).toBeDefined();
    await worker.answer({ type: "hitTestResult", requestId: hit.requestId, hit: true, entityIndex: 4 } as GeometryRenderAnswer);
    expect(entityClick).toHaveBeenLastCalledWith(4, false);

    pointer(svg, "pointerdown", 500, 400, { shiftKey: true });
    pointer(svg, "pointermove", 300, 200);
    pointer(svg, "pointerup", 300, 200);
    const area = worker.last("areaSelect")!;
    expect(area.mode).toBe("crossing");
    expect(areaSelect).toHaveBeenCalledWith(area.boundsNative, "crossing", true);
    await worker.answer({ type: "areaSelectResult", requestId: area.requestId, entityIndices: [1, 2] } as GeometryRenderAnswer);
    expect(entityArea).toHaveBeenLastCalledWith([1, 2], true);
  });

  // A frame moves the stage only; the content group's transform (and with it every text and
  // overlay) is written once, when the gesture commits.
  it.each([
    [
      "wheel",
      (svg: Element) => {
        for (let i = 0; i < 3; i += 1) {
          act(() => void svg.dispatchEvent(new WheelEvent("wheel", { bubbles: true, cancelable: true, deltaY: -100, clientX: 200, clientY: 150 })));
          frameAfter(50);
        }
        act(() => void vi.advanceTimersByTime(150));
      },
    ],
    [
      "pan drag",
      (svg: Element) => {
        pointer(svg, "pointerdown", 300, 300, { button: 1 });
        for (let i = 1; i <= 3; i += 1) {
          pointer(svg, "pointermove", 300 + 40 * i, 300);
          frameAfter(16);
        }
        pointer(svg, "pointerup", 420, 300);
      },
    ],
  ])("a %s moves the stage each frame and writes the view once, on commit", async (_name, gesture) => {
    const { svg } = await mount({});
    const content = container!.querySelector('[data-testid="plan-content"]')!;
    const stage = container!.querySelector<HTMLElement>(".plan-stage")!;
    const before = content.getAttribute("transform");
    const writes: string[] = [];
    const set = content.setAttribute.bind(content);
    vi.spyOn(content, "setAttribute").mockImplementation((name, value) => {
      if (name === "transform") writes.push(value);
      set(name, value);
    });
    const stageMoves: string[] = [];
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
    frameAfter = (ms) => {
      act(() => void vi.advanceTimersByTime(ms));
      stageMoves.push(stage.style.transform);
      expect(writes).toEqual([]);
    };
    try {
      gesture(svg);
    } finally {
      vi.useRealTimers();
    }
    expect(new Set(stageMoves).size).toBe(3);
    expect(stageMoves.every((move) => move !== "")).toBe(true);
    expect(writes.length).toBeGreaterThan(0);
    expect(new Set(writes).size).toBe(1);
    expect(writes[0]).not.toBe(before);
    expect(stage.style.transform).toBe("");
  });

  it("presses calibration and measure points by one rule: A, then B, then a new A", async () => {
    const setTwoPointDraft = vi.fn();
    const { svg, draw } = await mount({ tool: "measure", actions: actions({ setTwoPointDraft }) });
    const press = () => {
      pointer(svg, "pointerdown", 400, 300);
      pointer(svg, "pointerup", 400, 300);
      return setTwoPointDraft.mock.lastCall as [string, { pointA: unknown; pointB: unknown }];
    };
    const a = { x: 1, y: 2 };
    expect(press()).toEqual(["measure", { pointA: expect.any(Object), pointB: null }]);
    await draw({ tool: "calibrate", actions: actions({ setTwoPointDraft }), drafts: { calibration: { pointA: a, pointB: null } } });
    const [tool, draft] = press();
    expect(tool).toBe("calibrate");
    expect(draft.pointA).toEqual(a);
    expect(draft.pointB).not.toBeNull();
    await draw({ tool: "calibrate", actions: actions({ setTwoPointDraft }), drafts: { calibration: { pointA: a, pointB: { x: 5, y: 5 } } } });
    expect(press()[1].pointB).toBeNull();
  });
});
