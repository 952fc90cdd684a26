// The equipment schedule: what the project installs, one row per device and one per kit product,
// searched, filtered, sorted and rearranged; the details of a row lead to it in the schematic.
// Nothing here changes the project except the selection set by "→ Apri".
import { useMemo, useState } from "react";
import { translate, translatePlural } from "../../i18n";
import { useProject } from "../../provider/ProjectProvider";
import { useFloors, useRacks, useZones } from "../../stores/hooks";
import {
  buildEquipmentScheduleRows,
  DEFAULT_VISIBLE_COLUMNS,
  filterScheduleRows,
  SCHEDULE_COLUMNS,
  sortScheduleRows,
  type ColumnFilters,
  type ColumnKey,
  type ScheduleRow,
} from "../../utils/equipmentSchedule";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { SidePanel } from "../SidePanel/SidePanel";
import { useLibraryVersion } from "../useLibrary";
import { EquipmentTable, headingOf } from "./EquipmentTable";
import { SCHEDULE_LOOKUPS, usePrintEquipmentSchedule } from "./PrintEquipmentSchedule";
import "./equipmentSchedule.css";

/** The schedule's rows from the open project, rebuilt when its devices, kits or catalogs change. */
export function useScheduleRows(): ScheduleRow[] {
  const { devices, kitInstances } = useProject();
  const racks = useRacks();
  const zones = useZones();
  const floors = useFloors();
  const version = useLibraryVersion();
  return useMemo(
    () =>
      buildEquipmentScheduleRows({
        devices,
        kitInstances,
        racks,
        zonesCatalog: zones,
        floorsCatalog: floors,
        ...SCHEDULE_LOOKUPS,
      }),
    // The library version makes the rows follow type changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [devices, kitInstances, racks, zones, floors, version],
  );
}

export function EquipmentSchedulePage() {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const allRows = useScheduleRows();
  usePrintEquipmentSchedule();
  const [search, setSearch] = useState("");
  const [filters, setFilters] = useState<ColumnFilters>({});
  const [visible, setVisible] = useState<ReadonlySet<ColumnKey>>(DEFAULT_VISIBLE_COLUMNS);
  const [order, setOrder] = useState<ColumnKey[]>(() => SCHEDULE_COLUMNS.map((column) => column.key));
  const [sort, setSort] = useState<{ key: ColumnKey; direction: "asc" | "desc" }>({ key: "label", direction: "asc" });
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [columnsOpen, setColumnsOpen] = useState(false);

  const rows = useMemo(() => sortScheduleRows(filterScheduleRows(allRows, search, filters), sort.key, sort.direction), [allRows, search, filters, sort]);
  const selected = selectedId === null ? null : (allRows.find((row) => row.id === selectedId) ?? null);
  const columns = useMemo(() => order.filter((key) => visible.has(key)), [order, visible]);

  const open = (row: ScheduleRow) => {
    const id = row.kind === "kit" ? row.firstDeviceId : row.id;
    if (!id) return;
    project.select({ kind: "device", id });
    navigation.openView("schematic");
  };

  return (
    <div className="equipment-layout" data-role="equipment-schedule">
      <div className="equipment-main">
        <div className="equipment-bar">
          <input
            type="search"
            value={search}
            data-role="equipment-search"
            placeholder={translate("Cerca dispositivo, categoria, produttore, zona...")}
            title={translate("Cerca dispositivo, categoria, produttore, zona...")}
            onChange={(event) => setSearch(event.target.value)}
          />
          <div className="equipment-columns">
            <button type="button" aria-expanded={columnsOpen} onClick={() => setColumnsOpen((was) => !was)}>
              {translate("⚙ Colonne")}
            </button>
            {columnsOpen && (
              <div className="equipment-columns-menu" role="menu">
                {SCHEDULE_COLUMNS.map((column) => (
                  <label key={column.key}>
                    <input
                      type="checkbox"
                      checked={visible.has(column.key)}
                      onChange={() =>
                        setVisible((was) => {
                          const next = new Set(was);
                          if (next.has(column.key)) next.delete(column.key);
                          else next.add(column.key);
                          return next;
                        })
                      }
                    />
                    {headingOf(column.key)}
                  </label>
                ))}
              </div>
            )}
          </div>
          <span className="equipment-count" data-role="equipment-count">
            {translatePlural(allRows.length, "{0} / {n} voce", "{0} / {n} voci", [String(rows.length)])}
          </span>
        </div>
        <div className="equipment-table-wrap">
          <EquipmentTable
            rows={rows}
            allRows={allRows}
            columns={columns}
            onColumns={(next) => setOrder([...next, ...order.filter((key) => !next.includes(key))])}
            filters={filters}
            onFilters={setFilters}
            sort={sort}
            onSort={setSort}
            selectedId={selectedId}
            onSelect={setSelectedId}
          />
        </div>
      </div>
      <SidePanel label={translate("Dettagli dispositivo")} side="right" desktopCollapsible openSignal={selectedId} className="equipment-details">
        <RowDetails row={selected} onClose={() => setSelectedId(null)} onOpen={open} />
      </SidePanel>
    </div>
  );
}

export function RowDetails({ row, onClose, onOpen }: { row: ScheduleRow | null; onClose(): void; onOpen(row: ScheduleRow): void }) {
  if (!row) {
    return (
      <div data-role="equipment-details">
        <h4>{translate("Dettagli dispositivo")}</h4>
        <p className="muted">{translate("Seleziona un dispositivo dalla tabella per vederne i dettagli.")}</p>
      </div>
    );
  }
  const dash = (value: string) => (value === "" ? "—" : value);
  const isKit = row.kind === "kit";
  return (
    <div data-role="equipment-details" data-row-id={row.id}>
      <h4>
        {row.label}{" "}
        <button type="button" aria-label={translate("Chiudi")} onClick={onClose}>
          ✕
        </button>
      </h4>
      <dl>
        {row.description !== "" && (
          <>
            <dt>{translate("Descrizione")}</dt>
            <dd>{row.description}</dd>
          </>
        )}
        <dt>{translate("Categoria")}</dt>
        <dd>{dash(row.category)}</dd>
        <dt>{translate("Produttore · Codice prodotto")}</dt>
        <dd>
          {dash(row.manufacturer)} · {dash(row.partNumber)}
        </dd>
        {isKit ? (
          <>
            <dt>{translate("Quantità")}</dt>
            <dd data-role="kit-quantity">
              {translatePlural(row.quantity, "{n} kit —", "{n} kit —")} {translatePlural(row.completeCount ?? 0, "{n} completo", "{n} completi")}
              {(row.incompleteCount ?? 0) > 0 && translatePlural(row.incompleteCount ?? 0, ", {n} incompleto", ", {n} incompleti")}
            </dd>
            {row.status === "corrupt" && <dd className="status-corrupt">{translate("⚠ Relazione kit non valida su una o più istanze.")}</dd>}
            {row.status === "incomplete" && <dd className="status-incomplete">{translate("⚠ Kit incompleto su una o più istanze.")}</dd>}
            <dt>{translate("Contenuto")}</dt>
            {(row.roleSummary ?? []).map((entry) => (
              <dd key={entry.role} className={entry.present < entry.expected ? "status-incomplete" : undefined} data-role="kit-role">
                {translate("{0}: {1} / {2}", [entry.role, translatePlural(entry.present, "{n} presente", "{n} presenti"), translatePlural(entry.expected, "{n} previsto", "{n} previsti")])}
              </dd>
            ))}
          </>
        ) : (
          <>
            <dt>{translate("Zona")}</dt>
            <dd>{dash(row.zone)}</dd>
            <dt>{translate("Rack")}</dt>
            <dd>{dash(row.rackName)}</dd>
          </>
        )}
      </dl>
      <button type="button" data-role="open-in-schematic" disabled={isKit && !row.firstDeviceId} onClick={() => onOpen(row)}>
        {isKit ? translate("→ Apri primo componente in System Schematic") : translate("→ Apri dispositivo in System Schematic")}
      </button>
    </div>
  );
}
