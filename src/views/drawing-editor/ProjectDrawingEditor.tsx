// The drawing editor inside an open project: its target is the project's interface state, and it
// closes by clearing it.
import { useMemo } from "react";
import { useProject } from "../../provider/ProjectProvider";
import { DrawingEditor, type DrawingEditorProject } from "./DrawingEditor";
import { readTarget } from "./targets";

export function ProjectDrawingEditor() {
  const project = useProject();
  const target = readTarget(project.drawingEditorTarget);
  const scale = project.titleBlock.deviceDrawingTextScale;
  const textScale = typeof scale === "number" && Number.isFinite(scale) && scale > 0 ? scale : 1;
  const hooks = useMemo<DrawingEditorProject>(
    () => ({
      devices: project.devices,
      rackAccessories: project.rackAccessories,
      setDeviceStyle: project.setDeviceStyle,
      setRackAccessoryStyle: project.setRackAccessoryStyle,
      openPortShapeEditor: project.setPortShapeEditorType,
      portShapeOpen: project.portShapeEditorTypeId !== null,
      textScale,
      setTextScale: (value: number) => project.setTitleBlock({ deviceDrawingTextScale: value }),
    }),
    [project, textScale],
  );
  const close = () => project.setDrawingEditorTarget(null);
  if (!target) {
    return <DrawingEditor target={{ kind: "libraryType", id: "" }} close={close} project={hooks} />;
  }
  return <DrawingEditor target={target} close={close} project={hooks} />;
}
