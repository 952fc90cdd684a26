// The page of the cable schedule benchmark, built and run in Chromium by schedule.measure.ts: the
// generated large project in the real provider and catalog stores, the schedule mounted as the
// workspace mounts it, and the baselines it is compared with. Every step answers the milliseconds
// from its start until the result was painted.
import { StrictMode, useLayoutEffect } from "react";
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { CableListPage } from "../../src/components/CableList/CableListPage";
import { buildCableRows, CABLE_COLUMNS, cellText, orderedRows, type CableRow } from "../../src/components/CableList/cableColumns";
import { ConfirmProvider } from "../../src/components/ConfirmProvider";
import { stubNavigation, WithNavigation } from "../../src/components/GoTo/navigation.fixture";
import { liveRackUnits } from "../../src/library/deviceLibrary";
import { getPortTypes } from "../../src/library/signalTypes";
import { splitProjectBundle, type ProjectBundle } from "../../src/model/bundle";
import { normalizeProjectBundle } from "../../src/model/normalize";
import { storedText } from "../../src/model/records";
import { ProjectProvider, useProject } from "../../src/provider/ProjectProvider";
import type { ProjectValue } from "../../src/provider/projectSession";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { beginProjectHydration } from "../../src/stores/projectHydration";
import { generateProject } from "../model/generate";
import { painted, timed, typeInto } from "../../src/testing/benchPaint";

export interface ScheduleBench {
  size: { devices: number; connections: number; rows: number };
  /** A fresh provider over the project (its rows not built yet), showing nothing. */
  prepare(): Promise<void>;
  first(): Promise<number>;
  /** One character typed into the search. */
  keystroke(text: string): Promise<number>;
  /** The "Da Zona" filter's popover opened (not timed). */
  openFilter(): Promise<void>;
  /** The first value of the open filter unticked. */
  filter(): Promise<number>;
  /** The first row opened in the detail panel (not timed). */
  openFirst(): Promise<void>;
  /** A code typed into the first row and committed, until the detail panel shows it. */
  edit(code: string): Promise<number>;
  baselineFirst(): Promise<number>;
  baselineKeystroke(text: string): Promise<number>;
  baselineFilter(): Promise<number>;
  baselineEdit(code: string): Promise<number>;
}

declare global {
  interface Window {
    __scheduleBench?: ScheduleBench;
  }
}

const SIZE = { devices: 5_000, connections: 20_000 };

const bundle: ProjectBundle = normalizeProjectBundle(generateProject(SIZE), { liveRackUnits });
hydrateCatalogStores(splitProjectBundle(bundle).catalogs);

/** The project with lists of its own, so nothing derived from an earlier round is found again. */
const freshBundle = (): ProjectBundle => ({ ...bundle, devices: [...bundle.devices], connections: [...bundle.connections] });
let current = freshBundle();
beginProjectHydration("bench");

const container = document.getElementById("root")!;
const root = createRoot(container);
let round = 0;

const text = (selector: string) => container.querySelector(selector)?.textContent ?? "";

function show(): void {
  root.render(
    <StrictMode>
      <ConfirmProvider>
        <ProjectProvider key={round} initialProject={current}>
          <WithNavigation navigation={stubNavigation("cableList")}>
            <CableListPage />
          </WithNavigation>
        </ProjectProvider>
      </ConfirmProvider>
    </StrictMode>,
  );
}

// The baselines' table: the default columns of the rows the schedule draws at first.
const columns = CABLE_COLUMNS.filter((column) => column.shownByDefault);
let visible = 60;

function PlainTable({ rows, extra }: { rows: readonly CableRow[]; extra?: string }) {
  return (
    <table data-role="plain-table" data-count={rows.length}>
      <tbody>
        {extra !== undefined && (
          <tr>
            <td data-role="plain-extra">{extra}</td>
          </tr>
        )}
        {rows.slice(0, visible).map((row) => (
          <tr key={row.id}>
            {columns.map((column) => (
              <td key={column.key}>{cellText(row, column)}</td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

const buildRows = (state: ProjectBundle) =>
  buildCableRows({
    devices: state.devices,
    connections: state.connections,
    zones: bundle.zones,
    racks: bundle.racks,
    floors: bundle.floors,
    physicalCableTypes: bundle.physicalCableTypes,
    signalTypes: getPortTypes(),
  });

let prebuilt: { row: CableRow; haystack: string }[] = [];
let plainShown: CableRow[] = [];
const fromZone = CABLE_COLUMNS.find((column) => column.key === "fromZone")!;

function plain(rows: CableRow[], extra?: string): void {
  plainShown = rows;
  flushSync(() => root.render(<PlainTable rows={rows} {...(extra !== undefined ? { extra } : {})} />));
}

let editApi: ProjectValue | null = null;

/** The edit's baseline under the provider: the edited cable's code read back beside the plain table. */
function EditBaseline({ id }: { id: string }) {
  const project = useProject();
  useLayoutEffect(() => {
    editApi = project;
  });
  const cable = project.connections.find((connection) => connection.id === id);
  return <PlainTable rows={plainShown} extra={storedText(cable?.code)} />;
}

const bench: ScheduleBench = {
  size: { devices: bundle.devices.length, connections: bundle.connections.length, rows: 0 },

  async prepare() {
    round += 1;
    current = freshBundle();
    root.render(null);
    await painted(() => true);
  },

  async first() {
    const took = await timed(show, () => container.querySelector("tr[data-row-id]") !== null);
    visible = container.querySelectorAll("tr[data-row-id]").length;
    bench.size.rows = Number(/\/ (\d+)/.exec(text('[data-role="cable-counter"]'))?.[1] ?? 0);
    return took;
  },

  keystroke(value) {
    const before = text('[data-role="cable-counter"]');
    return timed(
      () => typeInto(container.querySelector<HTMLInputElement>(".cable-search")!, value),
      () => text('[data-role="cable-counter"]') !== before,
    );
  },

  async openFilter() {
    container.querySelector<HTMLElement>('th[data-column="fromZone"] [data-role="column-filter"]')!.click();
    await painted(() => container.querySelector('[data-role="column-filter-popover"] input[type="checkbox"]') !== null);
  },

  filter() {
    const before = text('[data-role="cable-counter"]');
    return timed(
      () => container.querySelector<HTMLInputElement>('[data-role="column-filter-popover"] input[type="checkbox"]')!.click(),
      () => text('[data-role="cable-counter"]') !== before,
    );
  },

  async openFirst() {
    container.querySelector<HTMLElement>('tr[data-row-id] td[data-column="from"]')!.click();
    await painted(() => container.querySelector('[data-role="cable-detail"] h3') !== null);
  },

  edit(code) {
    const input = container.querySelector<HTMLInputElement>('tr[data-row-id] td[data-column="code"] input')!;
    return timed(
      () => {
        // Typed into the focused cell; Enter leaves it, which writes the value.
        input.focus();
        typeInto(input, code);
        input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
      },
      () => text('[data-role="cable-detail"] h3') === code,
    );
  },

  async baselineFirst() {
    const state = freshBundle();
    let rows: CableRow[] = [];
    const took = await timed(() => {
      rows = buildRows(state);
      plain(orderedRows(rows).flatMap((entry) => (entry.kind === "row" ? [entry.row] : [])));
    }, () => container.querySelector('[data-role="plain-table"]') !== null);
    // The filters' baselines search these, prepared beforehand.
    prebuilt = rows.map((row) => ({ row, haystack: [row.code, row.from.deviceLabel, row.to.deviceLabel, row.fromZone, row.toZone, row.signalLabel, row.notes].join(" ").toLowerCase() }));
    return took;
  },

  baselineKeystroke(value) {
    const before = container.querySelector('[data-role="plain-table"]')?.getAttribute("data-count");
    return timed(
      () => {
        const needle = value.toLowerCase();
        plain(prebuilt.filter((entry) => entry.haystack.includes(needle)).map((entry) => entry.row));
      },
      () => container.querySelector('[data-role="plain-table"]')?.getAttribute("data-count") !== before,
    );
  },

  baselineFilter() {
    const before = container.querySelector('[data-role="plain-table"]')?.getAttribute("data-count");
    const first = cellText(prebuilt[0]!.row, fromZone);
    return timed(
      () => plain(prebuilt.filter((entry) => cellText(entry.row, fromZone) !== first).map((entry) => entry.row)),
      () => container.querySelector('[data-role="plain-table"]')?.getAttribute("data-count") !== before,
    );
  },

  async baselineEdit(code) {
    round += 1;
    current = freshBundle();
    const id = plainShown[0]!.connectionId;
    root.render(
      <ProjectProvider key={`edit-${round}`} initialProject={current}>
        <EditBaseline id={id} />
      </ProjectProvider>,
    );
    await painted(() => container.querySelector('[data-role="plain-extra"]') !== null);
    return timed(
      () => editApi!.setConnectionFields(id, { code }),
      () => text('[data-role="plain-extra"]') === code,
    );
  },
};

window.__scheduleBench = bench;
