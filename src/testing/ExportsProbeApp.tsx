// Stands in for App in the browser test of the exports (e2e/exports.e2e.ts); the product never
// imports it. It stores a small project (two zones, three racks, two switches, cables) as a local
// project, opens it in the real workspace with the view named by ?view=, and carries out print
// requests as the frame does. Until the schematic's and racks' print sheets land, it registers
// page builders of its own (one vector page per rack zone or schematic zone, naming it, held back
// while the test says so) and, when the test asks, a readability analysis that finds a zone too
// dense, so the queue, the indicator and the readability dialog run for real on them. The
// schematic's sheet plan is the real one (the workspace's builder, drawn through the render host).
import { useEffect, useState } from "react";
import "../App/frame.css";
import { PrintRequestRunner } from "../App/printRunner";
import { pdfJobs } from "../App/pdfJobs";
import { PRINT_SLOTS, type PrintRequest, type PrintRequests, type PrintSlot } from "../App/printRequests";
import { Workspace } from "../App/Workspace";
import type { ViewId } from "../goTo/views";
import { cableScheduleXlsx } from "../components/CableList/cableExports";
import { buildCableRows, CABLE_COLUMNS } from "../components/CableList/cableColumns";
import { PrintJobsIndicator } from "../components/PrintJobs/PrintJobsIndicator";
import { pageBuildersVersion, registerPageBuilder, subscribePageBuilders, type PdfScope } from "../exports/pageBuilders";
import { registerReadabilityAnalysis } from "../exports/zoneReadability";
import { getPortTypes } from "../library/signalTypes";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import type { PageDescriptor } from "../pdf/descriptors";
import { PdfRenderHost } from "../print/PdfRenderHost";
import { ProjectProvider } from "../provider/ProjectProvider";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { createProject, listProjects, loadProjectBundle } from "../storage/projectStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { beginProjectHydration } from "../stores/projectHydration";

declare global {
  interface Window {
    __zuntaExportsProbe?: { hold(): void; release(): void; xlsx(): Promise<number[]>; dense(on: boolean): void; scopes: PdfScope[] };
  }
}

setLocalDataOwner("user-e2e");
const view = (new URLSearchParams(location.search).get("view") ?? "schematic") as ViewId;

function fixture(): ProjectBundle {
  const bundle = emptyProjectBundle();
  return {
    ...bundle,
    titleBlock: { ...bundle.titleBlock, projectName: "Impianto A/V", client: "Rossi" },
    zones: [
      { id: "z-sala", name: "Sala" },
      { id: "z-regia", name: "Regia" },
    ],
    racks: [
      { id: "r1", name: "Rack A", totalU: 42, zone: "Regia" },
      { id: "r2", name: "Rack B", totalU: 24, zone: "Sala" },
      { id: "r3", name: "Rack C", totalU: 12, zone: "Regia" },
    ],
    devices: [
      { id: "cam1", typeId: "ptz-camera", label: "Cam Sala", x: 0, y: 0, zone: "Sala", zoneId: "z-sala" },
      { id: "sw1", typeId: "switch-24p", label: "Switch Regia", x: 500, y: 0, zone: "Regia", zoneId: "z-regia", rackId: "r1", rackPosition: 3 },
      { id: "sw2", typeId: "switch-24p", label: "Switch Sala", x: 0, y: 300, zone: "Sala", zoneId: "z-sala", rackId: "r2", rackPosition: 1 },
    ],
    connections: [
      { id: "c1", fromDeviceId: "cam1", fromPortId: "lan", toDeviceId: "sw2", toPortId: "lan-1", type: "lan", code: "AV-001", notes: "=1+1" },
      { id: "c2", fromDeviceId: "sw2", fromPortId: "lan-24", toDeviceId: "sw1", toPortId: "lan-24", type: "lan", code: "AV-002" },
    ],
    rackAccessories: [{ id: "acc1", typeId: "blank-panel", rackId: "r1", rackPosition: 10, ru: 2, label: "Pannello cieco" }],
  };
}

// Pages of the probe's builders wait while the test holds them.
let held: Promise<void> | null = null;
let release = () => {};
let removeDense = () => {};
let denseOn = false;
// While the test says so, the analysis finds Sala too dense for one page.
const denseSala = () =>
  Promise.resolve([
    {
      rowKey: "z-sala",
      label: "Sala",
      cables: 50,
      textMm: 1.2,
      tiles: 3,
      cutDevices: 1,
      groups: [
        { id: "lan", label: "LAN", count: 30 },
        { id: "audio", label: "Audio", count: 20 },
      ],
      dense: true,
      areas: null,
    },
  ]);
window.__zuntaExportsProbe = {
  scopes: [],
  dense: (on) => {
    denseOn = on;
    removeDense();
    // Off, the check finds nothing (the workspace's own analysis stays out of the probe).
    removeDense = registerReadabilityAnalysis(on ? denseSala : () => Promise.resolve([]));
  },
  hold: () => {
    held = new Promise((resolve) => (release = resolve));
  },
  release: () => {
    held = null;
    release();
  },
  xlsx: async () => {
    const rows = buildCableRows({ ...fixture(), signalTypes: getPortTypes(), physicalCableTypes: [] });
    const blob = await cableScheduleXlsx(rows, CABLE_COLUMNS.filter((column) => column.shownByDefault), { projectName: "Impianto A/V" });
    return [...new Uint8Array(await blob.arrayBuffer())];
  },
};

function zonePage(zone: string, n: number): PageDescriptor {
  return {
    id: `${zone}-${n}`,
    kind: "probe",
    async drawVector(doc) {
      if (held) await held;
      doc.setFontSize(24);
      doc.text(`Zona ${zone} pagina ${n}`, 40, 60);
    },
  };
}
const twoPagesPerZone = (zones: string[]) => () => Promise.resolve(zones.flatMap((zone) => [zonePage(zone, 1), zonePage(zone, 2)]));
// The probe's pages stand in for the workspace's own builders: registered again whenever another
// registration replaces them (the workspace registers its builders as it mounts).
function registerProbeBuilders(): () => void {
  let removers: (() => void)[] = [];
  let own = -1;
  let busy = false;
  const register = () => {
    busy = true;
    for (const remove of removers) remove();
    removers = [
      registerPageBuilder("schematicAllZones", (scope: PdfScope) => {
        window.__zuntaExportsProbe!.scopes.push(scope);
        const names: Record<string, string> = { "z-sala": "Sala", "z-regia": "Regia" };
        const keys = Array.isArray(scope.zoneKeys) ? (scope.zoneKeys as string[]) : ["z-sala", "z-regia"];
        return twoPagesPerZone(keys.map((key) => names[key] ?? key))();
      }),
      registerPageBuilder("rack", twoPagesPerZone(["Regia", "Sala"])),
    ];
    // The readability check is the probe's to switch on (`dense`).
    window.__zuntaExportsProbe!.dense(denseOn);
    own = pageBuildersVersion();
    busy = false;
  };
  register();
  const unsubscribe = subscribePageBuilders(() => {
    if (!busy && pageBuildersVersion() !== own) register();
  });
  return () => {
    unsubscribe();
    for (const remove of removers) remove();
  };
}

let opening: Promise<{ id: string; bundle: ProjectBundle | null }> | null = null;
const openFixture = () => (opening ??= open());

async function open(): Promise<{ id: string; bundle: ProjectBundle | null }> {
  const [first] = await listProjects();
  const id = first?.id ?? (await createProject("Impianto e2e", fixture()));
  const bundle = await loadProjectBundle(id);
  beginProjectHydration(id);
  hydrateCatalogStores(bundle);
  return { id, bundle };
}

export function App() {
  const [opened, setOpened] = useState<{ id: string; bundle: ProjectBundle | null } | null>(null);
  const [requests, setRequests] = useState<PrintRequests>({});
  useEffect(() => {
    void openFixture().then(setOpened);
  }, []);
  useEffect(() => (opened ? registerProbeBuilders() : undefined), [opened]);
  const requestPrint = (slot: PrintSlot, request: PrintRequest | null) => setRequests((was) => ({ ...was, [slot]: request ?? undefined }));
  if (!opened) return <p data-testid="opening">…</p>;
  return (
    <>
      <ProjectProvider key={opened.id} initialProject={opened.bundle ?? {}} initialCanEdit>
        <Workspace projectId={opened.id} projectName="Impianto e2e" view={view} onViewChange={() => {}} onExit={() => {}} closing={false} closeError={null} requestPrint={requestPrint} />
        <PdfRenderHost />
      </ProjectProvider>
      <PrintJobsIndicator queue={pdfJobs} />
      {PRINT_SLOTS.map((slot) => {
        const request = requests[slot];
        return request ? <PrintRequestRunner key={slot} slot={slot} request={request} onDone={() => requestPrint(slot, null)} /> : null;
      })}
    </>
  );
}
