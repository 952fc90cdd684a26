// The page of the palette benchmark, built and run in Chromium by palette.measure.ts: the generated
// large project (issues and kits added) in the real provider and catalog stores, the project palette
// mounted as the workspace mounts it, and the baselines it is compared with. Every step answers the
// milliseconds from its start until the result was painted.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { ProjectCommandPalette } from "../../src/components/ProjectCommandPalette/ProjectCommandPalette";
import { projectPaletteData, type ProjectPaletteData } from "../../src/components/ProjectCommandPalette/projectPaletteGroups";
import { stubNavigation, WithNavigation } from "../../src/components/GoTo/navigation.fixture";
import { liveRackUnits } from "../../src/library/deviceLibrary";
import { emptyLifecycle } from "../../src/model/lifecycle";
import { splitProjectBundle, type ProjectBundle } from "../../src/model/bundle";
import { normalizeProjectBundle } from "../../src/model/normalize";
import { ProjectProvider } from "../../src/provider/ProjectProvider";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { beginProjectHydration } from "../../src/stores/projectHydration";
import { painted, timed, typeInto } from "../../src/testing/benchPaint";
import { generateProject } from "../model/generate";

export interface PaletteBench {
  size: { devices: number; connections: number; issues: number; kits: number };
  /** A fresh provider over the project with the palette closed. */
  prepare(): Promise<void>;
  /** Opens the palette until its groups are painted. */
  open(): Promise<number>;
  /** Types the query into the open palette until the groups for it are painted. */
  keystroke(query: string): Promise<number>;
  /** Builds the same index and lists directly and paints a plain list of the rows without a query. */
  baselineOpen(): Promise<number>;
  /** A plain lower-case search over the prebuilt entries and a plain list of as many rows. */
  baselineKeystroke(query: string): Promise<number>;
}

declare global {
  interface Window {
    __paletteBench?: PaletteBench;
  }
}

const SIZE = { devices: 5_000, connections: 20_000 };
const SHOWN = 80;

function largeProject(): ProjectBundle {
  const bundle = generateProject(SIZE);
  const issues = Array.from({ length: 300 }, (_, i) => ({
    id: `issue-${i + 1}`,
    number: i + 1,
    title: `Problema ${i + 1}`,
    description: "",
    status: "open",
    priority: "normal",
    assignee: "",
    links: [{ type: "device", id: bundle.devices[i * 7]!.id }],
    createdAt: "2025-01-01T00:00:00.000Z",
    createdBy: null,
    updatedAt: "2025-01-01T00:00:00.000Z",
    resolvedAt: null,
    comments: [],
    history: [],
  }));
  // Two hundred kits of two components, one of every tenth missing.
  const kitInstances = Array.from({ length: 200 }, (_, i) => ({
    id: `kit-${i}`,
    productTypeId: "kit-type",
    code: `KIT-${i}`,
    components: [
      { role: "A", deviceId: bundle.devices[i * 2]!.id },
      { role: "B", deviceId: i % 10 === 0 ? null : bundle.devices[i * 2 + 1]!.id },
    ],
  }));
  return normalizeProjectBundle({ ...bundle, issues, kitInstances }, { liveRackUnits });
}

const bundle = largeProject();
hydrateCatalogStores(splitProjectBundle(bundle).catalogs);
beginProjectHydration("bench");

const container = document.getElementById("root")!;
const root = createRoot(container);
let round = 0;
let paletteOpen = false;

function show(baseline: React.ReactNode = null): void {
  root.render(
    <StrictMode>
      <ProjectProvider key={round} initialProject={bundle}>
        <WithNavigation navigation={stubNavigation("schematic")}>
          <ProjectCommandPalette open={paletteOpen} onClose={() => {}} projectId="bench" />
          {baseline}
        </WithNavigation>
      </ProjectProvider>
    </StrictMode>,
  );
}

// Its groups for the query, or its empty text when nothing matches.
const paletteShows = (query: string) => () =>
  container.querySelector(`[data-role="command-palette"] [data-query="${CSS.escape(query)}"] :is(.palette-group, [data-role="palette-empty"])`) !== null;

interface Row {
  key: string;
  title: string;
  subtitle: string;
}

function PlainList({ rows, marker }: { rows: readonly Row[]; marker: string }) {
  return (
    <ul data-role="plain-list" data-marker={marker}>
      {rows.map((row) => (
        <li key={row.key}>
          {row.title} <small>{row.subtitle}</small>
        </li>
      ))}
    </ul>
  );
}

let prebuilt: ProjectPaletteData | null = null;
const plainShows = (marker: string) => () => container.querySelector(`[data-role="plain-list"][data-marker="${CSS.escape(marker)}"]`) !== null;

function documentOf(): Parameters<typeof projectPaletteData>[0] {
  const { catalogs } = splitProjectBundle(bundle);
  return {
    devices: bundle.devices,
    connections: bundle.connections,
    kitInstances: bundle.kitInstances,
    issues: bundle.issues,
    racks: catalogs.racks ?? [],
    zones: catalogs.zones ?? [],
    networkInterfaces: bundle.networkInterfaces,
    subnets: bundle.subnets,
    vlans: catalogs.vlans ?? [],
    revisions: bundle.revisions,
    lifecycle: bundle.lifecycle ?? emptyLifecycle(),
  };
}

window.__paletteBench = {
  size: { devices: bundle.devices.length, connections: bundle.connections.length, issues: bundle.issues.length, kits: bundle.kitInstances.length },
  async prepare() {
    round += 1;
    paletteOpen = false;
    show();
    await painted(() => true);
  },
  open: () =>
    timed(() => {
      paletteOpen = true;
      show();
    }, paletteShows("")),
  // The palette searches the trimmed query ("device 12" passes through "device ").
  keystroke: (query) => timed(() => typeInto(container.querySelector<HTMLInputElement>('[data-role="command-palette"] input')!, query), paletteShows(query.trim())),
  baselineOpen: () =>
    timed(() => {
      paletteOpen = false;
      prebuilt = projectPaletteData(documentOf(), null);
      const rows = prebuilt.lists.map((list) => ({ key: list.key, title: list.title, subtitle: list.hint }));
      show(<PlainList rows={rows} marker={`open-${round}`} />);
    }, plainShows(`open-${round}`)),
  baselineKeystroke: (query) =>
    timed(() => {
      const needle = query.toLowerCase();
      const rows: Row[] = [];
      for (const entry of prebuilt!.index) {
        if (!entry.texts.some((text) => text.includes(needle)) && !entry.ids.some((id) => id.includes(needle))) continue;
        rows.push({ key: `${entry.type}:${entry.id}`, title: entry.title, subtitle: entry.subtitle });
        if (rows.length === SHOWN) break;
      }
      show(<PlainList rows={rows} marker={`${query}-${round}`} />);
    }, plainShows(`${query}-${round}`)),
};
