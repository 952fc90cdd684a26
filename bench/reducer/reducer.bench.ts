// Edits through the whole dispatch pipeline (rights, audit context, history with its audit diff)
// on a large project, beside the cheapest immutable step there is: a plain spread of the state.
// Before the timed runs, measured runs print what the undo history keeps per step (from the heap,
// between forced collections), the time of a dispatch, an undo and a redo, and the heap a long
// session adds; the run script repeats their RESULT lines last. Then the actions that code many
// cables at once: regenerating every code and adding the most spare cables one action allows.
import { bench, describe } from "vitest";
import { liveRackUnits } from "../../src/library/deviceLibrary";
import { splitProjectBundle } from "../../src/model/bundle";
import { normalizeProjectBundle } from "../../src/model/normalize";
import type { ProjectAction } from "../../src/project/actions";
import { storeHistoryEnvironment } from "../../src/project/history";
import { projectReducer } from "../../src/project/reducer";
import { MAX_SPARE_CABLES } from "../../src/project/reducers/connections";
import type { ProjectState } from "../../src/project/state";
import { createProjectStore, type ProjectStore } from "../../src/project/store";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { beginProjectHydration } from "../../src/stores/projectHydration";
import { planCodeRegeneration } from "../../src/utils/cableCodeTemplates";
import { generateProject } from "../model/generate";

const SIZE = { devices: 5_000, connections: 20_000 };
const EDITS = 1_000;
const MOVE_STEPS = 200;
const MOVED_PER_STEP = 50;
const SESSION_EDITS = 10_000;
// Every edit comes after the merge window: each is its own undo step, the most the history can hold.
const STEP_MS = 1_000;

const GOALS = { bytesPerStep: 8 * 1024, dispatchMs: 5, undoMs: 5, sessionMB: 100 };

const bundle = normalizeProjectBundle(generateProject(SIZE), { liveRackUnits });
beginProjectHydration("bench-reducer");
hydrateCatalogStores(splitProjectBundle(bundle).catalogs);

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 0x1_0000_0000;
  };
}

function picker(seed: number) {
  const random = seeded(seed);
  return {
    random,
    deviceId: () => bundle.devices[Math.floor(random() * bundle.devices.length)]!.id,
    cableId: () => bundle.connections[Math.floor(random() * bundle.connections.length)]!.id,
  };
}

/** A mix of the everyday edits: moves, renames, styles, cable fields and routes. */
function edits(count: number, seed = 7): ProjectAction[] {
  const { deviceId, cableId } = picker(seed);
  return Array.from({ length: count }, (_, i): ProjectAction => {
    switch (i % 5) {
      case 0:
        return { type: "MOVE_DEVICE", id: deviceId(), x: i, y: i };
      case 1:
        return { type: "SET_CONNECTION_FIELDS", id: cableId(), patch: { notes: `n${i}` } };
      case 2:
        return { type: "RENAME_DEVICE", id: deviceId(), label: `Dispositivo ${i}` };
      case 3:
        return { type: "SET_DEVICE_STYLE", id: deviceId(), patch: { customColor: `#${(i % 4096).toString(16).padStart(6, "0")}` } };
      default:
        return { type: "SET_MANUAL_POINTS", id: cableId(), points: [{ x: i, y: 0 }, { x: i, y: 10 }] };
    }
  });
}

/** Edits that each change one field of one record. */
function oneFieldEdits(count: number): ProjectAction[] {
  const { deviceId, cableId } = picker(11);
  return Array.from({ length: count }, (_, i): ProjectAction => {
    switch (i % 4) {
      case 0:
        return { type: "RENAME_DEVICE", id: deviceId(), label: `Dispositivo ${i}` };
      case 1:
        return { type: "SET_CONNECTION_FIELDS", id: cableId(), patch: { notes: `n${i}` } };
      case 2:
        return { type: "SET_DEVICE_STYLE", id: deviceId(), patch: { customColor: `#${(i % 4096).toString(16).padStart(6, "0")}` } };
      default:
        return { type: "SET_CONNECTION_CODE", id: cableId(), code: `K-${i}` };
    }
  });
}

/** Each step moves 50 devices at once (a dragged selection). */
function moveSteps(count: number): ProjectAction[] {
  const { deviceId } = picker(13);
  return Array.from({ length: count }, (_, i): ProjectAction => ({
    type: "UPDATE_DEVICE_POSITIONS_BATCH",
    moves: Array.from({ length: MOVED_PER_STEP }, () => ({ deviceId: deviceId(), x: i, y: i })),
  }));
}

function newStore(): ProjectStore {
  let clock = Date.parse("2025-03-01T10:00:00.000Z");
  const environment = { ...storeHistoryEnvironment, now: () => (clock += STEP_MS) };
  return createProjectStore({ initialProject: bundle, environment, actor: () => ({ kind: "user", id: "u-bench", name: "Bench" }) });
}

const hasGc = typeof (globalThis as { gc?: unknown }).gc === "function";
const collect = (globalThis as { gc?: () => void }).gc ?? (() => {});
const MB = (bytes: number) => bytes / 1_000_000;
const heapUsed = () => {
  collect();
  collect();
  return process.memoryUsage().heapUsed;
};

function timed(store: ProjectStore, actions: readonly ProjectAction[]): number[] {
  return actions.map((action) => {
    const start = performance.now();
    store.dispatch(action);
    return performance.now() - start;
  });
}

const mean = (values: readonly number[]) => values.reduce((sum, value) => sum + value, 0) / Math.max(1, values.length);
const p99 = (values: readonly number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.99)] ?? 0;

/**
 * The heap the undo history of these steps keeps: with the store alive, then with only its
 * present kept, both after forced collections. Answers the store's timings too.
 */
function historyRun(actions: readonly ProjectAction[]) {
  let store: ProjectStore | null = newStore();
  const dispatch = timed(store, actions);
  const steps = store.getSnapshot().history.past.length;
  const withHistory = heapUsed();
  const present: ProjectState = store.getState();
  store = null;
  const withoutHistory = heapUsed();
  void present.devices;
  return { steps, dispatch, bytesPerStep: (withHistory - withoutHistory) / steps };
}

const oneField = historyRun(oneFieldEdits(EDITS));
const moves = historyRun(moveSteps(MOVE_STEPS));

// Undo every step of a one-field history, then redo them all.
const undoStore = newStore();
timed(undoStore, oneFieldEdits(EDITS));
const undos = timed(undoStore, Array.from({ length: EDITS }, () => ({ type: "UNDO" }) as const));
const redos = timed(undoStore, Array.from({ length: EDITS }, () => ({ type: "REDO" }) as const));

// A working day on the large project: the heap the page holds more at its end.
const sessionBefore = heapUsed();
const sessionStore = newStore();
const session = timed(sessionStore, edits(SESSION_EDITS, 17));
const sessionGrowth = heapUsed() - sessionBefore;
const sessionHistory = sessionStore.getSnapshot().history;

// The baseline: the cheapest immutable step there is, a spread of the whole state.
const actions = edits(EDITS);
const state: ProjectState = newStore().getState();
const spreadBefore = heapUsed();
const spreadStart = performance.now();
const spreads = Array.from({ length: SESSION_EDITS }, () => ({ ...state }));
const spreadMs = performance.now() - spreadStart;
const spreadBytes = heapUsed() - spreadBefore;
void spreads.length;

const result = (what: string, measured: number, goal: number, unit: string, digits: number) =>
  `RESULT ${what} ${measured.toFixed(digits)}${unit} ${goal}${unit} ${measured <= goal ? "met" : "short"}`;

console.log(
  [
    `project: ${SIZE.devices} devices, ${SIZE.connections} cables`,
    `one-field edits: ${oneField.steps} undo steps, history ${(oneField.bytesPerStep / 1024).toFixed(2)} KiB per step, dispatch ${mean(oneField.dispatch).toFixed(3)} ms per action (p99 ${p99(oneField.dispatch).toFixed(3)} ms)`,
    `${MOVED_PER_STEP}-device moves: ${moves.steps} undo steps, history ${(moves.bytesPerStep / 1024).toFixed(2)} KiB per step, dispatch ${mean(moves.dispatch).toFixed(3)} ms per action`,
    `undo ${mean(undos).toFixed(3)} ms per step (p99 ${p99(undos).toFixed(3)} ms), redo ${mean(redos).toFixed(3)} ms per step (p99 ${p99(redos).toFixed(3)} ms)`,
    `session of ${SESSION_EDITS} everyday edits: ${sessionHistory.past.length} undo steps, ${sessionHistory.present.auditEvents.length - state.auditEvents.length} audit events, heap +${MB(sessionGrowth).toFixed(1)} MB, dispatch ${mean(session).toFixed(3)} ms per action (p99 ${p99(session).toFixed(3)} ms)`,
    `baseline, plain object spread of the state: ${((spreadMs / SESSION_EDITS) * 1000).toFixed(3)} µs and ${(spreadBytes / SESSION_EDITS / 1024).toFixed(2)} KiB per spread`,
    hasGc ? "" : "(no --expose-gc: memory figures include uncollected garbage)",
    result("history_bytes_per_one_field_step", oneField.bytesPerStep, GOALS.bytesPerStep, "B", 0),
    result("dispatch_ms_per_action", Math.max(mean(oneField.dispatch), mean(session)), GOALS.dispatchMs, "ms", 3),
    result("undo_ms_per_step", mean(undos), GOALS.undoMs, "ms", 3),
    result("redo_ms_per_step", mean(redos), GOALS.undoMs, "ms", 3),
    result("session_heap_growth_10000_edits", MB(sessionGrowth), GOALS.sessionMB, "MB", 1),
  ]
    .filter(Boolean)
    .join("\n"),
);

const settings = { time: 2_000, warmupTime: 300 };

describe("one edit", () => {
  let benchStore = newStore();
  let next = 0;
  bench(
    "dispatch pipeline",
    () => {
      benchStore.dispatch(actions[next % EDITS]!);
      next += 1;
      // Start again before the history gets longer than the measured run's.
      if (next % EDITS === 0) benchStore = newStore();
    },
    settings,
  );
  bench(
    "plain object spread of the state",
    () => {
      void { ...state };
    },
    settings,
  );
});

describe(`codes of all ${SIZE.connections} cables`, () => {
  // Each run takes a good part of a second: a few samples suffice.
  const heavy = { ...settings, iterations: 5 };
  const zone = bundle.zones[0]!;
  const lookups = { connections: state.connections, devices: state.devices, zonesCatalog: bundle.zones, floorsCatalog: bundle.floors, cableTypes: bundle.physicalCableTypes };
  bench(
    "regenerate classic codes by zone",
    () => {
      projectReducer(state, { type: "SET_CABLE_NUMBERING_MODE", mode: "zone", regenerateExisting: true });
    },
    heavy,
  );
  bench(
    "regenerate classic codes in triciclo blocks",
    () => {
      projectReducer(state, { type: "SET_CABLE_NUMBERING_MODE", mode: "triciclo", regenerateExisting: true });
    },
    heavy,
  );
  bench(
    "plan template codes",
    () => {
      planCodeRegeneration({ ...lookups, settings: { cableCodeTemplate: { tokens: ["SRC_ZONE", "TYPE", "N"], separator: "-", pad: 2 } } });
    },
    heavy,
  );
  bench(
    `add ${MAX_SPARE_CABLES} spare cables`,
    () => {
      const action = { type: "ADD_SPARE_CONNECTION", fromZone: zone.name, toZone: zone.name, fromZoneId: zone.id, toZoneId: zone.id, signalType: "lan", quantity: MAX_SPARE_CABLES } as const;
      projectReducer(state, action);
    },
    heavy,
  );
});
