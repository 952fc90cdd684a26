// The properties panel's section of one placed device: where it is, its codes, its own overrides of
// the type's values, its kit, PoE and heat, the go-to row, product replacement and saving it as a
// library device. Every change concerns this device only.
import { useMemo, useState, type ReactNode } from "react";
import { translate } from "../../i18n";
import { drawingPreview } from "../../deviceRenderer/deviceSvg";
import { renderIcon } from "../../deviceRenderer/iconSvg";
import { PALETTES } from "../../deviceRenderer/palette";
import type { GoToTarget } from "../../goTo/targets";
import type { ViewId } from "../../goTo/views";
import { getDeviceType, getEffectiveDeviceTypeCached, rearImageAvailable, type EffectiveDeviceType } from "../../library/deviceLibrary";
import { provenanceLine } from "../../library/deviceDrawing";
import { ICON_IDS } from "../../library/deviceIcons";
import { BORDER_WIDTH, borderColorOf, commitBlockSize, commitBorderWidth, commitMeasure, fillColor, pickIcon, shownPhysicalFields, type PhysicalField } from "../../library/typeFieldRules";
import type { Device, Port } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useZones } from "../../stores/hooks";
import { analyzePoeOnce } from "../../utils/poe";
import { filteredGuestZones, isGuestOnly, resolveZoneKey, zoneRows } from "../../utils/zones";
import { GoToRow } from "../GoTo/GoToRow";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { CommitField } from "../DeviceTypeEditor/CommitField";
import { PortListEditor } from "../DeviceTypeEditor/PortListEditor";
import { LazySelect } from "../LazySelect";
import { useCollaboratorGate } from "../PropertiesPanel/CollaboratorNotice";
import { OwnDrawingNotice } from "../PropertiesPanel/OwnDrawingNotice";
import { svgMarkup } from "../svgToReact";
import { usePortTypes } from "../useLibrary";
import { KitBlock } from "./KitBlock";
import { LibraryBlock } from "./LibraryBlock";
import {
  AMBIGUOUS_ZONE_KEY,
  APPEARANCE_MEMBERS,
  dinModulesShown,
  labelOnlyChange,
  mountingPatch,
  poePanelOf,
  PROFILE_MEMBERS,
  removalPatch,
  sameTypeCount,
  thermalOf,
  wholeAtLeast,
  zoneChoiceOf,
} from "./deviceSection";
import "./deviceSection.css";

export interface DeviceSectionProps {
  device: Device;
  /** The host's way to another device; the schematic's otherwise. */
  navigateToDevice?: ((deviceId: string) => void) | null;
  currentView?: ViewId | null;
}

/** The list itself while only labels change, so label keystrokes leave the figures computed from it alone. */
function useLabelStable(devices: readonly Device[]): readonly Device[] {
  const [kept, setKept] = useState(devices);
  if (labelOnlyChange(kept, devices)) return kept;
  setKept(devices);
  return devices;
}

const iconPictures = new Map<string, ReactNode>();

/**
 * The icon grid's pictures, drawn once per page. They go in as markup, as the previews do: the
 * browser parses a few hundred SVG nodes at once where React would build each one.
 */
function iconPicture(id: string): ReactNode {
  let picture = iconPictures.get(id);
  if (picture === undefined) {
    const icon = renderIcon(id, 18);
    picture = icon ? <span className="device-svg" dangerouslySetInnerHTML={svgMarkup(icon)} /> : id;
    iconPictures.set(id, picture);
  }
  return picture;
}

/** A preview's picture, or why there is none. */
function Picture({ picture }: { picture: { svg: { __html: string } | null; hint: string | null } }) {
  return picture.svg ? <div className="device-svg" dangerouslySetInnerHTML={picture.svg} /> : <p className="device-note">{picture.hint}</p>;
}

/** Front, rear and top pictures, drawn again only when what they show changes (not on a rename). */
function usePreviews(effective: EffectiveDeviceType, ru: number, portRows: number | undefined) {
  const signalTypes = usePortTypes();
  const { physicalWidthMm, physicalHeightMm, color, drawing, rear, drawingTop, width, height } = effective;
  const ports = effective.ports ?? NO_PORTS;
  return useMemo(() => {
    const picture = (preview: ReturnType<typeof drawingPreview>) => ({ svg: preview.svg ? svgMarkup(preview.svg) : null, hint: preview.hint });
    const rack = (shown: unknown, withPorts: readonly Port[]) =>
      picture(drawingPreview({ mode: "rack", ru, width: physicalWidthMm, height: physicalHeightMm, color, drawing: shown, ports: withPorts, portRows, signalTypes, palette: PALETTES.light }));
    return {
      front: rack(drawing, ports),
      rear: rear ? rack(rear, NO_PORTS) : null,
      top: picture(drawingPreview({ mode: "top", width, height, color, drawing: drawingTop, ports: NO_PORTS, signalTypes, palette: PALETTES.light })),
    };
  }, [ru, physicalWidthMm, physicalHeightMm, color, drawing, rear, drawingTop, width, height, ports, portRows, signalTypes]);
}

const NO_PORTS: readonly Port[] = [];

function Field({ label, title, children }: { label: string; title?: string; children: ReactNode }) {
  return (
    <label className="device-field" title={title}>
      <span>{label}</span>
      {children}
    </label>
  );
}

export function DeviceSection({ device, navigateToDevice, currentView = "schematic" }: DeviceSectionProps) {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const zones = useZones();
  const signalTypes = usePortTypes();
  const { notice, locked } = useCollaboratorGate({ type: "device", id: device.id });
  const disabled = !project.canEdit || locked;
  const stableDevices = useLabelStable(project.devices);
  const poe = analyzePoeOnce(stableDevices, project.connections);
  const rows = useMemo(() => zoneRows(stableDevices, zones), [stableDevices, zones]);
  const effective = getEffectiveDeviceTypeCached(device);
  const type = getDeviceType(device.typeId);
  const goToDevice = (deviceId: string) => {
    if (navigateToDevice) navigateToDevice(deviceId);
    else navigation.showInSchematic({ type: "device", id: deviceId } satisfies GoToTarget);
  };
  const style = (patch: Record<string, unknown>) => project.setDeviceStyle(device.id, patch);
  const poePanel = poePanelOf(device, poe, project.devices);
  const thermal = thermalOf(device);
  const sameType = sameTypeCount(device, project.devices);
  const zoneChoice = zoneChoiceOf(device, rows, zones);
  const ru = Number.isFinite(effective.ru) ? effective.ru : 0;
  const filter = project.zoneFilter;
  const lent = isGuestOnly(device, filter);
  const homeZone = resolveZoneKey(device.zoneId || device.zone || null, zones).label;

  const measure = (member: `custom${string}`, value: unknown, label: string, title?: string) => (
    <Field key={member} label={label} title={title}>
      <CommitField
        role={`device-${member}`}
        value={typeof value === "number" ? value : ""}
        disabled={disabled}
        onCommit={(typed) => {
          const commit = commitMeasure(typed);
          if (commit.kind === "set" && commit.value !== device[member]) style({ [member]: commit.value });
          else if (commit.kind === "remove" && device[member] !== undefined) style({ [member]: undefined });
        }}
      />
    </Field>
  );
  const physicalMember: Record<PhysicalField, `custom${string}`> = {
    physicalWidthMm: "customPhysicalWidthMm",
    physicalHeightMm: "customPhysicalHeightMm",
    physicalDepthMm: "customPhysicalDepthMm",
  };
  const physical = shownPhysicalFields(ru);

  const previews = usePreviews(effective, ru, type.portRows);
  const { front, rear, top } = previews;
  const provenance = provenanceLine(effective.drawing);
  const textAuto = typeof device.customTextColor !== "string";

  return (
    <div className="device-section" data-role="device-section" data-device={device.id}>
      {notice}
      <GoToRow target={{ type: "device", id: device.id }} currentView={currentView} />
      <fieldset className="device-section-body" disabled={disabled}>
        {lent ? (
          <div className="device-lent" data-role="device-lent">
            <p>
              {translate("Prestito da")} <strong>{homeZone}</strong>
            </p>
            <button
              type="button"
              data-role="device-unlend"
              title={translate("Il dispositivo resta nella sua zona di appartenenza — smette solo di essere disponibile anche qui")}
              onClick={() => {
                for (const zone of filteredGuestZones(device, filter)) project.unpinDeviceFromZone(device.id, zone);
              }}
            >
              {translate("✕ Rimuovi prestito da questa zona")}
            </button>
          </div>
        ) : device.onSchematic === false ? (
          <button type="button" data-role="device-place" onClick={() => style({ onSchematic: true })}>
            {translate("→ Posiziona su System Schematic")}
          </button>
        ) : (
          <button
            type="button"
            data-role="device-unplace"
            title={translate("Non elimina il dispositivo — resta nella lista della sua zona, pronto per essere riposizionato")}
            onClick={() => style({ onSchematic: false })}
          >
            {translate("✕ Rimuovi da System Schematic (resta nella zona)")}
          </button>
        )}
      </fieldset>

      <KitBlock device={device} disabled={disabled} goToDevice={goToDevice} />
        {poePanel && (
          <section className={poePanel.budget?.exceeded ? "device-poe over" : "device-poe"} data-role="device-poe">
            <p className="device-subtitle">{translate("PoE")}</p>
            {poePanel.budget && (
              <p data-role="poe-budget">
                {translate("Budget: {0} W · In uso: {1} W · Disponibile: {2} W", [
                  String(poePanel.budget.budget),
                  String(poePanel.budget.used),
                  String(poePanel.budget.available),
                ])}
              </p>
            )}
            {poePanel.budget?.exceeded && <p className="danger">{translate("⚠ Budget PoE superato")}</p>}
            {poePanel.draw && (
              <p data-role="poe-draw">
                {translate("Richiesta:")} {poePanel.draw.watts} {translate("W · Sorgente:")} {poePanel.draw.source} {translate("· Stato:")} {poePanel.draw.state}
              </p>
            )}
            {poePanel.noSource && <p className="warn">{translate("⚠ Nessuna sorgente PoE raggiungibile")}</p>}
          </section>
        )}
        {thermal && (
          <section className="device-thermal" data-role="device-thermal">
            <p className="device-subtitle">{translate("Termico")}</p>
            <p>
              {thermal.text} <small>{thermal.label}</small>
            </p>
          </section>
        )}

      <button
        type="button"
        data-role="device-edit-type"
        title={translate("Modifica il tipo in libreria — cambia tutte le istanze di questo tipo nel progetto, non solo questa")}
        onClick={() => project.select({ kind: "libraryType", id: device.typeId })}
      >
        {translate("✎ Modifica oggetto in libreria")}
      </button>

      <fieldset className="device-section-body" disabled={disabled}>
        <Field label={translate("Nome")}>
          <input type="text" data-role="device-label" value={device.label} onChange={(event) => project.renameDevice(device.id, event.target.value)} />
        </Field>
        {sameType > 1 && (
          <button
            type="button"
            data-role="device-rename-all"
            title={translate("Applica questo nome a tutti i {n} dispositivi di questo tipo nel progetto — un'unica azione, non tocca nessun altro campo", { n: sameType })}
            onClick={() => project.renameAllOfType(device.typeId, device.label)}
          >
            {translate("⇉ Applica a tutti ({0})", [String(sameType)])}
          </button>
        )}

        <Field label={translate("Zona progetto")}>
          <LazySelect
            data-role="device-zone"
            value={zoneChoice.value}
            options={zoneChoice.options}
            onChange={(event) => {
              if (event.target.value === AMBIGUOUS_ZONE_KEY) return;
              const zone = resolveZoneKey(event.target.value, zones);
              project.setDeviceZone(device.id, zone.name, zone.id);
            }}
          />
        </Field>
        {zoneChoice.warning && (
          <p className="warn" data-role="device-zone-warning">
            {zoneChoice.warning}
          </p>
        )}
        <p className="device-note">{translate("Usata per generare il codice dei nuovi cavi collegati qui.")}</p>

        <Field label={translate("Codice prodotto")} title={translate("Codice del prodotto a catalogo — condiviso da ogni istanza dello stesso tipo, a meno di modifica qui")}>
          <input type="text" data-role="device-partNumber" value={effective.partNumber ?? ""} onChange={(event) => project.setDevicePartNumber(device.id, event.target.value)} />
        </Field>
        <Field
          label={translate("Codice univoco")}
          title={translate("Identificativo di questa specifica installazione — proprio di questa istanza, non condiviso con altri dispositivi dello stesso modello")}
        >
          <input type="text" data-role="device-uniqueCode" placeholder={translate("es. SALA-01-SW-01")} value={device.uniqueCode ?? ""} onChange={(event) => style({ uniqueCode: event.target.value })} />
        </Field>
        <Field label={translate("Marca")}>
          <input type="text" data-role="device-manufacturer" value={effective.manufacturer ?? ""} onChange={(event) => style({ customManufacturer: event.target.value })} />
        </Field>
        <Field label={translate("Modello")}>
          <input type="text" data-role="device-model" value={effective.model ?? ""} onChange={(event) => style({ customModel: event.target.value })} />
        </Field>
        <Field label={translate("Descrizione")}>
          <textarea rows={2} data-role="device-description" value={effective.description ?? ""} onChange={(event) => style({ customDescription: event.target.value })} />
        </Field>

        <div className="device-block" data-role="device-dimensions">
          <p className="device-subtitle">
            {translate("Dimensioni")}{" "}
            <button
              type="button"
              data-role="device-size-edit"
              aria-pressed={project.sizeEditMode}
              title={translate("Mostra/nascondi le maniglie di ridimensionamento sul canvas")}
              onClick={() => project.setSizeEditMode(!project.sizeEditMode)}
            >
              {project.sizeEditMode ? translate("✎ Modifica attiva") : translate("✎ Modifica")}
            </button>
          </p>
          {project.sizeEditMode && (
            <p className="device-note">{translate("Trascina le maniglie gialle sul canvas per ridimensionare. Disattiva \"Modifica\" per evitare ridimensionamenti accidentali.")}</p>
          )}
          <div className="device-row">
            <CommitField
              role="device-width"
              label={translate("Larghezza")}
              value={effective.width ?? ""}
              disabled={disabled}
              onCommit={(typed) => {
                const width = commitBlockSize(typed);
                if (width !== null && width !== effective.width) project.setDeviceSize(device.id, width, effective.height ?? width);
              }}
            />
            <span>×</span>
            <CommitField
              role="device-height"
              label={translate("Altezza")}
              value={effective.height ?? ""}
              disabled={disabled}
              onCommit={(typed) => {
                const height = commitBlockSize(typed);
                if (height !== null && height !== effective.height) project.setDeviceSize(device.id, effective.width ?? height, height);
              }}
            />
          </div>
        </div>

        <div className="device-block" data-role="device-installation">
          <p className="device-subtitle">{translate("Installazione e disegno")}</p>
          {rearImageAvailable(device) && (
            <label className="device-check" title={translate("Disegna lo schema sulla foto del retro: i cavi partono dalle porte posizionate.")}>
              <input type="checkbox" data-role="device-rear-image" checked={device.showRearImage === true} onChange={(event) => style({ showRearImage: event.target.checked })} />
              {translate("Mostra immagine retro a schema")}
            </label>
          )}
          <label className="device-check">
            <input type="checkbox" data-role="device-din" checked={device.dinMountable === true} onChange={(event) => style({ dinMountable: event.target.checked })} />
            {translate("Montabile su barra DIN (quadro elettrico)")}
          </label>
          {device.dinMountable === true && (
            <Field label={translate("moduli DIN")}>
              <CommitField
                role="device-din-modules"
                value={dinModulesShown(device)}
                disabled={disabled}
                onCommit={(typed) => {
                  const modules = wholeAtLeast(typed, 1);
                  if (modules !== null) style({ dinModuleWidth: modules });
                }}
              />
            </Field>
          )}
          <p className="device-note">
            {translate(
              "Tipo di montaggio e dimensioni reali di questo dispositivo — usate per il suo disegno proporzionato nella vista CAD del rack e per il calcolo di potenza/BTU/PoE.",
            )}
          </p>
          <p className="device-subtitle">{translate("Fronte")}</p>
          <div className="device-preview" data-role="device-front-preview">
            <Picture picture={front} />
            {provenance && <small className={provenance.legacy ? "warn" : undefined}>{provenance.text}</small>}
          </div>
          <OwnDrawingNotice device={device} face="front" faceName={translate("frontale")} />
          <button type="button" data-role="device-open-drawing" onClick={() => project.setDrawingEditorTarget({ kind: "device", id: device.id })}>
            {translate("✎ Apri editor disegno — porte, spie, scritte, linee")}
          </button>
          {rear && (
            <>
              <p className="device-subtitle">{translate("Retro")}</p>
              <div className="device-preview">
                <Picture picture={rear} />
              </div>
            </>
          )}
          <div className="device-row" role="radiogroup" data-role="device-mounting">
            <label className="device-check">
              <input type="radio" name={`mount-${device.id}`} checked={ru === 0} onChange={() => style(mountingPatch(false, ru))} />
              {translate("Libero")}
            </label>
            <label className="device-check">
              <input type="radio" name={`mount-${device.id}`} data-role="device-mount-rack" checked={ru > 0} onChange={() => style(mountingPatch(true, ru))} />
              {translate("A rack")}
            </label>
          </div>
          {ru > 0 && (
            <Field label={translate("Unità rack (RU)")}>
              <CommitField
                role="device-ru"
                value={ru}
                disabled={disabled}
                onCommit={(typed) => {
                  const units = wholeAtLeast(typed, 1);
                  if (units !== null && units !== ru) style({ customRu: units });
                }}
              />
            </Field>
          )}
          <p className="device-note">
            {physical.length === 1
              ? translate("Larghezza rack (mm) — per il disegno nella vista CAD. Lascia vuoto per la larghezza standard")
              : translate("Dimensioni fisiche (mm) — per il disegno CAD e per inserirlo in cassetti/supporti rack")}
          </p>
          <div className="device-row">
            {physical.map((field) =>
              measure(
                physicalMember[field],
                effective[field],
                field === "physicalWidthMm" ? translate("Larghezza (mm)") : field === "physicalHeightMm" ? translate("Altezza (mm)") : translate("Profondità (mm)"),
              ),
            )}
          </div>
          <div className="device-row">
            {measure("customWattsMax", effective.wattsMax, translate("Watt max"), translate("Assorbimento massimo, per il calcolo BTU/h"))}
            {measure("customPoeSupplyWatts", effective.poeSupplyWatts, translate("PoE erogato (W)"))}
            {measure("customPoeDrawWatts", effective.poeDrawWatts, translate("PoE assorbito (W)"))}
          </div>
          <button type="button" data-role="device-restore-profile" onClick={() => style(removalPatch(PROFILE_MEMBERS))}>
            {translate("↺ Ripristina profilo predefinito")}
          </button>
        </div>

        <div className="device-block" data-role="device-top">
          <p className="device-subtitle">{translate("Vista superiore (Device Layout)")}</p>
          <p className="device-note">
            {translate(
              "Disegno visto dall'alto, usato al posto del blocco colorato quando questo dispositivo è posizionato su una planimetria in Device Layout. Facoltativo — senza disegno resta il blocco colorato.",
            )}
          </p>
          <div className="device-preview">
            <Picture picture={top} />
          </div>
          <OwnDrawingNotice device={device} face="top" faceName={translate("dall'alto")} />
          <button type="button" onClick={() => project.setDrawingEditorTarget({ kind: "device", id: device.id, view: "top" })}>
            {translate("✎ Apri editor vista superiore")}
          </button>
        </div>

        <div className="device-block" data-role="device-appearance">
          <p className="device-subtitle">{translate("Aspetto")}</p>
          <div className="device-row">
            <Field label={translate("Colore")}>
              <input type="color" data-role="device-color" value={fillColor(effective)} onChange={(event) => style({ customColor: event.target.value })} />
            </Field>
            <Field
              label={translate("Testo {0}", [textAuto ? translate("(auto)") : ""]).trim()}
              title={translate("Scelto automaticamente in base al riempimento; puoi comunque forzarlo.")}
            >
              <input type="color" data-role="device-textColor" value={effective.textColor} onChange={(event) => style({ customTextColor: event.target.value })} />
            </Field>
            <Field label={translate("Bordo")}>
              <input
                type="color"
                data-role="device-borderColor"
                value={borderColorOf({ borderColor: device.customBorderColor ?? type.borderColor })}
                onChange={(event) => style({ customBorderColor: event.target.value })}
              />
            </Field>
            <Field label={translate("Spessore")}>
              <CommitField
                role="device-borderWidth"
                value={effective.borderWidth}
                step={BORDER_WIDTH}
                disabled={disabled}
                onCommit={(typed) => {
                  const width = commitBorderWidth(typed);
                  if (width !== null && width !== effective.borderWidth) style({ customBorderWidth: width });
                }}
              />
            </Field>
          </div>
          <div className="type-editor-icons" data-role="device-icons">
            {ICON_IDS.map((id) => (
              <button
                key={id}
                type="button"
                title={id}
                data-icon={id}
                aria-pressed={effective.icon === id}
                className={effective.icon === id ? "type-editor-icon selected" : "type-editor-icon"}
                onClick={() => style({ customIcon: pickIcon(device.customIcon, id) })}
              >
                {iconPicture(id)}
              </button>
            ))}
          </div>
          <button type="button" data-role="device-restore-appearance" onClick={() => style(removalPatch(APPEARANCE_MEMBERS))}>
            {translate("↺ Ripristina aspetto predefinito")}
          </button>
        </div>

        <div className="device-block" data-role="device-ports">
          <p className="device-subtitle">{translate("Porte ({0})", [String(effective.ports?.length ?? 0)])}</p>
          <PortListEditor
            ports={effective.ports ?? []}
            onChange={(ports) => project.setDevicePorts(device.id, ports)}
            signalTypes={signalTypes}
            dragMode={{ on: project.portEditMode, toggle: () => project.setPortEditMode(!project.portEditMode) }}
            devices={project.devices}
            connections={project.connections}
            impactScope={{ kind: "instance", deviceId: device.id }}
            onRemapPort={(deviceIds, oldPortId, newPortId) => project.remapPortEndpoints(deviceIds, oldPortId, newPortId)}
          />
        </div>

        <LibraryBlock device={device} disabled={disabled} />
      </fieldset>
    </div>
  );
}
