// The schematic's left sidebar: the library ("Libreria"), the project's zones with their devices
// ("Progetto · Zone") and the signal types ("Tipi Cavo"), with a handle on its end edge that sets
// its width (kept between sessions).
import { useState } from "react";
import { translate } from "../../i18n";
import { createPanelWidth, usePanelWidth } from "../panelWidth";
import { CableTypesTab } from "./CableTypesTab";
import { LibraryTab } from "./LibraryTab";
import { ZonesTab } from "./ZonesTab";
import "./sidebar.css";

export const sidebarWidth = createPanelWidth({ key: "av-schematic-sidebar-width", min: 220, max: 480, fallback: 288, handle: "end" });

type Tab = "library" | "project" | "cableTypes";

export function Sidebar() {
  const [tab, setTab] = useState<Tab>("library");
  const { width, startResize } = usePanelWidth(sidebarWidth);
  const tabs: { id: Tab; label: string }[] = [
    { id: "library", label: translate("Libreria") },
    { id: "project", label: translate("Progetto · Zone") },
    { id: "cableTypes", label: translate("Tipi Cavo") },
  ];
  return (
    <div className="library-sidebar" data-role="sidebar" data-tab={tab} style={{ width }}>
      <div className="library-sidebar-tabs" role="tablist">
        {tabs.map((entry) => (
          <button key={entry.id} type="button" role="tab" aria-selected={tab === entry.id} data-tab-id={entry.id} onClick={() => setTab(entry.id)}>
            {entry.label}
          </button>
        ))}
      </div>
      <div className="library-sidebar-body">
        {tab === "library" && <LibraryTab />}
        {tab === "project" && <ZonesTab />}
        {tab === "cableTypes" && <CableTypesTab />}
      </div>
      <p className="library-sidebar-hint">{translate("Trascina un dispositivo sul canvas. Clicca e trascina da una porta a un'altra porta compatibile per creare un cavo.")}</p>
      <div className="library-sidebar-resize" title={translate("Trascina per ridimensionare")} data-role="sidebar-resize" onMouseDown={startResize} />
    </div>
  );
}
