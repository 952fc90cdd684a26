// "Vai a" and one button per view that can show the object, the current one left out; nothing for
// an object that no longer exists.
import { translate } from "../../i18n";
import { goToActions, goToViewLabel, type GoToTarget } from "../../goTo/targets";
import type { ViewId } from "../../goTo/views";
import { useWorkspaceNavigation } from "./navigationContext";
import { useGoToLookup } from "./useGoToLookup";
import "./goTo.css";

export interface GoToRowProps {
  target: GoToTarget;
  /** The view the row is shown in; the workspace's current view when left out. */
  currentView?: ViewId | null;
}

export function GoToRow({ target, currentView }: GoToRowProps) {
  const navigation = useWorkspaceNavigation();
  const views = goToActions(target, currentView === undefined ? navigation.view : currentView, useGoToLookup());
  if (views.length === 0) return null;
  return (
    <div className="goto-row" data-role="goto-row" data-target-type={target.type}>
      <span className="goto-row-label">{translate("Vai a")}</span>
      {views.map((view) => (
        <button key={view} type="button" className="goto-row-button" data-goto-view={view} onClick={() => navigation.reveal(target, view)}>
          {goToViewLabel(view)}
        </button>
      ))}
    </div>
  );
}
