// What the project overview shows of sharing until the full overview exists: the access card and,
// for an organisation's cloud project, the client card.
import { translate } from "../../i18n";
import { ClientCard } from "./ClientCard";
import { CollaboratorsPanel } from "./CollaboratorsPanel";
import { useCloudLink } from "./useCloudLink";
import "../Dashboard/sections.css";
import "../Dashboard/organizations.css";

export function OverviewCards({ projectId }: { projectId: string }) {
  const link = useCloudLink(projectId);
  if (link === undefined) return <p className="section-muted">{translate("Caricamento…")}</p>;
  return (
    <div className="overview-cards" data-role="overview-cards">
      <CollaboratorsPanel link={link} />
      {link?.organizationId && <ClientCard projectId={projectId} link={{ ...link, organizationId: link.organizationId }} />}
    </div>
  );
}
