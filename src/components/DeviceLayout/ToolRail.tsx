// The narrow rail beside "Strumenti" that chooses the canvas tool: six groups separated by a line
// (the route tools only while a cable toggle is on), then the view's "Testi" control.
import type { ReactNode } from "react";
import { translate } from "../../i18n";
import type { CableToggles } from "../../utils/deviceLayoutCable";
import { railGroups, type RailIcon, type RailTool } from "./drawingTools";
import type { PlanTool } from "./planView";

const ICONS: Record<RailIcon, ReactNode> = {
  hand: <path d="M7 11V5a1.5 1.5 0 0 1 3 0v5m0-6a1.5 1.5 0 0 1 3 0v6m0-5a1.5 1.5 0 0 1 3 0v7a6 6 0 0 1-6 6 5 5 0 0 1-4.3-2.5L3.5 13a1.5 1.5 0 0 1 2.6-1.5L7 13" />,
  arrow: <path d="M5 3l12 8-5.5 1.2L9 18z" />,
  cable: <path d="M4 18c4 0 4-12 8-12s4 12 8 12M3 18h2M19 18h2" />,
  floor: <path d="M3 4h18v16H3zM3 12h8v8M11 4v5M15 12h6" />,
  rack: <path d="M6 3h12v18H6zM9 7h6M9 11h6M9 15h6" />,
};

function titleOf(entry: RailTool): string {
  // i18n-marked: the titles of RAIL_TOOLS
  return translate(entry.title);
}

export interface ToolRailProps {
  tool: PlanTool;
  toggles: CableToggles;
  onTool(tool: PlanTool): void;
  /** The view's "Testi" control, last. */
  textSettings?: ReactNode;
}

export function ToolRail({ tool, toggles, onTool, textSettings }: ToolRailProps) {
  return (
    <nav className="plan-tool-rail" aria-label={translate("Strumenti")} data-testid="tool-rail">
      {railGroups(toggles).map((group, i) => (
        <div key={group[0]!.group} className="plan-tool-group" data-group={group[0]!.group}>
          {i > 0 && <hr />}
          {group.map((entry) => (
            <button
              key={entry.tool}
              type="button"
              className={entry.tool === tool ? "active" : undefined}
              aria-pressed={entry.tool === tool}
              title={titleOf(entry)}
              onClick={() => onTool(entry.tool)}
              data-tool={entry.tool}
            >
              {typeof entry.mark === "string" ? (
                entry.mark
              ) : (
                <svg viewBox="0 0 24 24" width="18" height="18" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinejoin="round" aria-hidden="true">
                  {ICONS[entry.mark.icon]}
                </svg>
              )}
            </button>
          ))}
        </div>
      ))}
      {textSettings && (
        <>
          <hr />
          {textSettings}
        </>
      )}
    </nav>
  );
}
