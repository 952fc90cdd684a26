// The editor of one library device type: identity, schematic size, installation, appearance, top
// view, product photos, ports and port rows, and for a catalogue type the block that restores its
// catalogue form. Every change goes out as a patch through `updateType`; the host decides where it
// is written (at once in a project, at "Salva" on the type page).
import { useState, type ReactNode } from "react";
import { translate } from "../../i18n";
import { drawingPreview } from "../../deviceRenderer/deviceSvg";
import { renderIcon } from "../../deviceRenderer/iconSvg";
import { PALETTES } from "../../deviceRenderer/palette";
import { getDeviceTypeOverride, getLibraryTypeImages } from "../../library/deviceLibrary";
import { portRowsOf } from "../../library/deviceDrawing";
import { ICON_IDS } from "../../library/deviceIcons";
import { catalogueForm, restoreCatalogueForm } from "../../library/libraryWrites";
import {
  BORDER_WIDTH,
  borderColorOf,
  borderWidthOf,
  commitBlockSize,
  commitBorderWidth,
  commitMeasure,
  commitPortRows,
  commitRackUnits,
  fillColor,
  pickIcon,
  PORT_ROWS_ARROWS,
  shownPhysicalFields,
  textColorOf,
  type PhysicalField,
} from "../../library/typeFieldRules";
import type { CopyIntent } from "../../library/typeCopy";
import type { TypeUsageReport } from "../../library/typeUsageScan";
import type { Connection, Device, DeviceType, KitInstance, Port } from "../../model/records";
import { useConfirm } from "../ConfirmProvider";
import { DeviceTypeImages } from "../library/DeviceTypeImages";
import { svgToReact } from "../svgToReact";
import { usePortTypes } from "../useLibrary";
import { CommitField } from "./CommitField";
import { KitComposition } from "./KitComposition";
import { catalogueRestoreQuestion } from "./libraryTypeHost";
import { PortListEditor } from "./PortListEditor";
import { TypeCopySection } from "./TypeCopySection";
import { TypeHistorySection } from "./TypeHistorySection";
import "./deviceTypeEditor.css";

export interface TypeEditorProject {
  devices: readonly Device[];
  connections: readonly Connection[];
  kitInstances: readonly KitInstance[];
  recheckRackPlacements(): void;
  remapPortEndpoints(deviceIds: readonly string[], oldPortId: string, newPortId: string): void;
  scanTypeUsage(portId: string): Promise<TypeUsageReport>;
}

export interface DeviceTypeEditorProps {
  typeId: string;
  type: DeviceType;
  isCustom: boolean;
  updateType(patch: Partial<DeviceType>): void;
  allTypes: readonly DeviceType[];
  onOpenDrawingEditor(view?: "top"): void;
  project?: TypeEditorProject;
  canonicalActionsLocked: boolean;
  layout: "panel" | "page";
  /** The type page's hook for deferred copies. */
  onCopyPrepared?: (intent: CopyIntent) => void;
}


function Section({ title, role, initiallyOpen = true, note, children }: { title: string; role: string; initiallyOpen?: boolean; note?: string; children: ReactNode }) {
  const [open, setOpen] = useState(initiallyOpen);
  return (
    <section className="type-editor-section" data-role={role} data-open={open}>
      <button type="button" className="type-editor-section-title" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className={open ? "type-editor-caret open" : "type-editor-caret"}>▶</span> {title}
      </button>
      {open && (
        <div className="type-editor-section-body">
          {note && <p className="type-editor-note">{note}</p>}
          {children}
        </div>
      )}
    </section>
  );
}

function Labelled({ label, title, children }: { label: string; title?: string; children: ReactNode }) {
  return (
    <label className="type-editor-field" title={title}>
      <span>{label}</span>
      {children}
    </label>
  );
}

export function DeviceTypeEditor(props: DeviceTypeEditorProps) {
  const { typeId, type, isCustom, updateType, onOpenDrawingEditor, project, canonicalActionsLocked, layout } = props;
  const signalTypes = usePortTypes();
  const confirm = useConfirm();
  const ports: readonly Port[] = Array.isArray(type.ports) ? type.ports : [];
  const ru = typeof type.ru === "number" ? type.ru : 0;
  const hasOverride = !isCustom && getDeviceTypeOverride(typeId) !== undefined;

  const text = (field: "name" | "partNumber" | "manufacturer" | "model", label: string, title?: string) => (
    <Labelled label={label} title={title}>
      <input type="text" data-role={`type-${field}`} value={type[field] ?? ""} onChange={(event) => updateType({ [field]: event.target.value })} />
    </Labelled>
  );

  const measure = (field: PhysicalField | "wattsMax" | "poeSupplyWatts" | "poeDrawWatts", label: string, title?: string) => (
    <Labelled label={label} title={title}>
      <CommitField
        role={`type-${field}`}
        value={typeof type[field] === "number" ? type[field] : ""}
        onCommit={(typed) => {
          const commit = commitMeasure(typed);
          if (commit.kind === "set" && commit.value !== type[field]) updateType({ [field]: commit.value });
          else if (commit.kind === "remove" && type[field] !== undefined) updateType({ [field]: undefined });
        }}
      />
    </Labelled>
  );

  const general = (
    <div className="type-editor-general" data-role="type-general">
      {text("name", translate("Nome"))}
      {text(
        "partNumber",
        translate("Codice prodotto"),
        translate("Codice del prodotto a catalogo — il codice univoco di una specifica installazione si imposta invece sul singolo dispositivo posato, nel pannello Proprietà"),
      )}
      {text("manufacturer", translate("Marca"))}
      {text("model", translate("Modello"))}
      <Labelled label={translate("Descrizione")}>
        <textarea rows={2} data-role="type-description" value={type.description ?? ""} onChange={(event) => updateType({ description: event.target.value })} />
      </Labelled>
    </div>
  );

  const size = (field: "width" | "height", label: string) => (
    <Labelled label={label}>
      <CommitField
        role={`type-${field}`}
        value={type[field] ?? ""}
        onCommit={(typed) => {
          const value = commitBlockSize(typed);
          if (value !== null && value !== type[field]) updateType({ [field]: value });
        }}
      />
    </Labelled>
  );

  const kit = (
    <Section key="kit" title={translate("Composizione kit")} role="type-section-kit" initiallyOpen={Array.isArray(type.compositeComponents)}>
      <KitComposition typeId={typeId} type={type} allTypes={props.allTypes} updateType={updateType} />
    </Section>
  );

  const dimensions = (
    <Section key="dimensions" title={translate("Dimensioni")} role="type-section-dimensions">
      <div className="type-editor-row">
        {size("width", translate("Larghezza"))}
        <span>×</span>
        {size("height", translate("Altezza"))}
      </div>
    </Section>
  );

  const rackPreview = drawingPreview({
    mode: "rack",
    ru,
    width: type.physicalWidthMm,
    height: type.physicalHeightMm,
    color: type.color,
    drawing: type.drawing,
    ports,
    portRows: type.portRows,
    signalTypes,
    palette: PALETTES.light,
  });
  const physical = shownPhysicalFields(ru);
  const installation = (
    <Section key="installation" title={translate("Installazione e disegno")} role="type-section-installation">
      <div className="type-editor-preview">
        {rackPreview.svg ? svgToReact(rackPreview.svg) : <p className="type-editor-note">{rackPreview.hint}</p>}
        {rackPreview.caption && <small>{rackPreview.caption}</small>}
      </div>
      <Labelled label={translate("Unità rack (RU) — 0 se non va a rack")}>
        <CommitField
          role="type-ru"
          value={ru}
          step={{ step: 1, min: 0, max: 60 }}
          onCommit={(typed) => {
            const value = commitRackUnits(typed, ru);
            if (value !== null) updateType({ ru: value });
          }}
        />
      </Labelled>
      <p className="type-editor-subtitle">{physical.length === 1 ? translate("Larghezza rack (mm) — vuoto per lo standard") : translate("Dimensioni fisiche (mm)")}</p>
      <div className="type-editor-row">
        {physical.map((field) =>
          measure(field, field === "physicalWidthMm" ? translate("Larghezza (mm)") : field === "physicalHeightMm" ? translate("Altezza (mm)") : translate("Profondità (mm)")),
        )}
      </div>
      <div className="type-editor-columns">
        {measure("wattsMax", translate("Watt max"), translate("Assorbimento massimo, per il calcolo BTU/h"))}
        {measure("poeSupplyWatts", translate("PoE erogato (W)"), translate("Solo per uno switch: quanto PoE può erogare in totale"))}
        {measure("poeDrawWatts", translate("PoE assorbito (W)"), translate("Solo per un dispositivo alimentato via PoE: quanto assorbe"))}
      </div>
    </Section>
  );

  const textColor = textColorOf(type);
  const appearance = (
    <Section key="appearance" title={translate("Aspetto")} role="type-section-appearance">
      <div className="type-editor-row">
        <Labelled label={translate("Colore")}>
          <input type="color" data-role="type-color" value={fillColor(type)} onChange={(event) => updateType({ color: event.target.value })} />
        </Labelled>
        <Labelled label={translate("Testo {0}", [textColor.auto ? translate("(auto)") : ""]).trim()}>
          <input type="color" data-role="type-textColor" value={textColor.color} onChange={(event) => updateType({ textColor: event.target.value })} />
        </Labelled>
        {!textColor.auto && (
          <button type="button" data-role="type-text-auto" onClick={() => updateType({ textColor: undefined })}>
            {translate("↺ Torna al colore testo automatico")}
          </button>
        )}
      </div>
      <div className="type-editor-row">
        <Labelled label={translate("Bordo")}>
          <input type="color" data-role="type-borderColor" value={borderColorOf(type)} onChange={(event) => updateType({ borderColor: event.target.value })} />
        </Labelled>
        <Labelled label={translate("Spessore")}>
          <CommitField
            role="type-borderWidth"
            value={borderWidthOf(type)}
            step={BORDER_WIDTH}
            onCommit={(typed) => {
              const value = commitBorderWidth(typed);
              if (value !== null && value !== type.borderWidth) updateType({ borderWidth: value });
            }}
          />
        </Labelled>
      </div>
      <div className="type-editor-icons" data-role="type-icons">
        {ICON_IDS.map((id) => {
          const icon = renderIcon(id, 18);
          return (
            <button
              key={id}
              type="button"
              title={id}
              data-icon={id}
              aria-pressed={type.icon === id}
              className={type.icon === id ? "type-editor-icon selected" : "type-editor-icon"}
              onClick={() => updateType({ icon: pickIcon(type.icon, id) })}
            >
              {icon ? svgToReact(icon) : id}
            </button>
          );
        })}
      </div>
      <button type="button" data-role="type-open-drawing" onClick={() => onOpenDrawingEditor()}>
        {translate("✎ Apri editor disegno — porte, spie, scritte, linee")}
      </button>
    </Section>
  );

  const topPreview = drawingPreview({ mode: "top", width: type.width, height: type.height, color: type.color, drawing: type.drawingTop, ports: [], signalTypes, palette: PALETTES.light });
  const topView = (
    <Section
      key="top"
      title={translate("Vista superiore (Device Layout)")}
      role="type-section-top"
      note={translate("Disegno visto dall'alto, condiviso da ogni istanza di questo tipo, usato in Device Layout al posto del blocco colorato. Facoltativo.")}
    >
      <div className="type-editor-preview">{topPreview.svg ? svgToReact(topPreview.svg) : <p className="type-editor-note">{topPreview.hint}</p>}</div>
      <button type="button" data-role="type-open-drawing-top" onClick={() => onOpenDrawingEditor("top")}>
        {translate("✎ Apri editor vista superiore")}
      </button>
    </Section>
  );

  const photos = (
    <Section key={`photos-${type.images ? "with" : "without"}`} title={translate("Immagini prodotto")} role="type-section-photos" initiallyOpen={type.images !== undefined}>
      <DeviceTypeImages
        ports={ports.map((port) => ({ id: port.id, label: port.label }))}
        readImages={() => (layout === "panel" ? getLibraryTypeImages(typeId) : type.images)}
        writeImages={(images) => updateType({ images: images ? { ...images } : undefined })}
      />
    </Section>
  );

  const portList = (
    <Section key="ports" title={translate("Porte ({0})", [String(ports.length)])} role="type-section-ports">
      <PortListEditor
        ports={ports}
        onChange={(next) => updateType({ ports: next })}
        signalTypes={signalTypes}
        devices={project?.devices ?? []}
        connections={project?.connections ?? []}
        impactScope={project ? { kind: "type", typeId } : null}
        onRemapPort={project?.remapPortEndpoints}
        scanTypeUsage={project?.scanTypeUsage}
      />
    </Section>
  );

  const portRows = (
    <Section
      key="port-rows"
      title={translate("Righe porte (I/O Mapping)")}
      role="type-section-port-rows"
      note={translate(
        "In quante righe disporre le porte nella vista I/O Mapping (porta 1 sopra, porta 2 sotto, porta 3 nella colonna successiva, ecc.). Senza scelta esplicita: 2 righe da 48 porte in su, 1 riga sotto.",
      )}
    >
      <CommitField
        role="type-portRows"
        value={portRowsOf(type)}
        step={PORT_ROWS_ARROWS}
        label={translate("Righe porte (I/O Mapping)")}
        onCommit={(typed) => {
          const rows = commitPortRows(typed);
          if (rows !== null && rows !== type.portRows) updateType({ portRows: rows });
        }}
      />
    </Section>
  );

  const restore = async () => {
    if (!catalogueForm(typeId)) return;
    const question = project ? catalogueRestoreQuestion(project.devices, project.connections, typeId) : null;
    if (question !== null) {
      const answer = await confirm(question, { confirmLabel: translate("Ripristina"), cancelLabel: translate("Annulla") });
      if (answer !== true) return;
    }
    restoreCatalogueForm(typeId);
    project?.recheckRackPlacements();
  };

  const catalogue = isCustom ? null : (
    <section key="catalogue" className="type-editor-catalogue" data-role="type-catalogue">
      <p>
        {translate(
          "Dispositivo del catalogo — le modifiche qui restano un override condiviso con il resto della tua organizzazione (o il tuo account), non toccano il catalogo di base: ogni progetto continua a vedere l'originale finché nessuno lo personalizza.",
        )}
      </p>
      {hasOverride && (
        <button
          type="button"
          data-role="type-restore-catalogue"
          disabled={canonicalActionsLocked}
          title={canonicalActionsLocked ? translate("Salva o annulla prima le modifiche in corso") : undefined}
          onClick={() => void restore()}
        >
          {translate("↺ Ripristina originale di catalogo")}
        </button>
      )}
    </section>
  );

  const copy = <TypeCopySection key="copy" target={type} allTypes={props.allTypes} updateType={updateType} onCopyPrepared={props.onCopyPrepared} />;
  const history = <TypeHistorySection key="history" typeId={typeId} isCustom={isCustom} project={project} locked={canonicalActionsLocked} />;

  if (layout === "page") {
    return (
      <div className="device-type-editor page" data-role="device-type-editor" data-layout="page">
        <div className="type-editor-cards">
          <Section title={translate("Informazioni generali")} role="type-section-general">
            {general}
          </Section>
          {kit}
          {installation}
          {appearance}
          {topView}
          {photos}
          {dimensions}
          {copy}
        </div>
        <div className="type-editor-wide">
          {portList}
          {portRows}
        </div>
        {catalogue && <div className="type-editor-wide">{catalogue}</div>}
        <div className="type-editor-wide">{history}</div>
      </div>
    );
  }
  return (
    <div className="device-type-editor panel" data-role="device-type-editor" data-layout="panel">
      {general}
      {kit}
      {dimensions}
      {installation}
      {appearance}
      {topView}
      {photos}
      {copy}
      {portList}
      {portRows}
      {catalogue}
      {history}
    </div>
  );
}
