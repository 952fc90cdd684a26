// What the writing operations of the floor plan need of the project: the project API's functions
// (`useProject` hands them out) and the devices and cables as they are when the operation starts.
import type { Connection, Device } from "../model/records";
import type { ProjectApi } from "../project/api";

export type LayoutApi = Pick<
  ProjectApi,
  | "setDeviceLayoutPlacement"
  | "moveDeviceLayout"
  | "rotateDeviceLayout"
  | "setDeviceLayoutSize"
  | "setDeviceSize"
  | "setDeviceStyle"
  | "setConnectionLayoutRoute"
  | "applyCadTransaction"
  | "applyDrawingRevisionAlignment"
  | "unassignDrawing"
  | "select"
> & {
  readonly devices: readonly Device[];
  readonly connections: readonly Connection[];
};
