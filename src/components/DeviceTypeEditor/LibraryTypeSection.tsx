// The properties panel of a library type selected in the project's library: "+ Aggiungi al
// progetto" above the type editor, every change written to the library at once. Leaving the panel
// records the type's pending history version.
import { useEffect } from "react";
import { translate } from "../../i18n";
import { getLiveDeviceType, isLibraryTypeId, listCustomDeviceTypes, DEVICE_LIBRARY } from "../../library/deviceLibrary";
import { flushTypeVersion } from "../../library/libraryWrites";
import { useProject } from "../../provider/ProjectProvider";
import { useZones } from "../../stores/hooks";
import { isRecord } from "../../model/records";
import { knownLibraryTypes, validateCompositeTypeStrict, type CompositeIssue } from "../../utils/kits";
import { blockingIssueLines, kitAddQuestion, kitAddRefusal } from "../../utils/kitTexts";
import { useConfirm, useNotice } from "../ConfirmProvider";
import { addLibraryTypeToProject } from "../library/addLibraryType";
import { useOpenProjectId } from "../openProject";
import { useLibraryVersion } from "../useLibrary";
import { DeviceTypeEditor } from "./DeviceTypeEditor";
import { applyLibraryTypeChange, scanOpenProjectUsage } from "./libraryTypeHost";

export function LibraryTypeSection({ typeId }: { typeId: string }) {
  useLibraryVersion();
  const project = useProject();
  const zones = useZones();
  const notice = useNotice();
  const confirm = useConfirm();
  const projectId = useOpenProjectId();
  useEffect(() => () => flushTypeVersion(typeId), [typeId]);
  const type = getLiveDeviceType(typeId);
  if (!type) {
    return (
      <p className="properties-hint" data-role="properties-library-type">
        {translate("Dispositivo di libreria non trovato.")}
      </p>
    );
  }
  const isKit = Array.isArray(type.compositeComponents) && type.compositeComponents.length > 0;
  const components = type.compositeComponents ?? [];
  const kitCheck = isKit ? validateCompositeTypeStrict(type, knownLibraryTypes()) : null;
  const add = async () => {
    if (isKit && (await confirm(kitAddQuestion(type))) !== true) return;
    const answer = addLibraryTypeToProject(project, zones, typeId);
    if (!answer.ok) {
      const issues = answer.issues.filter((issue): issue is CompositeIssue => isRecord(issue) && typeof issue.type === "string");
      void notice(kitAddRefusal(issues, components), translate("OK"));
    }
  };
  return (
    <div className="properties-library-type" data-role="properties-library-type">
      {kitCheck && !kitCheck.valid && (
        <div className="kit-unavailable" data-role="kit-unavailable">
          <strong>{translate("Kit non disponibile")}</strong>
          <ul>
            {blockingIssueLines(kitCheck.issues, components).map((line) => (
              <li key={line}>{line}</li>
            ))}
          </ul>
        </div>
      )}
      <button type="button" className="primary" data-role="library-type-add" disabled={!project.canEdit || (kitCheck !== null && !kitCheck.valid)} onClick={() => void add()}>
        {isKit ? translate("+ Aggiungi kit") : translate("+ Aggiungi al progetto")}
      </button>
      <DeviceTypeEditor
        typeId={typeId}
        type={type}
        isCustom={!isLibraryTypeId(typeId)}
        updateType={(patch) => applyLibraryTypeChange(typeId, patch, project)}
        allTypes={[...DEVICE_LIBRARY, ...listCustomDeviceTypes()]}
        onOpenDrawingEditor={(view) => project.setDrawingEditorTarget(view === "top" ? { kind: "libraryType", id: typeId, view: "top" } : { kind: "libraryType", id: typeId })}
        project={{
          devices: project.devices,
          connections: project.connections,
          kitInstances: project.kitInstances,
          recheckRackPlacements: () => project.normalizeRackAssignments(),
          remapPortEndpoints: (deviceIds, oldPortId, newPortId) => project.remapPortEndpoints(deviceIds, oldPortId, newPortId),
          scanTypeUsage: (portId) => scanOpenProjectUsage(typeId, portId, { projectId, devices: project.devices, connections: project.connections }),
        }}
        canonicalActionsLocked={false}
        layout="panel"
      />
    </div>
  );
}
