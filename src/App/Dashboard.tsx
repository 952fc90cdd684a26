// The dashboard while no project is open: the shell with its sections, the lists of local and cloud
// projects and of the user's organisations, the roles of local copies kept in step with the cloud,
// and how a project opens (directly, after the newer-version question, or by downloading it first).
// The decisions live in src/components/Dashboard/dashboardRules.ts and projectActions.ts.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { listClients } from "../cloud/clients";
import { listCloudProjects } from "../cloud/cloudProjects";
import { listMyOrganizations } from "../cloud/organizations";
import { uploadLocalProject } from "../cloud/projectUpload";
import { useConfirm, useNotice } from "../components/ConfirmProvider";
import { AboutView } from "../components/Dashboard/AboutView";
import { AccountMenu } from "../components/Dashboard/AccountMenu";
import { ChoiceDialog } from "../components/Dashboard/ChoiceDialog";
import { ClientsView } from "../components/Dashboard/ClientsView";
import { DashboardShell } from "../components/Dashboard/DashboardShell";
import {
  alignRoles,
  allowedSection,
  allowedSections,
  isLinkedFor,
  newerCloudVersion,
  roleChanges,
  type CloudRow,
  type DashboardSection,
} from "../components/Dashboard/dashboardRules";
import { OrganizationsView } from "../components/Dashboard/OrganizationsView";
import { PreferencesView } from "../components/Dashboard/PreferencesView";
import { ProfileView } from "../components/Dashboard/ProfileView";
import { downloadCloudProject, takeCloudVersion } from "../components/Dashboard/projectActions";
import { copyProjectLibrary, pageLibraryCopy, pageMoveServices } from "../components/Dashboard/projectMove";
import { ProjectsView, type DashboardOrganization } from "../components/Dashboard/ProjectsView";
import { SupportView } from "../components/Dashboard/SupportView";
import { NewFromTemplateDialog, SaveTemplateDialog } from "../components/Dashboard/TemplateDialogs";
import { ExcelImportDialog } from "../components/Dashboard/ExcelImportDialog";
import { UpdateNotices } from "../components/Dashboard/UpdateNotices";
import { UpdatesView } from "../components/Dashboard/UpdatesView";
import { LibraryBrowserView } from "../components/LibraryBrowserView/LibraryBrowserView";
import { DashboardCommandPalette } from "../components/Dashboard/DashboardCommandPalette";
import { translate } from "../i18n";
import { errorMessage } from "../platform/errorMessage";
import { saveFileAs } from "../platform/fileBridge";
import { coarsePlatform, getAppVersion, isDesktop, isStoreBuild } from "../platform/runtimeInfo";
import { useAuth } from "../providers/AuthProvider";
import { getLocalDataOwner } from "../storage/localDataOwner";
import { pruneNavigationPrefs, updateNavigationPrefs } from "../storage/navigationPrefs";
import { importProjectFile, writeProjectBackup } from "../storage/projectBackup";
import { createProject, listProjects, loadProjectBundle, PROJECT_LIST_CHANGED, setCloudSyncState, type ProjectMeta } from "../storage/projectStore";
import type { OpenResult } from "./App";
import { BuildInfo, useAppVersion } from "./BuildInfo";
import { usePersonalLibraryScope, useTypeEditorLeave } from "./dashboardLibrary";
import { isPaletteShortcut, paletteShortcutLabel } from "./paletteShortcut";
import { openAssistant } from "../help/assistantState";
import type { AssistantQuestion } from "../support/handoff";
import { DashboardHelp } from "./DashboardHelp";
import { assessDeviceData, removeDeviceData, requestDeviceWipe } from "../data/deviceDataRemoval";
import { pageLocalStorage } from "../platform/pageValues";
import { getLibraryKvStore } from "../storage/libraryCache";

// New-project proposals of agents: desktop build only, loaded on demand.
const AgentProposalsNotice = lazy(() => import("../components/Dashboard/AgentProposals").then((module) => ({ default: module.AgentProposalsNotice })));

export type { DashboardSection };

const BUILD = { desktop: isDesktop(), store: isStoreBuild() };

/** The sections this build allows; the account menu offers only those. */
export const SECTIONS: ReadonlySet<string> = allowedSections(BUILD);

export interface DashboardProps {
  section: DashboardSection;
  onSectionChange(section: DashboardSection): void;
  onOpenProject(id: string): Promise<OpenResult>;
}

const NO_CLOUD_ROWS: readonly CloudRow[] = [];

interface NewerQuestion {
  project: ProjectMeta;
  row: CloudRow;
}

export function Dashboard({ section: asked, onSectionChange, onOpenProject }: DashboardProps) {
  const section = allowedSection(asked, BUILD);
  const { user, signOut } = useAuth();
  const userId = user?.id ?? "";
  const confirm = useConfirm();
  const showNotice = useNotice();
  const leave = useTypeEditorLeave(confirm);
  usePersonalLibraryScope();
  const version = useAppVersion();

  const [projects, setProjects] = useState<readonly ProjectMeta[]>([]);
  const [loading, setLoading] = useState(true);
  const [cloudProjects, setCloudProjects] = useState<readonly CloudRow[] | null>(null);
  const [cloudError, setCloudError] = useState<string | null>(null);
  const [organizations, setOrganizations] = useState<readonly DashboardOrganization[]>([]);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [rowErrors, setRowErrors] = useState<Record<string, string>>({});
  const [newer, setNewer] = useState<NewerQuestion | null>(null);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [templateDialog, setTemplateDialog] = useState<{ kind: "new" } | { kind: "save"; project: ProjectMeta } | { kind: "excel" } | null>(null);
  const closePalette = useCallback(() => setPaletteOpen(false), []);
  // A question the help assistant hands to the support page, taken once the page shows.
  const [handoff, setHandoff] = useState<AssistantQuestion | null>(null);
  const drawingOpen = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const moveServices = useMemo(() => pageMoveServices(userId), [userId]);
  const cloudById = useMemo(() => (cloudProjects ? new Map(cloudProjects.map((row) => [row.id, row])) : null), [cloudProjects]);

  const setRowError = useCallback(
    (id: string, message: string | null) =>
      setRowErrors((was) => {
        if (message === null && !(id in was)) return was;
        const next = { ...was };
        if (message === null) delete next[id];
        else next[id] = message;
        return next;
      }),
    [],
  );

  const refresh = useCallback(async () => {
    try {
      const list = await listProjects();
      if (!mounted.current) return;
      setProjects(list);
      // Only a list read in full may drop favourites: a failed read would drop them all.
      updateNavigationPrefs((prefs) => pruneNavigationPrefs(prefs, list.map((meta) => meta.id)));
    } catch (cause) {
      console.warn("[dashboard] the local projects could not be listed", cause);
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, []);

  const refreshCloud = useCallback(async () => {
    try {
      const list = await listCloudProjects();
      if (!mounted.current) return;
      setCloudProjects(list);
      setCloudError(null);
    } catch (cause) {
      if (!mounted.current) return;
      setCloudProjects([]);
      setCloudError(errorMessage(cause, translate("Impossibile caricare i progetti cloud.")));
    }
  }, []);

  const refreshOrganizations = useCallback(async () => {
    try {
      const list = await listMyOrganizations();
      if (mounted.current) setOrganizations(list.map((organization) => ({ id: organization.id, name: organization.name, myRole: organization.myRole })));
    } catch {
      if (mounted.current) setOrganizations([]);
    }
  }, []);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the loads set state only once their lists are read
    void refresh();
    void refreshCloud();
    void refreshOrganizations();
  }, [refresh, refreshCloud, refreshOrganizations]);

  // A project made outside this view (an approved agent proposal) shows at once.
  useEffect(() => {
    const reload = () => void refresh();
    window.addEventListener(PROJECT_LIST_CHANGED, reload);
    return () => window.removeEventListener(PROJECT_LIST_CHANGED, reload);
  }, [refresh]);

  // Local copies follow the user's cloud role; one reload after any write.
  useEffect(() => {
    if (!cloudById || loading) return;
    const changes = roleChanges(projects, cloudById, userId);
    if (changes.length === 0) return;
    void alignRoles(changes, (id, role) => setCloudSyncState(id, { cloudAccessRole: role })).then((written) => {
      if (written) void refresh();
    });
  }, [projects, cloudById, loading, userId, refresh]);

  /** Runs a navigation after the type editor's question, unless the user changed meanwhile. */
  const guarded = useCallback(
    async (go: () => void | Promise<void>) => {
      const requestedBy = getLocalDataOwner();
      if (!(await leave.check())) return;
      if (getLocalDataOwner() !== requestedBy) return;
      await go();
    },
    [leave],
  );

  const select = (next: string) => void guarded(() => onSectionChange(allowedSection(next, BUILD)));

  const openDirectly = async (id: string): Promise<string | null> => {
    setBusyId(id);
    setRowError(id, null);
    const result = await onOpenProject(id);
    // Opened: the dashboard is gone.
    if (result === "opened") return null;
    if (mounted.current) setBusyId(null);
    const message = result === "missing" ? translate("Progetto non trovato.") : result.error;
    if (mounted.current) setRowError(id, message);
    return message;
  };

  /** Opens a local project, asking first when the cloud holds a newer version of a linked copy. */
  const openLocal = async (project: ProjectMeta): Promise<string | null> => {
    const row = newerCloudVersion(project, cloudById, userId);
    if (project.cloudProjectId && cloudById && isLinkedFor(project, userId)) {
      const cloudRow = cloudById.get(project.cloudProjectId);
      if (cloudRow && cloudRow.accessRole !== project.cloudAccessRole) {
        await setCloudSyncState(project.id, { cloudAccessRole: cloudRow.accessRole }).catch(() => undefined);
      }
    }
    if (row) {
      setNewer({ project, row });
      return null;
    }
    return openDirectly(project.id);
  };

  const takeNewer = async (question: NewerQuestion) => {
    setNewer(null);
    setBusyId(question.project.id);
    setRowError(question.project.id, null);
    const result = await takeCloudVersion(question.project, userId, "newer");
    if (!result.ok) {
      setBusyId(null);
      setRowError(question.project.id, result.message);
      await refresh();
      return;
    }
    await openDirectly(question.project.id);
  };

  /** A new local copy of a cloud project, opened when asked; answers the failure text. */
  const downloadCloud = async (cloudProjectId: string, open: boolean): Promise<string | null> => {
    const busy = `cloud-${cloudProjectId}`;
    setBusyId(busy);
    setRowError(busy, null);
    const result = await downloadCloudProject(cloudProjectId, userId);
    if (!result.ok) {
      setBusyId(null);
      setRowError(busy, result.message);
      return result.message;
    }
    await refresh();
    if (!open) {
      setBusyId(null);
      return null;
    }
    return openDirectly(result.projectId);
  };

  /** The organisation and client pages: the linked local copy when there is one, else a download. */
  const openCloudProject = async (cloudProjectId: string): Promise<string | null> => {
    let copy: ProjectMeta | undefined;
    try {
      copy = (await listProjects()).find((meta) => meta.cloudProjectId === cloudProjectId && isLinkedFor(meta, userId));
    } catch (cause) {
      return errorMessage(cause);
    }
    let failure: string | null = null;
    await guarded(async () => {
      failure = copy ? await openLocal(copy) : await downloadCloud(cloudProjectId, true);
    });
    return failure;
  };

  const create = async (name: string): Promise<string | null> => {
    let id: string;
    try {
      id = await createProject(name);
    } catch (cause) {
      console.warn("[dashboard] the project could not be created", cause);
      return translate("Creazione non riuscita.");
    }
    await refresh();
    await guarded(() => openDirectly(id).then(() => undefined));
    return null;
  };

  // A backup or a JSON export, always as a new project, which then opens.
  const importFile = async (file: File): Promise<string | null> => {
    setBusyId("import");
    let result: Awaited<ReturnType<typeof importProjectFile>>;
    try {
      result = await importProjectFile(file.name, await file.text());
    } catch (cause) {
      result = { ok: false, message: translate("Importazione non riuscita: {0}.", [errorMessage(cause, translate("errore sconosciuto"))]) };
    }
    setBusyId(null);
    if (!result.ok) return result.message;
    // A dialog of the page, not a line of the dashboard: the new project opens at once and the
    // dashboard with it would be gone before anyone read it.
    if (result.notice) void showNotice(result.notice, translate("OK"));
    await refresh();
    const projectId = result.projectId;
    await guarded(() => openDirectly(projectId).then(() => undefined));
    return null;
  };

  const backup = async (project: ProjectMeta) => {
    setBusyId(project.id);
    setRowError(project.id, null);
    try {
      const document = await loadProjectBundle(project.id);
      if (!document) throw new Error(translate("progetto non trovato"));
      const written = await writeProjectBackup(project.id, project.name, document, await getAppVersion().catch(() => null));
      await saveFileAs(written.blob, written.fileName, { extensions: ["zunta"] });
    } catch (cause) {
      setRowError(project.id, translate("Backup non riuscito: {0}.", [errorMessage(cause)]));
    } finally {
      setBusyId(null);
    }
  };

  // The palette's keys, except while a type's drawing editor has them.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isPaletteShortcut(event) || drawingOpen.current) return;
      event.preventDefault();
      setPaletteOpen((open) => !open);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
  const onDrawingOpenChange = useCallback((open: boolean) => {
    drawingOpen.current = open;
  }, []);

  const content =
    section === "library" ? (
      <LibraryBrowserView onDirtyChange={leave.setDirty} onDrawingOpenChange={onDrawingOpenChange} />
    ) : section === "organizations" ? (
      <OrganizationsView
        onOpenCloudProject={openCloudProject}
        projectTools={{
          userId,
          organizations,
          moveServices,
          listClients,
          copyLibrary: (cloudProjectId, organizationId) => copyProjectLibrary(moveServices, pageLibraryCopy, userId, cloudProjectId, organizationId),
        }}
      />
    ) : section === "clients" ? (
      <ClientsView onOpenCloudProject={openCloudProject} />
    ) : section === "profile" ? (
      <ProfileView
        confirm={async (message) => (await confirm(message)) === true}
        onRemoveDeviceData={() =>
          removeDeviceData({
            confirm,
            signOut,
            assess: () => assessDeviceData(pageLocalStorage(), getLibraryKvStore()),
            request: () => requestDeviceWipe(window.localStorage),
            reload: () => window.location.reload(),
          })
        }
      />
    ) : section === "preferences" ? (
      <PreferencesView />
    ) : section === "support" ? (
      <SupportView onOpenAbout={() => select("about")} handoff={handoff} onHandoffTaken={(id) => setHandoff((kept) => (kept?.id === id ? null : kept))} />
    ) : section === "updates" ? (
      <UpdatesView onOpenSupport={() => select("support")} />
    ) : section === "about" ? (
      <AboutView onOpenSupport={() => select("support")} onOpenUpdates={SECTIONS.has("updates") ? () => select("updates") : undefined} />
    ) : (
      <ProjectsView
        userId={userId}
        projects={projects}
        loading={loading}
        cloudProjects={cloudProjects}
        cloudById={cloudById}
        cloudError={cloudError}
        organizations={organizations}
        busyId={busyId}
        setBusyId={setBusyId}
        rowErrors={rowErrors}
        setRowError={setRowError}
        refresh={refresh}
        refreshCloud={refreshCloud}
        onOpenLocal={(project) => void guarded(() => openLocal(project).then(() => undefined))}
        onDownloadCloud={(row, open) => void (open ? guarded(() => downloadCloud(row.id, true).then(() => undefined)) : downloadCloud(row.id, false))}
        onCreate={create}
        onImportFile={importFile}
        onBackup={(project) => void backup(project)}
        listClients={listClients}
        features={{
          uploadLocalProject: async (...args) => {
            await uploadLocalProject(...args);
          },
          newFromTemplate: () => setTemplateDialog({ kind: "new" }),
          importFromExcel: () => setTemplateDialog({ kind: "excel" }),
          saveAsTemplate: (project) => setTemplateDialog({ kind: "save", project }),
          moveServices,
        }}
      />
    );

  return (
    <DashboardShell
      section={section}
      sections={SECTIONS}
      onSelect={select}
      version={version}
      shortcut={paletteShortcutLabel(coarsePlatform())}
      onSearch={() => setPaletteOpen(true)}
      updates={<UpdateNotices onOpenUpdates={() => select("updates")} />}
      accountMenu={<AccountMenu sections={SECTIONS} onOpenSection={select} beforeSignOut={leave.check} />}
      below={
        <>
          <div className="dashboard-help-slot" data-role="help-slot">
            <DashboardHelp
              section={section}
              sectionAvailable={(name) => SECTIONS.has(name)}
              openSection={async (name) => {
                const requestedBy = getLocalDataOwner();
                if (!(await leave.check()) || getLocalDataOwner() !== requestedBy) return false;
                onSectionChange(allowedSection(name, BUILD));
                return true;
              }}
              setSupportRequest={setHandoff}
            />
          </div>
          <BuildInfo />
          {isDesktop() && (
            <Suspense fallback={null}>
              <AgentProposalsNotice projectId={null} />
            </Suspense>
          )}
        </>
      }
    >
      {content}
      {newer && (
        <ChoiceDialog
          title={translate("Versione cloud più recente")}
          role="newer-version"
          onCancel={() => setNewer(null)}
          choices={[
            {
              label: translate("Apri versione locale"),
              run: () => {
                const { project } = newer;
                setNewer(null);
                void openDirectly(project.id);
              },
            },
            { label: translate("Scarica versione cloud e apri"), primary: true, run: () => void takeNewer(newer) },
          ]}
        >
          <p>
            {translate("\"{0}\" è stato aggiornato nel cloud da un altro client dopo l'ultima sincronizzazione di questo dispositivo.", [newer.project.name])}
          </p>
        </ChoiceDialog>
      )}
      <DashboardCommandPalette
        open={paletteOpen}
        onClose={closePalette}
        localProjects={projects}
        cloudProjects={cloudProjects ?? NO_CLOUD_ROWS}
        userId={userId}
        organizations={organizations}
        allowedSections={SECTIONS}
        onOpenLocal={(id) => {
          const project = projects.find((meta) => meta.id === id);
          if (project) void guarded(() => openLocal(project).then(() => undefined));
        }}
        onDownloadCloud={(row) => void guarded(() => downloadCloud(row.id, true).then(() => undefined))}
        onSection={select}
        listClients={listClients}
        openAssistant={openAssistant}
      />
      {templateDialog?.kind === "excel" && (
        <ExcelImportDialog
          format="standard"
          userId={userId}
          onClose={() => setTemplateDialog(null)}
          onImported={({ projectId }) => {
            setTemplateDialog(null);
            void refresh().then(() => guarded(() => openDirectly(projectId).then(() => undefined)));
          }}
        />
      )}
      {templateDialog?.kind === "save" && <SaveTemplateDialog project={templateDialog.project} organizations={organizations} onClose={() => setTemplateDialog(null)} />}
      {templateDialog?.kind === "new" && (
        <NewFromTemplateDialog
          organizations={organizations}
          onClose={() => setTemplateDialog(null)}
          onCreated={(id) => {
            setTemplateDialog(null);
            void refresh().then(() => guarded(() => openDirectly(id).then(() => undefined)));
          }}
        />
      )}
    </DashboardShell>
  );
}
