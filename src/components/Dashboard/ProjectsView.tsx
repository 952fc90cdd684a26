// The projects page: create, import and drop projects in; the local projects (favourites first) with
// their cloud status and actions, and the cloud projects without a local copy of this user. The
// hosting dashboard gives the lists, the open and download handlers and the busy row; the actions'
// rules and words live in projectActions.ts and dashboardRules.ts.
import { useState, type FormEvent } from "react";
import type { Client } from "../../cloud/clients";
import { currentLocale, translate } from "../../i18n";
import { errorMessage } from "../../platform/errorMessage";
import { pickFiles } from "../../platform/fileBridge";
import { toggleFavoriteProject, updateNavigationPrefs } from "../../storage/navigationPrefs";
import type { ProjectMeta } from "../../storage/projectStore";
import { useNavigationPrefs } from "../../storage/useNavigationPrefs";
import { useConfirm } from "../ConfirmProvider";
import { Placeholder } from "../Placeholder";
import { useFileDropZone } from "../useFileDropZone";
import { ChoiceDialog } from "./ChoiceDialog";
import { CloudBadge } from "./CloudBadge";
import { cloudRowsWithoutLocalCopy, cloudStatus, isLinkedFor, orderWithFavorites, ROLE_LABELS, type CloudRow } from "./dashboardRules";
import {
  deleteCloud,
  deleteLocalProject,
  duplicateLocalProject,
  overwriteCloud,
  PROJECT_SERVICES,
  saveLinkedToCloud,
  takeCloudVersion,
  type Conflict,
  type ProjectServices,
} from "./projectActions";
import { RecoveryCopiesPanel } from "./RecoveryCopiesPanel";
import { SaveDestinationDialog, type DestinationOrganization } from "./SaveDestinationDialog";
import { UncleanSessionNotice } from "./UncleanSessionNotice";
import "./dashboardShell.css";

export interface DashboardOrganization extends DestinationOrganization {
  myRole: string | null;
}

/** What other parts of the page build; a missing one shows that it is not available yet. */
export interface ProjectsPageFeatures {
  /** Uploads a local project as a new cloud project and writes its mapping. */
  uploadLocalProject?(localId: string, name: string, organizationId: string | null, clientId: string | null, userId: string): Promise<void>;
  /** "Nuovo da modello…", "Importa da Excel" and "Modello…". */
  newFromTemplate?(): void;
  importFromExcel?(): void;
  saveAsTemplate?(project: ProjectMeta): void;
  /** The move dialog of a cloud project. */
  moveProject?(cloudProjectId: string, localProjectId: string | null): void;
}

export interface ProjectsViewProps {
  userId: string;
  projects: readonly ProjectMeta[];
  loading: boolean;
  cloudProjects: readonly CloudRow[] | null;
  cloudById: ReadonlyMap<string, CloudRow> | null;
  cloudError: string | null;
  organizations: readonly DashboardOrganization[];
  busyId: string | null;
  setBusyId(id: string | null): void;
  rowErrors: Readonly<Record<string, string>>;
  setRowError(id: string, message: string | null): void;
  refresh(): Promise<void>;
  refreshCloud(): Promise<void>;
  onOpenLocal(project: ProjectMeta): void;
  onDownloadCloud(row: CloudRow, open: boolean): void;
  onCreate(name: string): Promise<string | null>;
  /** Imports a dropped or chosen file as a new project; answers an error text or null. */
  onImportFile(file: File): Promise<string | null>;
  onBackup(project: ProjectMeta): void;
  listClients(organizationId: string): Promise<Client[]>;
  features: ProjectsPageFeatures;
  services?: ProjectServices;
}

const modifiedAt = (time: number | string) =>
  new Intl.DateTimeFormat(currentLocale, { day: "numeric", month: "short", year: "numeric", hour: "2-digit", minute: "2-digit" }).format(
    typeof time === "number" ? time : Date.parse(time) || 0,
  );

const UNSUPPORTED_DROP = () => translate("Formato non supportato: per importare un progetto serve un backup .zunta o un file .json esportato da questa app.");

interface ConflictState {
  project: ProjectMeta;
  conflict: Conflict;
}

export function ProjectsView(props: ProjectsViewProps) {
  const { userId, projects, loading, cloudProjects, cloudById, cloudError, organizations, busyId, setBusyId, rowErrors, setRowError, features } = props;
  const services = props.services ?? PROJECT_SERVICES;
  const confirm = useConfirm();
  const prefs = useNavigationPrefs();
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [cloudListError, setCloudListError] = useState<string | null>(null);
  const [conflict, setConflict] = useState<ConflictState | null>(null);
  const [destinationFor, setDestinationFor] = useState<ProjectMeta | null>(null);
  const [unavailable, setUnavailable] = useState<string | null>(null);

  const refreshBoth = async () => {
    await Promise.all([props.refresh(), props.refreshCloud()]);
  };

  /** One row at a time: the row is busy while `work` runs; its failure shows on the row. */
  const onRow = async (id: string, work: () => Promise<string | null>) => {
    if (busyId !== null) return;
    setBusyId(id);
    setRowError(id, null);
    try {
      const failure = await work();
      if (failure) setRowError(id, failure);
    } catch (cause) {
      setRowError(id, errorMessage(cause));
    } finally {
      setBusyId(null);
    }
  };

  const importFile = async (file: File) => {
    setError(null);
    const failure = await props.onImportFile(file);
    if (failure) setError(failure);
  };

  const drop = useFileDropZone({
    extensions: ["json", "zunta"],
    onFile: (file) => void importFile(file),
    onReject: () => setError(UNSUPPORTED_DROP()),
    disabled: conflict !== null || destinationFor !== null || unavailable !== null,
  });

  const upload = (project: ProjectMeta, organizationId: string | null, clientId: string | null) =>
    onRow(project.id, async () => {
      if (!features.uploadLocalProject) return translate("Il caricamento nel cloud non è ancora disponibile in questa versione di Zunta.");
      try {
        await features.uploadLocalProject(project.id, project.name, organizationId, clientId, userId);
      } catch (cause) {
        return errorMessage(cause, translate("Salvataggio cloud non riuscito."));
      }
      await refreshBoth();
      return null;
    });

  const saveToCloud = (project: ProjectMeta) => {
    if (!isLinkedFor(project, userId)) {
      if (organizations.length > 0) setDestinationFor(project);
      else void upload(project, null, null);
      return;
    }
    void onRow(project.id, async () => {
      const result = await saveLinkedToCloud(project, userId, services);
      if (result.ok) {
        await refreshBoth();
        return null;
      }
      if ("conflict" in result) {
        setConflict({ project, conflict: result.conflict });
        return null;
      }
      return result.message;
    });
  };

  const resolve = (choice: "download" | "overwrite") => {
    if (!conflict) return;
    const { project } = conflict;
    setConflict(null);
    void onRow(project.id, async () => {
      const result =
        choice === "download"
          ? await takeCloudVersion(project, userId, { conflictRevision: conflict.conflict.currentRevision }, services)
          : await overwriteCloud(project, userId, services);
      await refreshBoth();
      if (result.ok) return null;
      if ("conflict" in result) {
        // Someone saved again meanwhile: the question comes back with the new revision.
        setConflict({ project, conflict: result.conflict });
        return null;
      }
      return result.message;
    });
  };

  const remove = async (project: ProjectMeta) => {
    const agreed = await confirm(translate("Eliminare il progetto \"{0}\"? L'operazione non è reversibile.", [project.name]));
    if (agreed !== true) return;
    await onRow(project.id, async () => {
      const result = await deleteLocalProject(project, services);
      await props.refresh();
      return result.ok ? null : result.message;
    });
  };

  const removeCloud = async (row: CloudRow) => {
    const agreed = await confirm(
      translate("Eliminare \"{0}\" dal cloud? L'operazione non è reversibile. Un'eventuale copia locale non verrà toccata.", [row.name]),
    );
    if (agreed !== true || busyId !== null) return;
    setBusyId(`cloud-${row.id}`);
    setCloudListError(null);
    const result = await deleteCloud(row.id, services);
    setBusyId(null);
    if (!result.ok) setCloudListError(result.message);
    await props.refreshCloud();
  };

  const ordered = orderWithFavorites(projects, prefs.favoriteProjects);
  const cloudOnly = cloudProjects ? cloudRowsWithoutLocalCopy(cloudProjects, projects, userId) : null;
  const notAvailable = (name: string) => () => setUnavailable(name);

  return (
    <section className="projects-view" data-role="projects-view" {...drop.dropProps}>
      {drop.isOver && <div className="projects-drop-overlay">{translate("Rilascia il file .zunta o .json per importare il progetto")}</div>}
      <h1>{translate("Progetti")}</h1>
      <CreateRow
        busy={busyId !== null}
        onCreate={async (name) => {
          setError(null);
          const failure = await props.onCreate(name);
          if (failure) setError(failure);
        }}
        onNewFromTemplate={features.newFromTemplate ?? notAvailable(translate("Nuovo da modello"))}
        onImport={async () => {
          const file = await pickFiles({ accept: ".json,.zunta", extensions: ["json", "zunta"] });
          if (file) await importFile(file);
        }}
        onImportExcel={features.importFromExcel ?? notAvailable(translate("Importa da Excel"))}
      />
      {error && (
        <p className="form-error" role="alert" data-role="projects-error">
          {error}
        </p>
      )}
      {notice && (
        <p className="form-notice" role="status" data-role="projects-notice">
          {notice}{" "}
          <button type="button" className="link" onClick={() => setNotice(null)}>
            {translate("Chiudi")}
          </button>
        </p>
      )}
      {!loading && (
        <>
          <UncleanSessionNotice
            projects={projects}
            onOpenProject={(id) => {
              const project = projects.find((listed) => listed.id === id);
              if (project) props.onOpenLocal(project);
            }}
          />
          <RecoveryCopiesPanel />
        </>
      )}
      <h2>{translate("Locali")}</h2>
      {loading ? (
        <p>{translate("Caricamento...")}</p>
      ) : ordered.length === 0 ? (
        <p className="projects-empty">{translate("Nessun progetto ancora. Creane uno per iniziare.")}</p>
      ) : (
        <ul className="projects-list" data-role="local-projects">
          {ordered.map((project) => (
            <LocalRow
              key={project.id}
              project={project}
              favorite={prefs.favoriteProjects.includes(project.id)}
              status={cloudStatus(project, { userId, cloudById, busy: busyId === project.id, error: rowErrors[project.id] !== undefined })}
              linked={isLinkedFor(project, userId)}
              cloud={project.cloudProjectId && isLinkedFor(project, userId) ? (cloudById?.get(project.cloudProjectId) ?? null) : null}
              userId={userId}
              busy={busyId !== null}
              running={busyId === project.id}
              error={rowErrors[project.id] ?? null}
              onOpen={() => props.onOpenLocal(project)}
              onSaveToCloud={() => saveToCloud(project)}
              onMove={() => (features.moveProject ? features.moveProject(project.cloudProjectId ?? "", project.id) : setUnavailable(translate("Sposta progetto")))}
              onSaveAsTemplate={() => (features.saveAsTemplate ? features.saveAsTemplate(project) : setUnavailable(translate("Salva come modello")))}
              onBackup={() => props.onBackup(project)}
              onDuplicate={() =>
                void onRow(project.id, async () => {
                  const result = await duplicateLocalProject(project, services);
                  await props.refresh();
                  return result.ok ? null : result.message;
                })
              }
              onRename={(name) =>
                onRow(project.id, async () => {
                  await services.renameProject(project.id, name);
                  await props.refresh();
                  return null;
                })
              }
              onDelete={() => void remove(project)}
            />
          ))}
        </ul>
      )}
      {cloudOnly && (
        <>
          <h2>{translate("Cloud")}</h2>
          {(cloudListError ?? cloudError) && (
            <p className="form-error" role="alert" data-role="cloud-error">
              {cloudListError ?? cloudError}
            </p>
          )}
          {cloudOnly.length === 0 ? (
            <p className="projects-empty">{translate("Nessun altro progetto cloud.")}</p>
          ) : (
            <ul className="projects-list" data-role="cloud-projects">
              {cloudOnly.map((row) => (
                <CloudProjectRow
                  key={row.id}
                  row={row}
                  owned={row.ownerId === userId}
                  busy={busyId !== null}
                  error={rowErrors[`cloud-${row.id}`] ?? null}
                  onOpen={() => props.onDownloadCloud(row, true)}
                  onDownload={() => props.onDownloadCloud(row, false)}
                  onMove={() => (features.moveProject ? features.moveProject(row.id, null) : setUnavailable(translate("Sposta progetto")))}
                  onDelete={() => void removeCloud(row)}
                />
              ))}
            </ul>
          )}
        </>
      )}
      {conflict && (
        <ChoiceDialog
          title={translate("Conflitto")}
          role="conflict-dialog"
          onCancel={() => setConflict(null)}
          choices={[
            { label: translate("Scarica versione cloud"), run: () => resolve("download") },
            { label: translate("Sovrascrivi cloud con la versione locale"), destructive: true, run: () => resolve("overwrite") },
            { label: translate("Annulla"), run: () => setConflict(null) },
          ]}
        >
          <p>
            {translate("Il progetto \"{0}\" è stato modificato da un altro client (revisione cloud {1}, aggiornato {2}). Scegli come procedere.", [
              conflict.project.name,
              String(conflict.conflict.currentRevision ?? "?"),
              conflict.conflict.currentUpdatedAt ? modifiedAt(conflict.conflict.currentUpdatedAt) : "?",
            ])}
          </p>
        </ChoiceDialog>
      )}
      {destinationFor && (
        <SaveDestinationDialog
          projectName={destinationFor.name}
          organizations={organizations}
          listClients={props.listClients}
          onCancel={() => setDestinationFor(null)}
          onSave={(organizationId, clientId) => {
            const project = destinationFor;
            setDestinationFor(null);
            void upload(project, organizationId, clientId);
          }}
        />
      )}
      {unavailable && (
        <div className="modal-backdrop" onPointerDown={(event) => event.target === event.currentTarget && setUnavailable(null)}>
          <div className="modal-card" role="dialog" aria-modal="true" aria-label={unavailable}>
            <Placeholder name={unavailable} onClose={() => setUnavailable(null)} />
          </div>
        </div>
      )}
    </section>
  );
}

interface CreateRowProps {
  busy: boolean;
  onCreate(name: string): Promise<void>;
  onNewFromTemplate(): void;
  onImport(): Promise<void>;
  onImportExcel(): void;
}

function CreateRow({ busy, onCreate, onNewFromTemplate, onImport, onImportExcel }: CreateRowProps) {
  const [naming, setNaming] = useState(false);
  const [name, setName] = useState("");
  const submit = (event: FormEvent) => {
    event.preventDefault();
    setNaming(false);
    setName("");
    void onCreate(name);
  };
  return (
    <div className="projects-create-row" data-role="projects-create">
      {naming ? (
        <form className="projects-create" onSubmit={submit}>
          <input autoFocus aria-label={translate("Nome progetto...")} placeholder={translate("Nome progetto...")} value={name} onChange={(event) => setName(event.target.value)} />
          <button type="submit" className="primary" disabled={busy}>
            {translate("Crea")}
          </button>
          <button type="button" onClick={() => setNaming(false)}>
            {translate("Annulla")}
          </button>
        </form>
      ) : (
        <button type="button" className="primary" data-role="new-project" disabled={busy} onClick={() => setNaming(true)}>
          {translate("+ Nuovo progetto")}
        </button>
      )}
      <button type="button" title={translate("Crea un progetto da un modello o con gli standard di un’organizzazione")} disabled={busy} onClick={onNewFromTemplate}>
        {translate("Nuovo da modello…")}
      </button>
      <button
        type="button"
        data-role="import-project"
        title={translate("Importa un backup .zunta o un progetto esportato (.json): viene sempre creato un nuovo progetto")}
        disabled={busy}
        onClick={() => void onImport()}
      >
        {translate("Importa progetto")}
      </button>
      <button type="button" title={translate("Costruisce un nuovo progetto (zone e dispositivi) da un file Excel nel formato standard")} disabled={busy} onClick={onImportExcel}>
        {translate("Importa da Excel")}
      </button>
    </div>
  );
}

interface LocalRowProps {
  project: ProjectMeta;
  favorite: boolean;
  status: ReturnType<typeof cloudStatus>;
  linked: boolean;
  cloud: CloudRow | null;
  userId: string;
  busy: boolean;
  running: boolean;
  error: string | null;
  onOpen(): void;
  onSaveToCloud(): void;
  onMove(): void;
  onSaveAsTemplate(): void;
  onBackup(): void;
  onDuplicate(): void;
  onRename(name: string): Promise<void>;
  onDelete(): void;
}

function LocalRow(props: LocalRowProps) {
  const { project, favorite, status, linked, cloud, userId, busy, running, error } = props;
  const [renaming, setRenaming] = useState<string | null>(null);
  const starLabel = favorite ? translate("Rimuovi dai preferiti") : translate("Aggiungi ai preferiti");
  const submitRename = (event?: FormEvent) => {
    event?.preventDefault();
    const name = renaming ?? "";
    setRenaming(null);
    void props.onRename(name);
  };
  return (
    <li className="project-row" data-project-id={project.id} data-status={status ?? ""} data-favorite={favorite ? "true" : "false"}>
      <button
        type="button"
        className="project-star"
        data-role="favorite"
        title={starLabel}
        aria-label={starLabel}
        aria-pressed={favorite}
        onClick={() => updateNavigationPrefs((prefs) => toggleFavoriteProject(prefs, project.id))}
      >
        {favorite ? "★" : "☆"}
      </button>
      <div className="project-row-main">
        {renaming !== null ? (
          <form className="project-rename" onSubmit={submitRename}>
            <input autoFocus aria-label={translate("Rinomina")} value={renaming} onChange={(event) => setRenaming(event.target.value)} />
            <button type="submit" title={translate("Rinomina")}>
              ✓
            </button>
            <button type="button" title={translate("Annulla")} onClick={() => setRenaming(null)}>
              ✕
            </button>
          </form>
        ) : (
          <button type="button" className="project-name link" disabled={busy} onClick={props.onOpen}>
            {project.name}
          </button>
        )}
        <div className="project-row-meta">
          <span className="project-modified">{translate("Modificato {0}", [modifiedAt(project.updatedAt)])}</span>
          <CloudBadge status={status} />
          {cloud && <span data-role="project-place">{cloud.organizationName ?? translate("Personale")}</span>}
          {cloud?.clientName && <span data-role="project-client">{cloud.clientName}</span>}
        </div>
        {error && (
          <p className="form-error" role="alert">
            {error}
          </p>
        )}
      </div>
      <div className="project-row-buttons">
        {status !== "read-only" && (
          <button
            type="button"
            data-role="save-to-cloud"
            title={linked ? translate("Salva le modifiche locali nel cloud") : translate("Carica questo progetto nel cloud")}
            disabled={busy}
            onClick={props.onSaveToCloud}
          >
            {translate("☁ Salva nel cloud")}
          </button>
        )}
        {linked && cloud?.ownerId === userId && (
          <button type="button" data-role="move-project" title={translate("Sposta il progetto tra progetti personali e organizzazioni")} disabled={busy} onClick={props.onMove}>
            {translate("Sposta…")}
          </button>
        )}
        <button type="button" title={translate("Salva la struttura di questo progetto come modello riutilizzabile")} disabled={busy} onClick={props.onSaveAsTemplate}>
          {translate("Modello…")}
        </button>
        <button
          type="button"
          data-role="backup-project"
          title={translate("Scarica un backup portabile .zunta (progetto, revisioni e allegati presenti su questo dispositivo)")}
          disabled={busy}
          onClick={props.onBackup}
        >
          {translate("Backup")}
        </button>
        <button type="button" data-role="duplicate-project" title={translate("Crea una copia locale indipendente di questo progetto")} disabled={busy} onClick={props.onDuplicate}>
          {running ? translate("Duplicazione…") : translate("Duplica")}
        </button>
        <button type="button" data-role="rename-project" disabled={busy} onClick={() => setRenaming(project.name)}>
          {translate("Rinomina")}
        </button>
        <button type="button" data-role="delete-project" disabled={busy} onClick={props.onDelete}>
          {translate("Elimina")}
        </button>
      </div>
    </li>
  );
}

interface CloudProjectRowProps {
  row: CloudRow;
  owned: boolean;
  busy: boolean;
  error: string | null;
  onOpen(): void;
  onDownload(): void;
  onMove(): void;
  onDelete(): void;
}

function CloudProjectRow({ row, owned, busy, error, onOpen, onDownload, onMove, onDelete }: CloudProjectRowProps) {
  const role = row.accessRole !== "owner" && ROLE_LABELS[row.accessRole] ? ` · ${
    // i18n-marked: the labels of ROLE_LABELS
    translate(ROLE_LABELS[row.accessRole] ?? "")
  }` : "";
  return (
    <li className="project-row" data-cloud-project-id={row.id}>
      <div className="project-row-main">
        <strong>{row.name}</strong>
        <div className="project-row-meta">
          {translate("Modificato {0}{1}{2}{3}", [
            modifiedAt(row.updatedAt),
            row.organizationName ? ` · ${row.organizationName}` : "",
            row.clientName ? ` · ${row.clientName}` : "",
            role,
          ])}
        </div>
        {error && (
          <p className="form-error" role="alert">
            {error}
          </p>
        )}
      </div>
      <div className="project-row-buttons">
        <button type="button" data-role="open-cloud" disabled={busy} onClick={onOpen}>
          {translate("Apri")}
        </button>
        <button type="button" data-role="download-cloud" title={translate("Scarica una copia locale senza aprirla ora")} disabled={busy} onClick={onDownload}>
          {translate("Scarica localmente")}
        </button>
        {owned && (
          <button type="button" data-role="move-project" title={translate("Sposta il progetto tra progetti personali e organizzazioni")} disabled={busy} onClick={onMove}>
            {translate("Sposta…")}
          </button>
        )}
        {row.canDelete && (
          <button type="button" data-role="delete-cloud" disabled={busy} onClick={onDelete}>
            {translate("Elimina cloud")}
          </button>
        )}
      </div>
    </li>
  );
}
