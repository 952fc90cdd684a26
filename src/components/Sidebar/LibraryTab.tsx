// The library tab: the shared library list over built-in, catalogue and custom types; a card drags
// onto the canvas, "+" adds the type to the project, a click shows it in the properties panel.
import type { DragEvent } from "react";
import { translate } from "../../i18n";
import type { DeviceType } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useZones } from "../../stores/hooks";
import { DEVICE_TYPE_MIME } from "../Canvas/SchematicCanvas";
import { useNotice } from "../ConfirmProvider";
import { addLibraryTypeToProject } from "../library/addLibraryType";
import { LibraryList } from "../library/LibraryList";

/** "+" of a card: the type into the open project, or the kit message. */
export function useAddLibraryType(): (type: DeviceType) => void {
  const project = useProject();
  const zones = useZones();
  const notice = useNotice();
  return (type) => {
    if (!addLibraryTypeToProject(project, zones, type.id).ok) {
      void notice(translate("Impossibile aggiungere il kit: la definizione dei componenti non è valida. Apri il tipo in libreria per vedere il dettaglio."), translate("OK"));
    }
  };
}

export function LibraryTab() {
  const project = useProject();
  const add = useAddLibraryType();
  const dragStart = (event: DragEvent, type: DeviceType) => {
    event.dataTransfer.setData(DEVICE_TYPE_MIME, type.id);
    event.dataTransfer.effectAllowed = "copy";
  };
  return (
    <LibraryList
      onSelect={(type) => project.select({ kind: "libraryType", id: type.id })}
      onAdd={add}
      onDragStart={dragStart}
      selectedId={project.selection?.kind === "libraryType" ? project.selection.id : null}
    />
  );
}
