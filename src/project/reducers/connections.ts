// Cables: adding (one, a zone's wiring copy, spares), branch ends, re-patching and re-attaching,
// removal with the detached-cable memory, fields, routes, and cable segments.
import { newId } from "../../model/ids";
import { isList } from "../../model/lists";
import { isRecord, type BranchEndpoint, type CableSegment, type Connection } from "../../model/records";
import {
  addSegment,
  clearFieldsFromPoint,
  deleteSegment,
  editBranchSegments,
  editMainRunSegments,
  normalizeSegments,
  setFieldsFromPoint,
  updateSegment,
  type SegmentEdit,
} from "../../utils/cableSegments";
import type { NewCableNumbering } from "../../utils/cableCodes";
import { reattachCable, rememberDetachedCable } from "../../utils/detachedCables";
import { portKey, usedPortKeys } from "../../utils/endpoints";
import { repatchVerdict } from "../../utils/verifiedOperations";
import type { CableDraft } from "../actions";
import type { NewCableEnds, ReducerEnvironment } from "../environment";
import type { ProjectState } from "../state";
import type { HandlerTable } from "./handler";
import { mapList, patched, removeWhere, updateById, withField, withFields, without } from "../../utils/records";

export const MAX_SPARE_CABLES = 500;

/** The quantity as a whole number, 1 when it is 0 or not a number, at most 500. */
export function spareCount(quantity: unknown): number {
  const count = Math.floor(Number(quantity));
  if (!Number.isFinite(count) || count === 0) return 1;
  return Math.min(MAX_SPARE_CABLES, Math.max(1, count));
}

const hasText = (value: unknown): value is string => typeof value === "string" && value !== "";

type CableFields = Pick<Connection, "fromDeviceId" | "fromPortId" | "toDeviceId" | "toPortId" | "type" | "code"> & Partial<Connection>;

function newCable({ id, ...fields }: CableFields): Connection {
  return { id: id ?? newId("connection"), ...fields, manualPoints: null, layoutRoute: null, locked: false };
}

/**
 * The codes of the cables one action makes, in order: a given code is kept, the others are
 * numbered after the project's cables and those made before; one numbering serves the batch.
 */
function actionCodes(state: ProjectState, env: ReducerEnvironment): (given: unknown, ends: NewCableEnds) => string {
  let numbering: NewCableNumbering | null = null;
  const givenBefore: { code: string }[] = [];
  return (given, ends) => {
    if (typeof given === "string") {
      if (numbering) numbering.add(given);
      else givenBefore.push({ code: given });
      return given;
    }
    numbering ??= env.cableNumbering(state, [...state.connections, ...givenBefore]);
    const code = numbering.next(ends);
    numbering.add(code);
    return code;
  };
}

function selectConnection(state: ProjectState, connections: readonly Connection[], id: string): ProjectState {
  return { ...state, connections, selection: { kind: "connection", id }, selectedDeviceIds: [] };
}

/** Cables made from drafts, all or none: null when a draft meets a port already used (earlier drafts included). */
function cablesFromDrafts(state: ProjectState, env: ReducerEnvironment, drafts: readonly (CableDraft & { id?: string })[]): Connection[] | null {
  const used = usedPortKeys(state.connections);
  const codeOf = actionCodes(state, env);
  const made: Connection[] = [];
  for (const draft of drafts) {
    if (![draft.fromDeviceId, draft.fromPortId, draft.toDeviceId, draft.toPortId].every(hasText)) return null;
    const from = portKey(draft.fromDeviceId, draft.fromPortId);
    const to = portKey(draft.toDeviceId, draft.toPortId);
    if (from === to || used.has(from) || used.has(to)) return null;
    used.add(from);
    used.add(to);
    const ends: NewCableEnds = { fromDeviceId: draft.fromDeviceId, toDeviceId: draft.toDeviceId, fromZone: draft.fromZone, toZone: draft.toZone, fromZoneId: draft.fromZoneId, toZoneId: draft.toZoneId };
    made.push(
      newCable({
        id: draft.id,
        fromDeviceId: draft.fromDeviceId,
        fromPortId: draft.fromPortId,
        toDeviceId: draft.toDeviceId,
        toPortId: draft.toPortId,
        type: draft.type,
        code: codeOf(draft.code, ends),
        physicalCableTypeId: draft.physicalCableTypeId ?? null,
      }),
    );
  }
  return made;
}

function setConnections(state: ProjectState, connections: readonly Connection[]): ProjectState {
  return withField(state, "connections", connections);
}

function editCable(state: ProjectState, id: string, change: (connection: Connection) => Connection | null): ProjectState {
  return setConnections(state, updateById(state.connections, id, (connection) => change(connection) ?? connection));
}

// A segment edit that leaves the segments as they were is no change (and no undo step).
const unchanged = (before: Connection, after: Connection | null) => after === null || JSON.stringify(before) === JSON.stringify(after);

function mainRun(state: ProjectState, id: string, edit: SegmentEdit): ProjectState {
  return editCable(state, id, (connection) => {
    const next = editMainRunSegments(connection, edit);
    return unchanged(connection, next) ? null : next;
  });
}

function branch(state: ProjectState, id: string, branchId: string, edit: SegmentEdit): ProjectState {
  return editCable(state, id, (connection) => {
    const next = editBranchSegments(connection, branchId, edit);
    return unchanged(connection, next) ? null : next;
  });
}

function withoutSegmentEdit(segmentId: string): SegmentEdit {
  return (_base, segments) => {
    const current = normalizeSegments(segments).segments;
    const known = current.some((segment) => segment.id === segmentId);
    return { ok: known, issues: [], segments: known ? deleteSegment(current, segmentId) : current };
  };
}

function remappedSegments(segments: unknown, oldId: string, newId: string | null): unknown {
  if (!Array.isArray(segments)) return segments;
  const next = mapList(segments as CableSegment[], (segment) =>
    isRecord(segment) && isRecord(segment.overrides) && segment.overrides.physicalCableTypeId === oldId
      ? { ...segment, overrides: { ...segment.overrides, physicalCableTypeId: newId } }
      : segment,
  );
  return next;
}

function remappedCableType(connection: Connection, oldId: string, newId: string | null): Connection {
  let next = connection.physicalCableTypeId === oldId ? { ...connection, physicalCableTypeId: newId } : connection;
  const segments = remappedSegments(connection.segments, oldId, newId);
  if (segments !== connection.segments) next = { ...next, segments: segments as CableSegment[] };
  if (Array.isArray(connection.toEndpoints)) {
    const toEndpoints = mapList(connection.toEndpoints, (end): BranchEndpoint => {
      const branchSegments = isRecord(end) ? remappedSegments(end.segments, oldId, newId) : undefined;
      return isRecord(end) && branchSegments !== end.segments ? { ...end, segments: branchSegments as CableSegment[] } : end;
    });
    if (toEndpoints !== connection.toEndpoints) next = { ...next, toEndpoints: [...toEndpoints] };
  }
  return next;
}

export const connectionHandlers: HandlerTable = {
  ADD_CONNECTION: (state, action, env) => {
    const made = cablesFromDrafts(state, env, [{ ...action, type: action.signalType }]);
    if (!made) return state;
    const cable = made[0]!;
    return selectConnection(state, [...state.connections, cable], cable.id);
  },
  APPLY_ZONE_WIRING_COPY: (state, { connections }, env) => {
    const made = Array.isArray(connections) && connections.length > 0 ? cablesFromDrafts(state, env, connections) : null;
    return made ? setConnections(state, [...state.connections, ...made]) : state;
  },
  ADD_CONNECTION_ENDPOINT: (state, { connectionId, deviceId, portId }) => {
    if (!hasText(deviceId) || !hasText(portId) || usedPortKeys(state.connections).has(portKey(deviceId, portId))) return state;
    return editCable(state, connectionId, (connection) => ({
      ...connection,
      toEndpoints: [...(Array.isArray(connection.toEndpoints) ? connection.toEndpoints : []), { deviceId, portId }],
    }));
  },
  REMOVE_CONNECTION_ENDPOINT: (state, { connectionId, deviceId, portId }) =>
    editCable(state, connectionId, (connection) => {
      if (!Array.isArray(connection.toEndpoints)) return null;
      const toEndpoints = removeWhere(connection.toEndpoints, (end) => isRecord(end) && end.deviceId === deviceId && end.portId === portId);
      return toEndpoints === connection.toEndpoints ? null : { ...connection, toEndpoints: [...toEndpoints] };
    }),
  ADD_SPARE_CONNECTION: (state, action, env) => {
    const count = spareCount(action.quantity);
    const codeOf = actionCodes(state, env);
    const made: Connection[] = [];
    const ends: NewCableEnds = { fromDeviceId: null, toDeviceId: null, fromZone: action.fromZone, toZone: action.toZone, fromZoneId: action.fromZoneId, toZoneId: action.toZoneId, spare: true };
    for (let i = 0; i < count; i += 1) {
      const given = isList(action.codes) ? action.codes[i] : undefined;
      made.push(
        newCable({
          fromZone: action.fromZone,
          toZone: action.toZone,
          fromZoneId: action.fromZoneId ?? null,
          toZoneId: action.toZoneId ?? null,
          fromDeviceId: null,
          fromPortId: null,
          toDeviceId: null,
          toPortId: null,
          type: action.signalType,
          spare: true,
          code: codeOf(given ?? (Array.isArray(action.codes) ? "" : undefined), ends),
          physicalCableTypeId: action.physicalCableTypeId ?? null,
        }),
      );
    }
    return selectConnection(state, [...state.connections, ...made], made[made.length - 1]!.id);
  },
  REPATCH_CONNECTION: (state, action) => {
    const verdict = repatchVerdict(state, action);
    if (!verdict.ok || verdict.noop) return state;
    return editCable(state, action.id, (connection) => {
      const [deviceField, portField] = action.end === "from" ? (["fromDeviceId", "fromPortId"] as const) : (["toDeviceId", "toPortId"] as const);
      const type = action.signalType ?? connection.type;
      if (connection[deviceField] === action.deviceId && connection[portField] === action.portId) return patched(connection, { type });
      return without({ ...connection, [deviceField]: action.deviceId, [portField]: action.portId, type, manualPoints: null, layoutRoute: null }, ["manualPointsByZone"]);
    });
  },
  REATTACH_CONNECTION: (state, { connection }) => {
    if (!isRecord(connection) || !hasText(connection.id)) return state;
    const result = reattachCable(state.connections, state.detachedCables, connection);
    if (!result) return state;
    return { ...selectConnection(state, result.connections, connection.id), detachedCables: result.detached };
  },
  REMOVE_CONNECTION: (state, { id, keep }) => {
    const cable = state.connections.find((connection) => connection.id === id);
    if (!cable) return state;
    const connections = state.connections.filter((connection) => connection !== cable);
    const detachedCables = keep && hasText(keep.deviceId) && hasText(keep.portId) ? rememberDetachedCable(state.detachedCables, keep, cable) : state.detachedCables;
    const selection = state.selection?.kind === "connection" && state.selection.id === id ? null : state.selection;
    return withFields(state, { connections, detachedCables, selection });
  },
  SET_CONNECTION_CODE: (state, { id, code }) => (typeof code === "string" ? editCable(state, id, (connection) => patched(connection, { code })) : state),
  SET_CONNECTION_FIELDS: (state, { id, patch }) => (isRecord(patch) ? editCable(state, id, (connection) => patched(connection, { ...patch, id: connection.id })) : state),
  SET_MANUAL_POINTS: (state, { id, points, zone }) =>
    editCable(state, id, (connection) => {
      if (zone === null || zone === undefined) return patched(connection, { manualPoints: points });
      const routes = isRecord(connection.manualPointsByZone) ? connection.manualPointsByZone : {};
      if (points === null) {
        if (!Object.hasOwn(routes, zone)) return null;
        const next = { ...routes };
        delete next[zone];
        return Object.keys(next).length === 0 ? without(connection, ["manualPointsByZone"]) : { ...connection, manualPointsByZone: next };
      }
      return { ...connection, manualPointsByZone: { ...routes, [zone]: points } };
    }),
  TOGGLE_LOCK: (state, { id }) => editCable(state, id, (connection) => ({ ...connection, locked: connection.locked !== true })),
  RECOMPUTE_ALL: (state) =>
    setConnections(
      state,
      mapList(state.connections, (connection) =>
        connection.locked === true || Array.isArray(connection.manualPoints) || isRecord(connection.manualPointsByZone)
          ? connection
          : { ...connection, manualPoints: null },
      ),
    ),
  REMAP_PHYSICAL_CABLE_TYPE: (state, { oldId, newId: replacement }) =>
    hasText(oldId) && oldId !== replacement ? setConnections(state, mapList(state.connections, (connection) => remappedCableType(connection, oldId, replacement ?? null))) : state,
  ADD_CABLE_SEGMENT: (state, { id, segment }) => mainRun(state, id, (_base, segments) => addSegment(segments, segment)),
  UPDATE_CABLE_SEGMENT: (state, { id, segmentId, patch }) => mainRun(state, id, (_base, segments) => updateSegment(segments, segmentId, patch)),
  REMOVE_CABLE_SEGMENT: (state, { id, segmentId }) => mainRun(state, id, withoutSegmentEdit(segmentId)),
  APPLY_CABLE_SEGMENT_FIELDS: (state, { id, fraction, fieldValues }) => mainRun(state, id, (base, segments) => setFieldsFromPoint(base, segments, fraction, fieldValues)),
  RESTORE_CABLE_SEGMENT_FIELDS: (state, { id, fraction, fields }) => mainRun(state, id, (base, segments) => clearFieldsFromPoint(base, segments, fraction, fields)),
  ADD_BRANCH_SEGMENT: (state, { connectionId, branchId, segment }) => branch(state, connectionId, branchId, (_base, segments) => addSegment(segments, segment)),
  UPDATE_BRANCH_SEGMENT: (state, { connectionId, branchId, segmentId, patch }) =>
    branch(state, connectionId, branchId, (_base, segments) => updateSegment(segments, segmentId, patch)),
  REMOVE_BRANCH_SEGMENT: (state, { connectionId, branchId, segmentId }) => branch(state, connectionId, branchId, withoutSegmentEdit(segmentId)),
  APPLY_BRANCH_SEGMENT_FIELDS: (state, { connectionId, branchId, fraction, fieldValues }) =>
    branch(state, connectionId, branchId, (base, segments) => setFieldsFromPoint(base, segments, fraction, fieldValues)),
  RESTORE_BRANCH_SEGMENT_FIELDS: (state, { connectionId, branchId, fraction, fields }) =>
    branch(state, connectionId, branchId, (base, segments) => clearFieldsFromPoint(base, segments, fraction, fields)),
};
