// Test harness of the floor-plan model: a small project in the real stores and the real history
// (a clock the test moves), two drawings (d1 calibrated at 2 mm per unit, d2 not), traced floors
// on both, a rack on d1 holding one device here and one still on d2, a zone, a route, a junction
// and a dimension.
import { createDrawingRecord } from "../drawing/drawingRecord";
import type { Drawing, VectorEntity } from "../drawing/types";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import type { Connection, Device } from "../model/records";
import { createProjectApi } from "../project/api";
import { storeHistoryEnvironment, type HistoryEnvironment } from "../project/history";
import { createProjectStore } from "../project/store";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { getDrawings } from "../stores/drawingsStore";
import { beginProjectHydration } from "../stores/projectHydration";
import { getDimensions } from "../stores/dimensionStore";
import { getCableRoutes, getJunctions, getLayoutFloors, getLayoutZones } from "../stores/layoutStores";
import { getRacks } from "../stores/rackStore";
import type { LayoutApi } from "./api";
import type { CadClipboard } from "./commands";
import { createCadController, type CadController } from "./controller";
import { DEFAULT_CAD_SETTINGS, type CadSettings } from "./settings";

export function planDevice(id: string, fields: Partial<Device> = {}): Device {
  return { id, typeId: "ptz-camera", label: id, x: 0, y: 0, zone: "Sala", zoneId: null, extraZones: [], extraRotations: {}, extraPositions: {}, ...fields };
}

export function planCable(id: string, from: string, to: string, fields: Partial<Connection> = {}): Connection {
  return { id, fromDeviceId: from, fromPortId: "lan", toDeviceId: to, toPortId: "lan", type: "lan", code: id.toUpperCase(), layoutRoute: null, ...fields };
}

const square = (x: number, y: number, size: number) => [
  { x, y },
  { x: x + size, y },
  { x: x + size, y: y + size },
  { x, y: y + size },
];

export function planDrawing(id: string, fields: Partial<Drawing> = {}, entities: VectorEntity[] = []): Drawing {
  return { ...createDrawingRecord({ sourceType: "dxf", width: 1000, height: 500, name: id, vectorEntities: entities }), id, ...fields };
}

/** Calibrated at 2 mm per drawing unit: 100 units measured as 200 mm. */
export const CALIBRATED: Partial<Drawing> = {
  units: "mm",
  scale: 2,
  calibration: { pointA: { x: 0, y: 0 }, pointB: { x: 100, y: 0 }, realDistance: 200, unit: "mm" },
  crop: { minX: 10, minY: 20, maxX: 900, maxY: 480 },
};

export function planBundle(): ProjectBundle {
  return {
    ...emptyProjectBundle(),
    devices: [
      planDevice("cam", { layoutDrawingId: "d1", layoutX: 100, layoutY: 100, layoutFloorId: "fl-a", customPhysicalWidthMm: 300, customPhysicalHeightMm: 200 }),
      planDevice("cam2", { layoutDrawingId: "d1", layoutX: 300, layoutY: 100, layoutFloorId: "fl-a", zone: "Ufficio" }),
      planDevice("sw", { typeId: "switch-24p", rackId: "rack-1", layoutDrawingId: "d1", layoutX: 600, layoutY: 200, layoutFloorId: "fl-b" }),
      planDevice("sw2", { typeId: "switch-24p", rackId: "rack-1", layoutDrawingId: "d2", layoutX: 50, layoutY: 50, layoutFloorId: "fl-c" }),
      planDevice("free"),
    ],
    connections: [planCable("c1", "cam", "cam2", { layoutRoute: [{ x: 0, y: 0 }, { x: 200, y: 300 }, { x: 9, y: 9 }] })],
    racks: [{ id: "rack-1", name: "Rack A", totalU: 42, layoutDrawingId: "d1", layoutX: 600, layoutY: 200 }],
    drawings: [planDrawing("d1", CALIBRATED), planDrawing("d2")],
    deviceLayoutFloors: [
      { id: "fl-a", drawingId: "d1", name: "Piano A", color: "#facc15", points: square(0, 0, 400), floorRefId: null, elevationM: 0 },
      { id: "fl-b", drawingId: "d1", name: "Piano B", color: "#38bdf8", points: square(500, 0, 400), floorRefId: null, elevationM: 3 },
      { id: "fl-c", drawingId: "d2", name: "Piano C", color: "#facc15", points: square(0, 0, 1000), floorRefId: null, elevationM: 6 },
    ],
    deviceLayoutZones: [{ id: "lz-1", drawingId: "d1", name: "Sala", color: "#38bdf8", points: square(20, 20, 100), zone: "Sala", floorId: "fl-a" }],
    deviceLayoutRoutes: [{ id: "route-1", drawingId: "d1", name: "Dorsale", points: [{ x: 10, y: 300 }, { x: 390, y: 300 }], fromZone: "Sala", toZone: "Ufficio", signalTypes: [] }],
    deviceLayoutJunctions: [{ id: "j-1", name: "Cavedio", color: "#f97316", points: [{ floorId: "fl-a", x: 350, y: 350 }, { floorId: "fl-c", x: 10, y: 10 }] }],
    deviceLayoutDimensions: [{ id: "dim-1", drawingId: "d1", kind: "horizontal", a: { x: 0, y: 450 }, b: { x: 100, y: 450 }, offset: 10, unit: "mm", precision: 0, text: null }],
  };
}

/** Opens the bundle in the real stores and a project store of its own; the clock starts far from any merge. */
export function openPlan(bundle: ProjectBundle = planBundle(), options: { canEdit?: boolean } = {}) {
  let clock = 1_000_000;
  const environment: HistoryEnvironment = { ...storeHistoryEnvironment, now: () => clock };
  beginProjectHydration("plan-test");
  hydrateCatalogStores(bundle);
  const store = createProjectStore({ initialProject: bundle, environment, canEdit: options.canEdit ?? true });
  const project = createProjectApi(store, { environment });
  const api: LayoutApi = {
    ...project,
    get devices() {
      return store.getState().devices;
    },
    get connections() {
      return store.getState().connections;
    },
  };
  return {
    store,
    project,
    api,
    device: (id: string) => store.getState().devices.find((device) => device.id === id)!,
    drawing: (id: string) => getDrawings().find((drawing) => drawing.id === id)!,
    /** Moves the clock on (a gap of 600 ms or more ends a merge). */
    tick(ms = 1000) {
      clock += ms;
    },
    undoSteps: () => store.getSnapshot().history.past.length,
  };
}

/** A view over the plan: selection, settings and clipboard live here, and every read makes a new controller, as the page does. */
export function planView(plan: ReturnType<typeof openPlan>, drawingId = "d1", shared: { clipboard: CadClipboard | null } = { clipboard: null }) {
  let selection: string[] = [];
  let settings: CadSettings = { ...DEFAULT_CAD_SETTINGS };
  const controller = (): CadController => {
    const state = plan.store.getState();
    return createCadController({
      records: {
        drawing: plan.drawing(drawingId),
        devices: state.devices,
        racks: getRacks(),
        zones: getLayoutZones(),
        floors: getLayoutFloors(),
        routes: getCableRoutes(),
        junctions: getJunctions(),
        dimensions: getDimensions(),
      },
      selection,
      setSelection: (keys) => {
        selection = keys;
      },
      selectedDeviceId: state.selection?.kind === "device" ? state.selection.id : null,
      settings,
      setSettings: (next) => {
        settings = next;
      },
      viewScale: 1,
      clipboard: shared.clipboard,
      setClipboard: (clipboard) => {
        shared.clipboard = clipboard;
      },
      api: plan.project,
    });
  };
  return {
    get cad() {
      return controller();
    },
    shared,
    settings: () => settings,
    select(...keys: string[]) {
      controller().selectKey(null);
      for (const key of keys) controller().selectKey(key, true);
    },
  };
}
