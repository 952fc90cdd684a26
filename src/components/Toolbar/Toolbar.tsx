// The toolbar above every project view: the project's stage, the slot the save and sync status
// fills, undo and redo, and the place of the export menu (not on the field view, not on phones).
import type { ReactNode } from "react";
import { lifecycleStageLabel } from "../../audit/lifecycle";
import { translate, translateInContext } from "../../i18n";
import { useProject } from "../../provider/ProjectProvider";
import type { ViewId } from "../../goTo/views";
import { exportMenuShown } from "../ExportMenu/menuModel";
import { PHONE_QUERY, useMediaQuery } from "../useMediaQuery";
import "./toolbar.css";

export interface ToolbarProps {
  /** The current view's id; the export menu is not offered on `field`. */
  view: ViewId;
  /** What the save and sync status shows inside `toolbar-sync-slot`. */
  syncStatus?: ReactNode;
  /** The export menu of the current view. */
  exportMenu?: ReactNode;
  /** Opens the project overview from the stage badge. */
  onOpenOverview?: () => void;
  /** Shown after the stage badge (the view's title while the project navigation is missing). */
  children?: ReactNode;
}

export function Toolbar({ view, syncStatus, exportMenu, onOpenOverview, children }: ToolbarProps) {
  const project = useProject();
  const phone = useMediaQuery(PHONE_QUERY);
  const stage = project.lifecycle?.state;
  return (
    <header className="view-toolbar" data-role="view-toolbar">
      {!phone && (
        <button type="button" className="toolbar-stage" data-role="lifecycle-badge" data-stage={typeof stage === "string" ? stage : undefined} title={translate("Fase del progetto (Overview / Cronologia)")} onClick={onOpenOverview}>
          {lifecycleStageLabel(stage)}
        </button>
      )}
      {children}
      <div id="toolbar-sync-slot">{syncStatus}</div>
      <div className="toolbar-actions">
        <button type="button" data-role="undo" title={translate("Annulla (Ctrl/Cmd+Z)")} disabled={!project.canUndo} onClick={() => project.undo()}>
          ↩ <span className="toolbar-label">{translateInContext("undo", "Annulla")}</span>
        </button>
        <button type="button" data-role="redo" title={translate("Ripeti (Ctrl/Cmd+Shift+Z)")} disabled={!project.canRedo} onClick={() => project.redo()}>
          ↪ <span className="toolbar-label">{translate("Ripeti")}</span>
        </button>
        {exportMenuShown(view, phone) && exportMenu !== undefined && (
          <div className="toolbar-export" data-role="export-menu-slot">
            {exportMenu}
          </div>
        )}
      </div>
    </header>
  );
}
