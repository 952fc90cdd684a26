// The preferences of this device. For now it holds only the agent access card, shown in the desktop
// build and loaded on demand with no placeholder.
import { lazy, Suspense } from "react";
import { translate } from "../../i18n";
import { isDesktop } from "../../platform/runtimeInfo";

const AgentAccessSection = lazy(() => import("./AgentAccessSection"));

export function PreferencesView() {
  return (
    <div className="preferences" data-role="preferences">
      <h1>{translate("Preferenze")}</h1>
      {isDesktop() && (
        <Suspense fallback={null}>
          <AgentAccessSection />
        </Suspense>
      )}
    </div>
  );
}
