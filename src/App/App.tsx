// The application frame for the signed-in user: the dashboard while no project is open, else the
// open project's workspace inside a provider of its own. It opens and closes projects, hosts the
// views' print requests, and publishes its open function to the desktop shell.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { shellBridge } from "../agent/shellBridge";
import { isDesktop } from "../platform/runtimeInfo";
import { unbindPersistence } from "../provider/mutationBus";
import { ProjectProvider } from "../provider/ProjectProvider";
import { getLocalDataOwner, issueLocalWriteGrant } from "../storage/localDataOwner";
import { addRecentProject, updateNavigationPrefs } from "../storage/navigationPrefs";
import { setLibraryScope } from "../librarySync/userLibrary";
import { getProjectMeta, loadProjectBundle, saveProjectBundle } from "../storage/projectStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { beginProjectHydration, endProjectHydration, persistBlockReason } from "../stores/projectHydration";
import { isPhoneScreen } from "../components/useMediaQuery";
import { Dashboard, type DashboardSection } from "./Dashboard";
import { PRINT_SLOTS, type PrintRequest, type PrintRequests, type PrintSlot } from "./printRequests";
import { PrintRequestRunner } from "./printRunner";
import { useConfirm } from "../components/ConfirmProvider";
import { endWithOpenProject, finishClose, openProject, saveBeforeClose, saveBeforeSignOut, type OpenedProject } from "./projectLifecycle";
import { holdSignOut } from "./signOutGuard";
import { presentDocument, Workspace } from "./Workspace";
import type { ViewId } from "../goTo/views";
import "./frame.css";
import { translate } from "../i18n";
import type { ProjectBundle } from "../model/bundle";
import { errorMessage } from "../platform/errorMessage";
import { PdfRenderHost } from "../print/PdfRenderHost";
import { SchematicPrintPages } from "./SchematicPrintPages";
import { CableListPrintPages } from "./CableListPrintPages";
import { CommissioningPrintPages } from "./CommissioningPrintPages";
import { RackPrintPages } from "./RackPrintPages";
import { DinPanelPrintPages } from "./DinPanelPrintPages";
import { FloorPlanPrintPages } from "./FloorPlanPrintPages";
import { framePrinting, FrontPanelPrintPages } from "./FrontPanelPrintPages";
import { clearGeometryCache } from "../drawing/geometryCache";
import { pdfJobs } from "./pdfJobs";
import { PrintJobsIndicator } from "../components/PrintJobs/PrintJobsIndicator";

/** How an opening ended: opened, no such project of this account, or the read failed. */
export type OpenResult = "opened" | "missing" | { error: string };

const rememberRecentProject = (id: string) => {
  updateNavigationPrefs((prefs) => addRecentProject(prefs, id, Date.now()));
};

const OPENING = {
  getProjectMeta,
  loadProjectBundle: (id: string) => loadProjectBundle(id),
  clearGeometryCache,
  beginProjectHydration,
  hydrateCatalogStores,
  isPhoneScreen,
  rememberRecentProject,
  currentUserId: getLocalDataOwner,
};

const CLOSING = { persistBlockReason, saveProjectBundle, issueLocalWriteGrant };
const CLOSED = { endProjectHydration, clearGeometryCache };
const SESSION_END = { ...CLOSED, unbindSaving: unbindPersistence };

interface OpenState extends OpenedProject {
  /** A new provider for every opening, even of the same project. */
  opening: number;
}

export function App() {
  const [active, setActive] = useState<OpenState | null>(null);
  const [section, setSection] = useState<DashboardSection>("projects");
  const [view, setView] = useState<ViewId>("overview");
  const [printRequests, setPrintRequests] = useState<PrintRequests>({});
  const [closing, setClosing] = useState(false);
  const [closeError, setCloseError] = useState<string | null>(null);
  const [closed, setClosed] = useState(0);
  const openings = useRef(0);
  const activeRef = useRef<OpenState | null>(null);
  useLayoutEffect(() => {
    activeRef.current = active;
  });

  const open = useCallback(async (id: string): Promise<OpenResult> => {
    const current = activeRef.current;
    // One open project at a time: another one opens only from the dashboard.
    if (current) return current.id === id ? "opened" : { error: translate("Chiudi prima il progetto aperto.") };
    const mine = ++openings.current;
    try {
      const opened = await openProject(id, OPENING, () => mine === openings.current && activeRef.current === null);
      if (!opened) return mine === openings.current ? "missing" : { error: translate("Apertura annullata.") };
      setView(opened.view);
      setCloseError(null);
      setPrintRequests({});
      setActive({ ...opened, opening: mine });
      return "opened";
    } catch (cause) {
      console.warn("[frame] the project could not be opened", cause);
      return { error: translate("Apertura non riuscita: {0}", [errorMessage(cause)]) };
    }
  }, []);

  const exit = useCallback(async (finalDocument: () => ProjectBundle | null) => {
    const current = activeRef.current;
    if (!current) return;
    setClosing(true);
    setCloseError(null);
    const outcome = await saveBeforeClose(current.id, finalDocument, CLOSING);
    setClosing(false);
    if (activeRef.current !== current) return;
    if (!outcome.ok) {
      setCloseError(outcome.message);
      return;
    }
    setActive(null);
    setSection("projects");
    setClosed((count) => count + 1);
  }, []);

  // The open project works in its library scope; leaving it leaves the scope too.
  const scope = active?.libraryScope ?? null;
  useEffect(() => {
    if (scope === null) return undefined;
    setLibraryScope(scope);
    return () => setLibraryScope(null);
  }, [scope, active?.opening]);

  // Once the workspace is gone (its saving unbound with the project still hydrated), the stores
  // stop belonging to the project.
  useEffect(() => {
    if (closed > 0) finishClose(CLOSED);
  }, [closed]);
  useEffect(
    () => () => {
      // Signed out (here or in another tab) with a project open: this runs before the workspace's
      // own clean-up, so the last change is handed to a write here, while still hydrated.
      if (activeRef.current) endWithOpenProject(SESSION_END);
    },
    [],
  );

  // A sign-out asked for with a project open waits for its final save; when that fails the user is
  // told why and may try again, or stays signed in with the project and its data.
  const confirm = useConfirm();
  useEffect(
    () =>
      holdSignOut(async () => {
        const current = activeRef.current;
        if (!current) return true;
        return saveBeforeSignOut(current.id, presentDocument, {
          ...CLOSING,
          askRetry: async (message) => (await confirm(message, { confirmLabel: translate("Riprova") })) === true,
        });
      }),
    [confirm],
  );

  useEffect(() => {
    if (!isDesktop()) return undefined;
    return shellBridge.publishShell({
      open: async (id) => (await open(id)) === "opened",
      activeId: () => activeRef.current?.id ?? null,
    });
  }, [open]);

  const requestPrint = useCallback((slot: PrintSlot, request: PrintRequest | null) => {
    setPrintRequests((was) => ({ ...was, [slot]: request ?? undefined }));
  }, []);

  if (!active) {
    return (
      <>
        <Dashboard section={section} onSectionChange={setSection} onOpenProject={open} />
        <PrintJobsIndicator queue={pdfJobs} />
      </>
    );
  }

  return (
    <>
      <ProjectProvider key={active.opening} initialProject={active.initialProject} initialCanEdit={active.canEdit} initialAccessRole={active.accessRole}>
        <Workspace
          projectId={active.id}
          projectName={active.name}
          view={view}
          onViewChange={setView}
          onExit={(finalDocument) => void exit(finalDocument)}
          closing={closing}
          closeError={closeError}
          requestPrint={requestPrint}
          framePrinting={framePrinting(printRequests)}
        />
        <PdfRenderHost />
        <SchematicPrintPages requests={printRequests} view={view} />
        <CommissioningPrintPages requests={printRequests} view={view} />
        <RackPrintPages requests={printRequests} view={view} />
        <CableListPrintPages requests={printRequests} />
        <DinPanelPrintPages requests={printRequests} view={view} />
        <FrontPanelPrintPages requests={printRequests} />
        <FloorPlanPrintPages requests={printRequests} view={view} />
      </ProjectProvider>
      <PrintJobsIndicator queue={pdfJobs} />
      {PRINT_SLOTS.map((slot) => {
        const request = printRequests[slot];
        return request ? <PrintRequestRunner key={slot} slot={slot} request={request} onDone={() => requestPrint(slot, null)} /> : null;
      })}
    </>
  );
}
