// The overview's "Accesso" card: who works on the project and with which role. Managers of an
// organisation project open the sharing dialog from here; what it changed goes into the project's
// audit log when it closes.
import { useCallback, useEffect, useState } from "react";
import { hasPermission, roleLabel } from "../../audit/roles";
import { listProjectMembers } from "../../cloud/organizations";
import { translate } from "../../i18n";
import { accessChangeDrafts } from "../../organizations/access";
import { projectMemberRoleLabel, type ListedMember } from "../../organizations/roles";
import { errorMessage } from "../../platform/errorMessage";
import { useProject } from "../../provider/ProjectProvider";
import { getLocalDataOwner } from "../../storage/localDataOwner";
import { ProjectSharingDialog } from "../Dashboard/ProjectSharingDialog";
import type { CloudLink } from "./useCloudLink";

export function CollaboratorsPanel({ link }: { link: CloudLink | null }) {
  const project = useProject();
  const me = getLocalDataOwner();
  return (
    <section className="section-card" data-role="collaborators">
      <h2>{translate("Accesso")}</h2>
      {link ? (
        <CloudCollaborators link={link} accessRole={project.accessRole} me={me} record={project.recordProjectAuditEvent} />
      ) : (
        <>
          <p>{translate("Progetto {0}: un solo utente — tu ({1}).", [translate("Solo locale"), roleLabel(project.accessRole)])}</p>
          <p className="section-muted">
            {translate("La condivisione con ruoli (Editor, Visualizzatore, Tecnico) è disponibile per i progetti di un’organizzazione salvati nel cloud.")}
          </p>
        </>
      )}
    </section>
  );
}

interface CloudCollaboratorsProps {
  link: CloudLink;
  accessRole: string;
  me: string | null;
  record: ReturnType<typeof useProject>["recordProjectAuditEvent"];
}

function CloudCollaborators({ link, accessRole, me, record }: CloudCollaboratorsProps) {
  const [members, setMembers] = useState<ListedMember[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [sharingSince, setSharingSince] = useState<ListedMember[] | null>(null);

  const load = useCallback(async () => {
    const listed = await listProjectMembers(link.cloudProjectId);
    setMembers(listed);
    setError(null);
    return listed;
  }, [link.cloudProjectId]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- load sets state only once the list is in
    load().catch((cause: unknown) => setError(errorMessage(cause, translate("Membri non disponibili (offline?)."))));
  }, [load]);

  const openSharing = async () => {
    try {
      setSharingSince(await load());
    } catch (cause) {
      setError(errorMessage(cause, translate("Membri non disponibili (offline?).")));
    }
  };

  const closeSharing = async () => {
    const before = sharingSince ?? [];
    setSharingSince(null);
    try {
      const after = await load();
      for (const draft of accessChangeDrafts(before, after)) record(draft);
    } catch (cause) {
      setError(errorMessage(cause, translate("Membri non disponibili (offline?).")));
    }
  };

  return (
    <>
      <p>
        {translate("Il tuo ruolo:")} <strong>{roleLabel(accessRole)}</strong>
      </p>
      {error ? (
        <p className="form-error" role="alert">
          {error}
        </p>
      ) : (
        <ul className="org-list" data-role="collaborator-list">
          <li className="org-row" data-role="project-owner">
            {link.ownerId !== null && link.ownerId === me ? translate("Tu") : translate("Proprietario del progetto")}
            {" · "}
            {roleLabel("owner")}
          </li>
          {members?.map((member) => (
            <li key={member.userId} className="org-row" data-user-id={member.userId}>
              {member.email}
              {member.userId === me ? translate(" (tu)") : ""}
              {" · "}
              {projectMemberRoleLabel(member.role)}
            </li>
          ))}
          {members?.length === 0 && (
            <li className="section-muted">{translate("Nessun membro aggiunto oltre al proprietario e agli amministratori dell’organizzazione.")}</li>
          )}
        </ul>
      )}
      {hasPermission(accessRole, "members.manage") && link.organizationId !== null && (
        <div className="section-buttons">
          <button type="button" onClick={() => void openSharing()}>
            {translate("Gestisci accesso…")}
          </button>
        </div>
      )}
      {sharingSince !== null && link.organizationId !== null && (
        <ProjectSharingDialog
          project={{ id: link.cloudProjectId, ownerId: link.ownerId, organizationId: link.organizationId }}
          onClose={() => void closeSharing()}
        />
      )}
    </>
  );
}
