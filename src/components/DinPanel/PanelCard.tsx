// One electrical panel: its settings, the schematic column and the real-proportion drawing.
import type { DragEvent, ReactNode } from "react";
import { markForTranslation, translate, translatePlural } from "../../i18n";
import type { DinPanel } from "../../model/catalogRecords";
import { useProject } from "../../provider/ProjectProvider";
import { useViewTypography } from "../../provider/useViewTypography";
import { renameDinPanel, setDinPanelModulesPerRow, setDinPanelMounting, setDinPanelRows, setDinPanelZone } from "../../stores/dinPanelStore";
import { DIN_MODULE_CHOICES, DIN_ROW_CHOICES, dinPanelGeometry } from "../../utils/dinPanelScale";
import type { DinSelection } from "./dinPanelModel";
import { PanelDrawing, screenTheme } from "./PanelDrawing";
import { SchematicColumn } from "./SchematicColumn";

export type ZoneSelect = (value: string, onChange: (value: string) => void, empty: string, label: string, useName: boolean, disabled?: boolean) => ReactNode;

export interface PanelCardProps {
  panel: DinPanel;
  canEdit: boolean;
  zoom: number;
  armed: boolean;
  selection: DinSelection;
  zoneSelect: ZoneSelect | null;
  onFilterZone(zoneName: string): void;
  onDrop(event: DragEvent, panel: DinPanel, y: number): void;
  onTap(panel: DinPanel, y: number): void;
  onSelect(selection: DinSelection): void;
}

export const MOUNTING_LABELS: Readonly<Record<string, string>> = { flush: markForTranslation("Incasso"), surface: markForTranslation("Parete") };

/** The offered counts, with a stored count outside them kept so that it stays shown. */
export function choicesWith(choices: readonly number[], current: number): number[] {
  return choices.includes(current) ? [...choices] : [...choices, current].sort((a, b) => a - b);
}

export function modulesText(count: number): string {
  return translatePlural(count, "{n} modulo", "{n} moduli");
}

export function PanelCard({ panel, canEdit, zoom, armed, selection, zoneSelect, onFilterZone, onDrop, onTap, onSelect }: PanelCardProps) {
  const project = useProject();
  const typography = useViewTypography("dinPanel");
  const g = dinPanelGeometry(panel);
  const zone = typeof panel.zone === "string" ? panel.zone : "";
  const selected = selection?.kind === "panel" && selection.id === panel.id;
  // The catalog stores check no rights themselves: without the edit right nothing here writes.
  const edit = (write: () => void) => {
    if (canEdit) write();
  };

  return (
    <article
      className={`din-card${selected ? " selected" : ""}`}
      data-role="din-card"
      data-panel-id={panel.id}
      onClick={(event) => {
        const target = event.target as HTMLElement;
        if (target.closest("input, select, button, textarea")) return;
        // A tap that places does not select the panel as well.
        if (armed && target.closest("[data-role='din-drawing']")) return;
        onSelect({ kind: "panel", id: panel.id });
      }}
    >
      <header className="din-card-head">
        <input className="din-name" value={panel.name} aria-label={translate("Nome quadro")} disabled={!canEdit} data-role="din-card-name" onChange={(event) => edit(() => renameDinPanel(panel.id, event.target.value))} />
        <span className="din-toggles" role="group" aria-label={translate("Installazione")}>
          {Object.entries(MOUNTING_LABELS).map(([value, label]) => (
            <button key={value} type="button" aria-pressed={panel.mounting === value} disabled={!canEdit} data-role="din-card-mounting" data-value={value} onClick={() => edit(() => setDinPanelMounting(panel.id, value))}>
              {
                // i18n-marked: MOUNTING_LABELS
                translate(label)
              }
            </button>
          ))}
        </span>
      </header>
      <div className="din-card-settings">
        <label>
          <span>{translate("File")}</span>
          <select value={g.rows} disabled={!canEdit} data-role="din-card-rows" onChange={(event) => edit(() => setDinPanelRows(panel.id, Number(event.target.value)))}>
            {choicesWith(DIN_ROW_CHOICES, g.rows).map((count) => (
              <option key={count} value={count}>
                {count}
              </option>
            ))}
          </select>
        </label>
        <label>
          <span>{translate("Moduli/fila")}</span>
          <select value={g.modulesPerRow} disabled={!canEdit} data-role="din-card-modules" onChange={(event) => edit(() => setDinPanelModulesPerRow(panel.id, Number(event.target.value)))}>
            {choicesWith(DIN_MODULE_CHOICES, g.modulesPerRow).map((count) => (
              <option key={count} value={count}>
                {count}
              </option>
            ))}
          </select>
        </label>
        <span data-role="din-card-total">= {modulesText(g.totalModules)}</span>
        {zoneSelect && (
          <label>
            <span>{translate("Zona")}</span>
            {zoneSelect(zone, (value) => edit(() => setDinPanelZone(panel.id, value)), translate("— nessuna —"), translate("Zona"), true, !canEdit)}
            {zone !== "" && (
              <button type="button" data-role="din-filter-zone" title={translate("Filtra \"Dispositivi\" per la zona \"{0}\" di questo quadro", [zone])} onClick={() => onFilterZone(zone)}>
                🔎
              </button>
            )}
          </label>
        )}
      </div>
      <div className="din-card-body">
        <section>
          <h5>{translate("Schema")}</h5>
          <SchematicColumn
            panel={panel}
            devices={project.devices}
            accessories={project.dinPanelAccessories}
            typography={typography}
            medium="screen"
            theme={screenTheme()}
            zoom={zoom}
            selection={selection}
            onSelect={onSelect}
          />
        </section>
        <section>
          <h5>{translate("CAD · proporzioni reali · {0}×{1}mm", [String(Math.round(g.outerWidth)), String(Math.round(g.outerHeight))])}</h5>
          <PanelDrawing
            panel={panel}
            devices={project.devices}
            accessories={project.dinPanelAccessories}
            typography={typography}
            medium="screen"
            zoom={zoom}
            selection={selection}
            armed={armed}
            onSelect={onSelect}
            onDrop={(event, y) => onDrop(event, panel, y)}
            onTap={(y) => onTap(panel, y)}
          />
        </section>
      </div>
    </article>
  );
}
