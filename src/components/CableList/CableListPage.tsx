// The cable schedule: every cable and branch of the project as a table with saved views, grouping,
// column value filters, colour rules, inline edits of the installation data, bulk edits and a
// detail panel. Rows, cell texts and order come from cableColumns.ts; the view's own rules from
// cableSchedule.ts.
import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties, type DragEvent, type PointerEvent as ReactPointerEvent } from "react";
import { formatNumber, translate, translatePlural } from "../../i18n";
import { csvBlob } from "../../exports/csv";
import { registerViewExportActions } from "../../exports/viewExportActions";
import { readTitleBlock } from "../../model/titleBlock";
import { errorMessage } from "../../platform/errorMessage";
import { saveFileAs } from "../../platform/fileBridge";
import { pageLocalStorage } from "../../platform/pageValues";
import { useProject } from "../../provider/ProjectProvider";
import { MIXED, stageOptions, type StageField } from "../../utils/workStages";
import { useConfirm } from "../ConfirmProvider";
import { useExportHost } from "../ExportMenu/exportHost";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { PHONE_QUERY, useMediaQuery } from "../useMediaQuery";
import { CableCards } from "./CableCards";
import { CodeFormatDialog } from "./CableCodeDialogs";
import { CableDetailPanel } from "./CableDetailPanel";
import { ExportDialog, NewCableDialog, RulesDialog, SpareCableDialog, type ExportRequest } from "./CableListDialogs";
import { cableScheduleCsv, cableScheduleXlsx } from "./cableExports";
import { CABLE_COLUMNS, cellText, columnLabel, groupedRows, matchingRule, NUMBER_COLUMNS, sortRows, type CableColumn, type CableRow, type GroupBy, type SortDir } from "./cableColumns";
import {
  DEFAULT_VISIBLE_COLUMNS,
  distinctCableIds,
  filterValues,
  prepareSearch,
  GROUP_OPTIONS,
  readRules,
  readViews,
  ruleCellStyle,
  RULES_KEY,
  scheduleFileName,
  slackDeltaPatches,
  typedDelta,
  typedMetres,
  viewName,
  visibleRows,
  VIEWS_KEY,
  withColumnFilter,
  withView,
  writeList,
  type CableListView,
  type ColumnFilters,
  type StoredRowRule,
} from "./cableSchedule";
import { cableListScope, usePrintCableSchedule } from "./PrintCableSchedule";
import { useCableRows } from "./useCableRows";
import { useDraft } from "./useDraft";
import "./cableList.css";

const MIN_WIDTH = 60;
// Large schedules render only the rows near the scrolled window; every row is one line this high.
const ROW_HEIGHT = 30;
const WINDOW_FROM = 300;
const OVERSCAN = 30;
const columnByKey = new Map(CABLE_COLUMNS.map((column) => [column.key, column]));

type Dialog = "rules" | "codeFormat" | "spare" | "newCable" | "export" | null;

/** Below this width the table settings collapse into one menu. */
const NARROW_QUERY = "(max-width: 1180px)";

export function CableListPage() {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const confirm = useConfirm();
  const rows = useCableRows();
  const canEdit = project.canEdit;

  const [query, setQuery] = useState("");
  const [filters, setFilters] = useState<ColumnFilters>({});
  const [groupBy, setGroupBy] = useState<GroupBy>("none");
  const [sortKey, setSortKey] = useState("codeNumber");
  const [sortDir, setSortDir] = useState<SortDir>("asc");
  const [visible, setVisible] = useState<readonly string[]>(DEFAULT_VISIBLE_COLUMNS);
  const [order, setOrder] = useState<readonly string[]>(() => CABLE_COLUMNS.map((column) => column.key));
  const [widths, setWidths] = useState<Readonly<Record<string, number>>>({});
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const selectionId = project.selection?.kind === "connection" ? project.selection.id : null;
  const [detailId, setDetailId] = useState<string | null>(selectionId);
  const [seenSelection, setSeenSelection] = useState(selectionId);
  const [views, setViews] = useState<CableListView[]>(() => readViews(pageLocalStorage()));
  const [rules, setRules] = useState<StoredRowRule[]>(() => readRules(pageLocalStorage()));
  const [dialog, setDialog] = useState<Dialog>(null);
  const [banner, setBanner] = useState<string | null>(null);
  const [viewport, setViewport] = useState({ top: 0, height: 1200 });

  // A cable selected elsewhere (the schematic, a go-to) opens in the detail panel.
  if (selectionId !== seenSelection) {
    setSeenSelection(selectionId);
    if (selectionId && !(detailId !== null && (detailId === selectionId || detailId.startsWith(`${selectionId}:branch:`)))) setDetailId(selectionId);
  }

  useEffect(() => {
    if (banner === null) return;
    const timer = window.setTimeout(() => setBanner(null), 2200);
    return () => window.clearTimeout(timer);
  }, [banner]);

  // The search texts are made when the page is idle after the table painted, not on the first keystroke.
  useEffect(() => {
    if (typeof window.requestIdleCallback === "function") {
      const handle = window.requestIdleCallback(() => prepareSearch(rows), { timeout: 2000 });
      return () => window.cancelIdleCallback(handle);
    }
    const timer = window.setTimeout(() => prepareSearch(rows), 200);
    return () => window.clearTimeout(timer);
  }, [rows]);
  // Sorted once per order; a keystroke or a filter only filters the sorted rows.
  const sorted = useMemo(() => sortRows(rows, sortKey, sortDir), [rows, sortKey, sortDir]);
  const shown = useMemo(() => visibleRows(sorted, query, filters), [sorted, query, filters]);
  const entries = useMemo(() => groupedRows(shown, groupBy), [shown, groupBy]);
  const columns = useMemo(() => order.filter((key) => visible.includes(key)).map((key) => columnByKey.get(key)!), [order, visible]);
  const selectedRows = useMemo(() => shown.filter((row) => selected.has(row.id)), [shown, selected]);
  const detailRow = detailId ? (rows.find((row) => row.id === detailId) ?? null) : null;
  const activeFilters = Object.keys(filters).length;

  const saveViews = (next: CableListView[]) => {
    setViews(next);
    writeList(pageLocalStorage(), VIEWS_KEY, next);
  };
  const saveRules = (next: StoredRowRule[]) => {
    setRules(next);
    writeList(pageLocalStorage(), RULES_KEY, next);
  };

  const sortBy = (key: string) => {
    if (sortKey === key) setSortDir((was) => (was === "asc" ? "desc" : "asc"));
    else {
      setSortKey(key);
      setSortDir("asc");
    }
  };

  const setField = useCallback((row: CableRow, field: string, value: unknown) => project.setConnectionFields(row.connectionId, { [field]: value }), [project]);

  const openRow = (row: CableRow) => {
    setDetailId(row.id);
    project.select({ kind: "connection", id: row.connectionId });
  };

  const removeCables = async (ids: readonly string[]) => {
    const answer = await confirm(translatePlural(ids.length, "Eliminare {n} cavo selezionato?", "Eliminare {n} cavi selezionati?"));
    if (!answer) return;
    for (const id of ids) project.removeConnection(id);
    setSelected(new Set());
    if (detailRow && ids.includes(detailRow.connectionId)) setDetailId(null);
  };

  const hasCables = project.connections.length > 0;
  // The export menu's entry while the view is shown: it opens the export dialog.
  useEffect(
    () =>
      registerViewExportActions("cable-schedule", [
        {
          key: "dialog",
          label: translate("Cable Schedule (cavi filtrati)…"),
          title: translate("CSV, Excel, stampa o PDF dei cavi visibili — filtri, colonne e raggruppamento correnti"),
          group: "view",
          disabled: !hasCables,
          run: () => setDialog("export"),
        },
      ]),
    [hasCables],
  );

  usePrintCableSchedule();
  const exportHost = useExportHost();
  const titleBlock = project.titleBlock;
  const runExport = (format: "csv" | "xlsx" | "pdf" | "print", request: ExportRequest) => {
    const orderOptions = { groupBy, sortKey, sortDir };
    if (format === "pdf" || format === "print") {
      if (!exportHost) return;
      const scope = cableListScope({
        documentType: request.documentType,
        rowIds: request.rows.map((row) => row.id),
        columnKeys: request.columns.map((column) => column.key),
        ...orderOptions,
        rules,
      });
      const filename = scheduleFileName(request.documentType, "pdf");
      setDialog(null);
      if (format === "pdf") exportHost.exportPdf(scope, filename);
      else exportHost.print(scope, filename);
      return;
    }
    const block = readTitleBlock(titleBlock);
    const made =
      format === "csv"
        ? Promise.resolve(csvBlob(cableScheduleCsv(request.rows, request.columns, orderOptions)))
        : cableScheduleXlsx(request.rows, request.columns, { documentType: request.documentType, projectName: block.projectName, client: block.client, logoDataUrl: block.logoDataUrl }, rules, orderOptions);
    made
      .then((blob) => saveFileAs(blob, scheduleFileName(request.documentType, format), { extensions: [format] }))
      .catch((error: unknown) => setBanner(errorMessage(error)));
  };

  const phone = useMediaQuery(PHONE_QUERY);
  const narrow = useMediaQuery(NARROW_QUERY);
  if (phone) {
    return (
      <div className="cable-list-page phone" data-role="cable-list-page">
        <header className="page-header">
          <h2>Cable Schedule</h2>
        </header>
        <CableCards rows={rows} canEdit={canEdit} onStatus={(row, value) => setField(row, "installStatus", value)} />
      </div>
    );
  }

  const windowed = entries.length > WINDOW_FROM;
  const first = windowed ? Math.max(0, Math.floor(viewport.top / ROW_HEIGHT) - OVERSCAN) : 0;
  const last = windowed ? Math.min(entries.length, Math.ceil((viewport.top + viewport.height) / ROW_HEIGHT) + OVERSCAN) : entries.length;

  const allSelected = shown.length > 0 && shown.every((row) => selected.has(row.id));

  // On narrow widths views, columns, rules and the code format collapse into "⚙ Tabella ▾".
  const columnsMenu = (
    <details className="cable-popover" data-role="columns-menu">
      <summary>{translate("⚙ Colonne")}</summary>
      <div className="cable-popover-body">
        {order.map((key) => {
          const column = columnByKey.get(key)!;
          return (
            <label key={key} className="check-row">
              <input
                type="checkbox"
                checked={visible.includes(key)}
                onChange={(event) => setVisible((was) => (event.target.checked ? [...was, key] : was.filter((entry) => entry !== key)))}
              />
              {columnLabel(column)}
            </label>
          );
        })}
      </div>
    </details>
  );
  const viewsMenu = (
    <ViewsMenu
      views={views}
      onApply={(view) => {
        setVisible(view.visibleColumns.filter((key) => columnByKey.has(key)));
        setGroupBy(view.groupBy);
      }}
      onSave={(name) => saveViews(withView(views, { id: `view-${Date.now()}`, name, visibleColumns: [...visible], groupBy }))}
    />
  );
  const rulesButton = (label: string) => (
    <button type="button" data-role="rules-button" onClick={() => setDialog("rules")}>
      {label}
    </button>
  );
  const formatButton = (label: string) => (
    <button type="button" data-role="code-format" onClick={() => setDialog("codeFormat")}>
      {label}
    </button>
  );

  return (
    <div className="cable-list-page" data-role="cable-list-page">
      <header className="page-header">
        <h2>Cable Schedule</h2>
      </header>
      <div className="cable-toolbar" role="toolbar" aria-label={translate("Impostazioni tabella")}>
        <input
          type="search"
          className="cable-search"
          value={query}
          placeholder={translate("Cerca codice, dispositivo, zona, tipo...")}
          aria-label={translate("Cerca codice, dispositivo, zona, tipo...")}
          onChange={(event) => setQuery(event.target.value)}
        />
        <label className="inline-field">
          {translate("Raggruppa:")}
          <select value={groupBy} data-role="group-by" onChange={(event) => setGroupBy(event.target.value as GroupBy)}>
            {GROUP_OPTIONS.map((option) => (
              <option key={option.value} value={option.value}>
                {/* i18n-marked: the labels of GROUP_OPTIONS */}
                {translate(option.label)}
              </option>
            ))}
          </select>
        </label>
        {narrow ? (
          <details className="cable-popover" data-role="table-menu">
            <summary title={translate("Impostazioni tabella")}>{translate("⚙ Tabella ▾")}</summary>
            <div className="cable-popover-body">
              {viewsMenu}
              {columnsMenu}
              {rulesButton(translate("🎨 Regole colore…"))}
              {canEdit && formatButton(translate("⚙ Formato sigla…"))}
            </div>
          </details>
        ) : (
          <>
            {columnsMenu}
            {viewsMenu}
          </>
        )}
        {activeFilters > 0 && (
          <button type="button" data-role="clear-filters" onClick={() => setFilters({})}>
            ▾ {translatePlural(activeFilters, "{n} filtro", "{n} filtri")} · ✕
          </button>
        )}
        {!narrow && rulesButton(translate("🎨 Regole colore"))}
        {canEdit && (
          <>
            {!narrow && formatButton(translate("⚙ Formato sigla"))}
            <button type="button" title={translate("Registra una capacità di riserva fra due zone, senza collegare dispositivi")} onClick={() => setDialog("spare")}>
              {translate("+ Cavo spare")}
            </button>
            <button type="button" data-role="new-cable" onClick={() => setDialog("newCable")}>
              {translate("+ Nuovo cavo")}
            </button>
          </>
        )}
        <span className="muted cable-counter" data-role="cable-counter">
          {translatePlural(rows.length, "{0} / {n} cavo", "{0} / {n} cavi", [String(shown.length)])}
        </span>
      </div>
      {banner !== null && (
        <div className="cable-banner" role="alert">
          {banner}
        </div>
      )}
      {canEdit && selectedRows.length > 0 && (
        <BulkBar
          rows={selectedRows}
          onStatus={(field, value) => distinctCableIds(selectedRows).forEach((id) => project.setConnectionFields(id, { [field]: value }))}
          onText={(field, value) => distinctCableIds(selectedRows).forEach((id) => project.setConnectionFields(id, { [field]: value }))}
          onSlack={(delta) => slackDeltaPatches(selectedRows, delta).forEach(({ id, slackMeters }) => project.setConnectionFields(id, { slackMeters }))}
          onDelete={() => void removeCables(distinctCableIds(selectedRows))}
          onClear={() => setSelected(new Set())}
        />
      )}
      <div className="cable-body">
        <div className="cable-table-wrap" onScroll={(event) => setViewport({ top: event.currentTarget.scrollTop, height: event.currentTarget.clientHeight })}>
          <table className={windowed ? "cable-table windowed" : "cable-table"} data-role="cable-table">
            <thead>
              <tr>
                <th className="sticky-select">
                  <input
                    type="checkbox"
                    aria-label={translate("Seleziona tutti")}
                    checked={allSelected}
                    onChange={(event) => setSelected(event.target.checked ? new Set(shown.map((row) => row.id)) : new Set())}
                  />
                </th>
                {columns.map((column, i) => (
                  <HeaderCell
                    key={column.key}
                    column={column}
                    first={i === 0}
                    width={widths[column.key] ?? column.width}
                    sortKey={sortKey}
                    sortDir={sortDir}
                    rows={rows}
                    filter={filters[column.key] ?? null}
                    onSort={sortBy}
                    onFilter={(allowed, all) => setFilters((was) => withColumnFilter(was, column.key, allowed, all))}
                    onResize={(width) => setWidths((was) => ({ ...was, [column.key]: Math.max(MIN_WIDTH, width) }))}
                    onMove={(from) =>
                      setOrder((was) => {
                        const next = was.filter((key) => key !== from);
                        next.splice(next.indexOf(column.key), 0, from);
                        return next;
                      })
                    }
                  />
                ))}
              </tr>
            </thead>
            <tbody>
              {entries.length === 0 && (
                <tr>
                  <td colSpan={columns.length + 1} className="cable-empty">
                    {translate("Nessun cavo corrisponde ai filtri correnti.")}
                  </td>
                </tr>
              )}
              {first > 0 && <tr aria-hidden="true" style={{ height: first * ROW_HEIGHT }} />}
              {entries.slice(first, last).map((entry, index) =>
                entry.kind === "group" ? (
                  <tr key={`group:${entry.key}`} className="cable-group" data-role="group-row">
                    <td colSpan={columns.length + 1}>
                      {entry.label} <span className="muted">({entry.count})</span>
                    </td>
                  </tr>
                ) : (
                  <CableTableRow
                    // A long table reuses the drawn rows' cells for the rows now in their place (a
                    // keystroke swaps most of them): setting values costs far less than new editors.
                    key={windowed ? `slot:${index}` : entry.row.id}
                    row={entry.row}
                    columns={columns}
                    rule={matchingRule(entry.row, rules)}
                    selected={selected.has(entry.row.id)}
                    open={detailId === entry.row.id}
                    canEdit={canEdit}
                    onSelect={(on) =>
                      setSelected((was) => {
                        const next = new Set(was);
                        if (on) next.add(entry.row.id);
                        else next.delete(entry.row.id);
                        return next;
                      })
                    }
                    onOpen={() => openRow(entry.row)}
                    onField={setField}
                  />
                ),
              )}
              {last < entries.length && <tr aria-hidden="true" style={{ height: (entries.length - last) * ROW_HEIGHT }} />}
            </tbody>
          </table>
        </div>
        <CableDetailPanel
          row={detailRow}
          canEdit={canEdit}
          proposeFor={!canEdit && project.canPropose && detailRow ? (project.connections.find((entry) => entry.id === detailRow.connectionId) ?? null) : null}
          onClose={() => setDetailId(null)}
          onField={setField}
          onOpenSchematic={(row) => {
            project.select({ kind: "connection", id: row.connectionId });
            navigation.openSchematicProperties();
          }}
          onDelete={(row) => {
            project.removeConnection(row.connectionId);
            setDetailId(null);
          }}
        />
      </div>
      {dialog === "rules" && <RulesDialog rules={rules} onChange={saveRules} onClose={() => setDialog(null)} />}
      {dialog === "codeFormat" && <CodeFormatDialog onClose={() => setDialog(null)} />}
      {dialog === "spare" && <SpareCableDialog onClose={() => setDialog(null)} onRefused={setBanner} />}
      {dialog === "newCable" && <NewCableDialog onClose={() => setDialog(null)} onRefused={setBanner} />}
      {dialog === "export" && (
        <ExportDialog
          shown={shown}
          selected={selectedRows}
          columns={order.map((key) => columnByKey.get(key)!)}
          visible={visible}
          printable={exportHost !== null}
          onExport={runExport}
          onClose={() => setDialog(null)}
        />
      )}
    </div>
  );
}

function ViewsMenu({ views, onApply, onSave }: { views: readonly CableListView[]; onApply(view: CableListView): void; onSave(name: string): void }) {
  const [name, setName] = useState("");
  const save = () => {
    if (name.trim() === "") return;
    onSave(name.trim());
    setName("");
  };
  return (
    <details className="cable-popover" data-role="views-menu">
      <summary>{translate("👁 Viste")}</summary>
      <div className="cable-popover-body">
        {views.map((view) => (
          <button key={view.id} type="button" className="link" data-view-id={view.id} onClick={() => onApply(view)}>
            {viewName(view)}
          </button>
        ))}
        <div className="muted">{translate("+ Salva vista corrente...")}</div>
        <span className="inline-field">
          <input
            value={name}
            placeholder={translate("Nome vista...")}
            aria-label={translate("Nome vista...")}
            onChange={(event) => setName(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") save();
            }}
          />
          <button type="button" aria-label={translate("Salva vista")} onClick={save}>
            ✓
          </button>
        </span>
      </div>
    </details>
  );
}

interface HeaderCellProps {
  column: CableColumn;
  first: boolean;
  width: number;
  sortKey: string;
  sortDir: SortDir;
  rows: readonly CableRow[];
  filter: ReadonlySet<string> | null;
  onSort(key: string): void;
  onFilter(allowed: ReadonlySet<string> | null, all: readonly string[]): void;
  onResize(width: number): void;
  onMove(fromKey: string): void;
}

const DRAG_TYPE = "application/x-cable-column";

function HeaderCell({ column, first, width, sortKey, sortDir, rows, filter, onSort, onFilter, onResize, onMove }: HeaderCellProps) {
  const [filterOpen, setFilterOpen] = useState(false);
  const startResize = (event: ReactPointerEvent<HTMLSpanElement>) => {
    event.preventDefault();
    event.stopPropagation();
    const startX = event.clientX;
    const move = (moved: PointerEvent) => onResize(width + moved.clientX - startX);
    const end = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
  };
  const arrow = sortKey === column.key ? (sortDir === "asc" ? " ▲" : " ▼") : "";
  return (
    <th
      style={{ width, minWidth: width, maxWidth: width }}
      className={first ? "sticky-first" : undefined}
      data-column={column.key}
      draggable
      title={translate("Trascina per riordinare la colonna · clicca per ordinare")}
      onDragStart={(event: DragEvent) => event.dataTransfer.setData(DRAG_TYPE, column.key)}
      onDragOver={(event: DragEvent) => event.preventDefault()}
      onDrop={(event: DragEvent) => {
        const from = event.dataTransfer.getData(DRAG_TYPE);
        if (from && from !== column.key) onMove(from);
      }}
    >
      <span className="th-inner">
        <button type="button" className="th-sort" onClick={() => onSort(column.key)}>
          {columnLabel(column)}
          {arrow}
        </button>
        {column.key === "code" && (
          <button
            type="button"
            className={sortKey === "codeNumber" ? "th-number active" : "th-number"}
            data-role="sort-code-number"
            title={translate("Ordina solo per numero (ignora sigla e tag -S-)")}
            onClick={() => onSort("codeNumber")}
          >
            #
          </button>
        )}
        <button
          type="button"
          className={filter ? "th-filter active" : "th-filter"}
          data-role="column-filter"
          title={filter ? translate("Filtro attivo") : translate("Filtra colonna")}
          aria-expanded={filterOpen}
          onClick={() => setFilterOpen((was) => !was)}
        >
          ▾
        </button>
      </span>
      {filterOpen && <ColumnFilterPopover column={column} rows={rows} filter={filter} onFilter={onFilter} onClose={() => setFilterOpen(false)} />}
      <span className="th-resize" title={translate("Trascina per ridimensionare la colonna")} onPointerDown={startResize} />
    </th>
  );
}

function ColumnFilterPopover({
  column,
  rows,
  filter,
  onFilter,
  onClose,
}: {
  column: CableColumn;
  rows: readonly CableRow[];
  filter: ReadonlySet<string> | null;
  onFilter(allowed: ReadonlySet<string> | null, all: readonly string[]): void;
  onClose(): void;
}) {
  const [search, setSearch] = useState("");
  const values = useMemo(() => filterValues(rows, column), [rows, column]);
  const found = values.filter((value) => value.toLowerCase().includes(search.trim().toLowerCase()));
  const ticked = (value: string) => filter === null || filter.has(value);
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const away = (event: MouseEvent) => {
      if (ref.current && !ref.current.parentElement?.contains(event.target as Node)) onClose();
    };
    document.addEventListener("mousedown", away);
    return () => document.removeEventListener("mousedown", away);
  }, [onClose]);
  return (
    <div className="cable-filter" ref={ref} data-role="column-filter-popover" draggable={false} onDragStart={(event) => event.preventDefault()}>
      <input value={search} placeholder={translate("Cerca valore...")} aria-label={translate("Cerca valore...")} onChange={(event) => setSearch(event.target.value)} />
      <span className="inline-field">
        <button type="button" className="link" onClick={() => onFilter(null, values)}>
          {translate("Tutti")}
        </button>
        <button type="button" className="link" onClick={() => onFilter(new Set(), values)}>
          {translate("Nessuno")}
        </button>
      </span>
      <div className="cable-filter-values">
        {found.length === 0 && <div className="muted">{translate("Nessun valore")}</div>}
        {found.map((value) => (
          <label key={value} className="check-row">
            <input
              type="checkbox"
              checked={ticked(value)}
              onChange={(event) => {
                const next = new Set(filter ?? values);
                if (event.target.checked) next.add(value);
                else next.delete(value);
                onFilter(next, values);
              }}
            />
            {value}
          </label>
        ))}
      </div>
    </div>
  );
}

interface RowProps {
  row: CableRow;
  columns: readonly CableColumn[];
  rule: StoredRowRule | null;
  selected: boolean;
  open: boolean;
  canEdit: boolean;
  onSelect(on: boolean): void;
  onOpen(): void;
  onField(row: CableRow, field: string, value: unknown): void;
}

function CableTableRow({ row, columns, rule, selected, open, canEdit, onSelect, onOpen, onField }: RowProps) {
  const style = ruleCellStyle(rule) as CSSProperties;
  return (
    <tr className={open ? "cable-row open" : "cable-row"} data-row-id={row.id} data-rule-effect={rule?.effect} onClick={onOpen}>
      <td className="sticky-select" style={style} onClick={(event) => event.stopPropagation()}>
        <input type="checkbox" aria-label={translate("Seleziona riga")} checked={selected} onChange={(event) => onSelect(event.target.checked)} />
      </td>
      {columns.map((column, i) => (
        <td
          key={column.key}
          style={style}
          className={[i === 0 ? "sticky-first" : "", NUMBER_COLUMNS.has(column.key) ? "num" : ""].join(" ").trim() || undefined}
          data-column={column.key}
        >
          <Cell row={row} column={column} canEdit={canEdit} onField={onField} />
        </td>
      ))}
    </tr>
  );
}

const stop = (event: { stopPropagation(): void }) => event.stopPropagation();

function Cell({ row, column, canEdit, onField }: { row: CableRow; column: CableColumn; canEdit: boolean; onField(row: CableRow, field: string, value: unknown): void }) {
  const edit = column.edit;
  if (edit && canEdit) {
    if (edit.kind === "select") {
      const mixed = edit.field === "installStatus" && row.effectiveStatus === MIXED;
      return (
        <span className="inline-field" onClick={stop}>
          <select value={cellValue(row, edit.field)} aria-label={columnLabel(column)} onChange={(event) => onField(row, edit.field, event.target.value)}>
            {stageOptions(edit.field as StageField).map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
          {mixed && (
            <span className="badge mixed" title={translate("Stato base — tratti con stato diverso: {0}", [row.segmentsSummary])}>
              {translate("Misto")}
            </span>
          )}
        </span>
      );
    }
    return <EditText row={row} column={column} onField={onField} />;
  }
  switch (column.key) {
    case "signalLabel":
      return (
        <span className="inline-field">
          <span className="dot" style={{ background: row.signalColor }} />
          {row.signalLabel}
          {row.spare && (
            <span className="badge" title={translate("Cavo spare fra zone — nessun dispositivo collegato")}>
              Spare
            </span>
          )}
        </span>
      );
    case "from":
    case "to": {
      const end = column.key === "from" ? row.from : row.to;
      if (end.missingPortId === null) return <>{cellText(row, column)}</>;
      return (
        <span className="missing-port" title={translate("{0} · PORTA MANCANTE (id storico: {1})", [end.deviceLabel, end.missingPortId])}>
          {cellText(row, column)}
        </span>
      );
    }
    case "effectiveStatus":
      return <span className={row.effectiveStatus === MIXED ? "mixed-text" : undefined}>{row.effectiveStatusLabel}</span>;
    case "effectivePhysicalType":
      return <span className={row.effectivePhysicalTypeId === null && row.effectivePhysicalTypeLabel === translate("Misto") ? "mixed-text" : undefined}>{row.effectivePhysicalTypeLabel}</span>;
    case "physicalCableTypeLabel":
      if (row.effectivePhysicalTypeLabel === translate("Misto"))
        return (
          <span className="badge mixed" title={translate("Tipo fisico base — tratti con tipo diverso: {0}", [row.segmentsSummary])}>
            {translate("Misto")}
          </span>
        );
      return <>{row.physicalCableTypeLabel}</>;
    case "segments":
      return <span title={row.segmentsDetail}>{row.segmentsSummary}</span>;
  }
  return <>{cellText(row, column)}</>;
}

function cellValue(row: CableRow, field: string): string {
  const value = (row as unknown as Record<string, unknown>)[field];
  return typeof value === "string" ? value : typeof value === "number" ? String(value) : "";
}

/** A text or number cell that writes on Enter or when left; Escape puts the stored value back. */
function EditText({ row, column, onField }: { row: CableRow; column: CableColumn; onField(row: CableRow, field: string, value: unknown): void }) {
  const field = column.edit!.field;
  const numeric = column.edit!.kind === "number";
  const stored = numeric ? formatMetres((row as unknown as Record<string, unknown>)[field]) : cellValue(row, field);
  const [text, setText] = useDraft(stored, `${row.id}:${field}`);
  const commit = () => {
    if (text === stored) return;
    if (!numeric) return onField(row, field, text);
    const value = typedMetres(text);
    if (value === undefined) setText(stored);
    else onField(row, field, value);
  };
  return (
    <input
      className={numeric ? "cell-edit num" : "cell-edit"}
      value={text}
      inputMode={numeric ? "decimal" : undefined}
      aria-label={columnLabel(column)}
      onClick={stop}
      onChange={(event) => setText(event.target.value)}
      onBlur={commit}
      onKeyDown={(event) => {
        if (event.key === "Enter") event.currentTarget.blur();
        if (event.key === "Escape") setText(stored);
      }}
    />
  );
}

export function formatMetres(value: unknown): string {
  return typeof value === "number" && Number.isFinite(value) ? formatNumber(value) : "";
}

interface BulkBarProps {
  rows: readonly CableRow[];
  onStatus(field: StageField, value: string): void;
  onText(field: string, value: string): void;
  onSlack(delta: number): void;
  onDelete(): void;
  onClear(): void;
}

const STATUS_FIELDS: readonly { value: StageField; label: string }[] = [
  { value: "installStatus", label: "Stato posa" },
  { value: "terminationStatus", label: "Terminazione" },
  { value: "testStatus", label: "Test" },
];
const TEXT_FIELDS: readonly { value: string; label: string }[] = [
  { value: "route", label: "Percorso" },
  { value: "revision", label: "Revisione" },
  { value: "installer", label: "Installatore" },
];

function BulkBar({ rows, onStatus, onText, onSlack, onDelete, onClear }: BulkBarProps) {
  const [statusField, setStatusField] = useState<StageField>("installStatus");
  const [status, setStatus] = useState("");
  const [textField, setTextField] = useState("route");
  const [text, setText] = useState("");
  const [delta, setDelta] = useState("1");
  return (
    <div className="cable-bulk" data-role="bulk-bar">
      <strong>{translatePlural(rows.length, "{n} selezionato", "{n} selezionati")}</strong>
      <span className="inline-field">
        <select value={statusField} aria-label={translate("Campo stato")} onChange={(event) => setStatusField(event.target.value as StageField)}>
          {STATUS_FIELDS.map((option) => (
            <option key={option.value} value={option.value}>
              {/* i18n-marked: the labels of STATUS_FIELDS */}
              {translate(option.label)}
            </option>
          ))}
        </select>
        <select value={status} aria-label={translate("Valore stato")} onChange={(event) => setStatus(event.target.value)}>
          {stageOptions(statusField).map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
        <button type="button" data-role="bulk-status" onClick={() => onStatus(statusField, status)}>
          {translate("Applica")}
        </button>
      </span>
      <span className="inline-field">
        <select value={textField} aria-label={translate("Campo testo")} onChange={(event) => setTextField(event.target.value)}>
          {TEXT_FIELDS.map((option) => (
            <option key={option.value} value={option.value}>
              {/* i18n-marked: the labels of TEXT_FIELDS */}
              {translate(option.label)}
            </option>
          ))}
        </select>
        <input value={text} placeholder={translate("Valore...")} aria-label={translate("Valore...")} onChange={(event) => setText(event.target.value)} />
        <button type="button" data-role="bulk-text" onClick={() => onText(textField, text)}>
          {translate("Applica")}
        </button>
      </span>
      <span className="inline-field">
        {translate("Scorta")}
        <input className="num short" value={delta} inputMode="decimal" aria-label={translate("Scorta")} onChange={(event) => setDelta(event.target.value)} />m
        <button
          type="button"
          data-role="bulk-slack"
          onClick={() => {
            onSlack(typedDelta(delta));
          }}
        >
          {translate("+Δ a tutti")}
        </button>
      </span>
      <button type="button" className="danger" data-role="bulk-delete" onClick={onDelete}>
        {translate("🗑 Elimina selezionati")}
      </button>
      <button type="button" onClick={onClear}>
        {translate("Deseleziona")}
      </button>
    </div>
  );
}
