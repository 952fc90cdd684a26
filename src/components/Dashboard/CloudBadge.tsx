import { translate } from "../../i18n";
import { CLOUD_STATUS_LABELS, type CloudStatus } from "./dashboardRules";

/** The cloud status of a local project; nothing while it is not known. */
export function CloudBadge({ status }: { status: CloudStatus | null }) {
  if (status === null) return null;
  return (
    <span className="cloud-badge" data-role="cloud-badge" data-status={status}>
      {
        // i18n-marked: the labels of CLOUD_STATUS_LABELS
        translate(CLOUD_STATUS_LABELS[status])
      }
    </span>
  );
}
