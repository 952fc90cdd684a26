// The open project's workspace, inside its provider: local saving and the undo keys for as long
// as it is mounted, the way out (also for the desktop shell), a plain switch between the thirteen
// views until the project navigation exists, the view toolbar, and each view or the honest
// placeholder of a view that is not built yet.
import { lazy, Suspense, useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import { LibrarySyncPanel } from "../components/library/LibrarySyncPanel";
import { SchematicCanvas } from "../components/Canvas/SchematicCanvas";
import { CableListPage } from "../components/CableList/CableListPage";
import { CommissioningPage } from "../components/Commissioning/CommissioningPage";
import { FieldPage } from "../components/Field/FieldPage";
import { NetworkPage } from "../components/Network/NetworkPage";
import { RackPage } from "../components/Rack/RackPage";
import { DinPanelPage } from "../components/DinPanel/DinPanelPage";
import { FrontPanelPage } from "../components/FrontPanel/FrontPanelPage";
import { EquipmentSchedulePage } from "../components/EquipmentSchedule/EquipmentSchedulePage";
import { DeviceLayoutPage } from "../components/DeviceLayout/DeviceLayoutPage";
import { PropertiesPanel } from "../components/PropertiesPanel/PropertiesPanel";
import { Sidebar } from "../components/Sidebar/Sidebar";
import { GovernanceUpload } from "../components/History/GovernanceUpload";
import { HistoryView } from "../components/History/HistoryView";
import { ProposalsPanel } from "../components/Proposals/ProposalsPanel";
import { useCloudProjectId } from "../components/Proposals/useCloudProjectId";
import { Placeholder } from "../components/Placeholder";
import { ProjectOverviewPage } from "../components/ProjectOverview/ProjectOverviewPage";
import { SidePanel } from "../components/SidePanel/SidePanel";
import { Toolbar } from "../components/Toolbar/Toolbar";
import { shellBridge } from "../agent/shellBridge";
import { translate } from "../i18n";
import type { ProjectBundle } from "../model/bundle";
import { coarsePlatform, isDesktop } from "../platform/runtimeInfo";
import { buildProjectBundle } from "../provider/projectBundle";
import { presentProjectState, useOpenProjectSaving, useProject, useProjectHistoryShortcuts } from "../provider/ProjectProvider";
import { retryLocalSaveNow } from "../provider/mutationBus";
import { useLocalSaveError } from "../provider/useLocalSave";
import { isPaletteShortcut, paletteShortcutLabel } from "./paletteShortcut";
import { ExportMenu } from "../components/ExportMenu/ExportMenu";
import { ExportHostContext, type ExportHost } from "../components/ExportMenu/exportHost";
import { registerPageBuilder, type PdfScope, type ScopeKind } from "../exports/pageBuilders";
import { registerReadabilityAnalysis } from "../exports/zoneReadability";
import { pageTextMeasure } from "../components/Canvas/textMeasure";
import { registerPlanPreviewer } from "../exports/planPreviews";
import { schematicPlanPreviewer } from "../print/schematicPlanPreview";
import { errorMessage } from "../platform/errorMessage";
import { pdfJobs } from "./pdfJobs";
import { PRINT_DELAY_MS, type PrintRequest, type PrintSlot } from "./printRequests";
import { useWorkspaceNavigation, WorkspaceNavigationContext, type WorkspaceNavigation } from "../components/GoTo/navigationContext";
import { OpenProjectIdContext } from "../components/openProject";
import { useWorkspaceNavigationState, WorkspaceContext, type WorkspaceControls } from "./workspaceContext";
import { VIEW_IDS, VIEW_LABELS, type ViewId } from "../goTo/views";
import { ProjectDrawingEditor } from "../views/drawing-editor/ProjectDrawingEditor";
import { LibraryModal } from "../components/LibraryModal/LibraryModal";
import { PortShapeEditor } from "../views/port-shape-editor/PortShapeEditor";
import { PresenceList } from "../components/Presence/PresenceList";
import { setActiveView } from "../sync/realtimeSession";
import { WorkspaceHelp } from "./WorkspaceHelp";

export interface WorkspaceProps {
  projectId: string;
  projectName: string;
  view: ViewId;
  onViewChange(view: ViewId): void;
  /** Leaves the project; the builder gives the document for the final save. */
  onExit(finalDocument: () => ProjectBundle | null): void;
  /** The project is being closed (its final save is running). */
  closing: boolean;
  /** Why the last attempt to close failed; the project stayed open. */
  closeError: string | null;
  requestPrint(slot: PrintSlot, request: PrintRequest | null): void;
  /** The frame renders the print-only pages of a print request: views leave their own out. */
  framePrinting?: boolean;
}

/** The open project's document as it is now, for a final save (null when no provider is mounted). */
export function presentDocument(): ProjectBundle | null {
  const state = presentProjectState();
  return state ? buildProjectBundle(state) : null;
}

// Agent proposals: desktop build only, loaded on demand.
const AgentProposalsNotice = lazy(() => import("../components/Dashboard/AgentProposals").then((module) => ({ default: module.AgentProposalsNotice })));
const AgentProposalsInline = lazy(() => import("../components/Dashboard/AgentProposals").then((module) => ({ default: module.AgentProposalsInline })));

// The frame's pending request of each kind; the kinds without one (the current view) go straight on.
const SLOT_OF: Partial<Record<ScopeKind, PrintSlot>> = {
  schematicAllZones: "schematicZones",
  fullProject: "fullProject",
  deviceLayout: "deviceLayout",
  rack: "rack",
  dinPanel: "dinPanel",
  frontPanel: "frontPanel",
  cableList: "cableList",
  schematicCaptureWindow: "printArea",
  commissioning: "commissioning",
};

function workspaceExportHost(requestPrint: WorkspaceProps["requestPrint"]): ExportHost {
  return {
    exportPdf(scope: PdfScope, filename: string) {
      const slot = SLOT_OF[scope.kind];
      if (slot) return requestPrint(slot, { format: "pdf", filename, scope });
      const snapshot = presentDocument();
      if (!snapshot) return;
      pdfJobs
        .queuePdfJob({ zoneFilter: presentProjectState()?.zoneFilter ?? null, ...scope }, filename, snapshot)
        .catch((error: unknown) => window.alert(translate("Esportazione PDF non riuscita: ") + errorMessage(error)));
    },
    print(scope: PdfScope, filename: string) {
      const slot = SLOT_OF[scope.kind];
      if (slot) return requestPrint(slot, { format: "print", filename, scope });
      window.setTimeout(() => window.print(), PRINT_DELAY_MS);
    },
  };
}

function viewLabel(view: ViewId): string {
  const { label, asWritten } = VIEW_LABELS[view];
  // i18n-marked: the labels of VIEW_LABELS
  return asWritten ? label : translate(label);
}

export function Workspace({ projectId, projectName, view, onViewChange, onExit, closing, closeError, requestPrint, framePrinting = false }: WorkspaceProps) {
  const project = useProject();
  useOpenProjectSaving(projectId, projectName);
  const cloudLinked = useCloudProjectId(projectId) !== null;
  useProjectHistoryShortcuts();
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [libraryOpen, setLibraryOpen] = useState(false);
  const closeLibrary = useCallback(() => setLibraryOpen(false), []);
  const { navigation, propertiesSignal } = useWorkspaceNavigationState(view, onViewChange);
  const drawingEditorShown = project.drawingEditorTarget !== null && project.drawingEditorTarget !== undefined;
  const portShapeEditorShown = project.portShapeEditorTypeId !== null;

  const exit = useCallback(() => onExit(presentDocument), [onExit]);
  const exportHost = useMemo(() => workspaceExportHost(requestPrint), [requestPrint]);
  // Jobs still running when the project closes end cancelled, writing nothing.
  useEffect(() => () => pdfJobs.teardown(), []);
  // The schematic's sheet plan; its drawing code loads with the first such job.
  useEffect(
    () =>
      registerPageBuilder("schematicPlan", async (scope, context) => {
        const { schematicPlanPageBuilder } = await import("../print/schematicPlanBuilder");
        return schematicPlanPageBuilder(pageTextMeasure)(scope, context);
      }),
    [],
  );
  // The multi-sheet dialog's planner of the schematic (racks and floor plans add theirs).
  useEffect(() => registerPlanPreviewer("schematic", schematicPlanPreviewer(pageTextMeasure)), []);
  // Peers see which view this page shows.
  useEffect(() => setActiveView(view), [view]);

  // The rack sheets, for the rack view's exports and the whole project, and their planner, which
  // comes with the sheets' module.
  useEffect(() => {
    let live = true;
    let unregisterPlanner = () => {};
    const unregisterBuilder = registerPageBuilder("rack", async (scope, context) => {
      const { rackPageBuilder } = await import("../components/Rack/PrintRackSheets");
      return rackPageBuilder(scope, context);
    });
    void import("../components/Rack/PrintRackSheets").then(({ rackPlanPreviewer }) => {
      if (live) unregisterPlanner = registerPlanPreviewer("rack", rackPlanPreviewer);
    });
    return () => {
      live = false;
      unregisterBuilder();
      unregisterPlanner();
    };
  }, []);

  // The floor plans' pages (with an optional multi-sheet plan) and the dialog's planner, which
  // comes with them.
  useEffect(() => {
    let live = true;
    let unregisterPlanner = () => {};
    const unregisterBuilder = registerPageBuilder("deviceLayout", async (scope, context) => (await import("../print/floorPlanBuilder")).floorPlanPageBuilder(scope, context));
    void import("../print/floorPlanBuilder").then(({ floorPlanPlanPreviewer }) => {
      if (live) unregisterPlanner = registerPlanPreviewer("deviceLayout", floorPlanPlanPreviewer);
    });
    return () => {
      live = false;
      unregisterBuilder();
      unregisterPlanner();
    };
  }, []);

  // The electrical panels' pages, for the panel view's exports and the whole project.
  useEffect(
    () =>
      registerPageBuilder("dinPanel", async (scope, context) => {
        const { dinPanelPageBuilder } = await import("../components/DinPanel/PrintDinPanels");
        return dinPanelPageBuilder(scope, context);
      }),
    [],
  );

  // The I/O mapping's switch pages, for its exports and the whole project.
  useEffect(
    () =>
      registerPageBuilder("frontPanel", async (scope, context) => {
        const { frontPanelPageBuilder } = await import("../components/FrontPanel/PrintFrontPanels");
        return frontPanelPageBuilder(scope, context);
      }),
    [],
  );

  // The schematic's single pages and zone documents, and the zones' readability check.
  useEffect(() => {
    const builders = () => import("../print/schematicZoneBuilders");
    const removers = (["schematicAllZones", "schematicCaptureWindow", "schematicCurrent"] as const).map((kind) =>
      registerPageBuilder(kind, async (scope, context) => (await builders()).schematicZonePageBuilders(pageTextMeasure)[kind](scope, context)),
    );
    removers.push(
      registerReadabilityAnalysis(async (scope) => {
        const snapshot = presentDocument();
        return snapshot ? (await builders()).flaggedZones(snapshot, scope, pageTextMeasure) : [];
      }),
    );
    return () => removers.forEach((remove) => remove());
  }, []);

  // The canvas's "Scheda ›" on phones: the selected device's or cable's field screen, else home.
  const selection = project.selection;
  const { goTo } = navigation;
  const openSelectionInField = useCallback(() => {
    if (selection?.kind === "device") goTo({ screen: "device", id: selection.id });
    else if (selection?.kind === "connection") goTo({ screen: "connection", id: selection.id });
    else onViewChange("field");
  }, [selection, goTo, onViewChange]);

  // The shell's way out of the project (agent access) passes the current document like the button.
  useEffect(() => (isDesktop() ? shellBridge.publishLeave(exit) : undefined), [exit]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isPaletteShortcut(event)) return;
      if (drawingEditorShown || portShapeEditorShown) return;
      event.preventDefault();
      setPaletteOpen((was) => !was);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [drawingEditorShown, portShapeEditorShown]);

  const controls = useMemo<WorkspaceControls>(() => ({ requestPrint }), [requestPrint]);

  if (drawingEditorShown) {
    return (
      <main className="workspace-editor" data-role="workspace" data-view={view}>
        <ProjectDrawingEditor />
        {portShapeEditorShown && (
          <div className="workspace-cover">
            <PortShapeEditor signalTypeId={project.portShapeEditorTypeId!} close={() => project.setPortShapeEditorType(null)} />
          </div>
        )}
      </main>
    );
  }

  return (
    <WorkspaceContexts controls={controls} navigation={navigation} projectId={projectId}>
      <div className="workspace" data-role="workspace" data-view={view} data-project-id={projectId}>
        <ViewSwitch view={view} onViewChange={onViewChange} onExit={exit} closing={closing} onSearch={() => setPaletteOpen(true)} cloudLinked={cloudLinked} onLibrary={() => setLibraryOpen(true)} />
        <div className="workspace-main">
          <Toolbar
            view={view}
            onOpenOverview={() => onViewChange("overview")}
            syncStatus={
              <>
                <LocalSaveProblem />
                <PresenceList />
              </>
            }
            exportMenu={
              <ExportHostContext.Provider value={exportHost}>
                <ExportMenu view={view} />
              </ExportHostContext.Provider>
            }
          >
            <h1 className="view-title">{viewLabel(view)}</h1>
            <span className="view-project-name">{projectName}</span>
          </Toolbar>
          {closeError && (
            <div className="close-error" role="alert" data-role="close-error">
              <p>{closeError}</p>
              <button type="button" onClick={exit} disabled={closing}>
                {translate("Riprova")}
              </button>
            </div>
          )}
          <div className="workspace-view">
            {/* Views with export dialogs of their own (the cable schedule) queue PDF and print jobs too. */}
            <ExportHostContext.Provider value={exportHost}>
              <ViewContent
                view={view}
                projectId={projectId}
                propertiesSignal={propertiesSignal}
                focusSelectionSignal={navigation.schematicFocusSignal}
                onOpenInField={openSelectionInField}
                onExit={exit}
                framePrinting={framePrinting}
              />
            </ExportHostContext.Provider>
          </div>
        </div>
        {portShapeEditorShown && (
          <div className="workspace-cover">
            <PortShapeEditor signalTypeId={project.portShapeEditorTypeId!} close={() => project.setPortShapeEditorType(null)} />
          </div>
        )}
        {paletteOpen && <PalettePlaceholder onClose={() => setPaletteOpen(false)} />}
        {libraryOpen && <LibraryModal onClose={closeLibrary} />}
        <WorkspaceHelp projectId={projectId} view={view} onViewChange={onViewChange} />
        <GovernanceUpload projectId={projectId} />
        <LibrarySyncPanel />
        {isDesktop() && (
          <Suspense fallback={null}>
            <AgentProposalsNotice projectId={projectId} />
          </Suspense>
        )}
      </div>
    </WorkspaceContexts>
  );
}

interface WorkspaceContextsProps {
  controls: WorkspaceControls;
  navigation: WorkspaceNavigation;
  projectId: string;
  children: ReactNode;
}

function WorkspaceContexts({ controls, navigation, projectId, children }: WorkspaceContextsProps) {
  return (
    <WorkspaceContext.Provider value={controls}>
      <WorkspaceNavigationContext.Provider value={navigation}>
        <OpenProjectIdContext.Provider value={projectId}>{children}</OpenProjectIdContext.Provider>
      </WorkspaceNavigationContext.Provider>
    </WorkspaceContext.Provider>
  );
}

interface ViewSwitchProps {
  view: ViewId;
  onViewChange(view: ViewId): void;
  onExit(): void;
  closing: boolean;
  onSearch(): void;
  /** The proposals are offered for a cloud-linked project, and on the desktop for the agents' inbox. */
  cloudLinked: boolean;
  onLibrary(): void;
}

/** Stands in for the project navigation: a plain list of the views. */
function ViewSwitch({ view, onViewChange, onExit, closing, onSearch, cloudLinked, onLibrary }: ViewSwitchProps) {
  const shortcut = paletteShortcutLabel(coarsePlatform());
  return (
    <nav className="view-switch" aria-label={translate("Viste del progetto")} data-role="view-switch">
      <button type="button" className="view-switch-exit" onClick={onExit} disabled={closing}>
        {closing ? translate("Chiusura…") : translate("Progetti")}
      </button>
      <button type="button" data-role="palette-button" title={translate("Cerca e vai a… ({0})", [shortcut])} onClick={onSearch}>
        {translate("Cerca")} <kbd>{shortcut}</kbd>
      </button>
      <button type="button" data-role="open-library" title={translate("Libreria dispositivi")} onClick={onLibrary}>
        {translate("Libreria")}
      </button>
      <ul>
        {VIEW_IDS.filter((id) => id !== "proposals" || cloudLinked || isDesktop()).map((id) => (
          <li key={id}>
            <button type="button" data-view-id={id} aria-current={id === view ? "page" : undefined} onClick={() => onViewChange(id)}>
              {viewLabel(id)}
            </button>
          </li>
        ))}
      </ul>
      <p className="view-switch-note">{translate("Navigazione del progetto provvisoria: la barra completa non è ancora disponibile.")}</p>
    </nav>
  );
}

function LocalSaveProblem() {
  const error = useLocalSaveError();
  if (!error) return null;
  return (
    <span className="local-save-problem" role="status">
      {translate("Salvataggio locale non riuscito: {0}", [error.message])}{" "}
      <button type="button" onClick={retryLocalSaveNow}>
        {translate("Riprova")}
      </button>
    </span>
  );
}

function PalettePlaceholder({ onClose }: { onClose(): void }) {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [onClose]);
  return (
    <div className="dialog-backdrop" onClick={onClose}>
      <div className="dialog" role="dialog" aria-modal="true" aria-label={translate("Cerca")} onClick={(event) => event.stopPropagation()}>
        <Placeholder name={translate("Ricerca nel progetto (palette dei comandi)")} onClose={onClose} />
      </div>
    </div>
  );
}

interface ViewContentProps {
  view: ViewId;
  projectId: string;
  propertiesSignal: number | null;
  /** For the schematic canvas: bring the selection into view when it changes. */
  focusSelectionSignal: number | null;
  onOpenInField(): void;
  /** Leaves the project after its local save (the device layout's save to the cloud goes this way). */
  onExit(): void;
  framePrinting: boolean;
}

function ViewContent({ view, projectId, propertiesSignal, focusSelectionSignal, onOpenInField, onExit, framePrinting }: ViewContentProps) {
  if (view === "overview") {
    return <OverviewView projectId={projectId} />;
  }
  if (view === "history") return <HistoryView projectId={projectId} />;
  if (view === "commissioning") return <CommissioningPage />;
  if (view === "cableList") return <CableListPage />;
  if (view === "field") return <FieldPage />;
  if (view === "network") return <NetworkPage />;
  if (view === "rack") return <RackPage />;
  if (view === "dinPanels") return <DinPanelPage />;
  if (view === "frontPanel") return <FrontPanelPage suppressOwnPrint={framePrinting} />;
  if (view === "equipmentSchedule") return <EquipmentSchedulePage />;
  if (view === "deviceLayout") return <DeviceLayoutPage onRequestCloudSave={onExit} />;
  if (view === "schematic") {
    return (
      <div className="schematic-layout">
        <SidePanel label={translate("Libreria e zone")} side="left" resetKey={projectId} desktopCollapsible className="sidebar-panel">
          <Sidebar />
        </SidePanel>
        <div className="schematic-canvas-area">
          <SchematicCanvas projectId={projectId} focusSelectionSignal={focusSelectionSignal} onOpenInField={onOpenInField} />
        </div>
        <SidePanel label={translate("Proprietà")} side="right" resetKey={projectId} openSignal={propertiesSignal} desktopCollapsible>
          <PropertiesPanel />
        </SidePanel>
      </div>
    );
  }
  if (view === "proposals") return <ProposalsView projectId={projectId} />;
  return <Placeholder name={viewLabel(view)} />;
}

/**
 * The proposals of a cloud-linked project. A local project has only the agents' inbox, on the
 * desktop, which is why the desktop keeps the view for it.
 */
function ProposalsView({ projectId }: { projectId: string }) {
  const cloudProjectId = useCloudProjectId(projectId);
  if (!cloudProjectId) {
    return (
      <>
        {isDesktop() && (
          <Suspense fallback={null}>
            <AgentProposalsInline projectId={projectId} />
          </Suspense>
        )}
        <Placeholder name={viewLabel("proposals")} />
      </>
    );
  }
  return <ProposalsPanel projectId={projectId} cloudProjectId={cloudProjectId} />;
}

/** The overview, whose tiles and links open the other views. */
function OverviewView({ projectId }: { projectId: string }) {
  const navigation = useWorkspaceNavigation();
  return <ProjectOverviewPage onChangeView={navigation.openView} activeProjectId={projectId} />;
}
