// Edits through the whole dispatch pipeline (rights, audit context, history with its audit diff)
// on a large project, beside the cheapest immutable step there is: a plain spread of the state.
// Before the timed runs, one measured run of 1,000 edits prints the time per action and the heap
// the undo history keeps. Then the actions that code many cables at once: regenerating every code
// and adding the most spare cables one action allows.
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
// Every edit comes after the merge window: each is its own undo step, the most the history can hold.
const STEP_MS = 1_000;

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

/** A mix of the everyday edits: moves, renames, styles, cable fields and routes. */
function edits(count: number): ProjectAction[] {
  const random = seeded(7);
  const deviceId = () => bundle.devices[Math.floor(random() * bundle.devices.length)]!.id;
  const cableId = () => bundle.connections[Math.floor(random() * bundle.connections.length)]!.id;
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

function newStore(): ProjectStore {
  let clock = Date.parse("2025-03-01T10:00:00.000Z");
  const environment = { ...storeHistoryEnvironment, now: () => (clock += STEP_MS) };
  return createProjectStore({ initialProject: bundle, environment, actor: () => ({ kind: "user", id: "u-bench", name: "Bench" }) });
}

const collect = (globalThis as { gc?: () => void }).gc ?? (() => {});
const MiB = (bytes: number) => (bytes / 1_048_576).toFixed(1);

function heapAfter(run: () => unknown): { ms: number; bytes: number; kept: unknown } {
  collect();
  const before = process.memoryUsage().heapUsed;
  const start = performance.now();
  const kept = run();
  const ms = performance.now() - start;
  collect();
  return { ms, bytes: process.memoryUsage().heapUsed - before, kept };
}

const actions = edits(EDITS);
const store = newStore();
const state: ProjectState = store.getState();

const pipeline = heapAfter(() => {
  for (const action of actions) store.dispatch(action);
  return store;
});
const spreads = heapAfter(() => actions.map(() => ({ ...state })));
const { history } = store.getSnapshot();

console.log(
  [
    `project: ${SIZE.devices} devices, ${SIZE.connections} cables; ${EDITS} edits, ${history.past.length} undo steps, ${history.present.auditEvents.length - state.auditEvents.length} audit events`,
    `dispatch pipeline: ${(pipeline.ms / EDITS).toFixed(3)} ms per action, undo history holds ${MiB(pipeline.bytes)} MiB (${(pipeline.bytes / EDITS / 1024).toFixed(1)} KiB per step)`,
    `plain object spread of the state: ${((spreads.ms / EDITS) * 1000).toFixed(3)} µs per spread, ${EDITS} spreads hold ${MiB(spreads.bytes)} MiB`,
    typeof (globalThis as { gc?: unknown }).gc === "function" ? "" : "(no --expose-gc: memory figures include uncollected garbage)",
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
