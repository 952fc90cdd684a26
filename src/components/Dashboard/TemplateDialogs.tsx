// The two template dialogs of the projects page: saving a project as a template (on this device or
// in an organisation) and starting a new project from a template, from nothing, or with an
// organisation's standards.
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { currentActor } from "../../audit/actor";
import {
  createOrganizationTemplate,
  getOrganizationStandards,
  listOrganizationTemplates,
  loadOrganizationTemplate,
  type OrganizationTemplateSummary,
} from "../../cloud/organizationStandards";
import { listMyOrganizations, type Organization } from "../../cloud/organizations";
import { translate } from "../../i18n";
import type { ProjectBundle } from "../../model/bundle";
import type { AnyRecord } from "../../model/records";
import type { OrganizationDefaults } from "../../organizations/defaults";
import { errorMessage } from "../../platform/errorMessage";
import { createProject, loadProjectBundle } from "../../storage/projectStore";
import { deleteLocalTemplate, listLocalTemplates, loadLocalTemplate, saveLocalTemplate, subscribeLocalTemplates, type LocalTemplateSummary } from "../../storage/templateStore";
import {
  allSections,
  buildProjectTemplate,
  emptyTemplate,
  instantiateTemplate,
  NEVER_INCLUDED,
  TEMPLATE_SECTION_LABELS,
  TEMPLATE_SECTIONS,
  templateSectionSummary,
  type ProjectTemplate,
  type TemplateInclude,
} from "../../utils/projectTemplate";
import { Message, Modal } from "./organizationParts";
import "./templateDialogs.css";

/** An organisation of the user as these dialogs need it. */
export type TemplateOrganization = Pick<Organization, "id" | "name" | "myRole">;

/** The user's organisations: given by the page, or read here when it has none to give (a failure is no organisations). */
function useOrganizations(given: readonly TemplateOrganization[] | undefined): readonly TemplateOrganization[] {
  const [loaded, setLoaded] = useState<readonly TemplateOrganization[]>([]);
  useEffect(() => {
    if (given) return;
    let live = true;
    listMyOrganizations().then(
      (list) => live && setLoaded(list),
      () => live && setLoaded([]),
    );
    return () => {
      live = false;
    };
  }, [given]);
  return given ?? loaded;
}

const canManage = (organization: TemplateOrganization) => organization.myRole === "owner" || organization.myRole === "admin";

export interface SaveTemplateDialogProps {
  project: { id: string; name: string };
  /** The user's organisations with their role; read by the dialog when not given. */
  organizations?: readonly TemplateOrganization[];
  onClose(): void;
}

/** "Salva come modello di progetto", for a local project of the projects page. */
export function SaveTemplateDialog({ project, organizations: given, onClose }: SaveTemplateDialogProps) {
  const organizations = useOrganizations(given);
  const [document, setDocument] = useState<ProjectBundle | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [name, setName] = useState(() => translate("Modello da {0}", [project.name]));
  const [description, setDescription] = useState("");
  const [include, setInclude] = useState<TemplateInclude>(allSections);
  // "" is this device; otherwise an organisation id.
  const [destination, setDestination] = useState("");
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [saved, setSaved] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    loadProjectBundle(project.id).then(
      (loaded) => {
        if (!live) return;
        if (loaded) setDocument(loaded);
        else setLoadError(translate("Progetto non leggibile."));
      },
      () => live && setLoadError(translate("Progetto non leggibile.")),
    );
    return () => {
      live = false;
    };
  }, [project.id]);

  const managed = organizations.filter(canManage);
  const nothingTicked = TEMPLATE_SECTIONS.every((section) => !include[section]);
  const disabled = saving || document === null || name.trim() === "" || nothingTicked;

  const save = async () => {
    if (disabled) return;
    setSaving(true);
    setError(null);
    try {
      const template = buildProjectTemplate(document, `tpl-${crypto.randomUUID()}`, name, description, include, project.name);
      const organization = managed.find((entry) => entry.id === destination);
      if (organization) {
        await createOrganizationTemplate(organization.id, { ...template });
        setSaved(translate("Modello salvato nell’organizzazione {0}.", [organization.name]));
      } else {
        await saveLocalTemplate(template);
        setSaved(translate("Modello salvato su questo dispositivo."));
      }
    } catch (cause) {
      setError(errorMessage(cause, translate("Salvataggio del modello non riuscito.")));
    } finally {
      setSaving(false);
    }
  };

  return (
    <Modal title={translate("Salva come modello di progetto")} role="save-template" onClose={onClose}>
      {saved !== null ? (
        <div className="template-dialog">
          <Message text={saved} ok />
          <p>{translate("Il modello è una copia: modifiche future a “{0}” non lo cambiano, e i progetti creati dal modello sono indipendenti.", [project.name])}</p>
          <div className="section-buttons">
            <button type="button" className="primary" onClick={onClose}>
              {translate("Chiudi")}
            </button>
          </div>
        </div>
      ) : (
        <form
          className="template-dialog"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <Message text={loadError} />
          <label className="org-field">
            <span>{translate("Nome del modello")}</span>
            <input value={name} data-role="template-name" onChange={(event) => setName(event.target.value)} />
          </label>
          <label className="org-field">
            <span>{translate("Descrizione (facoltativa)")}</span>
            <textarea rows={2} value={description} onChange={(event) => setDescription(event.target.value)} />
          </label>
          <fieldset className="template-sections">
            <legend>{translate("Incluso nel modello")}</legend>
            {TEMPLATE_SECTIONS.map((section) => (
              <label key={section} className="template-section" data-section={section}>
                <input
                  type="checkbox"
                  checked={include[section]}
                  onChange={(event) => setInclude((was) => ({ ...was, [section]: event.target.checked }))}
                />
                <span>
                  {/* i18n-marked: TEMPLATE_SECTION_LABELS */}
                  <strong>{translate(TEMPLATE_SECTION_LABELS[section])}</strong>
                  {document && <small className="template-count">{templateSectionSummary(document as unknown as AnyRecord, section)}</small>}
                </span>
              </label>
            ))}
          </fieldset>
          <div className="template-never">
            <strong>{translate("Mai incluso")}</strong>
            <ul>
              {NEVER_INCLUDED.map((text) => (
                // i18n-marked: NEVER_INCLUDED
                <li key={text}>{translate(text)}</li>
              ))}
            </ul>
          </div>
          <fieldset className="template-destinations">
            <legend>{translate("Dove salvarlo")}</legend>
            <label>
              <input type="radio" name="template-destination" checked={destination === ""} onChange={() => setDestination("")} />
              {translate("Su questo dispositivo (personale, disponibile offline)")}
            </label>
            {managed.map((organization) => (
              <label key={organization.id}>
                <input type="radio" name="template-destination" checked={destination === organization.id} onChange={() => setDestination(organization.id)} />
                {translate("Organizzazione: {0} (visibile ai membri)", [organization.name])}
              </label>
            ))}
            {managed.length < organizations.length && <p className="template-note">{translate("Solo proprietari e amministratori possono salvare modelli di un’organizzazione.")}</p>}
          </fieldset>
          <Message text={error} />
          <div className="section-buttons">
            <button type="submit" className="primary" data-role="save-template-submit" disabled={disabled}>
              {translate("Salva modello")}
            </button>
            <button type="button" onClick={onClose}>
              {translate("Annulla")}
            </button>
          </div>
        </form>
      )}
    </Modal>
  );
}

type Choice = { kind: "empty" } | { kind: "organization"; id: string; name: string } | { kind: "local"; id: string; name: string };

interface OrganizationChoices {
  organizationId: string;
  loading: boolean;
  templates: OrganizationTemplateSummary[];
  defaults: OrganizationDefaults | null;
  defaultTemplateId: string | null;
  error: string | null;
}

const sameChoice = (a: Choice, b: Choice) => a.kind === b.kind && (a.kind === "empty" || (b.kind !== "empty" && a.id === b.id));

export interface NewFromTemplateDialogProps {
  /** The user's organisations; read by the dialog when not given. */
  organizations?: readonly TemplateOrganization[];
  /** The new local project exists; the page opens it. */
  onCreated(projectId: string): void;
  onClose(): void;
}

/** "Nuovo progetto": from a template of this device or an organisation, or empty, with optional standards. */
export function NewFromTemplateDialog({ organizations: given, onCreated, onClose }: NewFromTemplateDialogProps) {
  const organizations = useOrganizations(given);
  const [local, setLocal] = useState<LocalTemplateSummary[]>([]);
  const [standards, setStandards] = useState<OrganizationChoices | null>(null);
  const [choice, setChoice] = useState<Choice>({ kind: "empty" });
  const [name, setName] = useState("");
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const refreshLocal = useCallback(() => {
    listLocalTemplates().then(setLocal, (cause: unknown) => setError(errorMessage(cause)));
  }, []);

  useEffect(() => {
    refreshLocal();
    return subscribeLocalTemplates(refreshLocal);
  }, [refreshLocal]);

  const chooseStandards = (organizationId: string) => {
    setChoice((was) => (was.kind === "organization" ? { kind: "empty" } : was));
    if (organizationId === "") {
      setStandards(null);
      return;
    }
    setStandards({ organizationId, loading: true, templates: [], defaults: null, defaultTemplateId: null, error: null });
    Promise.all([listOrganizationTemplates(organizationId), getOrganizationStandards(organizationId)]).then(
      ([templates, read]) => {
        setStandards((was) =>
          was?.organizationId === organizationId ? { ...was, loading: false, templates, defaults: read.defaults, defaultTemplateId: read.defaultTemplateId } : was,
        );
        const preset = templates.find((template) => template.id === read.defaultTemplateId);
        if (preset) setChoice({ kind: "organization", id: preset.id, name: preset.name });
      },
      (cause: unknown) =>
        setStandards((was) =>
          was?.organizationId === organizationId
            ? { ...was, loading: false, error: translate("{0} Puoi comunque usare i modelli di questo dispositivo.", [errorMessage(cause)]) }
            : was,
        ),
    );
  };

  const loadChosen = async (): Promise<ProjectTemplate> => {
    if (choice.kind === "local") return loadLocalTemplate(choice.id);
    if (choice.kind === "organization") return loadOrganizationTemplate(choice.id);
    return emptyTemplate();
  };

  const create = async () => {
    setCreating(true);
    setError(null);
    try {
      const template = await loadChosen();
      const projectName =
        name.trim() || (choice.kind === "empty" ? translate("Progetto senza nome") : translate("Nuovo da {0}", [template.name]));
      const document = instantiateTemplate(template, projectName, new Date(), currentActor(), standards?.defaults ?? null, { empty: choice.kind === "empty" });
      const id = await createProject(projectName, document);
      onCreated(id);
    } catch (cause) {
      setError(errorMessage(cause, translate("Creazione non riuscita.")));
      setCreating(false);
    }
  };

  const removeLocal = async (template: LocalTemplateSummary) => {
    try {
      await deleteLocalTemplate(template.id);
      setChoice((was) => (was.kind === "local" && was.id === template.id ? { kind: "empty" } : was));
    } catch (cause) {
      setError(errorMessage(cause));
    }
  };

  const hasDefaults = standards?.defaults ? Object.keys(standards.defaults).length > 0 : false;
  const option = (key: string, value: Choice, title: string, subtitle: string, extra?: ReactNode) => (
    <li key={key} className="template-choice">
      <label>
        <input type="radio" name="template-choice" checked={sameChoice(choice, value)} onChange={() => setChoice(value)} />
        <span>
          <strong>{title}</strong>
          <small>{subtitle}</small>
        </span>
      </label>
      {extra}
    </li>
  );

  return (
    <Modal title={translate("Nuovo progetto")} role="new-from-template" onClose={onClose}>
      <form
        className="template-dialog"
        onSubmit={(event) => {
          event.preventDefault();
          void create();
        }}
      >
        {organizations.length > 0 && (
          <label className="org-field">
            <span>{translate("Standard da applicare")}</span>
            <select data-role="template-standards" value={standards?.organizationId ?? ""} onChange={(event) => chooseStandards(event.target.value)}>
              <option value="">{translate("Nessuno (impostazioni predefinite dell’app)")}</option>
              {organizations.map((organization) => (
                <option key={organization.id} value={organization.id}>
                  {translate("Organizzazione: {0}", [organization.name])}
                </option>
              ))}
            </select>
          </label>
        )}
        <Message text={standards?.error ?? null} />
        {hasDefaults && <p className="template-note">{translate("Le impostazioni predefinite dell’organizzazione valgono dove il modello non ne indica di proprie.")}</p>}
        <ul className="template-choices" data-role="template-choices">
          {option(
            "empty",
            { kind: "empty" },
            translate("Progetto vuoto"),
            standards ? translate("Con gli standard dell’organizzazione scelta") : translate("Impostazioni predefinite"),
          )}
          {standards?.loading && <li className="template-note">{translate("Caricamento modelli dell’organizzazione…")}</li>}
          {standards?.templates.map((template) =>
            option(
              `org-${template.id}`,
              { kind: "organization", id: template.id, name: template.name },
              template.name,
              translate("Organizzazione{0}{1}", [
                template.id === standards.defaultTemplateId ? ` ${translate("· predefinito")}` : "",
                template.description ? ` · ${template.description}` : "",
              ]),
            ),
          )}
          {local.map((template) =>
            option(
              `local-${template.id}`,
              { kind: "local", id: template.id, name: template.name },
              template.name,
              translate("Su questo dispositivo{0}", [template.description ? ` · ${template.description}` : ""]),
              <button type="button" className="link" onClick={() => void removeLocal(template)}>
                {translate("Elimina")}
              </button>,
            ),
          )}
        </ul>
        <label className="org-field">
          <span>{translate("Nome del nuovo progetto")}</span>
          <input value={name} data-role="new-project-name" placeholder={translate("Nome progetto…")} onChange={(event) => setName(event.target.value)} />
        </label>
        <p className="template-note">
          {translate("Il nuovo progetto è indipendente: nessun collegamento al modello, cronologia vuota, fase Bozza. Per salvarlo nel cloud usa “Salva nel cloud”.")}
        </p>
        <Message text={error} />
        <div className="section-buttons">
          <button type="submit" className="primary" data-role="create-from-template" disabled={creating}>
            {translate("Crea progetto")}
          </button>
          <button type="button" onClick={onClose}>
            {translate("Annulla")}
          </button>
        </div>
      </form>
    </Modal>
  );
}
