// Stands in for App in the printed schematic's browser test (e2e/schematicPrint.e2e.ts); the
// product never imports it. A fixture project of two zones (Sala wide enough to tile, Regia small)
// and a print area "Palco" with two chosen devices (a third stands inside its rectangle); `window.__schematicPrintProbe.run` builds the
// pages of a scope with the real builders (export router, render host, pipeline) and writes them
// to the save target; `printBlock`, `printArea` and `printCurrent` mount the print-only pages the
// workspace mounts for the browser's print.
import { useSyncExternalStore } from "react";
import { pageTextMeasure } from "../components/Canvas/textMeasure";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import { exportPdf } from "../pdf/export/pipeline";
import { chooseSaveTarget } from "../platform/fileBridge";
import { ProjectProvider } from "../provider/ProjectProvider";
import { PdfRenderHost } from "../print/PdfRenderHost";
import { schematicZonePageBuilders, type SchematicZoneBuilders } from "../print/schematicZoneBuilders";
import { SchematicPrintOnlyPages } from "../App/SchematicPrintPages";
import type { ZoneFilter } from "../utils/zones";

function fixture(): ProjectBundle {
  const bundle = emptyProjectBundle();
  return {
    ...bundle,
    titleBlock: { ...bundle.titleBlock, projectName: "Teatro Verdi", client: "Comune di Pisa", cartiglioVariant: "compact" },
    zones: [
      { id: "z-regia", name: "Regia" },
      { id: "z-sala", name: "Sala" },
    ],
    devices: [
      { id: "sw1", typeId: "switch-24p", label: "Switch Regia", x: 0, y: 0, zone: "Regia", zoneId: "z-regia" },
      { id: "cam2", typeId: "ptz-camera", label: "Cam Palco", x: 0, y: 250, zone: "Regia", zoneId: "z-regia" },
      { id: "cam3", typeId: "ptz-camera", label: "Cam Galleria", x: 500, y: 0, zone: "Regia", zoneId: "z-regia" },
      // Inside Palco's rectangle, not one of its devices.
      { id: "cam4", typeId: "ptz-camera", label: "Cam Proscenio", x: 220, y: 250, zone: "Regia", zoneId: "z-regia" },
      { id: "sw2", typeId: "switch-24p", label: "Switch Sala", x: 0, y: 700, zone: "Sala", zoneId: "z-sala" },
      { id: "cam1", typeId: "ptz-camera", label: "Cam Fondo Sala", x: 1500, y: 700, zone: "Sala", zoneId: "z-sala" },
    ],
    connections: [
      { id: "c1", fromDeviceId: "cam1", fromPortId: "lan", toDeviceId: "sw2", toPortId: "uplink-1", type: "lan", code: "AV-001" },
      { id: "c2", fromDeviceId: "cam2", fromPortId: "lan", toDeviceId: "sw1", toPortId: "lan-1", type: "lan", code: "AV-010" },
      { id: "c3", fromDeviceId: "cam3", fromPortId: "lan", toDeviceId: "sw1", toPortId: "lan-2", type: "lan", code: "AV-011" },
      // Between the zones: an off-page reference on the current view of one of them.
      { id: "c4", fromDeviceId: "cam3", fromPortId: "hdmi", toDeviceId: "sw2", toPortId: "lan-3", type: "video", code: "AV-020" },
    ],
    captureWindows: [{ id: "pa1", name: "Palco", x: -60, y: -100, width: 480, height: 540, paper: "A4", orientation: "portrait", deviceIds: ["sw1", "cam2"] }],
  };
}

export interface ProbeRun {
  kind: keyof SchematicZoneBuilders;
  scope?: Record<string, unknown>;
  filename: string;
  /** Cancel as soon as the layout reports progress. */
  cancelInLayout?: boolean;
}

type Result = { cancelled: boolean; pages: number; ids: string[]; phases: string[] } | { error: string } | null;

declare global {
  interface Window {
    __schematicPrintProbe?: {
      run(run: ProbeRun): Promise<Result>;
      printBlock(zoneKeys: string[] | null): void;
      printArea(id: string): void;
      printCurrent(zoneFilter: ZoneFilter): void;
    };
  }
}

const snapshot = fixture();
const builders = schematicZonePageBuilders(pageTextMeasure);

interface Shown {
  zones: Record<string, unknown> | null;
  area: Record<string, unknown> | null;
  zoneFilter: ZoneFilter;
}
let block: Shown | null = null;
const listeners = new Set<() => void>();
const show = (shown: Shown) => {
  block = shown;
  for (const listener of listeners) listener();
};

window.__schematicPrintProbe = {
  async run(run) {
    const target = await chooseSaveTarget(run.filename, { extensions: ["pdf"] });
    if (!target) return null;
    const ids: string[] = [];
    const phases: string[] = [];
    let cancel = false;
    try {
      const result = await exportPdf({
        prepare: async (callbacks) => {
          const pages = await builders[run.kind]({ kind: run.kind, ...(run.scope ?? {}) }, { snapshot, callbacks });
          ids.push(...pages.map((page) => page.id));
          return pages;
        },
        target,
        onProgress: (progress) => {
          if (!phases.includes(progress.phase)) phases.push(progress.phase);
          if (progress.phase === "layout" && run.cancelInLayout) cancel = true;
        },
        shouldCancel: () => cancel,
      });
      return { ...result, ids, phases };
    } catch (error) {
      return { error: error instanceof Error ? error.message : String(error) };
    }
  },
  printBlock: (zoneKeys) => show({ zones: { zoneKeys }, area: null, zoneFilter: null }),
  printArea: (id) => show({ zones: null, area: { window: id }, zoneFilter: null }),
  printCurrent: (zoneFilter) => show({ zones: null, area: null, zoneFilter }),
};

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};

function PrintBlock() {
  const shown = useSyncExternalStore(subscribe, () => block);
  if (!shown) return null;
  return <SchematicPrintOnlyPages snapshot={snapshot} zoneFilter={shown.zoneFilter} zones={shown.zones} area={shown.area} />;
}

export function App() {
  return (
    <ProjectProvider initialProject={{ titleBlock: snapshot.titleBlock }}>
      <div className="workspace">
        <p data-testid="schematic-print-probe">Schematic print probe</p>
      </div>
      <PrintBlock />
      <PdfRenderHost />
    </ProjectProvider>
  );
}
