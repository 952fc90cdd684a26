// The dashboard's organisations: the user's organisations with their cloud project counts, a new
// one, and one organisation's page.
import { useCallback, useEffect, useState, type FormEvent } from "react";
import { listCloudProjects, type CloudProjectSummary } from "../../cloud/cloudProjects";
import { createOrganization, listMyOrganizations, type Organization } from "../../cloud/organizations";
import { translate, translatePlural } from "../../i18n";
import { errorMessage } from "../../platform/errorMessage";
import { newOrganizationName } from "../../organizations/roles";
import { Message } from "./organizationParts";
import { OrganizationPage, type OrganizationProjectTools } from "./OrganizationPage";

export interface OrganizationsViewProps {
  /** Opens the local copy of a cloud project; answers why it could not, or null. */
  onOpenCloudProject(cloudProjectId: string): Promise<string | null>;
  /** The move and the library copy of the organisation page's projects. */
  projectTools?: OrganizationProjectTools;
}

export function OrganizationsView({ onOpenCloudProject, projectTools }: OrganizationsViewProps) {
  const [organizations, setOrganizations] = useState<Organization[] | null>(null);
  const [listError, setListError] = useState<string | null>(null);
  const [projects, setProjects] = useState<CloudProjectSummary[]>([]);
  const [openId, setOpenId] = useState<string | null>(null);
  const [naming, setNaming] = useState(false);
  const [name, setName] = useState("");
  const [creating, setCreating] = useState(false);
  const [createError, setCreateError] = useState<string | null>(null);

  const refreshOrganizations = useCallback(async () => {
    try {
      setOrganizations(await listMyOrganizations());
      setListError(null);
    } catch (cause) {
      setOrganizations([]);
      setListError(errorMessage(cause));
    }
  }, []);

  const refreshProjects = useCallback(async () => {
    try {
      setProjects(await listCloudProjects());
    } catch {
      // Counts and lists stay empty: the organisations themselves still show.
      setProjects([]);
    }
  }, []);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the refreshes set state only once the lists are in
    void refreshOrganizations();
    void refreshProjects();
  }, [refreshOrganizations, refreshProjects]);

  const create = async (event: FormEvent) => {
    event.preventDefault();
    setCreating(true);
    setCreateError(null);
    try {
      await createOrganization(newOrganizationName(name));
      setName("");
      setNaming(false);
      await refreshOrganizations();
    } catch (cause) {
      setCreateError(errorMessage(cause, translate("Creazione non riuscita.")));
    } finally {
      setCreating(false);
    }
  };

  if (openId !== null && organizations !== null) {
    const organization = organizations.find((candidate) => candidate.id === openId);
    const back = () => setOpenId(null);
    if (!organization) {
      return (
        <div className="section-page" data-role="organization-page">
          <button type="button" className="link" onClick={back}>
            {translate("← Torna alle organizzazioni")}
          </button>
        </div>
      );
    }
    return (
      <OrganizationPage
        organization={organization}
        projects={projects.filter((project) => project.organizationId === organization.id)}
        onBack={back}
        onOrganizationChanged={() => void refreshOrganizations()}
        onProjectsChanged={() => void refreshProjects()}
        onOpenCloudProject={onOpenCloudProject}
        projectTools={projectTools}
      />
    );
  }

  return (
    <div className="section-page" data-role="organizations-view">
      <h1>{translate("Organizzazioni")}</h1>
      <div className="section-buttons">
        {naming ? (
          <form className="section-row" data-role="new-organization" onSubmit={(event) => void create(event)}>
            <input
              aria-label={translate("Nome organizzazione")}
              placeholder={translate("Nome organizzazione...")}
              value={name}
              disabled={creating}
              autoFocus
              onChange={(event) => setName(event.target.value)}
            />
            <button type="submit" className="primary" disabled={creating}>
              {translate("Crea")}
            </button>
            <button type="button" disabled={creating} onClick={() => setNaming(false)}>
              {translate("Annulla")}
            </button>
          </form>
        ) : (
          <button type="button" className="primary" onClick={() => setNaming(true)}>
            {translate("+ Nuova organizzazione")}
          </button>
        )}
      </div>
      <Message text={createError ?? listError} />
      {organizations === null ? (
        <p>{translate("Caricamento…")}</p>
      ) : organizations.length === 0 ? (
        <p className="section-muted">{translate("Nessuna organizzazione ancora. Crea la prima per condividere progetti con altri.")}</p>
      ) : (
        <ul className="org-list">
          {organizations.map((organization) => {
            const count = projects.filter((project) => project.organizationId === organization.id).length;
            return (
              <li key={organization.id} className="org-row" data-organization-id={organization.id}>
                <button type="button" className="link" onClick={() => setOpenId(organization.id)}>
                  {organization.name}
                </button>
                <span className="section-muted">{translatePlural(count, "{n} progetto", "{n} progetti")}</span>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
