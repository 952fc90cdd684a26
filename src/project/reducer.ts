// The project reducer: one pure function from the state and an action to the next state. Each
// family of actions has its table of handlers; the domain modules add theirs to FAMILIES. A refused
// or unknown action answers the same state object, which the history records as no change.
import type { ActionType, ProjectAction } from "./actions";
import { storeEnvironment, type ReducerEnvironment } from "./environment";
import { cableCodeHandlers } from "./reducers/cableCodes";
import { commissioningHandlers } from "./reducers/commissioning";
import { connectionHandlers } from "./reducers/connections";
import { deviceHandlers } from "./reducers/devices";
import { governanceHandlers } from "./reducers/governance";
import type { Handler, HandlerTable } from "./reducers/handler";
import { interfaceHandlers } from "./reducers/interface";
import { kitHandlers } from "./reducers/kits";
import { layoutHandlers } from "./reducers/layout";
import { networkHandlers } from "./reducers/network";
import { productHandlers } from "./reducers/products";
import { rackHandlers } from "./reducers/racks";
import { removeWhere, withFields } from "../utils/records";
import { settingsHandlers } from "./reducers/settings";
import { pruneDetachedCables } from "../utils/detachedCables";
import { loadProjectState, type ProjectState } from "./state";

const projectHandlers: HandlerTable = {
  LOAD_PROJECT: (_state, { data }, env) => loadProjectState(data, env.normalizeOptions()),
  APPLY_AGENT_BATCH: (state, action, env) => env.reduceAgentBatch(state, action),
};

const FAMILIES: readonly HandlerTable[] = [
  deviceHandlers,
  productHandlers,
  kitHandlers,
  rackHandlers,
  layoutHandlers,
  connectionHandlers,
  settingsHandlers,
  cableCodeHandlers,
  commissioningHandlers,
  networkHandlers,
  governanceHandlers,
  interfaceHandlers,
  projectHandlers,
];

const HANDLERS: HandlerTable = Object.assign({}, ...FAMILIES) as HandlerTable;

/** The action types this reducer handles (the rest are refused until their module joins). */
export function handledActionTypes(): ActionType[] {
  return Object.keys(HANDLERS) as ActionType[];
}

/** Network records of devices that are gone, and remembered cables whose port is taken again. */
function postProcess(before: ProjectState, after: ProjectState): ProjectState {
  let next = after;
  if (after.devices.length < before.devices.length) {
    const present = new Set(after.devices.map((device) => device.id));
    const gone = (record: { deviceId?: unknown }) => typeof record.deviceId === "string" && !present.has(record.deviceId);
    next = withFields(next, {
      networkInterfaces: removeWhere(next.networkInterfaces, gone),
      switchPorts: removeWhere(next.switchPorts, gone),
    });
  }
  if (after.connections !== before.connections) next = withFields(next, { detachedCables: pruneDetachedCables(next.detachedCables, next.connections) });
  return next;
}

export function projectReducer(state: ProjectState, action: ProjectAction, env: ReducerEnvironment = storeEnvironment): ProjectState {
  if (action.type === "LOAD_PROJECT") return HANDLERS.LOAD_PROJECT!(state, action, env);
  const handler = Object.hasOwn(HANDLERS, action.type) ? (HANDLERS[action.type] as Handler<ActionType> | undefined) : undefined;
  if (!handler) return state;
  const next = handler(state, action, env);
  return next === state ? state : postProcess(state, next);
}
