// "Vai →": the first view that can show the object (nothing when none can). The page gives one
// availability lookup to all its rows, so hundreds of rows share its indexes.
import { createContext, useContext } from "react";
import { translate } from "../../i18n";
import { goToActions, type GoToLookup, type GoToTarget } from "../../goTo/targets";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";

export const OverviewLookupContext = createContext<GoToLookup | null>(null);

export function GoToFirst({ target }: { target: GoToTarget }) {
  const navigation = useWorkspaceNavigation();
  const lookup = useContext(OverviewLookupContext);
  const view = lookup ? goToActions(target, null, lookup)[0] : undefined;
  if (!view) return null;
  return (
    <button type="button" className="overview-goto" data-role="health-goto" data-goto-view={view} onClick={() => navigation.reveal(target, view)}>
      {translate("Vai →")}
    </button>
  );
}
