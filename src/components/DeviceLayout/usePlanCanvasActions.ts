// The canvas's actions over the placement operations and the CAD controller, for the page (and its
// stand-in probe): devices through the project API, racks and vertex edits as CAD transactions.
import { useMemo } from "react";
import type { Drawing } from "../../drawing/types";
import type { Point } from "../../model/records";
import type { CadController } from "../../planModel/controller";
import { dragDevice, dragRack, movePin, placeDevice, setCableRoute, setShapePoints } from "../../planModel/placement";
import { useProject } from "../../provider/ProjectProvider";
import { pinFromPointer } from "../../utils/deviceLayoutCable";
import type { PlanCanvasActions } from "./DrawingCanvas";

export function usePlanCanvasActions(
  drawing: Drawing | null,
  controller: CadController | null,
  selectRecord: PlanCanvasActions["selectRecord"],
  extra: Partial<PlanCanvasActions> = {},
): PlanCanvasActions {
  const project = useProject();
  return useMemo<PlanCanvasActions>(
    () => ({
      selectDevice: (id) => project.select(id ? { kind: "device", id } : null),
      selectCable: (id) => project.select(id ? { kind: "connection", id } : null),
      selectRecord,
      placeDevice: (id, p) => {
        if (drawing) placeDevice(project, id, drawing.id, p);
      },
      moveDevice: (id, x, y) => {
        if (drawing) dragDevice(project, id, drawing.id, x, y);
      },
      moveRack: (id, centre, gestureId) => {
        if (drawing) dragRack(project, id, drawing, centre, gestureId);
      },
      resizeDevice: (id, width, height, unit) => (unit === "mm" ? project.setDeviceLayoutSize(id, width, height) : project.setDeviceSize(id, width, height)),
      movePin: (id, signalType, p) => {
        const device = project.devices.find((entry) => entry.id === id);
        if (device && drawing) movePin(project, id, signalType, pinFromPointer(device, drawing, p));
      },
      setCableRoute: (id, points) => setCableRoute(project, id, points),
      // Through the controller, so a vertex edit is one undo step like every other CAD change.
      setShapePoints: (kind, id, points: Point[]) => {
        if (controller) controller.setGeometry(`${kind}:${id}`, { kind: "points", points, closed: kind !== "route" });
        else setShapePoints(kind, id, points);
      },
      ...extra,
    }),
    [project, drawing, controller, selectRecord, extra],
  );
}
