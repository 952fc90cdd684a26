// Sharing a cloud project of an organisation with some of its members, each as editor, viewer or
// technician. The organisation's owners and admins reach it without a share of their own.
import { useCallback, useEffect, useState } from "react";
import {
  addProjectMember,
  listOrganizationMembers,
  listProjectMembers,
  removeProjectMember,
  setProjectMemberRole,
} from "../../cloud/organizations";
import { translate } from "../../i18n";
import { sharingCandidates } from "../../organizations/access";
import { PROJECT_MEMBER_ROLES, projectMemberRoleLabel, type ListedMember } from "../../organizations/roles";
import { errorMessage } from "../../platform/errorMessage";
import { Message, Modal } from "./organizationParts";

export interface SharedProject {
  /** The cloud project's id. */
  id: string;
  ownerId: string | null;
  organizationId: string;
}

export interface ProjectSharingDialogProps {
  project: SharedProject;
  onClose(): void;
}

type Members = { status: "loading" } | { status: "failed"; message: string } | { status: "ready"; shared: ListedMember[]; organization: ListedMember[] };

function RoleSelect({ value, onChange, disabled, label }: { value: string; onChange(role: string): void; disabled?: boolean; label: string }) {
  return (
    <select aria-label={label} value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
      {PROJECT_MEMBER_ROLES.map((role) => (
        <option key={role} value={role}>
          {projectMemberRoleLabel(role)}
        </option>
      ))}
    </select>
  );
}

export function ProjectSharingDialog({ project, onClose }: ProjectSharingDialogProps) {
  const [members, setMembers] = useState<Members>({ status: "loading" });
  const [candidate, setCandidate] = useState("");
  const [role, setRole] = useState<string>("viewer");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const load = useCallback(async () => {
    try {
      const [shared, organization] = await Promise.all([listProjectMembers(project.id), listOrganizationMembers(project.organizationId)]);
      setMembers({ status: "ready", shared, organization });
    } catch (cause) {
      setMembers({ status: "failed", message: errorMessage(cause, translate("Impossibile caricare la condivisione.")) });
    }
  }, [project.id, project.organizationId]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- load sets state only once the lists are in
    void load();
  }, [load]);

  const run = async (work: () => Promise<void>, failure: string) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (cause) {
      setError(errorMessage(cause, failure));
    } finally {
      await load();
      setBusy(false);
    }
  };

  const add = () =>
    void run(async () => {
      await addProjectMember(project.id, candidate, role);
      setCandidate("");
    }, translate("Condivisione non riuscita."));

  const candidates = members.status === "ready" ? sharingCandidates(members.organization, members.shared, project.ownerId) : [];

  return (
    <Modal title={translate("Condivisione")} role="project-sharing" onClose={onClose}>
      {members.status === "loading" ? (
        <p>{translate("Caricamento…")}</p>
      ) : members.status === "failed" ? (
        <Message text={members.message} />
      ) : (
        <>
          {members.shared.length === 0 ? (
            <p className="section-muted">{translate("Nessuno con cui è condiviso, per ora.")}</p>
          ) : (
            <ul className="org-list" data-role="project-members">
              {members.shared.map((member) => (
                <li key={member.userId} className="org-row" data-user-id={member.userId}>
                  <span>{member.email}</span>
                  <RoleSelect
                    label={translate("Ruolo di {0}", [member.email])}
                    value={member.role}
                    disabled={busy}
                    onChange={(next) =>
                      void run(() => setProjectMemberRole(project.id, member.userId, next), translate("Modifica ruolo non riuscita."))
                    }
                  />
                  <button
                    type="button"
                    disabled={busy}
                    onClick={() => void run(() => removeProjectMember(project.id, member.userId), translate("Rimozione non riuscita."))}
                  >
                    {translate("Rimuovi")}
                  </button>
                </li>
              ))}
            </ul>
          )}
          <h3>{translate("+ Aggiungi membro")}</h3>
          {candidates.length === 0 ? (
            <p className="section-muted">{translate("Tutti i membri dell'organizzazione hanno già accesso.")}</p>
          ) : (
            <div className="section-row" data-role="add-project-member">
              <select aria-label={translate("Membro da aggiungere")} value={candidate} disabled={busy} onChange={(event) => setCandidate(event.target.value)}>
                <option value="">{translate("Seleziona membro dell'organizzazione…")}</option>
                {candidates.map((member) => (
                  <option key={member.userId} value={member.userId}>
                    {member.email}
                  </option>
                ))}
              </select>
              <RoleSelect label={translate("Ruolo")} value={role} disabled={busy} onChange={setRole} />
              <button type="button" className="primary" disabled={busy || candidate === ""} onClick={add}>
                {translate("Aggiungi")}
              </button>
            </div>
          )}
        </>
      )}
      <Message text={error} />
    </Modal>
  );
}
