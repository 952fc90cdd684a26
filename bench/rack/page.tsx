// The page of the rack benchmark, built and run in Chromium by rack.measure.ts: the generated large
// project with 40 full racks (1–4 U devices, half-width pairs, a drawer of 0 U devices each) in the
// real provider and catalog stores, the rack view and the equipment schedule mounted as the
// workspace mounts them, and their baselines. Every step answers the milliseconds until painted.
import { StrictMode, useLayoutEffect } from "react";
import { createRoot } from "react-dom/client";
import { ConfirmProvider } from "../../src/components/ConfirmProvider";
import { EquipmentSchedulePage, useScheduleRows } from "../../src/components/EquipmentSchedule/EquipmentSchedulePage";
import { stubNavigation, WithNavigation } from "../../src/components/GoTo/navigation.fixture";
import { RackCard } from "../../src/components/Rack/RackCard";
import { RackPage } from "../../src/components/Rack/RackPage";
import { figureRows } from "../../src/components/Rack/RackFigures";
import { incrementalRackSlices } from "../../src/components/Rack/rackModel";
import { liveRackUnits } from "../../src/library/deviceLibrary";
import { splitProjectBundle, type ProjectBundle } from "../../src/model/bundle";
import type { Rack } from "../../src/model/catalogRecords";
import { normalizeProjectBundle } from "../../src/model/normalize";
import type { Device, RackAccessory } from "../../src/model/records";
import { ProjectProvider, useProject } from "../../src/provider/ProjectProvider";
import { useViewTypography } from "../../src/provider/useViewTypography";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { beginProjectHydration } from "../../src/stores/projectHydration";
import { cellText, DEFAULT_VISIBLE_COLUMNS, SCHEDULE_COLUMNS, type ScheduleRow } from "../../src/utils/equipmentSchedule";
import { RACK_DRAG_TYPES } from "../../src/utils/rackLayout";
import { rackFigures } from "../../src/utils/rackPower";
import { generateProject } from "../model/generate";
import { painted, timed } from "../../src/testing/benchPaint";

export interface RackBench {
  size: { devices: number; connections: number; racks: number; racked: number };
  prepare(): Promise<void>;
  rackFirst(): Promise<number>;
  baselineRackFirst(): Promise<number>;
  drop(): Promise<number>;
  baselineDrop(): Promise<number>;
  scheduleFirst(): Promise<number>;
  baselineSchedule(): Promise<number>;
}

declare global {
  interface Window {
    __rackBench?: RackBench;
  }
}

const RACKS = 40;
const UNITS = 42;
/** The unit of the first rack left free for the timed drop. */
const DROP_UNIT = 40;

/** 40 racks filled from the top: 1–4 U devices, a half-width pair every few rows, a drawer of 0 U devices at the bottom. */
function withFullRacks(bundle: ProjectBundle): ProjectBundle {
  const racks: Rack[] = Array.from({ length: RACKS }, (_, r) => ({ id: `rack-${r}`, name: `Rack ${r + 1}`, totalU: UNITS, zone: "" }));
  const devices: Device[] = bundle.devices.map((device) => ({ ...device, rackId: null, rackPosition: null, containerId: null }));
  const accessories: RackAccessory[] = [];
  let next = 0;
  const take = (fields: Partial<Device>) => {
    const index = next++;
    devices[index] = { ...devices[index]!, ...fields };
  };
  for (let r = 0; r < RACKS; r += 1) {
    const rackId = `rack-${r}`;
    let unit = 1;
    let step = 0;
    while (unit <= UNITS - 3) {
      if (r === 0 && unit >= DROP_UNIT - 1) break;
      step += 1;
      if (step % 5 === 0) {
        take({ rackId, rackPosition: unit, rackColumn: "left", customRu: 1 });
        take({ rackId, rackPosition: unit, rackColumn: "right", customRu: 1 });
        unit += 1;
        continue;
      }
      const ru = Math.min(1 + (step % 4), UNITS - 2 - unit);
      take({ rackId, rackPosition: unit, rackColumn: "full", customRu: ru });
      unit += ru;
    }
    const drawerId = `drawer-${r}`;
    accessories.push({ id: drawerId, typeId: "drawer", rackId, rackPosition: UNITS - 1, ru: 2, rackColumn: "full", label: "Cassetto 2U" });
    for (let i = 0; i < 3; i += 1) take({ rackId, containerId: drawerId, customRu: 0, customPhysicalWidthMm: 100, customPhysicalHeightMm: 40 });
  }
  // The device dropped in the timed step: 1 U, not racked.
  take({ id: "drop-me", customRu: 1, rackId: null });
  return normalizeProjectBundle({ ...bundle, racks, devices, rackAccessories: accessories }, { liveRackUnits });
}

const bundle = withFullRacks(generateProject({ devices: 5_000, connections: 20_000 }));
hydrateCatalogStores(splitProjectBundle(bundle).catalogs);
beginProjectHydration("bench");

const freshBundle = (): ProjectBundle => ({ ...bundle, devices: [...bundle.devices], connections: [...bundle.connections], rackAccessories: [...bundle.rackAccessories] });
let current = freshBundle();

const container = document.getElementById("root")!;
const root = createRoot(container);
const plainHost = document.createElement("div");
document.body.append(plainHost);
let round = 0;

function show(view: React.ReactNode, key: number | string = round): void {
  root.render(
    <StrictMode>
      <ConfirmProvider>
        <ProjectProvider key={key} initialProject={current}>
          <WithNavigation navigation={stubNavigation("rack")}>{view}</WithNavigation>
        </ProjectProvider>
      </ConfirmProvider>
    </StrictMode>,
  );
}

const count = (selector: string) => container.querySelectorAll(selector).length;
let rackMarkup = "";
let scheduleRows: ScheduleRow[] = [];

/** Hands the schedule's rows out of the provider, for the plain table's baseline. */
function RowsProbe() {
  const rows = useScheduleRows();
  useLayoutEffect(() => {
    scheduleRows = rows;
  });
  return null;
}

/** The first rack's card alone, as the rack view draws it: its items, figures and text sizes worked out for it. */
function FirstCard() {
  const project = useProject();
  const rack = bundle.racks[0]!;
  const typography = useViewTypography("rack");
  const slice = incrementalRackSlices()([rack], project.devices, project.rackAccessories).get(rack.id)!;
  const figures = figureRows(rackFigures(rack, project.devices, project.connections, project.rackAccessories));
  return (
    <RackCard
      rack={rack}
      slice={slice}
      figures={figures}
      labelMode={project.titleBlock.rackLabelMode === "code" ? "code" : "name"}
      typography={typography}
      libraryVersion={0}
      canEdit
      canToggleLabelMode
      readOnly={false}
      armed={false}
      selection={null}
      multi={new Set()}
      zoneSelect={null}
      onToggleLabelMode={() => undefined}
      onFilterZone={() => undefined}
      onDropRow={() => undefined}
      onTapRow={() => undefined}
      onSelect={() => undefined}
      onRemove={() => undefined}
      onMoveContained={() => undefined}
      cardRef={() => undefined}
    />
  );
}

const bench: RackBench = {
  size: { devices: bundle.devices.length, connections: bundle.connections.length, racks: bundle.racks.length, racked: bundle.devices.filter((device) => device.rackId).length },

  async prepare() {
    round += 1;
    current = freshBundle();
    plainHost.innerHTML = "";
    show(null);
    await painted(() => true);
  },

  async rackFirst() {
    const time = await timed(() => show(<RackPage />), () => count('[data-role="rack-card"]') === RACKS);
    rackMarkup = container.innerHTML;
    return time;
  },

  baselineRackFirst() {
    plainHost.innerHTML = "";
    return timed(
      () => {
        plainHost.innerHTML = rackMarkup;
      },
      () => plainHost.querySelectorAll('[data-role="rack-card"]').length === RACKS,
    );
  },

  drop() {
    const target = container.querySelector(`[data-role="rack-schematic"][data-rack-id="rack-0"] [data-role="rack-free-row"][data-unit="${DROP_UNIT}"]`)!;
    const data = new DataTransfer();
    data.setData(RACK_DRAG_TYPES.device, "drop-me");
    return timed(
      () => target.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true })),
      () => container.querySelector('[data-role="rack-device-block"][data-id="drop-me"]') !== null,
    );
  },

  baselineDrop() {
    round += 1;
    return timed(
      () => show(<FirstCard />, `card-${round}`),
      () => container.querySelector('[data-role="rack-card"][data-rack-id="rack-0"]') !== null,
    );
  },

  scheduleFirst() {
    return timed(
      () => show(<EquipmentSchedulePage />),
      () => count('[data-role="equipment-table"] tbody tr') > 1,
    );
  },

  async baselineSchedule() {
    round += 1;
    show(<RowsProbe />, `rows-${round}`);
    await painted(() => scheduleRows.length > 0);
    const columns = SCHEDULE_COLUMNS.filter((column) => DEFAULT_VISIBLE_COLUMNS.has(column.key));
    const html = `<table><tbody>${scheduleRows.map((row) => `<tr>${columns.map((column) => `<td>${cellText(row, column.key).replace(/&/g, "&amp;").replace(/</g, "&lt;")}</td>`).join("")}</tr>`).join("")}</tbody></table>`;
    plainHost.innerHTML = "";
    return timed(
      () => {
        plainHost.innerHTML = html;
      },
      () => plainHost.querySelector("tbody tr") !== null,
    );
  },
};

window.__rackBench = bench;
