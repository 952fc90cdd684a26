// Stands in for the workspace in the browser test of the library (e2e/library.e2e.ts): the real
// workspace, plus a probe that saves a custom device type as the quick form will, reads the
// library's state and starts a sync. The product never imports it.
import { useEffect } from "react";
import { Workspace as RealWorkspace, type WorkspaceProps } from "../App/Workspace";
import { listCustomDeviceTypes, saveCustomDeviceType } from "../library/deviceLibrary";
import { getPortTypes, isCustomSignalType } from "../library/signalTypes";
import type { DeviceType } from "../model/records";
import { libraryStatus, syncLibraryNow } from "../librarySync/userLibrary";
import type { LibraryProbeApi } from "./libraryProbeApi";

export * from "../App/Workspace";

const probe: LibraryProbeApi = {
  saveCustomType: (type) => saveCustomDeviceType(type as unknown as DeviceType),
  state() {
    const status = libraryStatus();
    return {
      scope: status.scope,
      signalTypes: [...getPortTypes()]
        .filter((type) => isCustomSignalType(type.id) || type.id === "lan")
        .map((type) => ({ id: type.id, label: type.label, color: type.color })),
      customTypes: listCustomDeviceTypes().map((type) => ({ id: type.id, name: type.name, images: type.images })),
      pending: status.pending.new + status.pending.modified + status.pending.deleted,
      conflicts: status.conflicts.length,
      lastError: status.lastError ? `${status.lastError.code}: ${status.lastError.message}` : null,
      lastSyncAt: status.lastSyncAt,
    };
  },
  sync: () => syncLibraryNow(),
};

export function Workspace(props: WorkspaceProps) {
  useEffect(() => {
    (window as unknown as { __zuntaLibraryProbe?: LibraryProbeApi }).__zuntaLibraryProbe = probe;
  }, []);
  return <RealWorkspace {...props} />;
}
