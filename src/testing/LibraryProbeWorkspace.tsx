// Stands in for the workspace in the browser test of the library (e2e/library.e2e.ts): the real
// workspace, plus a probe that does what no built view does yet — create and change signal types
// and custom device types as the sidebar's type list and the quick form will, show a type in the
// properties panel as a sidebar card will — and, as those cards will, one card per custom type
// with its thumbnail. The product never imports it.
import { useEffect } from "react";
import { Workspace as RealWorkspace, type WorkspaceProps } from "../App/Workspace";
import { LibraryThumbnail } from "../components/library/LibraryThumbnail";
import { useLibraryVersion } from "../components/library/useLibraryVersion";
import { listCustomDeviceTypes, saveCustomDeviceType } from "../library/deviceLibrary";
import { createCustomPortType, getPortTypes, isCustomSignalType, savePortTypeOverride } from "../library/signalTypes";
import type { DeviceType } from "../model/records";
import { libraryStatus, syncLibraryNow } from "../librarySync/userLibrary";
import { useProject } from "../provider/ProjectProvider";
import type { LibraryProbeApi } from "./libraryProbeApi";

export * from "../App/Workspace";

let select: ((id: string) => void) | null = null;

const probe: LibraryProbeApi = {
  createSignalType: (name) => createCustomPortType(name),
  setSignalType: (id, patch) => savePortTypeOverride(id, patch),
  saveCustomType: (type) => saveCustomDeviceType(type as unknown as DeviceType),
  selectLibraryType: (id) => select?.(id),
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

function ProbeCards() {
  useLibraryVersion();
  return (
    <ul data-role="library-probe-cards" style={{ position: "fixed", insetInlineStart: 520, bottom: 8, zIndex: 30, listStyle: "none", margin: 0, padding: 8, background: "var(--surface)" }}>
      {listCustomDeviceTypes().map((type) => (
        <li key={type.id} data-type-id={type.id} style={{ display: "flex", alignItems: "center", gap: 6 }}>
          <LibraryThumbnail images={type.images} />
          <span>{type.name}</span>
        </li>
      ))}
    </ul>
  );
}

export function Workspace(props: WorkspaceProps) {
  const project = useProject();
  const { onViewChange } = props;
  useEffect(() => {
    select = (id) => {
      onViewChange("schematic");
      project.select({ kind: "libraryType", id });
    };
    (window as unknown as { __zuntaLibraryProbe?: LibraryProbeApi }).__zuntaLibraryProbe = probe;
    return () => {
      select = null;
    };
  }, [project, onViewChange]);
  return (
    <>
      <RealWorkspace {...props} />
      <ProbeCards />
    </>
  );
}
