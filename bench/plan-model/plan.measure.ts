// Times of the floor-plan model on generated projects (./generate.ts), each against the plain work
// it stands on, measured in the same run (medians of alternating rounds). Ratios compare the
// process's CPU time, which other work on a busy machine disturbs far less than the wall clock;
// both are printed. The goals are printed as RESULT lines at the end (see ./run).
import { appendFileSync } from "node:fs";
import { afterAll, expect, it } from "vitest";
import { createCadController, type CadController } from "../../src/planModel/controller";
import { createPlanItemCache, itemBounds, itemKeyPoints } from "../../src/planModel/items";
import { jointBounds } from "../../src/planModel/geometry";
import { DEFAULT_CAD_SETTINGS } from "../../src/planModel/settings";
import { createProjectApi } from "../../src/project/api";
import { createProjectStore } from "../../src/project/store";
import type { CadTransactionPayload } from "../../src/stores/cadTransaction";
import { CAD_STORE_KINDS } from "../../src/stores/cadTransaction";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { dimensionStore, getDimensions } from "../../src/stores/dimensionStore";
import { getDrawings } from "../../src/stores/drawingsStore";
import { cableRouteStore, getCableRoutes, getJunctions, getLayoutFloors, getLayoutZones, junctionStore, layoutFloorStore, layoutZoneStore } from "../../src/stores/layoutStores";
import { beginProjectHydration } from "../../src/stores/projectHydration";
import { getRacks, rackStore } from "../../src/stores/rackStore";
import { createLengthIndex } from "../../src/utils/deviceLayoutCable";
import { cadScene, estimateScene } from "./generate";

const results: string[] = [];
const round = (ms: number) => Math.round(ms * 100) / 100;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

interface Timing {
  wall: number;
  cpu: number;
}

function time(run: () => void): Timing {
  const cpu = process.cpuUsage();
  const start = performance.now();
  run();
  const used = process.cpuUsage(cpu);
  return { wall: performance.now() - start, cpu: (used.user + used.system) / 1000 };
}

const medianOf = (timings: Timing[], key: keyof Timing, per = 1) => median(timings.map((timing) => timing[key] / per));

function ratioResult(what: string, measured: Timing[], baseline: Timing[], goal: number, per = 1): void {
  const ratio = medianOf(measured, "cpu", per) / medianOf(baseline, "cpu", per);
  console.log(
    `${what}: cpu ${round(medianOf(measured, "cpu", per))} ms against ${round(medianOf(baseline, "cpu", per))} ms (${ratio.toFixed(2)}×); ` +
      `wall ${round(medianOf(measured, "wall", per))} ms against ${round(medianOf(baseline, "wall", per))} ms`,
  );
  results.push(`RESULT ${what} ${ratio.toFixed(2)}x <=${goal}x ${ratio <= goal ? "met" : "short"}`);
}

it("estimates every cable with shared routes and junctions at the cost of none", () => {
  const scene = estimateScene();
  const all = { devices: scene.devices, drawings: scene.drawings, routes: scene.routes, floors: scene.floors, junctions: scene.junctions };
  const bare = { ...all, routes: [], junctions: [] };
  const run = (snapshot: typeof all) => {
    const index = createLengthIndex(snapshot);
    let known = 0;
    for (const connection of scene.connections) if (index.estimate(connection).estimatedLengthMeters !== null) known += 1;
    return known;
  };
  expect(run(all)).toBeGreaterThan(run(bare));
  const measured: Timing[] = [];
  const baseline: Timing[] = [];
  // The first rounds warm the compiler up (slow to come on a busy machine): only the last count.
  for (let i = 0; i < 12; i += 1) {
    const a = time(() => run(all));
    const b = time(() => run(bare));
    if (i < 4) continue;
    measured.push(a);
    baseline.push(b);
  }
  ratioResult("estimates-20000-cables-500-routes-500-junctions", measured, baseline, 2);
});

/** The CAD scene open in the real stores and history, and a controller made as the page makes it. */
function openCadScene() {
  const bundle = cadScene();
  beginProjectHydration("bench-plan");
  hydrateCatalogStores(bundle);
  const store = createProjectStore({ initialProject: bundle });
  const project = createProjectApi(store);
  let selection: string[] = [];
  let captured: CadTransactionPayload[] = [];
  const cache = createPlanItemCache();
  const api = {
    select: project.select,
    applyCadTransaction(payload: CadTransactionPayload) {
      captured.push(payload);
      return project.applyCadTransaction(payload);
    },
  };
  const controller = (): CadController => {
    const state = store.getState();
    return createCadController({
      records: {
        drawing: getDrawings()[0]!,
        devices: state.devices,
        racks: getRacks(),
        zones: getLayoutZones(),
        floors: getLayoutFloors(),
        routes: getCableRoutes(),
        junctions: getJunctions(),
        dimensions: getDimensions(),
      },
      cache,
      selection,
      setSelection: (keys) => {
        selection = keys;
      },
      selectedDeviceId: state.selection?.kind === "device" ? state.selection.id : null,
      settings: { ...DEFAULT_CAD_SETTINGS },
      setSettings: () => {},
      viewScale: 0.05,
      clipboard: null,
      setClipboard: () => {},
      api,
    });
  };
  const stores = { rack: rackStore, zone: layoutZoneStore, floor: layoutFloorStore, route: cableRouteStore, junction: junctionStore, dimension: dimensionStore } as const;
  /** The same geometry written straight: one `applyChanges` per store, one device dispatch. */
  const writeDirectly = (payload: CadTransactionPayload, gestureId: string | null) => {
    for (const kind of CAD_STORE_KINDS) {
      const changes = payload.storesAfter[kind];
      if (changes.upserts.length > 0 || changes.deletes.length > 0) (stores[kind].applyChanges as (c: typeof changes) => void)(changes);
    }
    store.dispatch({ type: "APPLY_CAD_TRANSACTION", ...payload, gestureId });
  };
  return {
    store,
    project,
    controller,
    writeDirectly,
    take() {
      const list = captured;
      captured = [];
      return list;
    },
  };
}

it("selects all and rotates 10,000 plan items at the cost of writing the same geometry", () => {
  const scene = openCadScene();
  expect(scene.controller().items).toHaveLength(10_000);
  const measured: Timing[] = [];
  const baseline: Timing[] = [];
  for (let i = 0; i < 10; i += 1) {
    const before = scene.store.getState();
    scene.controller().clear();
    // The page made its controller when the project last changed; select all starts from there.
    scene.controller();
    const a = time(() => {
      scene.controller().selectAll();
      scene.controller().run("rotate", 90);
    });
    const [payload] = scene.take();
    expect(payload!.deviceUpdates).toHaveLength(5000);
    scene.project.undo();
    if (i === 0) expect(scene.store.getState().devices).toEqual(before.devices);
    const b = time(() => scene.writeDirectly(payload!, null));
    scene.project.undo();
    // The first rounds warm the compiler up.
    if (i < 3) continue;
    measured.push(a);
    baseline.push(b);
  }
  ratioResult("select-all-rotate-10000-items", measured, baseline, 1.5);
});

it("moves a drag of 1,000 items with every snap, the controller rebuilt, at the cost of writing the move", () => {
  const scene = openCadScene();
  const first = scene.controller();
  const keys = [...first.items.filter((item) => item.kind === "device").slice(0, 700), ...first.items.filter((item) => item.kind === "zone").slice(0, 300)].map((item) => item.key);
  first.selectKey(null);
  let controller = scene.controller();
  for (const key of keys) {
    controller.selectKey(key, true);
    controller = scene.controller();
  }
  // The device of the view's selection is the last device key: the selection holds all 1,000.
  controller = scene.controller();
  expect(controller.selection).toHaveLength(1000);
  const group = controller.selectedItems.map((item) => ({ key: item.key, start: item.geometry }));
  const start = jointBounds(controller.selectedItems.map(itemBounds))!;
  const moves = 30;
  const measured: Timing[] = [];
  const baseline: Timing[] = [];
  for (let round = 0; round < 5; round += 1) {
    const snapper = controller.moveSnapper(keys);
    const warm = round < 2;
    for (let i = 1; i <= moves; i += 1) {
      const move = time(() => {
        const snapped = snapper.snap(start, i * 7.3, i * 3.1);
        controller.moveFrom(group, snapped.dx, snapped.dy, `drag-a${round}`);
        controller = scene.controller();
      });
      if (!warm) measured.push(move);
    }
    const payloads = scene.take();
    expect(payloads).toHaveLength(moves);
    scene.project.undo();
    for (const payload of payloads) {
      const write = time(() => scene.writeDirectly(payload, `drag-b${round}`));
      if (!warm) baseline.push(write);
    }
    scene.project.undo();
    controller = scene.controller();
  }
  ratioResult("drag-move-1000-items-snapped", measured, baseline, 2);
  const cpu = medianOf(measured, "cpu");
  console.log(`one move: cpu ${round(cpu)} ms, wall ${round(medianOf(measured, "wall"))} ms`);
  results.push(`RESULT drag-move-1000-items-snapped-cpu-time ${round(cpu)}ms <=16ms ${cpu <= 16 ? "met" : "short"}`);
});

it("snaps a single point with intersections at the cost of a nearest key point scan", () => {
  const scene = openCadScene();
  const controller = scene.controller();
  const items = controller.items;
  expect(controller.settings.snapIntersections).toBe(true);
  let seed = 3;
  const points = Array.from({ length: 200 }, () => {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    const x = (seed / 0x1_0000_0000) * 19_000;
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    return { x, y: (seed / 0x1_0000_0000) * 19_000 };
  });
  const nearest = (point: { x: number; y: number }) => {
    let best = Infinity;
    for (const item of items) {
      for (const key of itemKeyPoints(item)) {
        const dx = key.x - point.x;
        const dy = key.y - point.y;
        const square = dx * dx + dy * dy;
        if (square < best) best = square;
      }
    }
    return best;
  };
  let snapped = 0;
  for (const point of points) if (controller.snapPoint(point).guides.some((guide) => guide.source === "intersection")) snapped += 1;
  console.log(`${snapped} of ${points.length} points snapped to an intersection (tolerance ${controller.tolerance} units)`);
  const measured: Timing[] = [];
  const baseline: Timing[] = [];
  for (let i = 0; i < 5; i += 1) {
    const a = time(() => points.forEach((point) => controller.snapPoint(point)));
    const b = time(() => points.forEach(nearest));
    if (i < 2) continue;
    measured.push(a);
    baseline.push(b);
  }
  ratioResult("single-point-snap-intersections", measured, baseline, 4, points.length);
});

afterAll(() => {
  const file = process.env.ZUNTA_BENCH_RESULTS;
  if (file) appendFileSync(file, results.join("\n") + "\n");
  else console.log(results.join("\n"));
});
