// One rack: its settings, the schematic elevation, the real-proportion drawing and the figures.
import { memo, useCallback, useMemo, type DragEvent, type ReactNode } from "react";
import { translate } from "../../i18n";
import { RACK_CAP_STYLES } from "../../data/accessoryCatalogues";
import { rackCapStyle } from "../../library/accessoryTypes";
import type { Rack } from "../../model/catalogRecords";
import { renameRack, setRackCapStyle, setRackOutletsPerStrip, setRackTotalU, setRackZone } from "../../stores/rackStore";
import { buildElevation, type clampedFractions, conflictCount, type LabelMode } from "../../utils/rackLayout";
import { outletsPerStripOf } from "../../utils/rackPower";
import { rackConflicts } from "../../utils/racks";
import type { ResolvedTypography } from "../../utils/viewTypography";
import type { LocalSelection, RackSlice } from "./rackModel";
import { RackDrawingView } from "./RackDrawing";
import { FigureList, type FigureRow } from "./RackFigures";
import { SchematicElevation } from "./SchematicElevation";

export interface RackCardProps {
  rack: Rack;
  /** The rack's own items (see `incrementalRackSlices`). */
  slice: RackSlice;
  figures: readonly FigureRow[];
  labelMode: LabelMode;
  typography: ResolvedTypography;
  /** Draws the card again when the library's types change. */
  libraryVersion: number;
  canEdit: boolean;
  /** The project's edit right, for the label mode stored in the title block. */
  canToggleLabelMode: boolean;
  readOnly: boolean;
  armed: boolean;
  selection: LocalSelection;
  multi: ReadonlySet<string>;
  zoneSelect: ((value: string, onChange: (value: string) => void, empty: string, label: string, useName: boolean, disabled?: boolean) => ReactNode) | null;
  onToggleLabelMode(): void;
  onFilterZone(zoneName: string): void;
  onDropRow(event: DragEvent, rackId: string, unit: number): void;
  onTapRow(rackId: string, unit: number): void;
  onSelect(selection: LocalSelection, toggle?: boolean): void;
  onRemove(rackId: string): void;
  onMoveContained(deviceId: string, fractions: ReturnType<typeof clampedFractions>): void;
  /** The card's element by rack id, for scrolling to it. */
  cardRef(rackId: string, element: HTMLElement | null): void;
}

// Memoised on its rack's own items and stable handlers: a change in one rack redraws that card alone.
export const RackCard = memo(function RackCard(props: RackCardProps) {
  const { rack, slice, figures, labelMode, typography, libraryVersion, canEdit, canToggleLabelMode, readOnly, armed, selection, multi, zoneSelect } = props;
  const { onToggleLabelMode, onFilterZone, onDropRow, onTapRow, onSelect, onRemove, onMoveContained, cardRef } = props;
  const { devices, accessories } = slice;
  const labelScale = typography.deviceLabel?.scale ?? 1;
  const contentScale = typography.containerContents?.scale ?? 1;
  const elevation = useMemo(
    () => buildElevation({ rack, devices, accessories, labelMode, labelScale, contentScale }),
    // The library version: labels and colours follow type changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [rack, devices, accessories, labelMode, labelScale, contentScale, libraryVersion],
  );
  const conflicts = useMemo(() => conflictCount(rackConflicts(devices, accessories, rack.id, rack.totalU)), [devices, accessories, rack.id, rack.totalU]);
  const zone = typeof rack.zone === "string" ? rack.zone : "";
  const capStyle = rackCapStyle({ capStyle: rack.capStyle });
  const ref = useCallback((element: HTMLElement | null) => cardRef(rack.id, element), [cardRef, rack.id]);
  const dropRow = useCallback((event: DragEvent, unit: number) => onDropRow(event, rack.id, unit), [onDropRow, rack.id]);
  const tapRow = useCallback((unit: number) => onTapRow(rack.id, unit), [onTapRow, rack.id]);
  // The catalog stores check no rights themselves: without the edit right nothing here writes.
  const edit = (write: () => void) => {
    if (canEdit) write();
  };

  return (
    <article ref={ref} className="rack-card" data-role="rack-card" data-rack-id={rack.id}>
      <header className="rack-card-head">
        <input className="rack-name" value={rack.name} aria-label={translate("Nome rack")} disabled={!canEdit} onChange={(event) => edit(() => renameRack(rack.id, event.target.value))} />
        {!readOnly && (
          <button type="button" data-role="remove-rack" disabled={!canEdit} onClick={() => onRemove(rack.id)}>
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
              disabled={!canToggleLabelMode || readOnly}
              title={translate("Alterna le etichette tra descrizione e codice univoco del dispositivo")}
              onClick={onToggleLabelMode}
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
            onDropRow={dropRow}
            onTapRow={tapRow}
            onSelect={onSelect}
          />
        </section>
        <section>
          <h5>{translate("CAD · proporzioni reali (1U = 44,45mm)")}</h5>
          <RackDrawingView
            rack={rack}
            medium="screen"
            devices={devices}
            accessories={accessories}
            selection={selection}
            multi={multi}
            canEdit={canEdit}
            onSelect={onSelect}
            armed={armed}
            onDropRow={dropRow}
            onTapRow={tapRow}
            onMoveContained={onMoveContained}
          />
        </section>
        <FigureList rows={figures} />
      </div>
    </article>
  );
});
