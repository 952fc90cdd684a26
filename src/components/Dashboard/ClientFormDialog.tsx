// A new client of an organisation, or changes to one: its logo, name and address-book fields.
import { useState, type FormEvent } from "react";
import { clientLogoScope, organizationLogoScope } from "../../cloud/brandLogos";
import { createClient, updateClient, type Client, type ClientFields } from "../../cloud/clients";
import { translate } from "../../i18n";
import { errorMessage } from "../../platform/errorMessage";
import { BrandLogoField } from "./BrandLogoField";
import { CLIENT_FIELD_LABELS, clientFieldLabel, type ClientTextField } from "./clientFields";
import { Message, Modal } from "./organizationParts";

export interface ClientFormDialogProps {
  organizationId: string;
  /** The client being changed; null for a new one. */
  client: Client | null;
  onSaved(client: Client): void;
  onClose(): void;
}

type Draft = { displayName: string; notes: string; logoAssetId: string | null } & Record<ClientTextField, string>;

const draftOf = (client: Client | null): Draft => ({
  displayName: client?.displayName ?? "",
  notes: client?.notes ?? "",
  logoAssetId: client?.logoAssetId ?? null,
  ...(Object.fromEntries(CLIENT_FIELD_LABELS.map(([field]) => [field, client?.[field] ?? ""])) as Record<ClientTextField, string>),
});

/** What a save writes: the trimmed name, every other text trimmed (empty: none) and the logo. */
export function clientFieldsOf(draft: Draft): ClientFields {
  const fields: ClientFields = { displayName: draft.displayName.trim(), notes: draft.notes.trim() || null, logoAssetId: draft.logoAssetId };
  for (const [field] of CLIENT_FIELD_LABELS) fields[field] = draft[field].trim() || null;
  return fields;
}

export function ClientFormDialog({ organizationId, client, onSaved, onClose }: ClientFormDialogProps) {
  const [draft, setDraft] = useState<Draft>(() => draftOf(client));
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const blank = draft.displayName.trim() === "";

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (blank) return;
    setSaving(true);
    setError(null);
    try {
      const fields = clientFieldsOf(draft);
      onSaved(client ? await updateClient(client.id, fields) : await createClient(organizationId, fields));
    } catch (cause) {
      setError(errorMessage(cause, translate("Salvataggio non riuscito.")));
      setSaving(false);
    }
  };

  return (
    <Modal title={client ? translate("Modifica cliente") : translate("Nuovo cliente")} role="client-form" onClose={onClose}>
      <form className="org-fields" onSubmit={(event) => void save(event)}>
        <BrandLogoField
          title={translate("Logo (opzionale)")}
          scopeKey={client ? clientLogoScope(client.id) : organizationLogoScope(organizationId)}
          assetId={draft.logoAssetId}
          onChange={(logoAssetId) => setDraft((was) => ({ ...was, logoAssetId }))}
        />
        <label className="org-field">
          <span>{translate("Nome cliente *")}</span>
          <input value={draft.displayName} autoFocus onChange={(event) => setDraft({ ...draft, displayName: event.target.value })} />
        </label>
        {CLIENT_FIELD_LABELS.map(([field, label]) => (
          <label key={field} className="org-field">
            <span>{clientFieldLabel(label)}</span>
            <input value={draft[field]} onChange={(event) => setDraft({ ...draft, [field]: event.target.value })} />
          </label>
        ))}
        <label className="org-field">
          <span>{translate("Note")}</span>
          <textarea rows={3} value={draft.notes} onChange={(event) => setDraft({ ...draft, notes: event.target.value })} />
        </label>
        <Message text={error} />
        <div className="section-buttons">
          <button type="submit" className="primary" disabled={saving || blank}>
            {saving ? translate("Salvataggio...") : translate("Salva")}
          </button>
          <button type="button" onClick={onClose}>
            {translate("Annulla")}
          </button>
        </div>
      </form>
    </Modal>
  );
}
