// "Salva nel cloud": where a project not yet in the cloud goes (personal or one of the user's
// organisations, with an optional client of that organisation).
import { useEffect, useState } from "react";
import type { Client } from "../../cloud/clients";
import { translate } from "../../i18n";
import { ChoiceDialog } from "./ChoiceDialog";

export interface DestinationOrganization {
  id: string;
  name: string;
}

export interface ClientPickerProps {
  organizationId: string;
  listClients(organizationId: string): Promise<Client[]>;
  value: string | null;
  onChange(clientId: string | null): void;
}

/** "Cliente (opzionale)" with the organisation's clients that are not archived; nothing when it has none. */
export function ClientPicker({ organizationId, listClients, value, onChange }: ClientPickerProps) {
  const [clients, setClients] = useState<readonly Client[]>([]);
  useEffect(() => {
    let live = true;
    listClients(organizationId).then(
      (list) => {
        if (live) setClients(list.filter((client) => !client.archivedAt));
      },
      () => {
        if (live) setClients([]);
      },
    );
    return () => {
      live = false;
    };
  }, [organizationId, listClients]);
  if (clients.length === 0) return null;
  return (
    <label className="form-field">
      <span>{translate("Cliente (opzionale)")}</span>
      <select data-role="client-picker" value={value ?? ""} onChange={(event) => onChange(event.target.value === "" ? null : event.target.value)}>
        <option value="">{translate("Nessun cliente")}</option>
        {clients.map((client) => (
          <option key={client.id} value={client.id}>
            {client.displayName}
          </option>
        ))}
      </select>
    </label>
  );
}

export interface SaveDestinationDialogProps {
  projectName: string;
  organizations: readonly DestinationOrganization[];
  listClients(organizationId: string): Promise<Client[]>;
  onSave(organizationId: string | null, clientId: string | null): void;
  onCancel(): void;
}

export function SaveDestinationDialog({ projectName, organizations, listClients, onSave, onCancel }: SaveDestinationDialogProps) {
  const [organizationId, setOrganizationId] = useState<string | null>(null);
  const [clientId, setClientId] = useState<string | null>(null);
  const choose = (id: string | null) => {
    setOrganizationId(id);
    setClientId(null);
  };
  return (
    <ChoiceDialog
      title={translate("Salva nel cloud")}
      role="save-destination"
      onCancel={onCancel}
      choices={[
        { label: translate("Salva"), primary: true, run: () => onSave(organizationId, organizationId === null ? null : clientId) },
        { label: translate("Annulla"), run: onCancel },
      ]}
    >
      <p>{translate("Dove vuoi salvare \"{0}\"?", [projectName])}</p>
      <div className="destination-choices" role="radiogroup">
        <button type="button" role="radio" aria-checked={organizationId === null} data-destination="" onClick={() => choose(null)}>
          {translate("Progetto personale")}
        </button>
        {organizations.map((organization) => (
          <button
            key={organization.id}
            type="button"
            role="radio"
            aria-checked={organizationId === organization.id}
            data-destination={organization.id}
            onClick={() => choose(organization.id)}
          >
            {organization.name}
          </button>
        ))}
      </div>
      {organizationId !== null && <ClientPicker key={organizationId} organizationId={organizationId} listClients={listClients} value={clientId} onChange={setClientId} />}
    </ChoiceDialog>
  );
}
