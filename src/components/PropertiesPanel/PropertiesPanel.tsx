// The schematic's right-hand panel: the section that edits the current selection, with a handle
// on its inner edge that sets the panel's width (kept between sessions).
import { translate } from "../../i18n";
import { rearImageAvailable } from "../../library/deviceLibrary";
import { LibraryTypeSection } from "../DeviceTypeEditor/LibraryTypeSection";
import { useProject } from "../../provider/ProjectProvider";
import { GoToRow } from "../GoTo/GoToRow";
import { CableSection } from "./CableSection";
import { DeviceSection } from "../DeviceSection/DeviceSection";
import { usePanelWidth } from "../panelWidth";
import { propertiesWidth } from "./panelWidth";
import { chooseSection, rearImageToggle, type PropertiesSection } from "./sectionChoice";

export function PropertiesPanel() {
  const project = useProject();
  const { width, startResize } = usePanelWidth(propertiesWidth);

  const section = chooseSection(project);
  return (
    <div className="properties-panel" data-role="properties-panel" data-section={section.kind} style={{ width }}>
      <div className="properties-resize" title={translate("Trascina per ridimensionare")} data-role="properties-resize" onMouseDown={startResize} />
      <h2 className="properties-title">{translate("Proprietà")}</h2>
      <SectionView section={section} />
    </div>
  );
}

function SectionView({ section }: { section: PropertiesSection }) {
  switch (section.kind) {
    case "multi":
      return <MultiSelectionSection deviceIds={section.deviceIds} />;
    case "device":
      return <DeviceSection device={section.device} currentView="schematic" />;
    case "connection":
      return (
        <>
          <GoToRow target={{ type: "connection", id: section.connection.id }} currentView="schematic" />
          <CableSection connection={section.connection} />
        </>
      );
    case "libraryType":
      return <LibraryTypeSection typeId={section.typeId} />;
    case "hint":
      return <p className="properties-hint">{translate("Seleziona un dispositivo o un cavo sul canvas per vederne e modificarne le proprietà.")}</p>;
  }
}

function MultiSelectionSection({ deviceIds }: { deviceIds: readonly string[] }) {
  const project = useProject();
  const toggle = rearImageToggle(deviceIds, project.devices, rearImageAvailable);
  return (
    <div className="properties-multi" data-role="properties-multi">
      <p>
        {translate(
          "Cmd/Ctrl-click o Shift-click su un dispositivo per aggiungerlo/rimuoverlo dalla selezione. Trascina uno dei dispositivi selezionati per spostarli insieme.",
        )}
      </p>
      {toggle && (
        <button type="button" onClick={() => project.setDevicesStyle(toggle.deviceIds, { showRearImage: toggle.show })}>
          {toggle.show
            ? translate("Mostra immagine retro ({0})", [String(toggle.deviceIds.length)])
            : translate("Nascondi immagine retro ({0})", [String(toggle.deviceIds.length)])}
        </button>
      )}
    </div>
  );
}
