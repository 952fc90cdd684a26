// One client of an organisation: its logo and data, archiving, and the cloud projects assigned to it.
import { useState } from "react";
import { clientLogoScope } from "../../cloud/brandLogos";
import { archiveClient, unarchiveClient, type Client } from "../../cloud/clients";
import type { CloudProjectSummary } from "../../cloud/cloudProjects";
import { translate } from "../../i18n";
import { useConfirm } from "../ConfirmProvider";
import { BrandLogoField } from "./BrandLogoField";
import { CLIENT_FIELD_LABELS, clientFieldLabel } from "./clientFields";
import { ClientFormDialog } from "./ClientFormDialog";
import { Message, shownDay } from "./organizationParts";

export interface ClientDetailPageProps {
  client: Client;
  canManage: boolean;
  /** The cloud projects assigned to this client. */
  projects: readonly CloudProjectSummary[];
  onBack(): void;
  onChanged(client: Client): void;
  onOpenCloudProject(cloudProjectId: string): Promise<string | null>;
}

export function ClientDetailPage({ client, canManage, projects, onBack, onChanged, onOpenCloudProject }: ClientDetailPageProps) {
  const confirm = useConfirm();
  const [editing, setEditing] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [openError, setOpenError] = useState<string | null>(null);
  const filled = CLIENT_FIELD_LABELS.filter(([field]) => (client[field] ?? "") !== "");

  const toggleArchive = async () => {
    const archiving = client.archivedAt === null;
    const question = translate("Archiviare \"{0}\"? Rimarrà visibile sui progetti già assegnati, ma non sarà più selezionabile per i nuovi.", [
      client.displayName,
    ]);
    if (archiving && (await confirm(question)) !== true) return;
    setBusy(true);
    setError(null);
    try {
      onChanged(archiving ? await archiveClient(client.id) : await unarchiveClient(client.id));
    } catch {
      setError(translate("Operazione non riuscita."));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="section-page" data-role="client-page" data-client-id={client.id}>
      <div>
        <button type="button" className="link" onClick={onBack}>
          {translate("← Clienti")}
        </button>
      </div>
      <header className="org-header">
        <BrandLogoField title={translate("Logo")} scopeKey={clientLogoScope(client.id)} assetId={client.logoAssetId} onChange={() => {}} readOnly />
        <h1>{client.displayName}</h1>
        {client.archivedAt !== null && <span className="org-role">{translate("Archiviato il {0}", [shownDay(client.archivedAt)])}</span>}
      </header>
      {canManage && (
        <div className="section-buttons">
          <button type="button" disabled={busy} onClick={() => setEditing(true)}>
            {translate("Modifica")}
          </button>
          <button type="button" disabled={busy} onClick={() => void toggleArchive()}>
            {client.archivedAt === null ? translate("Archivia") : translate("Riattiva")}
          </button>
        </div>
      )}
      <Message text={error} />
      <section className="section-card">
        {filled.length === 0 ? (
          <p className="section-muted">{translate("Nessun altro dato ancora.")}</p>
        ) : (
          <dl className="org-facts">
            {filled.map(([field, label]) => (
              <div key={field}>
                <dt>{clientFieldLabel(label)}</dt>
                <dd>{client[field]}</dd>
              </div>
            ))}
          </dl>
        )}
        {client.notes && <p className="org-notes">{client.notes}</p>}
      </section>
      <section className="section-card" data-role="client-projects">
        <h2>{translate("Progetti")}</h2>
        {projects.length === 0 ? (
          <p className="section-muted">{translate("Nessun progetto assegnato a questo cliente ancora.")}</p>
        ) : (
          <ul className="org-list">
            {projects.map((project) => (
              <li key={project.id} className="org-row">
                <button type="button" className="link" onClick={() => void onOpenCloudProject(project.id).then(setOpenError)}>
                  {project.name}
                </button>
                <span className="section-muted">{translate("Modificato {0}", [shownDay(project.updatedAt)])}</span>
              </li>
            ))}
          </ul>
        )}
        <Message text={openError} />
      </section>
      {editing && (
        <ClientFormDialog
          organizationId={client.organizationId}
          client={client}
          onClose={() => setEditing(false)}
          onSaved={(saved) => {
            setEditing(false);
            onChanged(saved);
          }}
        />
      )}
    </div>
  );
}
