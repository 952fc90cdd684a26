// The projects section of the dashboard, in its first, minimal form: the local projects of the
// signed-in account, a new project, importing a project file, opening, backing up and deleting.
// Above the list, the unclean-session notice and the recovery copies. Everything else of the
// projects page (cloud projects, duplicates, renames) is still to come.
import { useState, type FormEvent } from "react";
import { currentLocale, translate } from "../../i18n";
import type { ProjectMeta } from "../../storage/projectStore";
import { Placeholder } from "../Placeholder";
import { RecoveryCopiesPanel } from "./RecoveryCopiesPanel";
import { UncleanSessionNotice } from "./UncleanSessionNotice";

export interface ProjectsViewProps {
  projects: readonly ProjectMeta[];
  loading: boolean;
  /** The id of the row being worked on. */
  busyId: string | null;
  /** A message about the list as a whole (creation, loading, import). */
  error: string | null;
  /** Messages of single rows, by project id. */
  rowErrors: Readonly<Record<string, string>>;
  onCreate(name: string): void;
  onOpen(project: ProjectMeta): void;
  onDelete(project: ProjectMeta): void;
  onImport(): void;
  onBackup(project: ProjectMeta): void;
}

const modifiedAt = (time: number) =>
  new Intl.DateTimeFormat(currentLocale, { day: "numeric", month: "short", year: "numeric", hour: "2-digit", minute: "2-digit" }).format(time);

export function ProjectsView({ projects, loading, busyId, error, rowErrors, onCreate, onOpen, onDelete, onImport, onBackup }: ProjectsViewProps) {
  const [name, setName] = useState("");

  const create = (event: FormEvent) => {
    event.preventDefault();
    onCreate(name);
    setName("");
  };

  return (
    <section className="projects-view" data-role="projects-view">
      <h1>{translate("Progetti")}</h1>
      <form className="projects-create" onSubmit={create}>
        <input
          aria-label={translate("Nome del nuovo progetto")}
          placeholder={translate("Nome del nuovo progetto")}
          value={name}
          onChange={(event) => setName(event.target.value)}
        />
        <button type="submit" className="primary" disabled={busyId !== null}>
          {translate("Nuovo progetto")}
        </button>
        <button
          type="button"
          data-role="import-project"
          title={translate("Importa un backup .zunta o un progetto esportato (.json): viene sempre creato un nuovo progetto")}
          disabled={busyId !== null}
          onClick={onImport}
        >
          {translate("Importa progetto")}
        </button>
      </form>
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
      {!loading && (
        <>
          <UncleanSessionNotice
            projects={projects}
            onOpenProject={(id) => {
              const project = projects.find((listed) => listed.id === id);
              if (project) onOpen(project);
            }}
          />
          <RecoveryCopiesPanel />
        </>
      )}
      {loading ? (
        <p>{translate("Caricamento…")}</p>
      ) : projects.length === 0 ? (
        <p className="projects-empty">{translate("Nessun progetto su questo dispositivo.")}</p>
      ) : (
        <ul className="projects-list">
          {projects.map((project) => (
            <li key={project.id} className="project-row" data-project-id={project.id}>
              <button type="button" className="project-name link" disabled={busyId !== null} onClick={() => onOpen(project)}>
                {project.name}
              </button>
              <span className="project-modified">{translate("Modificato {0}", [modifiedAt(project.updatedAt)])}</span>
              <button
                type="button"
                data-role="backup-project"
                title={translate("Scarica un backup portabile .zunta (progetto, revisioni e allegati presenti su questo dispositivo)")}
                disabled={busyId !== null}
                onClick={() => onBackup(project)}
              >
                {translate("Backup")}
              </button>
              <button type="button" disabled={busyId !== null} onClick={() => onDelete(project)}>
                {translate("Elimina")}
              </button>
              {rowErrors[project.id] && (
                <p className="form-error" role="alert">
                  {rowErrors[project.id]}
                </p>
              )}
            </li>
          ))}
        </ul>
      )}
      <Placeholder name={translate("Progetti cloud")} />
    </section>
  );
}
