// A panel's schematic column: a band for each margin and one per row, each row's items and gaps as
// cells in proportion to their modules, always left to right; used for selecting.
import { translate } from "../../i18n";
import type { DinPanel } from "../../model/catalogRecords";
import type { Device, DinAccessory } from "../../model/records";
import { blockStyle, type Theme } from "../../symbols/colors";
import { dinPanelGeometry, panelItems, schematicBands, schematicColumnWidth, schematicRowCells, type DinItem } from "../../utils/dinPanelScale";
import type { ResolvedTypography } from "../../utils/viewTypography";
import type { DinSelection } from "./dinPanelModel";

export interface SchematicColumnProps {
  panel: DinPanel;
  devices: readonly Device[];
  accessories: readonly DinAccessory[];
  typography: ResolvedTypography;
  medium: "screen" | "print";
  theme: Theme;
  zoom: number;
  selection?: DinSelection;
  onSelect?(selection: DinSelection): void;
}

/** The column's width for the panel as it is now. */
export function panelSchematicWidth(panel: DinPanel, devices: readonly Device[], accessories: readonly DinAccessory[], typography: ResolvedTypography): number {
  return schematicColumnWidth(panelItems(panel.id, devices, accessories), dinPanelGeometry(panel).modulesPerRow, typography.componentLabel?.scale ?? 1);
}

export function SchematicColumn({ panel, devices, accessories, typography, medium, theme, zoom, selection = null, onSelect }: SchematicColumnProps) {
  const g = dinPanelGeometry(panel);
  const items = panelItems(panel.id, devices, accessories);
  const width = schematicColumnWidth(items, g.modulesPerRow, typography.componentLabel?.scale ?? 1);
  const bands = schematicBands(g, zoom);
  const labelRole = typography.componentLabel;
  const byRow = new Map<number, DinItem[]>();
  for (const item of items) {
    if (item.row >= g.rows) continue;
    const list = byRow.get(item.row) ?? [];
    list.push(item);
    byRow.set(item.row, list);
  }

  return (
    <div className="din-schematic" data-role="din-schematic" data-panel-id={panel.id} dir="ltr" style={{ width }}>
      <div className="din-schematic-margin" style={{ height: bands.top }} />
      {Array.from({ length: g.rows }, (_, row) => (
        <div key={row} className="din-schematic-row" data-role="din-schematic-row" data-row={row} style={{ height: bands.row }}>
          {schematicRowCells(byRow.get(row) ?? [], g.modulesPerRow).map((cell) => {
            if (cell.kind === "empty") return <div key={`e${cell.start}`} className="din-cell-empty" style={{ width: `${(cell.width / g.modulesPerRow) * 100}%` }} />;
            const { item } = cell;
            const style = blockStyle({ color: item.color }, { medium, theme });
            const selected = selection?.kind === item.kind && selection.id === item.id;
            return (
              <div
                key={`${item.kind}:${item.id}`}
                className={`din-cell${selected ? " selected" : ""}`}
                data-role={item.kind === "device" ? "din-device-cell" : "din-accessory-cell"}
                data-id={item.id}
                data-modules={`${item.start}-${item.start + item.width - 1}`}
                title={`${translate("Fila")} ${item.row + 1} · ${item.label}`}
                style={{
                  width: `${(item.width / g.modulesPerRow) * 100}%`,
                  background: style.fill,
                  borderColor: style.border === "none" ? item.color : style.border,
                  color: labelRole?.color ?? style.text,
                  fontSize: labelRole?.size,
                }}
                onClick={(event) => {
                  if (!onSelect) return;
                  event.stopPropagation();
                  onSelect({ kind: item.kind, id: item.id });
                }}
              >
                {item.label}
              </div>
            );
          })}
        </div>
      ))}
      <div className="din-schematic-margin" style={{ height: bands.bottom }} />
    </div>
  );
}
