// The equipment table: visible columns in their order, sortable and draggable headings, a value
// filter per column, status marks on the label cell, row selection. Long lists draw only the rows
// in and near the viewport.
import { memo, useState, type MouseEvent } from "react";
import { translate } from "../../i18n";
import {
  cellText,
  columnValues,
  moveColumn,
  SCHEDULE_COLUMNS,
  toggleFilterValue,
  type ColumnFilters,
  type ColumnKey,
  type ScheduleRow,
} from "../../utils/equipmentSchedule";
import { WindowedRows } from "../WindowedRows";

export interface EquipmentTableProps {
  rows: readonly ScheduleRow[];
  /** Every row, for the values a column filter offers. */
  allRows: readonly ScheduleRow[];
  columns: readonly ColumnKey[];
  onColumns(columns: ColumnKey[]): void;
  filters: ColumnFilters;
  onFilters(filters: ColumnFilters): void;
  sort: { key: ColumnKey; direction: "asc" | "desc" };
  onSort(sort: { key: ColumnKey; direction: "asc" | "desc" }): void;
  selectedId: string | null;
  onSelect(id: string): void;
}

// A row is one line of text; a close guess spares drawing the first window twice.
const ROW_HEIGHT_GUESS = 24;

const COLUMN_BY_KEY = new Map(SCHEDULE_COLUMNS.map((column) => [column.key, column]));

export function headingOf(key: ColumnKey): string {
  // i18n-marked: the headings of SCHEDULE_COLUMNS
  return translate(COLUMN_BY_KEY.get(key)!.heading);
}

// A truncated cell shows its whole text on hover; set when hovered, not on every cell of every row.
function showFullText(event: MouseEvent) {
  const cell = (event.target as Element).closest("tbody td");
  if (cell && !cell.hasAttribute("title")) cell.setAttribute("title", cell.textContent ?? "");
}

const EquipmentRow = memo(function EquipmentRow({ row, columns, selected }: { row: ScheduleRow; columns: readonly ColumnKey[]; selected: boolean }) {
  return (
    <tr data-row-id={row.id} className={selected ? "selected" : undefined}>
      {columns.map((key) => (
        <td key={key} data-column={key}>
          {key === "label" && row.status !== "ok" && (
            <span className={row.status === "corrupt" ? "status-corrupt" : "status-incomplete"} title={row.status === "corrupt" ? translate("Relazione kit non valida") : translate("Kit incompleto")}>
              ⚠{" "}
            </span>
          )}
          {cellText(row, key)}
        </td>
      ))}
    </tr>
  );
});

export function EquipmentTable({ rows, allRows, columns, onColumns, filters, onFilters, sort, onSort, selectedId, onSelect }: EquipmentTableProps) {
  const [dragged, setDragged] = useState<ColumnKey | null>(null);
  const [openFilter, setOpenFilter] = useState<ColumnKey | null>(null);
  const [filterSearch, setFilterSearch] = useState("");

  const clickHeading = (key: ColumnKey) => onSort(sort.key === key ? { key, direction: sort.direction === "asc" ? "desc" : "asc" } : { key, direction: "asc" });

  return (
    // Fixed layout needs a width: the columns' own, so thousands of rows are not measured for it.
    <table
      className="equipment-table"
      data-role="equipment-table"
      style={{ tableLayout: "fixed", width: columns.reduce((sum, key) => sum + COLUMN_BY_KEY.get(key)!.width, 0) }}
      onClick={(event) => {
        const id = (event.target as Element).closest("tbody tr")?.getAttribute("data-row-id");
        if (id) onSelect(id);
      }}
      onMouseOver={showFullText}
    >
      <colgroup>
        {columns.map((key) => (
          <col key={key} style={{ width: COLUMN_BY_KEY.get(key)!.width }} />
        ))}
      </colgroup>
      <thead>
        <tr>
          {columns.map((key) => {
            const filtered = filters[key] !== undefined;
            const values = openFilter === key ? columnValues(allRows, key) : [];
            const shownValues = values.filter((value) => value.toLowerCase().includes(filterSearch.trim().toLowerCase()));
            return (
              <th
                key={key}
                data-column={key}
                draggable
                title={translate("Trascina per riordinare la colonna · clicca per ordinare")}
                style={{ opacity: dragged === key ? 0.4 : 1 }}
                onDragStart={(event) => {
                  setDragged(key);
                  event.dataTransfer.setData("text/plain", key);
                }}
                onDragEnd={() => setDragged(null)}
                onDragOver={(event) => dragged && event.preventDefault()}
                onDrop={(event) => {
                  event.preventDefault();
                  if (dragged) onColumns(moveColumn(columns, dragged, key));
                  setDragged(null);
                }}
              >
                <button type="button" className="equipment-heading" data-role="sort-heading" onClick={() => clickHeading(key)}>
                  {headingOf(key).toLocaleUpperCase()}
                  {sort.key === key && (sort.direction === "asc" ? " ▲" : " ▼")}
                </button>
                <button
                  type="button"
                  className={filtered ? "equipment-filter-button active" : "equipment-filter-button"}
                  data-role="column-filter"
                  title={filtered ? translate("Filtro attivo") : translate("Filtra colonna")}
                  onClick={() => {
                    setFilterSearch("");
                    setOpenFilter(openFilter === key ? null : key);
                  }}
                >
                  ▾
                </button>
                {openFilter === key && (
                  <div className="equipment-filter" data-role="filter-box">
                    <input value={filterSearch} placeholder={translate("Cerca valore...")} onChange={(event) => setFilterSearch(event.target.value)} />
                    <div>
                      <button
                        type="button"
                        onClick={() => {
                          const next: Partial<Record<ColumnKey, ReadonlySet<string>>> = { ...filters };
                          delete next[key];
                          onFilters(next);
                        }}
                      >
                        {translate("Tutti")}
                      </button>
                      <button type="button" onClick={() => onFilters({ ...filters, [key]: new Set<string>() })}>
                        {translate("Nessuno")}
                      </button>
                    </div>
                    {shownValues.length === 0 ? (
                      <p className="muted">{translate("Nessun valore")}</p>
                    ) : (
                      shownValues.map((value) => (
                        <label key={value} className="equipment-filter-value">
                          <input type="checkbox" checked={filters[key]?.has(value) ?? true} onChange={() => onFilters(toggleFilterValue(filters, key, value, values))} />
                          {value}
                        </label>
                      ))
                    )}
                  </div>
                )}
              </th>
            );
          })}
        </tr>
      </thead>
      {rows.length === 0 ? (
        <tbody>
          <tr>
            <td colSpan={columns.length} className="muted" data-role="no-rows">
              {translate("Nessun dispositivo corrisponde ai filtri correnti.")}
            </td>
          </tr>
        </tbody>
      ) : (
        <WindowedRows rows={rows} columns={columns.length} rowHeightGuess={ROW_HEIGHT_GUESS} render={(row) => <EquipmentRow key={row.id} row={row} columns={columns} selected={row.id === selectedId} />} />
      )}
    </table>
  );
}
