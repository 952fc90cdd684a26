// One organisation: its profile, cloud projects, standards and members. Owners and admins manage
// it; the others read it; only an owner deletes it.
import { useCallback, useEffect, useState, type FormEvent } from "react";
import { roleLabel } from "../../audit/roles";
import { organizationLogoScope } from "../../cloud/brandLogos";
import type { Client } from "../../cloud/clients";
import { deleteCloudProject, type CloudProjectSummary } from "../../cloud/cloudProjects";
import {
  addOrganizationMemberByEmail,
  deleteOrganization,
  listOrganizationMembers,
  removeOrganizationMember,
  renameOrganization,
  setOrganizationMemberRole,
  updateOrganizationProfile,
  type Organization,
  type OrganizationProfileField,
} from "../../cloud/organizations";
import { markForTranslation, translate } from "../../i18n";
import { errorMessage } from "../../platform/errorMessage";
import { ORGANIZATION_ROLES, managesOrganization, organizationRoleLabel, type ListedMember, type OrganizationRole } from "../../organizations/roles";
import { useConfirm } from "../ConfirmProvider";
import { BrandLogoField } from "./BrandLogoField";
import { Message, shownDay } from "./organizationParts";
import { OrganizationStandardsSection } from "./OrganizationStandardsSection";
import { MoveProjectDialog } from "./MoveProjectDialog";
import type { MoveOrganization, MoveServices } from "./projectMove";
import { OfferImportCard } from "./ExcelImportDialog";
import { isBrovilaneOrganization } from "../../utils/organizationImporters";
import { ProjectSharingDialog, type SharedProject } from "./ProjectSharingDialog";

type TextField = Exclude<OrganizationProfileField, "logoAssetId">;

// The editor's fields in order (after the name), with their labels.
const PROFILE_LABELS: readonly (readonly [TextField, string])[] = [
  ["legalName", markForTranslation("Ragione sociale")],
  ["vatNumber", markForTranslation("Partita IVA")],
  ["taxCode", markForTranslation("Codice fiscale")],
  ["website", markForTranslation("Sito web")],
  ["contactEmail", markForTranslation("Email")],
  ["contactPhone", markForTranslation("Telefono")],
  ["pec", markForTranslation("PEC")],
  ["addressLine1", markForTranslation("Indirizzo")],
  ["addressLine2", markForTranslation("Indirizzo (riga 2)")],
  ["postalCode", markForTranslation("CAP")],
  ["city", markForTranslation("Città")],
  ["provinceOrRegion", markForTranslation("Provincia/Regione")],
  ["country", markForTranslation("Paese")],
];

const profileLabel = (label: string) => {
  // i18n-marked: the labels of PROFILE_LABELS
  return translate(label);
};

export interface OrganizationPageProps {
  organization: Organization;
  /** This organisation's cloud projects. */
  projects: readonly CloudProjectSummary[];
  onBack(): void;
  /** The organisation changed (name, profile, the user's role) or is gone. */
  onOrganizationChanged(): void;
  onProjectsChanged(): void;
  /** Opens the local copy of a cloud project; answers why it could not, or null. */
  onOpenCloudProject(cloudProjectId: string): Promise<string | null>;
  projectTools?: OrganizationProjectTools;
}

/** "Sposta…" (the project's owner) and "Copia libreria" (managers) of the organisation's projects. */
export interface OrganizationProjectTools {
  userId: string;
  organizations: readonly MoveOrganization[];
  moveServices: MoveServices;
  listClients(organizationId: string): Promise<Client[]>;
  /** Copies what the project uses from the user's personal library into the organisation's. */
  copyLibrary(cloudProjectId: string, organizationId: string): Promise<{ ok: boolean; message: string }>;
}

export function OrganizationPage(props: OrganizationPageProps) {
  const { organization, onBack, onOrganizationChanged } = props;
  const confirm = useConfirm();
  const canManage = managesOrganization(organization.myRole);
  const [deleteError, setDeleteError] = useState<string | null>(null);

  const remove = async () => {
    const question = translate("Eliminare l'organizzazione \"{0}\"? L'operazione non è reversibile.", [organization.name]);
    if ((await confirm(question)) !== true) return;
    setDeleteError(null);
    try {
      await deleteOrganization(organization.id);
      onBack();
      onOrganizationChanged();
    } catch {
      setDeleteError(translate("Impossibile eliminare l'organizzazione."));
    }
  };

  return (
    <div className="section-page org-page" data-role="organization-page" data-organization-id={organization.id}>
      <div>
        <button type="button" className="link" onClick={onBack}>
          {translate("← Organizzazioni")}
        </button>
      </div>
      <header className="org-header">
        <h1>{organization.name}</h1>
        <span className="org-role" data-role="my-role">
          {organization.myRole ? organizationRoleLabel(organization.myRole) : ""}
        </span>
      </header>
      <ProfileSection organization={organization} canManage={canManage} onSaved={onOrganizationChanged} />
      <ProjectsSection {...props} />
      {canManage && isBrovilaneOrganization(organization.name) && <OfferImportCard organization={organization} onOpenCloudProject={props.onOpenCloudProject} />}
      <OrganizationStandardsSection organizationId={organization.id} organizationName={organization.name} canManage={canManage} />
      <MembersSection organization={organization} canManage={canManage} onRolesChanged={onOrganizationChanged} />
      {organization.myRole === "owner" && (
        <section className="section-card">
          <div className="section-buttons">
            <button type="button" className="danger" onClick={() => void remove()}>
              {translate("Elimina organizzazione")}
            </button>
          </div>
          <Message text={deleteError} />
        </section>
      )}
    </div>
  );
}

type Draft = { name: string; logoAssetId: string | null } & Record<TextField, string>;

const draftOf = (organization: Organization): Draft => ({
  name: organization.name,
  logoAssetId: organization.logoAssetId,
  ...(Object.fromEntries(PROFILE_LABELS.map(([field]) => [field, organization[field] ?? ""])) as Record<TextField, string>),
});

function ProfileSection({ organization, canManage, onSaved }: { organization: Organization; canManage: boolean; onSaved(): void }) {
  const [draft, setDraft] = useState<Draft | null>(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const filled = PROFILE_LABELS.filter(([field]) => (organization[field] ?? "") !== "");

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (!draft) return;
    setSaving(true);
    setError(null);
    try {
      const name = draft.name.trim();
      if (name !== organization.name) await renameOrganization(organization.id, name);
      const profile: Partial<Record<OrganizationProfileField, string | null>> = { logoAssetId: draft.logoAssetId };
      for (const [field] of PROFILE_LABELS) profile[field] = draft[field].trim() || null;
      await updateOrganizationProfile(organization.id, profile);
      setDraft(null);
      onSaved();
    } catch (cause) {
      setError(errorMessage(cause, translate("Salvataggio profilo non riuscito.")));
    } finally {
      setSaving(false);
    }
  };

  if (draft) {
    return (
      <section className="section-card" data-role="organization-profile">
        <h2>{translate("Profilo")}</h2>
        <form className="org-fields" onSubmit={(event) => void save(event)}>
          <BrandLogoField
            title={translate("Logo")}
            scopeKey={organizationLogoScope(organization.id)}
            assetId={draft.logoAssetId}
            onChange={(logoAssetId) => setDraft({ ...draft, logoAssetId })}
          />
          <label className="org-field">
            <span>{translate("Nome organizzazione")}</span>
            <input value={draft.name} onChange={(event) => setDraft({ ...draft, name: event.target.value })} />
          </label>
          {PROFILE_LABELS.map(([field, label]) => (
            <label key={field} className="org-field">
              <span>{profileLabel(label)}</span>
              <input value={draft[field]} onChange={(event) => setDraft({ ...draft, [field]: event.target.value })} />
            </label>
          ))}
          <div className="section-buttons">
            <button type="submit" className="primary" disabled={saving || draft.name.trim() === ""}>
              {saving ? translate("Salvataggio…") : translate("Salva")}
            </button>
            <button type="button" disabled={saving} onClick={() => setDraft(null)}>
              {translate("Annulla")}
            </button>
          </div>
          <Message text={error} />
        </form>
      </section>
    );
  }

  return (
    <section className="section-card" data-role="organization-profile">
      <h2>{translate("Profilo")}</h2>
      <BrandLogoField title={translate("Logo")} scopeKey={organizationLogoScope(organization.id)} assetId={organization.logoAssetId} onChange={() => {}} readOnly />
      {filled.length === 0 ? (
        <p className="section-muted">
          {canManage ? translate("Nessun dato profilo ancora — clicca \"Modifica\" per aggiungerne.") : translate("Nessun dato profilo ancora.")}
        </p>
      ) : (
        <dl className="org-facts">
          {filled.map(([field, label]) => (
            <div key={field}>
              <dt>{profileLabel(label)}</dt>
              <dd>{organization[field]}</dd>
            </div>
          ))}
        </dl>
      )}
      {canManage && (
        <div className="section-buttons">
          <button type="button" onClick={() => setDraft(draftOf(organization))}>
            {translate("Modifica")}
          </button>
        </div>
      )}
    </section>
  );
}

function ProjectsSection({ projects, onProjectsChanged, onOpenCloudProject, organization, projectTools }: OrganizationPageProps) {
  const confirm = useConfirm();
  const [sharing, setSharing] = useState<SharedProject | null>(null);
  const [moving, setMoving] = useState<CloudProjectSummary | null>(null);
  const [copying, setCopying] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [rowErrors, setRowErrors] = useState<Record<string, string>>({});
  const setRowError = (id: string, text: string | null) =>
    setRowErrors((was) => {
      const next = { ...was };
      if (text === null) delete next[id];
      else next[id] = text;
      return next;
    });

  const open = async (project: CloudProjectSummary) => {
    setRowError(project.id, await onOpenCloudProject(project.id));
  };

  const remove = async (project: CloudProjectSummary) => {
    if ((await confirm(translate("Eliminare \"{0}\" dal cloud? L'operazione non è reversibile.", [project.name]))) !== true) return;
    setRowError(project.id, null);
    try {
      await deleteCloudProject(project.id);
      onProjectsChanged();
    } catch {
      setRowError(project.id, translate("Eliminazione non riuscita."));
    }
  };

  const copyLibrary = async (project: CloudProjectSummary) => {
    if (!projectTools) return;
    setCopying(project.id);
    setRowError(project.id, null);
    setNotice(null);
    try {
      const result = await projectTools.copyLibrary(project.id, organization.id);
      if (result.ok) setNotice(result.message);
      else setRowError(project.id, result.message);
    } catch {
      setRowError(project.id, translate("Copia della libreria non riuscita."));
    } finally {
      setCopying(null);
    }
  };

  return (
    <section className="section-card" data-role="organization-projects">
      <h2>{translate("Progetti")}</h2>
      {notice && (
        <p className="form-notice" role="status" data-role="organization-projects-notice">
          {notice}
        </p>
      )}
      {projects.length === 0 ? (
        <p className="section-muted">
          {translate(
            "Nessun progetto qui ancora. Crea un progetto dalla schermata principale, poi scegli questa organizzazione al primo \"Salva nel cloud\".",
          )}
        </p>
      ) : (
        <ul className="org-list">
          {projects.map((project) => (
            <li key={project.id} className="org-row" data-cloud-project-id={project.id}>
              <button type="button" className="link" onClick={() => void open(project)}>
                {project.name}
              </button>
              <span className="section-muted">{translate("Modificato {0} · {1}", [shownDay(project.updatedAt), roleLabel(project.accessRole)])}</span>
              {project.canManage && (
                <button type="button" onClick={() => setSharing({ id: project.id, ownerId: project.ownerId, organizationId: organization.id })}>
                  {translate("Condivisione")}
                </button>
              )}
              {projectTools && project.ownerId === projectTools.userId && (
                <button type="button" data-role="move-project" title={translate("Sposta il progetto tra progetti personali e organizzazioni")} onClick={() => setMoving(project)}>
                  {translate("Sposta…")}
                </button>
              )}
              {projectTools && managesOrganization(organization.myRole) && (
                <button type="button" data-role="copy-library" disabled={copying !== null} onClick={() => void copyLibrary(project)}>
                  {translate("Copia libreria")}
                </button>
              )}
              {project.canDelete && (
                <button type="button" onClick={() => void remove(project)}>
                  {translate("Elimina cloud")}
                </button>
              )}
              <Message text={rowErrors[project.id] ?? null} />
            </li>
          ))}
        </ul>
      )}
      {sharing && <ProjectSharingDialog project={sharing} onClose={() => setSharing(null)} />}
      {moving && projectTools && (
        <MoveProjectDialog
          project={{
            id: moving.id,
            name: moving.name,
            ownerId: moving.ownerId,
            organizationId: moving.organizationId,
            organizationName: moving.organizationName,
            clientName: moving.clientName,
          }}
          organizations={projectTools.organizations}
          services={projectTools.moveServices}
          listClients={projectTools.listClients}
          onClose={() => setMoving(null)}
          onDone={(result) => {
            const project = moving;
            setMoving(null);
            if (result.ok) setNotice(result.message);
            else setRowError(project.id, result.message);
            onProjectsChanged();
          }}
        />
      )}
    </section>
  );
}

function MembersSection({ organization, canManage, onRolesChanged }: { organization: Organization; canManage: boolean; onRolesChanged(): void }) {
  const confirm = useConfirm();
  const [members, setMembers] = useState<ListedMember[] | null>(null);
  const [email, setEmail] = useState("");
  const [role, setRole] = useState<OrganizationRole>("member");
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);

  const load = useCallback(async () => {
    try {
      setMembers(await listOrganizationMembers(organization.id));
    } catch {
      setMembers([]);
      setMessage(translate("Impossibile caricare i membri."));
    }
  }, [organization.id]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- load sets state only once the list is in
    void load();
  }, [load]);

  const run = async (work: () => Promise<unknown>, failure: string) => {
    setBusy(true);
    setMessage(null);
    try {
      await work();
      onRolesChanged();
    } catch {
      setMessage(failure);
    } finally {
      await load();
      setBusy(false);
    }
  };

  const add = (event: FormEvent) => {
    event.preventDefault();
    void run(async () => {
      await addOrganizationMemberByEmail(organization.id, email, role);
      setEmail("");
    }, translate("Aggiunta non riuscita."));
  };

  const remove = async (member: ListedMember) => {
    const question = translate("Rimuovere questo membro dall'organizzazione? Perderà accesso ai progetti condivisi tramite questa organizzazione.");
    if ((await confirm(question)) !== true) return;
    await run(() => removeOrganizationMember(organization.id, member.userId), translate("Rimozione non riuscita."));
  };

  return (
    <section className="section-card" data-role="organization-members">
      <h2>{translate("Membri")}</h2>
      {members === null ? (
        <p>{translate("Caricamento…")}</p>
      ) : (
        <ul className="org-list">
          {members.map((member) => (
            <li key={member.userId} className="org-row" data-user-id={member.userId}>
              <span>{member.email}</span>
              {canManage ? (
                <>
                  <select
                    aria-label={translate("Ruolo di {0}", [member.email])}
                    value={member.role}
                    disabled={busy}
                    onChange={(event) =>
                      void run(
                        () => setOrganizationMemberRole(organization.id, member.userId, event.target.value as OrganizationRole),
                        translate("Modifica ruolo non riuscita — deve sempre restare almeno un owner."),
                      )
                    }
                  >
                    {ORGANIZATION_ROLES.map((option) => (
                      <option key={option} value={option}>
                        {organizationRoleLabel(option)}
                      </option>
                    ))}
                  </select>
                  <button type="button" disabled={busy} onClick={() => void remove(member)}>
                    {translate("Rimuovi")}
                  </button>
                </>
              ) : (
                <span className="section-muted">{organizationRoleLabel(member.role)}</span>
              )}
            </li>
          ))}
        </ul>
      )}
      {canManage && (
        <form className="section-row" data-role="add-organization-member" onSubmit={add}>
          <input
            type="email"
            aria-label={translate("Email del nuovo membro")}
            placeholder={translate("nome@esempio.it")}
            value={email}
            disabled={busy}
            onChange={(event) => setEmail(event.target.value)}
          />
          <select aria-label={translate("Ruolo del nuovo membro")} value={role} disabled={busy} onChange={(event) => setRole(event.target.value as OrganizationRole)}>
            <option value="member">{organizationRoleLabel("member")}</option>
            <option value="admin">{organizationRoleLabel("admin")}</option>
          </select>
          <button type="submit" className="primary" disabled={busy || email.trim() === ""}>
            {translate("Aggiungi")}
          </button>
        </form>
      )}
      <Message text={message} />
    </section>
  );
}
