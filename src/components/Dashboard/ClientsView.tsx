// The dashboard's clients: choose an organisation, then its address book (active clients with
// their cloud project counts, then the archived ones), a new client, one client's page.
import { useCallback, useEffect, useState } from "react";
import { listClients, type Client } from "../../cloud/clients";
import { listCloudProjects, type CloudProjectSummary } from "../../cloud/cloudProjects";
import { listMyOrganizations, type Organization } from "../../cloud/organizations";
import { translate, translatePlural } from "../../i18n";
import { errorMessage } from "../../platform/errorMessage";
import { managesOrganization } from "../../organizations/roles";
import { ClientDetailPage } from "./ClientDetailPage";
import { ClientFormDialog } from "./ClientFormDialog";
import { Message } from "./organizationParts";

export interface ClientsViewProps {
  onOpenCloudProject(cloudProjectId: string): Promise<string | null>;
}

type ClientList = { status: "loading" } | { status: "failed"; message: string } | { status: "ready"; clients: Client[] };

export function ClientsView({ onOpenCloudProject }: ClientsViewProps) {
  const [organizations, setOrganizations] = useState<Organization[] | null>(null);
  const [projects, setProjects] = useState<CloudProjectSummary[]>([]);
  const [organizationId, setOrganizationId] = useState<string | null>(null);

  useEffect(() => {
    listMyOrganizations().then(setOrganizations, () => setOrganizations([]));
    listCloudProjects().then(setProjects, () => setProjects([]));
  }, []);

  const organization = organizations?.find((candidate) => candidate.id === organizationId);
  if (organization) {
    return <OrganizationClients key={organization.id} organization={organization} projects={projects} onBack={() => setOrganizationId(null)} onOpenCloudProject={onOpenCloudProject} />;
  }

  return (
    <div className="section-page" data-role="clients-view">
      <h1>{translate("Clienti — scegli un'organizzazione")}</h1>
      {organizations === null ? (
        <p>{translate("Caricamento…")}</p>
      ) : organizations.length === 0 ? (
        <p className="section-muted">
          {translate("Nessuna organizzazione ancora. I clienti appartengono a un'organizzazione — creane una prima dalla sezione Organizzazione.")}
        </p>
      ) : (
        <ul className="org-list">
          {organizations.map((candidate) => (
            <li key={candidate.id} className="org-row" data-organization-id={candidate.id}>
              <button type="button" className="link" onClick={() => setOrganizationId(candidate.id)}>
                {candidate.name}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

interface OrganizationClientsProps {
  organization: Organization;
  projects: readonly CloudProjectSummary[];
  onBack(): void;
  onOpenCloudProject(cloudProjectId: string): Promise<string | null>;
}

function OrganizationClients({ organization, projects, onBack, onOpenCloudProject }: OrganizationClientsProps) {
  const canManage = managesOrganization(organization.myRole);
  const [list, setList] = useState<ClientList>({ status: "loading" });
  const [openId, setOpenId] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);

  const load = useCallback(async () => {
    try {
      setList({ status: "ready", clients: await listClients(organization.id) });
    } catch (cause) {
      setList({ status: "failed", message: errorMessage(cause, translate("Impossibile caricare i clienti.")) });
    }
  }, [organization.id]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- load sets state only once the list is in
    void load();
  }, [load]);

  const assigned = (clientId: string) => projects.filter((project) => project.clientId === clientId);
  const opened = list.status === "ready" ? list.clients.find((client) => client.id === openId) : undefined;
  if (opened) {
    return (
      <ClientDetailPage
        client={opened}
        canManage={canManage}
        projects={assigned(opened.id)}
        onBack={() => setOpenId(null)}
        onChanged={() => void load()}
        onOpenCloudProject={onOpenCloudProject}
      />
    );
  }

  const row = (client: Client) => (
    <li key={client.id} className="org-row" data-client-id={client.id} data-archived={client.archivedAt !== null || undefined}>
      <button type="button" className="link" onClick={() => setOpenId(client.id)}>
        {client.displayName}
      </button>
      <span className="section-muted">{translatePlural(assigned(client.id).length, "{n} progetto", "{n} progetti")}</span>
    </li>
  );
  const active = list.status === "ready" ? list.clients.filter((client) => client.archivedAt === null) : [];
  const archived = list.status === "ready" ? list.clients.filter((client) => client.archivedAt !== null) : [];

  return (
    <div className="section-page" data-role="clients-view" data-organization-id={organization.id}>
      <div>
        <button type="button" className="link" onClick={onBack}>
          {translate("← Organizzazioni")}
        </button>
      </div>
      <h1>{translate("Clienti — {0}", [organization.name])}</h1>
      {canManage && (
        <div className="section-buttons">
          <button type="button" className="primary" onClick={() => setCreating(true)}>
            {translate("+ Nuovo cliente")}
          </button>
        </div>
      )}
      {list.status === "loading" ? (
        <p>{translate("Caricamento…")}</p>
      ) : list.status === "failed" ? (
        <Message text={list.message} />
      ) : list.clients.length === 0 ? (
        <p className="section-muted">{translate("Nessun cliente ancora per questa organizzazione.")}</p>
      ) : (
        <>
          <ul className="org-list" data-role="active-clients">
            {active.map(row)}
          </ul>
          {archived.length > 0 && (
            <>
              <h2>{translate("Archiviati")}</h2>
              <ul className="org-list org-archived" data-role="archived-clients">
                {archived.map(row)}
              </ul>
            </>
          )}
        </>
      )}
      {creating && (
        <ClientFormDialog
          organizationId={organization.id}
          client={null}
          onClose={() => setCreating(false)}
          onSaved={() => {
            setCreating(false);
            void load();
          }}
        />
      )}
    </div>
  );
}
