// The overview's client card, for a cloud project of an organisation: editors choose the client
// from the organisation's address book; the others see it.
import { useEffect, useState } from "react";
import { listClients, type Client } from "../../cloud/clients";
import { setCloudProjectClient } from "../../cloud/cloudProjects";
import { translate } from "../../i18n";
import { assignedClientLabel, clientChoices } from "../../organizations/clients";
import { errorMessage } from "../../platform/errorMessage";
import { useProject } from "../../provider/ProjectProvider";
import { setCloudSyncState } from "../../storage/projectStore";
import { updateSessionClient } from "../../sync/engine";
import type { CloudLink } from "./useCloudLink";

export interface ClientCardProps {
  /** The local project. */
  projectId: string;
  link: CloudLink & { organizationId: string };
}

export function ClientCard({ projectId, link }: ClientCardProps) {
  const { canEdit } = useProject();
  const [clients, setClients] = useState<Client[] | null>(null);
  const [clientId, setClientId] = useState(link.clientId);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    // A list that cannot be loaded is an empty one.
    listClients(link.organizationId).then(
      (listed) => {
        if (current) setClients(listed);
      },
      () => {
        if (current) setClients([]);
      },
    );
    return () => {
      current = false;
    };
  }, [link.organizationId]);

  const choose = async (chosen: string | null) => {
    setSaving(true);
    setError(null);
    try {
      await setCloudProjectClient(link.cloudProjectId, chosen);
      await setCloudSyncState(projectId, { cloudClientId: chosen });
      updateSessionClient(chosen);
      setClientId(chosen);
    } catch (cause) {
      setError(errorMessage(cause, translate("Assegnazione cliente non riuscita.")));
    } finally {
      setSaving(false);
    }
  };

  const shown = assignedClientLabel(clients ?? [], clientId);
  return (
    <section className="section-card" data-role="client-card">
      <h2>{translate("Cliente")}</h2>
      <p className="section-muted">{translate("Cliente dalla rubrica dell'organizzazione — usato per filtrare e raggruppare i progetti.")}</p>
      {canEdit ? (
        <select
          aria-label={translate("Cliente del progetto")}
          value={clientId ?? ""}
          disabled={clients === null || saving}
          onChange={(event) => void choose(event.target.value || null)}
        >
          {clientChoices(clients ?? [], clientId).map((choice) => (
            <option key={choice.id} value={choice.id}>
              {choice.label}
            </option>
          ))}
        </select>
      ) : (
        <p data-role="assigned-client">
          {shown.name}
          {shown.archived && <span className="org-role">{translate("Archiviato")}</span>}
        </p>
      )}
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
