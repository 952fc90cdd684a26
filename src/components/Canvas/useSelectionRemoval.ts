// Deleting what is selected on the schematic, shared by the canvas's keys and the command rail's
// button: the same confirmations (kits, a collaborator editing the object) either way.
import { useCallback, useMemo } from "react";
import { translate } from "../../i18n";
import type { ProjectAction } from "../../project/actions";
import { removeDevicesWithConfirm, removeDeviceWithConfirm, type RemovalDeps } from "../../project/removal";
import { isBeingEditedRemotely } from "../../provider/editIntents";
import { presentProjectState, useProject } from "../../provider/ProjectProvider";
import { useConfirm, useNotice } from "../ConfirmProvider";

/** Removes the selection (two or more devices, one device or one cable); false when nothing is selected. */
export function useSelectionRemoval(): () => boolean {
  const project = useProject();
  const confirm = useConfirm();
  const notice = useNotice();
  const deps = useMemo<RemovalDeps>(
    () => ({
      state: () => presentProjectState() ?? project,
      dispatch(action: ProjectAction) {
        if (action.type === "REMOVE_DEVICE") project.removeDevice(action.id);
        else if (action.type === "REMOVE_DEVICES_BULK") project.removeDevicesBulk(action.deviceIds);
        else if (action.type === "REMOVE_KIT_COMPONENT") project.removeKitComponent(action.kitInstanceId, action.deviceId);
        else if (action.type === "REMOVE_KIT_INSTANCE") project.removeKitInstance(action.kitInstanceId, action.deviceIds);
      },
      confirm,
      notice,
      isBeingEditedRemotely,
    }),
    [project, confirm, notice],
  );
  return useCallback(() => {
    const current = presentProjectState() ?? project;
    if (current.selectedDeviceIds.length >= 2) {
      void removeDevicesWithConfirm(current.selectedDeviceIds, deps);
      return true;
    }
    if (current.selection?.kind === "device") {
      void removeDeviceWithConfirm(current.selection.id, deps);
      return true;
    }
    if (current.selection?.kind === "connection") {
      const id = current.selection.id;
      void (async () => {
        if (isBeingEditedRemotely({ type: "connection", id }) && (await confirm(translate("Un collaboratore sta modificando questo oggetto in questo momento. Eliminarlo comunque?"))) !== true) return;
        project.removeConnection(id);
      })();
      return true;
    }
    return false;
  }, [project, deps, confirm]);
}
