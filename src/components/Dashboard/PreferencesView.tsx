// The preferences of this device. For now it holds the agent access card and below it the agents'
// proposals, shown in the desktop build and loaded on demand with no placeholder.
import { lazy, Suspense } from "react";
import { translate } from "../../i18n";
import { isDesktop } from "../../platform/runtimeInfo";

const AgentAccessSection = lazy(() => import("./AgentAccessSection"));
const AgentProposals = lazy(() => import("./AgentProposals"));

export function PreferencesView() {
  return (
    <div className="preferences" data-role="preferences">
      <h1>{translate("Preferenze")}</h1>
      {isDesktop() && (
        <Suspense fallback={null}>
          <AgentAccessSection />
          <AgentProposals />
        </Suspense>
      )}
    </div>
  );
}
