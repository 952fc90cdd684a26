// The project's lifecycle stage as a badge: the toolbar and the field view show the same one.
import { lifecycleStageLabel } from "../../audit/lifecycle";
import "./governanceUi.css";

export function LifecycleBadge({ state }: { state: string }) {
  return (
    <span className="lifecycle-badge" data-role="lifecycle-badge" data-stage={state}>
      {lifecycleStageLabel(state)}
    </span>
  );
}
