// One rack: its settings, the schematic elevation, the real-proportion drawing and the figures.
import { forwardRef, type DragEvent, type ReactNode } from "react";
import { translate } from "../../i18n";
import { RACK_CAP_STYLES } from "../../data/accessoryCatalogues";
import { rackCapStyle } from "../../library/accessoryTypes";
import type { Rack } from "../../model/catalogRecords";
import type { Connection } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useViewTypography } from "../../provider/useViewTypography";
import { renameRack, setRackCapStyle, setRackOutletsPerStrip, setRackTotalU, setRackZone } from "../../stores/rackStore";
import { buildElevation, conflictCount, type LabelMode } from "../../utils/rackLayout";
import { outletsPerStripOf } from "../../utils/rackPower";
import { rackConflicts } from "../../utils/racks";
import type { LocalSelection } from "./rackModel";
import { RackDrawing } from "./RackDrawing";
import { RackFigures } from "./RackFigures";
import { SchematicElevation } from "./SchematicElevation";

export interface RackCardProps {
  rack: Rack;
  canEdit: boolean;
  readOnly: boolean;
  armed: boolean;
  selection: LocalSelection;
  multi: ReadonlySet<string>;
  connections: readonly Connection[];
  zoneSelect: ((value: string, onChange: (value: string) => void, empty: string, label: string, useName: boolean, disabled?: boolean) => ReactNode) | null;
  onFilterZone(zoneName: string): void;
  onDropRow(event: DragEvent, rackId: string, unit: number): void;
  onTapRow(rackId: string, unit: number): void;
  onSelect(selection: LocalSelection, toggle?: boolean): void;
  onRemove(): void;
}

export const RackCard = forwardRef<HTMLElement, RackCardProps>(function RackCard(props, ref) {
  const { rack, canEdit, readOnly, armed, selection, multi, connections, zoneSelect, onFilterZone, onDropRow, onTapRow, onSelect, onRemove } = props;
  const project = useProject();
  const typography = useViewTypography("rack");
  const labelMode: LabelMode = project.titleBlock.rackLabelMode === "code" ? "code" : "name";
  const { devices, rackAccessories } = project;
  const elevation = buildElevation({
    rack,
    devices,
    accessories: rackAccessories,
    labelMode,
    labelScale: typography.deviceLabel?.scale ?? 1,
    contentScale: typography.containerContents?.scale ?? 1,
  });
  const conflicts = conflictCount(rackConflicts(devices, rackAccessories, rack.id, rack.totalU));
  const zone = typeof rack.zone === "string" ? rack.zone : "";
  const capStyle = rackCapStyle({ capStyle: rack.capStyle });
  // The catalog stores check no rights themselves: without the edit right nothing here writes.
  const edit = (write: () => void) => {
    if (canEdit) write();
  };

  return (
    <article ref={ref} className="rack-card" data-role="rack-card" data-rack-id={rack.id}>
      <header className="rack-card-head">
        <input className="rack-name" value={rack.name} aria-label={translate("Nome rack")} disabled={!canEdit} onChange={(event) => edit(() => renameRack(rack.id, event.target.value))} />
        {!readOnly && (
          <button type="button" data-role="remove-rack" disabled={!canEdit} onClick={onRemove}>
            {translate("Elimina")}
          </button>
        )}
      </header>
      <div className="rack-card-settings">
        <label>
          <span>{translate("Altezza")}</span>
          <input
            type="number"
            min={1}
            max={60}
            value={rack.totalU}
            disabled={!canEdit}
            data-role="rack-height"
            onChange={(event) => edit(() => setRackTotalU(rack.id, Number(event.target.value)))}
          />{" "}
          U
        </label>
        {zoneSelect && (
          <label>
            <span>{translate("Zona")}</span>
            {zoneSelect(zone, (value) => edit(() => setRackZone(rack.id, value)), translate("— nessuna —"), translate("Zona"), true, !canEdit)}
            {zone !== "" && (
              <button type="button" title={translate("Filtra \"Dispositivi\" per la zona \"{0}\" di questo rack", [zone])} onClick={() => onFilterZone(zone)}>
                🔎
              </button>
            )}
          </label>
        )}
        <label>
          <span>{translate("Modello")}</span>
          <select
            value={capStyle.id}
            disabled={!canEdit}
            // i18n-marked: the hints of RACK_CAP_STYLES
            title={translate(capStyle.hint)}
            onChange={(event) => edit(() => setRackCapStyle(rack.id, event.target.value))}>
            {RACK_CAP_STYLES.map((style) => (
              <option
                key={style.id}
                value={style.id}
                // i18n-marked: the hints of RACK_CAP_STYLES
                title={translate(style.hint)}
              >
                {
                  // i18n-marked: the labels of RACK_CAP_STYLES
                  translate(style.label)
                }
              </option>
            ))}
          </select>
        </label>
        <label title={translate("Quante prese ha una ciabatta montata in questo rack — usato solo per calcolare quante ne servono in totale")}>
          <span>{translate("Prese per ciabatta")}</span>
          <input
            type="number"
            min={1}
            value={outletsPerStripOf(rack.outletsPerStrip)}
            disabled={!canEdit}
            onChange={(event) => edit(() => setRackOutletsPerStrip(rack.id, Number(event.target.value)))}
          />
        </label>
      </div>
      <div className="rack-card-body">
        <section>
          <h5>
            {translate("Schema")}
            {conflicts > 0 && (
              <span className="rack-badge warning" data-role="rack-conflicts">
                {translate("Conflitto")} {conflicts}
              </span>
            )}
            <button
              type="button"
              className="rack-label-mode"
              data-role="label-mode"
              disabled={!project.canEdit || readOnly}
              title={translate("Alterna le etichette tra descrizione e codice univoco del dispositivo")}
              onClick={() => project.setTitleBlock({ rackLabelMode: labelMode === "code" ? "name" : "code" })}
            >
              {labelMode === "code" ? translate("# Codice") : translate("🔤 Descrizione")}
            </button>
          </h5>
          <SchematicElevation
            rack={rack}
            elevation={elevation}
            typography={typography}
            medium="screen"
            armed={armed}
            selection={selection}
            canDrag={canEdit}
            onDropRow={(event, unit) => onDropRow(event, rack.id, unit)}
            onTapRow={(unit) => onTapRow(rack.id, unit)}
            onSelect={onSelect}
          />
        </section>
        <section>
          <h5>{translate("CAD · proporzioni reali (1U = 44,45mm)")}</h5>
          <RackDrawing
            rack={rack}
            medium="screen"
            selection={selection}
            multi={multi}
            canEdit={canEdit}
            onSelect={onSelect}
            armed={armed}
            onDropRow={(event, unit) => onDropRow(event, rack.id, unit)}
            onTapRow={(unit) => onTapRow(rack.id, unit)}
          />
        </section>
        <RackFigures rack={rack} devices={devices} connections={connections} accessories={rackAccessories} />
      </div>
    </article>
  );
});
