// Project settings held by the reducer (the title block; cable code settings have their own family)
// and the print areas of the schematic.
import { newId } from "../../model/ids";
import { isRecord, type PrintArea } from "../../model/records";
import type { ProjectState } from "../state";
import type { HandlerTable } from "./handler";
import { patched, removeWhere, updateById, withField } from "../../utils/records";

export const MIN_PRINT_AREA_SIZE = 40;
const PAPERS = ["A4", "A3", "A2", "A1", "A0"];
const ORIENTATIONS = ["landscape", "portrait"];

const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** The fields of a print-area patch that may be stored, in their stored form. */
export function printAreaPatch(patch: Readonly<Record<string, unknown>>): Partial<PrintArea> {
  const fields: Record<string, unknown> = {};
  if (typeof patch.name === "string" && patch.name.trim() !== "") fields.name = patch.name.trim();
  for (const key of ["x", "y"]) if (finite(patch[key])) fields[key] = patch[key];
  for (const key of ["width", "height"]) if (finite(patch[key])) fields[key] = Math.max(MIN_PRINT_AREA_SIZE, patch[key]);
  if (Object.hasOwn(patch, "paper")) fields.paper = PAPERS.includes(patch.paper as string) ? patch.paper : null;
  if (Object.hasOwn(patch, "orientation")) fields.orientation = ORIENTATIONS.includes(patch.orientation as string) ? patch.orientation : null;
  if (patch.deviceIds === null) fields.deviceIds = null;
  else if (Array.isArray(patch.deviceIds)) fields.deviceIds = [...new Set(patch.deviceIds.filter((id): id is string => typeof id === "string" && id !== ""))];
  return fields;
}

function samePatch(area: PrintArea, fields: Record<string, unknown>): boolean {
  return Object.entries(fields).every(([key, value]) => JSON.stringify(area[key]) === JSON.stringify(value));
}

function setAreas(state: ProjectState, captureWindows: readonly PrintArea[]): ProjectState {
  return withField(state, "captureWindows", captureWindows);
}

export const settingsHandlers: HandlerTable = {
  SET_TITLE_BLOCK: (state, { patch }) => (isRecord(patch) ? withField(state, "titleBlock", patched(state.titleBlock, patch)) : state),
  ADD_CAPTURE_WINDOW: (state, { id, name, x, y, width, height }) =>
    [x, y, width, height].every(finite) && typeof name === "string"
      ? setAreas(state, [...state.captureWindows, { id: id ?? newId("printArea"), name, x, y, width, height }])
      : state,
  RENAME_CAPTURE_WINDOW: (state, { id, name }) =>
    typeof name === "string" && name.trim() !== "" ? setAreas(state, updateById(state.captureWindows, id, (area) => patched(area, { name: name.trim() }))) : state,
  UPDATE_CAPTURE_WINDOW: (state, { id, patch }) => {
    if (!isRecord(patch)) return state;
    const fields = printAreaPatch(patch);
    return setAreas(state, updateById(state.captureWindows, id, (area) => (samePatch(area, fields) ? area : { ...area, ...fields })));
  },
  REMOVE_CAPTURE_WINDOW: (state, { id }) => setAreas(state, removeWhere(state.captureWindows, (area) => area.id === id)),
};
