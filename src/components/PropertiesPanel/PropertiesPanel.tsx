// The schematic's right-hand panel: the section that edits the current selection, with a handle
// on its inner edge that sets the panel's width (kept between sessions).
import { translate } from "../../i18n";
import { getLiveDeviceType, getLibraryTypeImages, rearImageAvailable, saveLibraryTypeImages } from "../../library/deviceLibrary";
import { DeviceTypeImages } from "../library/DeviceTypeImages";
import { useLibraryVersion } from "../useLibrary";
import { useProject } from "../../provider/ProjectProvider";
import { GoToRow } from "../GoTo/GoToRow";
import { CableSection } from "./CableSection";
import { Placeholder } from "../Placeholder";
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
      return (
        <>
          <GoToRow target={{ type: "device", id: section.device.id }} currentView="schematic" />
          <Placeholder name={translate("Sezione del dispositivo")} />
        </>
      );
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

/** Until the type editor takes them: the library type's placeholder and its product photos. */
function LibraryTypeSection({ typeId }: { typeId: string }) {
  useLibraryVersion();
  const project = useProject();
  const type = getLiveDeviceType(typeId);
  return (
    <div className="properties-library-type" data-role="properties-library-type">
      <Placeholder name={translate("Tipo di dispositivo in libreria")} />
      {type && (
        <>
          <button type="button" onClick={() => project.setDrawingEditorTarget({ kind: "libraryType", id: typeId })}>
            {translate("✎ Apri editor disegno — porte, spie, scritte, linee")}
          </button>
          <button type="button" onClick={() => project.setDrawingEditorTarget({ kind: "libraryType", id: typeId, view: "top" })}>
            {translate("✎ Apri editor vista superiore")}
          </button>
          <h3>{translate("Immagini prodotto")}</h3>
          <DeviceTypeImages
            ports={(type.ports ?? []).map((port) => ({ id: port.id, label: port.label }))}
            readImages={() => getLibraryTypeImages(typeId)}
            writeImages={(images) => saveLibraryTypeImages(typeId, images)}
          />
        </>
      )}
    </div>
  );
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
