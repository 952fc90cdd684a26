// An organisation's standards for new projects and its templates: owners and admins change them,
// the others read them. The fields are the form of `src/organizations/defaults.ts`; an emptied
// field drops its key.
import { useCallback, useEffect, useState } from "react";
import {
  deleteOrganizationTemplate,
  getOrganizationStandards,
  listOrganizationTemplates,
  saveOrganizationStandards,
  type OrganizationStandards,
  type OrganizationTemplateSummary,
} from "../../cloud/organizationStandards";
import { translate } from "../../i18n";
import { errorMessage } from "../../platform/errorMessage";
import { defaultsFromForm, standardsForm, type StandardsForm } from "../../organizations/defaults";
import { useConfirm } from "../ConfirmProvider";
import { Message } from "./organizationParts";

export interface OrganizationStandardsSectionProps {
  organizationId: string;
  organizationName: string;
  canManage: boolean;
}

type Loaded = { status: "loading" } | { status: "failed"; message: string } | { status: "ready"; standards: OrganizationStandards; templates: OrganizationTemplateSummary[] };

/** Kilobytes as the list shows them: rounded, at least 1. */
export const templateKilobytes = (sizeBytes: number) => Math.max(1, Math.round(sizeBytes / 1024));

export function OrganizationStandardsSection({ organizationId, organizationName, canManage }: OrganizationStandardsSectionProps) {
  const confirm = useConfirm();
  const [loaded, setLoaded] = useState<Loaded>({ status: "loading" });
  const [form, setForm] = useState<StandardsForm>(() => standardsForm({}));
  const [defaultTemplateId, setDefaultTemplateId] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [outcome, setOutcome] = useState<{ ok: boolean; text: string } | null>(null);

  const load = useCallback(async () => {
    try {
      const [standards, templates] = await Promise.all([getOrganizationStandards(organizationId), listOrganizationTemplates(organizationId)]);
      setLoaded({ status: "ready", standards, templates });
      setForm(standardsForm(standards.defaults));
      setDefaultTemplateId(standards.defaultTemplateId);
    } catch (cause) {
      setLoaded({ status: "failed", message: errorMessage(cause) });
    }
  }, [organizationId]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- load sets state only once the answers are in
    void load();
  }, [load]);

  const save = async () => {
    if (loaded.status !== "ready") return;
    setSaving(true);
    setOutcome(null);
    try {
      const standards = await saveOrganizationStandards(organizationId, {
        defaults: defaultsFromForm(form, loaded.standards.defaults),
        defaultTemplateId,
      });
      setLoaded({ ...loaded, standards });
      setForm(standardsForm(standards.defaults));
      setDefaultTemplateId(standards.defaultTemplateId);
      setOutcome({ ok: true, text: translate("Standard salvati: valgono per i progetti creati da ora in poi.") });
    } catch {
      setOutcome({ ok: false, text: translate("Salvataggio non riuscito.") });
    } finally {
      setSaving(false);
    }
  };

  const removeTemplate = async (template: OrganizationTemplateSummary) => {
    const question = translate("Eliminare il modello \"{0}\" dell’organizzazione? I progetti già creati da esso non cambiano.", [template.name]);
    if ((await confirm(question)) !== true) return;
    setOutcome(null);
    try {
      await deleteOrganizationTemplate(template.id);
      await load();
    } catch {
      setOutcome({ ok: false, text: translate("Eliminazione non riuscita.") });
    }
  };

  return (
    <section className="section-card" data-role="organization-standards">
      <h2>{translate("Standard progetto")}</h2>
      {loaded.status === "loading" ? (
        <p>{translate("Caricamento…")}</p>
      ) : loaded.status === "failed" ? (
        <Message text={loaded.message} />
      ) : (
        <StandardsPanel
          organizationName={organizationName}
          canManage={canManage}
          form={form}
          onFormChange={setForm}
          templates={loaded.templates}
          defaultTemplateId={defaultTemplateId}
          onDefaultTemplateChange={setDefaultTemplateId}
          saving={saving}
          outcome={outcome}
          onSave={() => void save()}
          onDeleteTemplate={(template) => void removeTemplate(template)}
        />
      )}
    </section>
  );
}

export interface StandardsPanelProps {
  organizationName: string;
  canManage: boolean;
  form: StandardsForm;
  onFormChange(form: StandardsForm): void;
  templates: readonly OrganizationTemplateSummary[];
  defaultTemplateId: string | null;
  onDefaultTemplateChange(id: string | null): void;
  saving: boolean;
  outcome: { ok: boolean; text: string } | null;
  onSave(): void;
  onDeleteTemplate(template: OrganizationTemplateSummary): void;
}

/** The loaded standards: their fields, the save button for managers, the templates. */
export function StandardsPanel(props: StandardsPanelProps) {
  const { organizationName, canManage, form, onFormChange, templates, defaultTemplateId, saving, outcome } = props;
  const disabled = !canManage || saving;
  const set = (patch: Partial<StandardsForm>) => onFormChange({ ...form, ...patch });
  const text = (key: "drawnBy" | "scale" | "notes", label: string) => (
    <label className="org-field">
      <span>{label}</span>
      <input value={form[key]} disabled={disabled} onChange={(event) => set({ [key]: event.target.value })} />
    </label>
  );

  return (
    <>
      <p className="section-muted">
        {translate(
          "Impostazioni applicate ai nuovi progetti creati con gli standard di {0}. Un valore indicato dal modello o dal progetto ha la precedenza. I progetti esistenti non vengono modificati.",
          [organizationName],
        )}
        {!canManage && <> {translate("Solo proprietari e amministratori possono modificarli.")}</>}
      </p>
      <div className="org-fields">
        <label className="org-field">
          <span>{translate("Numerazione cavi")}</span>
          <select
            data-key="cableNumberingMode"
            value={form.cableNumberingMode}
            disabled={disabled}
            onChange={(event) => set({ cableNumberingMode: event.target.value as StandardsForm["cableNumberingMode"] })}
          >
            <option value="">{translate("Predefinito dell’app")}</option>
            <option value="zone">{translate("Per zona")}</option>
            <option value="triciclo">{translate("Triciclo (a blocchi)")}</option>
          </select>
        </label>
        <label className="org-field">
          <span>{translate("Blocco numerazione (Triciclo)")}</span>
          <input
            data-key="tricicloBlockSize"
            type="number"
            min={1}
            max={10_000}
            step={1}
            value={form.tricicloBlockSize}
            disabled={disabled}
            onChange={(event) => set({ tricicloBlockSize: event.target.value })}
          />
        </label>
        <label className="org-field">
          <span>{translate("Etichetta cavo locale")}</span>
          <select
            data-key="localCableTagEnabled"
            value={form.localCableTagEnabled}
            disabled={disabled}
            onChange={(event) => set({ localCableTagEnabled: event.target.value as StandardsForm["localCableTagEnabled"] })}
          >
            <option value="">{translate("Predefinito dell’app")}</option>
            <option value="yes">{translate("Sì")}</option>
            <option value="no">{translate("No")}</option>
          </select>
        </label>
        {text("drawnBy", translate("Cartiglio: redatto da"))}
        {text("scale", translate("Cartiglio: scala"))}
        {text("notes", translate("Cartiglio: note"))}
        <label className="org-field">
          <span>{translate("Modello predefinito per i nuovi progetti")}</span>
          <select
            data-key="defaultTemplateId"
            value={defaultTemplateId ?? ""}
            disabled={disabled}
            onChange={(event) => props.onDefaultTemplateChange(event.target.value || null)}
          >
            <option value="">{translate("Nessuno")}</option>
            {templates.map((template) => (
              <option key={template.id} value={template.id}>
                {template.name}
              </option>
            ))}
          </select>
        </label>
      </div>
      {canManage && (
        <div className="section-buttons">
          <button type="button" className="primary" data-role="save-standards" disabled={saving} onClick={props.onSave}>
            {saving ? translate("Salvataggio…") : translate("Salva standard")}
          </button>
        </div>
      )}
      <Message text={outcome?.text ?? null} ok={outcome?.ok} />
      <h3>{translate("Modelli dell’organizzazione ({0})", [String(templates.length)])}</h3>
      {templates.length === 0 ? (
        <p className="section-muted">{translate("Nessun modello: da un progetto, “Modello…” → destinazione organizzazione.")}</p>
      ) : (
        <ul className="org-list" data-role="organization-templates">
          {templates.map((template) => (
            <li key={template.id} className="org-row">
              <span>{template.name}</span>
              <span className="section-muted">{translate("{0} KB", [String(templateKilobytes(template.sizeBytes))])}</span>
              {canManage && (
                <button type="button" onClick={() => props.onDeleteTemplate(template)}>
                  {translate("Elimina")}
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
    </>
  );
}
