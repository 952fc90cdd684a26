// The frame of the views that place devices and accessories into enclosures (racks, electrical
// panels): a collapsible left panel with the view's heading, its new-item form and the
// "Dispositivi" / "Accessori" tabs over the tab's list, the enclosures in the centre, and a
// collapsible right panel with the selection's details. Each view styles it with its own prefix.
import type { ReactNode } from "react";
import { translate } from "../../i18n";
import { SidePanel } from "./SidePanel";

export type PlacementTab = "devices" | "accessories";

export interface PlacementLayoutProps {
  /** Class prefix of the view's styles: `{prefix}-layout`, `-left`, `-tabs`, `-centre`, `-right`. */
  prefix: string;
  /** The page's `data-role`. */
  role: string;
  readOnly?: boolean;
  left: { label: string; heading: string; form: ReactNode; tab: PlacementTab; onTab(tab: PlacementTab): void; body: ReactNode };
  right: { label: string; body: ReactNode };
  /** The centre: the enclosures. */
  children: ReactNode;
}

export function PlacementLayout({ prefix, role, readOnly = false, left, right, children }: PlacementLayoutProps) {
  const tabs: [PlacementTab, string][] = [
    ["devices", translate("Dispositivi")],
    ["accessories", translate("Accessori")],
  ];
  return (
    <div className={`${prefix}-layout`} data-role={role} data-read-only={readOnly ? "true" : undefined}>
      <SidePanel label={left.label} side="left" desktopCollapsible className={`${prefix}-left`}>
        <h3>{left.heading}</h3>
        {left.form}
        <div className={`${prefix}-tabs`} role="tablist">
          {tabs.map(([tab, label]) => (
            <button key={tab} type="button" role="tab" aria-selected={left.tab === tab} data-tab={tab} onClick={() => left.onTab(tab)}>
              {label}
            </button>
          ))}
        </div>
        {left.body}
      </SidePanel>
      <div className={`${prefix}-centre`}>{children}</div>
      <SidePanel label={right.label} side="right" desktopCollapsible className={`${prefix}-right`}>
        {right.body}
      </SidePanel>
    </div>
  );
}

/** "📍 … " while an item waits for its tap, with "Annulla", which disarms it. */
export function ArmedNotice({ text, role, className, onCancel }: { text: string; role: string; className: string; onCancel(): void }) {
  return (
    <p className={className} data-role={role}>
      {text}{" "}
      <button type="button" onClick={onCancel}>
        {translate("Annulla")}
      </button>
    </p>
  );
}
