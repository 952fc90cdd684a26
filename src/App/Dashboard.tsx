// The dashboard while no project is open, in its first, minimal form: the local projects (list,
// new, open, delete), organisations and clients, the account's profile, support, updates and
// preferences (desktop build) and about. The full dashboard (cloud lists, section menu, search) is
// still to come; until then this is where projects are created and opened.
import { lazy, Suspense, useCallback, useEffect, useState } from "react";
import { AboutView } from "../components/Dashboard/AboutView";
import { useConfirm, useNotice } from "../components/ConfirmProvider";
import { AccountMenu } from "../components/Dashboard/AccountMenu";
import { ClientsView } from "../components/Dashboard/ClientsView";
import { OrganizationsView } from "../components/Dashboard/OrganizationsView";
import { PreferencesView } from "../components/Dashboard/PreferencesView";
import { ProfileView } from "../components/Dashboard/ProfileView";
import { ProjectsView } from "../components/Dashboard/ProjectsView";
import { SupportView } from "../components/Dashboard/SupportView";
import { NewFromTemplateDialog, SaveTemplateDialog } from "../components/Dashboard/TemplateDialogs";
import { ExcelImportDialog } from "../components/Dashboard/ExcelImportDialog";
import { UpdateNotices } from "../components/Dashboard/UpdateNotices";
import { UpdatesView } from "../components/Dashboard/UpdatesView";
import { LibraryBrowserView } from "../components/LibraryBrowserView/LibraryBrowserView";
import { translate } from "../i18n";
import { errorMessage } from "../platform/errorMessage";
import { pickFiles, saveFileAs } from "../platform/fileBridge";
import { getAppVersion, isDesktop, isStoreBuild } from "../platform/runtimeInfo";
import { importProjectFile, writeProjectBackup } from "../storage/projectBackup";
import { getLocalDataOwner } from "../storage/localDataOwner";
import { createProject, deleteProject, listProjects, loadProjectBundle, PROJECT_LIST_CHANGED, sweepUnreferencedAttachments, type ProjectMeta } from "../storage/projectStore";
import { linkBelongsTo } from "../sync/cloudSession";
import { BuildInfo, useAppVersion } from "./BuildInfo";
import { usePersonalLibraryScope, useTypeEditorLeave } from "./dashboardLibrary";
import type { OpenResult } from "./App";

// New-project proposals of agents: desktop build only, loaded on demand.
const AgentProposalsNotice = lazy(() => import("../components/Dashboard/AgentProposals").then((module) => ({ default: module.AgentProposalsNotice })));

export type DashboardSection = "projects" | "library" | "organizations" | "clients" | "profile" | "preferences" | "support" | "updates" | "about";

/**
 * The sections this build has; the account menu offers only those. Updates only where the program
 * updates itself; the preferences (agent access) only in the desktop build.
 */
export const SECTIONS: ReadonlySet<string> = new Set<DashboardSection>([
  "projects",
  "library",
  "organizations",
  "clients",
  "profile",
  "support",
  "about",
  ...(isDesktop() && !isStoreBuild() ? (["updates"] as const) : []),
  ...(isDesktop() ? (["preferences"] as const) : []),
]);

/** A section this build has, else the projects. */
export const allowedSection = (section: string): DashboardSection => (SECTIONS.has(section) ? (section as DashboardSection) : "projects");

export interface DashboardProps {
  section: DashboardSection;
  onSectionChange(section: DashboardSection): void;
  onOpenProject(id: string): Promise<OpenResult>;
}

export function Dashboard({ section: asked, onSectionChange, onOpenProject }: DashboardProps) {
  const section = allowedSection(asked);
  const confirm = useConfirm();
  const leave = useTypeEditorLeave(confirm);
  const go = (next: string) => {
    void leave.check().then((ok) => ok && onSectionChange(allowedSection(next)));
  };
  usePersonalLibraryScope();
  const showNotice = useNotice();
  const version = useAppVersion();
  const [projects, setProjects] = useState<readonly ProjectMeta[]>([]);
  const [loading, setLoading] = useState(true);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [rowErrors, setRowErrors] = useState<Record<string, string>>({});
  const [templateDialog, setTemplateDialog] = useState<{ kind: "new" } | { kind: "save"; project: ProjectMeta } | { kind: "excel"; userId: string } | null>(null);

  const refresh = useCallback(async () => {
    try {
      setProjects(await listProjects());
    } catch (cause) {
      setError(errorMessage(cause));
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- refresh sets state only once the list is read
    void refresh();
  }, [refresh]);

  // A project made outside this view (an approved agent proposal) shows at once.
  useEffect(() => {
    const reload = () => void refresh();
    window.addEventListener(PROJECT_LIST_CHANGED, reload);
    return () => window.removeEventListener(PROJECT_LIST_CHANGED, reload);
  }, [refresh]);

  const rowError = (id: string, message: string | null) =>
    setRowErrors((was) => {
      const next = { ...was };
      if (message === null) delete next[id];
      else next[id] = message;
      return next;
    });

  const open = async (id: string) => {
    if (!(await leave.check())) return;
    setBusyId(id);
    rowError(id, null);
    const result = await onOpenProject(id);
    // Opened: the dashboard is gone.
    if (result === "opened") return;
    setBusyId(null);
    rowError(id, result === "missing" ? translate("Progetto non trovato.") : result.error);
  };

  const create = async (name: string) => {
    setError(null);
    let id: string;
    try {
      id = await createProject(name);
    } catch (cause) {
      console.warn("[dashboard] the project could not be created", cause);
      setError(translate("Creazione non riuscita."));
      return;
    }
    await refresh();
    await open(id);
  };

  // The local copy of a cloud project that this account linked; downloading one is still to come.
  const openCloudProject = async (cloudProjectId: string): Promise<string | null> => {
    const userId = getLocalDataOwner();
    let copy: ProjectMeta | undefined;
    try {
      copy = (await listProjects()).find((meta) => meta.cloudProjectId === cloudProjectId && linkBelongsTo(meta, userId));
    } catch (cause) {
      return errorMessage(cause);
    }
    if (!copy) return translate("Questo progetto non ha una copia su questo dispositivo, e scaricarlo dal cloud non è ancora possibile.");
    const result = await onOpenProject(copy.id);
    if (result === "opened") return null;
    return result === "missing" ? translate("Progetto non trovato.") : result.error;
  };

  // A backup or a JSON export, always as a new project, which then opens.
  const importFile = async () => {
    const file = await pickFiles({ accept: ".json,.zunta", extensions: ["json", "zunta"] });
    if (!file) return;
    setError(null);
    setBusyId("import");
    let result: Awaited<ReturnType<typeof importProjectFile>>;
    try {
      result = await importProjectFile(file.name, await file.text());
    } catch (cause) {
      result = { ok: false, message: translate("Importazione non riuscita: {0}.", [errorMessage(cause, translate("errore sconosciuto"))]) };
    }
    setBusyId(null);
    if (!result.ok) {
      setError(result.message);
      return;
    }
    // A dialog of the page, not a line of the dashboard: the new project opens at once and the
    // dashboard with it would be gone before anyone read it.
    if (result.notice) void showNotice(result.notice, translate("OK"));
    await refresh();
    await open(result.projectId);
  };

  const backup = async (project: ProjectMeta) => {
    setBusyId(project.id);
    rowError(project.id, null);
    try {
      const document = await loadProjectBundle(project.id);
      if (!document) throw new Error(translate("progetto non trovato"));
      const written = await writeProjectBackup(project.id, project.name, document, await getAppVersion().catch(() => null));
      await saveFileAs(written.blob, written.fileName, { extensions: ["zunta"] });
    } catch (cause) {
      rowError(project.id, translate("Backup non riuscito: {0}.", [errorMessage(cause)]));
    } finally {
      setBusyId(null);
    }
  };

  const remove = async (project: ProjectMeta) => {
    const agreed = await confirm(translate("Eliminare il progetto \"{0}\"? L'operazione non è reversibile.", [project.name]));
    if (agreed !== true) return;
    setBusyId(project.id);
    try {
      await deleteProject(project.id);
      rowError(project.id, null);
      sweepUnreferencedAttachments().catch(() => {});
    } catch (cause) {
      rowError(project.id, errorMessage(cause));
    } finally {
      setBusyId(null);
    }
    await refresh();
  };

  return (
    <div className="dashboard" data-role="dashboard" data-section={section}>
      <header className="dashboard-top">
        <button type="button" className="dashboard-brand link" onClick={() => go("projects")}>
          <img src="/zunta-icon.png" alt="" width={28} height={28} />
          <strong>Zunta</strong>
          {version && <span className="dashboard-version">v{version}</span>}
        </button>
        <div className="dashboard-top-actions">
          <UpdateNotices onOpenUpdates={() => go("updates")} />
          <button type="button" className="link" data-role="open-library" onClick={() => go("library")}>
            {translate("Libreria dispositivi")}
          </button>
          <button type="button" className="link" data-role="open-organizations" onClick={() => go("organizations")}>
            {translate("Organizzazione")}
          </button>
          <button type="button" className="link" data-role="open-clients" onClick={() => go("clients")}>
            {translate("Clienti")}
          </button>
          <button type="button" className="link" data-role="open-support" onClick={() => go("support")}>
            {translate("Supporto")}
          </button>
          <AccountMenu sections={SECTIONS} onOpenSection={go} beforeSignOut={leave.check} />
        </div>
      </header>
      <main className="dashboard-content">
        {section === "library" ? (
          <LibraryBrowserView onDirtyChange={leave.setDirty} />
        ) : section === "organizations" ? (
          <OrganizationsView onOpenCloudProject={openCloudProject} />
        ) : section === "clients" ? (
          <ClientsView onOpenCloudProject={openCloudProject} />
        ) : section === "profile" ? (
          <ProfileView confirm={async (message) => (await confirm(message)) === true} />
        ) : section === "preferences" ? (
          <PreferencesView />
        ) : section === "support" ? (
          <SupportView onOpenAbout={() => go("about")} />
        ) : section === "updates" ? (
          <UpdatesView onOpenSupport={() => go("support")} />
        ) : section === "about" ? (
          <AboutView onOpenSupport={() => go("support")} onOpenUpdates={SECTIONS.has("updates") ? () => go("updates") : undefined} />
        ) : (
          <>
            <ProjectsView
              projects={projects}
              loading={loading}
              busyId={busyId}
              error={error}
              rowErrors={rowErrors}
              onCreate={(name) => void create(name)}
              onOpen={(project) => void open(project.id)}
              onDelete={(project) => void remove(project)}
              onImport={() => void importFile()}
              onBackup={(project) => void backup(project)}
              onNewFromTemplate={() => setTemplateDialog({ kind: "new" })}
              onSaveAsTemplate={(project) => setTemplateDialog({ kind: "save", project })}
              onExcelImport={() => {
                const userId = getLocalDataOwner();
                if (userId !== null) setTemplateDialog({ kind: "excel", userId });
              }}
            />
            {templateDialog?.kind === "excel" && (
              <ExcelImportDialog
                format="standard"
                userId={templateDialog.userId}
                onClose={() => setTemplateDialog(null)}
                onImported={({ projectId }) => {
                  setTemplateDialog(null);
                  void refresh().then(() => open(projectId));
                }}
              />
            )}
            {templateDialog?.kind === "save" && <SaveTemplateDialog project={templateDialog.project} onClose={() => setTemplateDialog(null)} />}
            {templateDialog?.kind === "new" && (
              <NewFromTemplateDialog
                onClose={() => setTemplateDialog(null)}
                onCreated={(id) => {
                  setTemplateDialog(null);
                  void refresh().then(() => open(id));
                }}
              />
            )}
          </>
        )}
      </main>
      <BuildInfo />
      {isDesktop() && (
        <Suspense fallback={null}>
          <AgentProposalsNotice projectId={null} />
        </Suspense>
      )}
    </div>
  );
}
