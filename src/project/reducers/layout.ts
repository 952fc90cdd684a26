// Devices and cables on floor-plan drawings: placement, moves, CAD gestures and the alignment to a
// new revision of a drawing. The catalog half of CAD gestures and alignments lives in the stores;
// the history keeps their lists beside the state so undo can put them back.
import { newId } from "../../model/ids";
import { isList } from "../../model/lists";
import type { Device } from "../../model/records";
import { CAD_STORE_KINDS, type CadDeviceUpdate, type CadStoreLists } from "../../stores/cadTransaction";
import { layoutGeometryChangesStores } from "../../stores/layoutStores";
import type { ProjectState } from "../state";
import { copiedDevice } from "./devices";
import type { HandlerTable } from "./handler";
import { mapList, patched, updateById, withField, withFields } from "../../utils/records";

export const UNPLACED = { layoutDrawingId: null, layoutX: null, layoutY: null, layoutFloorId: null, layoutRotation: 0 } as const;

const CAD_FIELDS = [
  "layoutX",
  "layoutY",
  "layoutRotation",
  "layoutMirrorX",
  "layoutMirrorY",
  "layoutZ",
  "layoutFloorId",
  "layoutWidthMm",
  "layoutHeightMm",
  "layoutDepthMm",
] as const satisfies readonly (keyof CadDeviceUpdate)[];

/** Every device on one of the drawings is taken off it. */
export function unassignDrawings(state: ProjectState, drawingIds: ReadonlySet<string>): ProjectState {
  return withField(
    state,
    "devices",
    mapList(state.devices, (device) => (typeof device.layoutDrawingId === "string" && drawingIds.has(device.layoutDrawingId) ? patched(device, UNPLACED) : device)),
  );
}

function cadUpdated(device: Device, update: CadDeviceUpdate, drawingId: string): Device {
  if (update.unplace) return patched(device, UNPLACED);
  const fields: Record<string, unknown> = {};
  if (update.place && device.layoutDrawingId !== drawingId) {
    fields.layoutDrawingId = drawingId;
    fields.layoutRotation = typeof device.layoutRotation === "number" ? device.layoutRotation : 0;
  }
  for (const field of CAD_FIELDS) if (Object.hasOwn(update, field)) fields[field] = update[field];
  return patched(device, fields);
}

/** Whether the transaction changed a catalog store (its store half is already applied). */
function changesStores(lists: CadStoreLists | undefined): boolean {
  return CAD_STORE_KINDS.some((kind) => {
    const changes = lists?.[kind];
    return !!changes && (changes.upserts.length > 0 || changes.deletes.length > 0);
  });
}

const turned = (degrees: unknown) => ((typeof degrees === "number" && Number.isFinite(degrees) ? degrees : 0) + 90) % 360;

export const layoutHandlers: HandlerTable = {
  SET_DEVICE_LAYOUT_PLACEMENT: (state, { id, drawingId, x, y }) =>
    withField(
      state,
      "devices",
      updateById(state.devices, id, (device) =>
        drawingId === null || drawingId === undefined
          ? // Off the drawing, off its floors too: a floor kept would follow the device to another drawing.
            patched(device, UNPLACED)
          : patched(device, { layoutDrawingId: drawingId, layoutX: x ?? null, layoutY: y ?? null, layoutRotation: typeof device.layoutRotation === "number" ? device.layoutRotation : 0 }),
      ),
    ),
  MOVE_DEVICE_LAYOUT: (state, action) =>
    withField(
      state,
      "devices",
      updateById(state.devices, action.id, (device) =>
        patched(device, Object.hasOwn(action, "layoutFloorId") ? { layoutX: action.x, layoutY: action.y, layoutFloorId: action.layoutFloorId ?? null } : { layoutX: action.x, layoutY: action.y }),
      ),
    ),
  ROTATE_DEVICE_LAYOUT: (state, { id }) => withField(state, "devices", updateById(state.devices, id, (device) => ({ ...device, layoutRotation: turned(device.layoutRotation) }))),
  SET_DEVICE_LAYOUT_SIZE: (state, { id, widthMm, heightMm }) =>
    withField(state, "devices", updateById(state.devices, id, (device) => patched(device, { layoutWidthMm: widthMm, layoutHeightMm: heightMm }))),
  APPLY_CAD_TRANSACTION: (state, { drawingId, deviceUpdates, deviceCopies, storesAfter }) => {
    const updates = new Map((isList(deviceUpdates) ? deviceUpdates : []).map((update) => [update.id, update]));
    // Updates touch the drawing's devices; one that places or unplaces a device (a rack's devices
    // follow the rack) touches it wherever it is.
    let devices = mapList(state.devices, (device) => {
      const update = updates.get(device.id);
      return update && (device.layoutDrawingId === drawingId || update.place === true || update.unplace === true) ? cadUpdated(device, update, drawingId) : device;
    });
    const copies: Device[] = [];
    for (const copy of isList(deviceCopies) ? deviceCopies : []) {
      const source = state.devices.find((device) => device.id === copy.sourceId);
      if (!source) continue;
      copies.push({
        ...copiedDevice(source, copy.newId ?? newId("device")),
        kitInstanceId: null,
        kitRole: null,
        layoutDrawingId: drawingId,
        layoutX: copy.layoutX,
        layoutY: copy.layoutY,
        layoutRotation: copy.layoutRotation ?? 0,
        layoutMirrorX: copy.layoutMirrorX === true,
        layoutMirrorY: copy.layoutMirrorY === true,
        layoutZ: null,
        layoutFloorId: copy.layoutFloorId ?? null,
      });
    }
    if (copies.length > 0) devices = [...devices, ...copies];
    // A gesture that moved only catalog records still needs a state of its own: the history keeps
    // its store lists beside that state, and that is what makes the gesture undoable.
    if (devices === state.devices && changesStores(storesAfter)) return { ...state };
    return withField(state, "devices", devices);
  },
  UNASSIGN_DRAWING: (state, { drawingId }) => unassignDrawings(state, new Set([drawingId])),
  APPLY_DRAWING_REVISION_ALIGNMENT: (state, { deviceUpdates, connectionUpdates, nonReducerAfter }) => {
    const deviceFields = new Map((isList(deviceUpdates) ? deviceUpdates : []).map((update) => [update.id, update]));
    const routes = new Map((isList(connectionUpdates) ? connectionUpdates : []).map((update) => [update.id, update.layoutRoute]));
    const pick = (update: Record<string, unknown>) => {
      const fields: Record<string, unknown> = {};
      for (const key of ["layoutDrawingId", "layoutX", "layoutY", "layoutRotation", "layoutFloorId"]) if (Object.hasOwn(update, key)) fields[key] = update[key];
      return fields;
    };
    const next = withFields(state, {
      devices: mapList(state.devices, (device) => {
        const update = deviceFields.get(device.id);
        return update ? patched(device, pick(update as unknown as Record<string, unknown>)) : device;
      }),
      connections: mapList(state.connections, (connection) => (routes.has(connection.id) ? patched(connection, { layoutRoute: routes.get(connection.id) ?? null }) : connection)),
    });
    // A drawing without devices changes only stores: the state of its own carries their lists.
    return next === state && layoutGeometryChangesStores(nonReducerAfter) ? { ...state } : next;
  },
  SET_CONNECTION_LAYOUT_ROUTE: (state, { id, points }) =>
    Array.isArray(points) || points === null ? withField(state, "connections", updateById(state.connections, id, (connection) => patched(connection, { layoutRoute: points }))) : state,
};
