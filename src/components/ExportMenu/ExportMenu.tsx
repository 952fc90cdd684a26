// The workspace toolbar's "🖨 Esporta / Stampa" menu: print settings, the view's entries, print and
// PDF rows, CSV and DXF files and the whole project. What it offers is `menuModel.ts`; the files
// are written by `src/exports` and `src/components/CableList`.
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { translate } from "../../i18n";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { readTitleBlock } from "../../model/titleBlock";
import { errorMessage } from "../../platform/errorMessage";
import { saveFileAs } from "../../platform/fileBridge";
import { presentProjectState, useProject } from "../../provider/ProjectProvider";
import { buildProjectBundle } from "../../provider/projectBundle";
import { getAppVersion } from "../../platform/runtimeInfo";
import { projectExportText } from "../../backup/projectExport";
import { writeProjectBackup } from "../../storage/projectBackup";
import { useOpenProjectId } from "../openProject";
import { useDinPanels, useDrawings, useFloors, useLayoutFloors, useLayoutZones, usePhysicalCableTypes, useRacks, useZones } from "../../stores/hooks";
import { hasPageBuilder, pageBuildersVersion, subscribePageBuilders, type PdfScope, type ScopeKind } from "../../exports/pageBuilders";
import { planPreviewerFor, planPreviewersVersion, subscribePlanPreviewers, type PlanVariant } from "../../exports/planPreviews";
import { readabilityAnalysisFor } from "../../exports/zoneReadability";
import { subscribeViewExportActions, viewExportActions } from "../../exports/viewExportActions";
import { subscribeViewExportScope, viewExportScope, withPublishedChoices } from "../../exports/viewExportScope";
import { isSwitchType } from "../../utils/switchPorts";
import { resolvedDeviceZoneKey, zoneFilterLabel, zoneRows } from "../../utils/zones";
import { exportFileName } from "../../exports/fileNames";
import { ExportPlanDialog } from "../ExportPlanDialog/ExportPlanDialog";
import { ExportZonePickerDialog } from "../ExportZonePickerDialog/ExportZonePickerDialog";
import { useExportHost } from "./exportHost";
import { isProjectFileExport, writeFileExport, type FileExportInput, type ProjectFileExport } from "./fileExports";
import { exportMenuEntries, type FileRow, type MenuEntry, type PrintPdfRow } from "./menuModel";
import { ReadabilityDialog, ReadabilityWaitingDialog } from "./ReadabilityDialog";
import { checkReadability, type FlaggedZone, type ZoneChoice } from "./readability";
import "./exportMenu.css";

// The job kind each multi-sheet variant queues.
const PLAN_SCOPE: Readonly<Record<PlanVariant, ScopeKind>> = { schematic: "schematicPlan", deviceLayout: "deviceLayout", rack: "rack" };
const canPlan = (variant: PlanVariant) => planPreviewerFor(variant) !== null && hasPageBuilder(PLAN_SCOPE[variant]);

export interface ExportMenuProps {
  view: string;
  /** The switch shown in the I/O mapping view, for "Switch corrente". */
  selectedSwitchId?: string | null;
}

const publishedSwitch = () => viewExportScope("frontPanel")?.selectedDeviceId ?? null;

export function ExportMenu({ view, selectedSwitchId: givenSwitchId = null }: ExportMenuProps) {
  const [open, setOpen] = useState(false);
  const [picking, setPicking] = useState(false);
  const [planning, setPlanning] = useState<PlanVariant | null>(null);
  const [waiting, setWaiting] = useState(false);
  const [asking, setAsking] = useState<{ format: "print" | "pdf"; zones: readonly FlaggedZone[]; answer(choices: Record<string, ZoneChoice> | null): void } | null>(null);
  const root = useRef<HTMLDivElement>(null);
  const project = useProject();
  const projectId = useOpenProjectId();
  const host = useExportHost();
  const racks = useRacks();
  const dinPanels = useDinPanels();
  const zones = useZones();
  const floors = useFloors();
  const drawings = useDrawings();
  const layoutZones = useLayoutZones();
  const layoutFloors = useLayoutFloors();
  const physicalCableTypes = usePhysicalCableTypes();
  const actions = useSyncExternalStore(subscribeViewExportActions, viewExportActions, viewExportActions);
  const builders = useSyncExternalStore(subscribePageBuilders, pageBuildersVersion, pageBuildersVersion);
  const planners = useSyncExternalStore(subscribePlanPreviewers, planPreviewersVersion, planPreviewersVersion);
  const shownSwitchId = useSyncExternalStore(subscribeViewExportScope, publishedSwitch, publishedSwitch);
  const selectedSwitchId = givenSwitchId ?? shownSwitchId;
  const titleBlock = readTitleBlock(project.titleBlock);

  useEffect(() => {
    if (!open) return undefined;
    const onPointer = (event: PointerEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("pointerdown", onPointer);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPointer);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  const entries = useMemo<MenuEntry[]>(() => {
    if (!open) return [];
    void builders;
    void planners;
    const rows = zoneRows(project.devices, zones);
    const switches = project.devices
      .filter((device) => isSwitchType(getEffectiveDeviceTypeCached(device)))
      .map((device) => {
        const key = resolvedDeviceZoneKey(device, zones);
        const row = rows.find((entry) => entry.key === key && entry.id !== null);
        return { id: device.id, label: device.label, zoneKey: row ? key : null, zoneLabel: row?.label ?? null };
      });
    return exportMenuEntries({
      view,
      projectName: titleBlock.projectName,
      racks,
      dinPanels,
      switches,
      selectedSwitchId,
      printAreas: (project.captureWindows ?? []).map((area) => ({ id: area.id, name: area.name })),
      zoneFilterLabel: zoneFilterLabel(project.zoneFilter, zones),
      cableCount: project.connections.length,
      actions,
      canPrint: hasPageBuilder,
      canPlan,
    });
  }, [open, builders, planners, project.devices, project.connections, project.captureWindows, project.zoneFilter, zones, view, titleBlock.projectName, racks, dinPanels, selectedSwitchId, actions]);

  // The dialog's planner over the project as it is now, kept while the lists stay the same.
  const planPreview = useMemo(() => {
    void planners;
    const previewer = planning ? planPreviewerFor(planning) : null;
    if (!previewer) return null;
    return previewer({
      project: {
        devices: project.devices,
        connections: project.connections,
        zones,
        captureWindows: project.captureWindows ?? [],
        titleBlock: project.titleBlock,
        racks,
        rackAccessories: project.rackAccessories,
        drawings,
        deviceLayoutZones: layoutZones,
        deviceLayoutFloors: layoutFloors,
        floors,
      },
      zoneFilter: project.zoneFilter,
    });
  }, [planning, planners, project.devices, project.connections, zones, project.captureWindows, project.titleBlock, racks, project.rackAccessories, project.zoneFilter, drawings, layoutZones, layoutFloors, floors]);

  const input: FileExportInput = {
    devices: project.devices,
    connections: project.connections,
    zoneFilter: project.zoneFilter,
    titleBlock: project.titleBlock,
    racks,
    accessories: project.rackAccessories,
    zones,
    floors,
    physicalCableTypes,
  };

  // The whole project as it would be saved now: the backup with this device's snapshots and files.
  const projectFile = async (kind: ProjectFileExport): Promise<Blob> => {
    const state = presentProjectState();
    if (!state) throw new Error(translate("Nessun progetto aperto."));
    const document = buildProjectBundle(state);
    if (kind === "projectJson") return new Blob([projectExportText(document)], { type: "application/json" });
    const version = await getAppVersion().catch(() => null);
    const name = readTitleBlock(document.titleBlock).projectName.trim() || "progetto";
    return (await writeProjectBackup(projectId, name, document, version)).blob;
  };

  const runFile = async (row: FileRow) => {
    setOpen(false);
    try {
      const blob = isProjectFileExport(row.id) ? await projectFile(row.id) : await writeFileExport(row.id, input);
      await saveFileAs(blob, row.filename, { extensions: [row.filename.slice(row.filename.lastIndexOf(".") + 1)] });
    } catch (error) {
      window.alert(translate("Esportazione non riuscita: {0}", [errorMessage(error)]));
    }
  };
  const send = (asked: PdfScope, filename: string, format: "print" | "pdf") => {
    // What the I/O mapping view shows now travels with its pages' requests.
    const scope = withPublishedChoices(asked);
    if (format === "pdf") host?.exportPdf(scope, filename);
    else host?.print(scope, filename);
  };
  // All zones and the whole project are checked for readability first, when an analysis exists.
  const request = (scope: PdfScope, filename: string, format: "print" | "pdf") => {
    const analyse = readabilityAnalysisFor(scope);
    if (!analyse) {
      send(scope, filename, format);
      return;
    }
    void checkReadability(format, {
      analyse,
      showWaiting: () => {
        setWaiting(true);
        return () => setWaiting(false);
      },
      ask: (zones) =>
        new Promise((resolve) =>
          setAsking({
            format,
            zones,
            answer: (choices) => {
              setAsking(null);
              resolve(choices);
            },
          }),
        ),
      setTimeout: (run, ms) => window.setTimeout(run, ms),
      clearTimeout: (handle) => window.clearTimeout(handle as number),
    }).then((checked) => {
      if (checked) send(checked.choices ? { ...scope, choices: checked.choices } : scope, filename, checked.format);
    });
  };
  const runRow = (row: PrintPdfRow, format: "print" | "pdf") => {
    setOpen(false);
    request(row.scope, row.filename, format);
  };
  const setting = (patch: Record<string, unknown>) => project.setTitleBlock(patch);

  return (
    <div className="export-menu" ref={root} data-role="export-menu">
      <button type="button" className="export-menu-button" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen((was) => !was)}>
        {translate("🖨 Esporta / Stampa")}
      </button>
      {open && (
        <div className="export-menu-list" role="menu">
          {entries.map((entry, index) => {
            switch (entry.type) {
              case "settings":
                return (
                  <div key={`settings-${index}`} className="export-menu-settings" data-role="export-settings">
                    {entry.schematic && (
                      <>
                        <label>
                          <input type="checkbox" checked={titleBlock.showPortAttachmentLabels} onChange={(event) => setting({ showPortAttachmentLabels: event.target.checked })} />
                          {translate("Mostra nomi attacchi in stampa")}
                        </label>
                        <label>
                          <input
                            type="checkbox"
                            checked={titleBlock.schematicPrintMonochromeDevices}
                            onChange={(event) => setting({ schematicPrintMonochromeDevices: event.target.checked })}
                          />
                          {translate("Dispositivi senza colori (interni bianchi, contorni neri)")}
                        </label>
                      </>
                    )}
                    {entry.deviceLayout && (
                      <label>
                        <input
                          type="checkbox"
                          checked={project.titleBlock.deviceLayoutPrintShowEquipmentTable === true}
                          onChange={(event) => setting({ deviceLayoutPrintShowEquipmentTable: event.target.checked })}
                        />
                        {translate("Includi tabella dispositivi per area")}
                      </label>
                    )}
                    {entry.sheets && (
                      <>
                        <label>
                          {translate("Cartiglio")}
                          <select value={titleBlock.cartiglioVariant} onChange={(event) => setting({ cartiglioVariant: event.target.value })}>
                            <option value="compact">{translate("Compatto (angolo)")}</option>
                            <option value="wide">{translate("Esteso (riga singola)")}</option>
                            <option value="strip">{translate("Fascia in basso")}</option>
                          </select>
                        </label>
                        <label>
                          {translate("Copertina")}
                          <select value={titleBlock.coverVariant} onChange={(event) => setting({ coverVariant: event.target.value })}>
                            <option value="standard">{translate("Standard (centrata)")}</option>
                            <option value="framed">{translate("Con cornice e cartiglio")}</option>
                          </select>
                        </label>
                        <label>
                          {translate("Indice")}
                          <select value={titleBlock.indexVariant} onChange={(event) => setting({ indexVariant: event.target.value })}>
                            <option value="standard">{translate("Standard (elenco)")}</option>
                            <option value="tabular">{translate("Tabella con cartiglio")}</option>
                          </select>
                        </label>
                      </>
                    )}
                  </div>
                );
              case "action":
                return (
                  <button
                    key={entry.action.key}
                    type="button"
                    role="menuitem"
                    title={entry.action.title}
                    disabled={entry.action.disabled}
                    onClick={() => {
                      setOpen(false);
                      entry.action.run();
                    }}
                  >
                    {entry.action.label}
                  </button>
                );
              case "printPdf":
                return (
                  <div key={entry.id} className="export-menu-row" data-row={entry.id}>
                    <span>{entry.label}</span>
                    <button type="button" title={translate("Stampa: {0}", [entry.name])} onClick={() => runRow(entry, "print")}>
                      🖨
                    </button>
                    <button type="button" title={translate("Esporta PDF: {0}", [entry.name])} onClick={() => runRow(entry, "pdf")}>
                      {translate("⬇ PDF")}
                    </button>
                  </div>
                );
              case "zonePicker":
                return (
                  <button
                    key="zone-picker"
                    type="button"
                    role="menuitem"
                    data-role="zone-picker"
                    title={entry.title}
                    onClick={() => {
                      setOpen(false);
                      setPicking(true);
                    }}
                  >
                    {entry.label}
                  </button>
                );
              case "multiSheet":
                return (
                  <button
                    key="multi-sheet"
                    type="button"
                    role="menuitem"
                    data-role="multi-sheet"
                    title={entry.title}
                    disabled={!entry.available}
                    onClick={() => {
                      setOpen(false);
                      setPlanning(entry.variant);
                    }}
                  >
                    {entry.label}
                  </button>
                );
              case "file":
                return (
                  <button key={entry.id} type="button" role="menuitem" data-export={entry.id} title={entry.title} disabled={entry.disabled} onClick={() => void runFile(entry)}>
                    {entry.label}
                  </button>
                );
              case "section":
                return (
                  <div key={`section-${index}`} className="export-menu-section">
                    {entry.label}
                  </div>
                );
            }
          })}
        </div>
      )}
      {picking && (
        <ExportZonePickerDialog
          devices={project.devices}
          connections={project.connections}
          zones={zones}
          onClose={() => setPicking(false)}
          onChoose={(format, zoneKeys) => {
            setPicking(false);
            const scope = { kind: "schematicAllZones" as const, zoneKeys, choices: null };
            request(scope, exportFileName({ kind: "chosenZones" }, titleBlock.projectName), format);
          }}
        />
      )}
      {planning && planPreview && (
        <ExportPlanDialog
          variant={planning}
          preview={planPreview}
          printAreas={(project.captureWindows ?? []).map((area) => ({
            id: area.id,
            name: area.name,
            ...(typeof area.paper === "string" ? { paper: area.paper } : {}),
            ...(typeof area.orientation === "string" ? { orientation: area.orientation } : {}),
          }))}
          projectName={titleBlock.projectName}
          indexVariant={titleBlock.indexVariant}
          monochrome={titleBlock.schematicPrintMonochromeDevices}
          onMonochromeChange={(on) => setting({ schematicPrintMonochromeDevices: on })}
          onClose={() => setPlanning(null)}
          onExport={({ scope, filename }) => {
            setPlanning(null);
            send(scope, filename, "pdf");
          }}
        />
      )}
      {waiting && <ReadabilityWaitingDialog />}
      {asking && <ReadabilityDialog key={asking.zones.map((zone) => zone.rowKey).join("\n")} format={asking.format} zones={asking.zones} onAnswer={asking.answer} />}
    </div>
  );
}
