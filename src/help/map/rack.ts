import type { HelpMap } from "../types";

const map: HelpMap = {
  features: [
    { id: "rack.create-rack", requires: ["can:edit"], refs: [{ file: "src/components/Rack/RackPage", text: "Nome nuovo rack" }] },
    { id: "rack.rack-settings", requires: ["can:edit"], refs: [{ file: "src/components/Rack/RackCard", text: "Prese per ciabatta" }] },
    { id: "rack.place-devices", requires: ["can:edit"], refs: [{ file: "src/components/Rack/RackPage", text: "Tocca, poi tocca una posizione nel rack per posizionarlo" }] },
    { id: "rack.accessories", requires: ["can:edit"], refs: [{ file: "src/components/SidePanel/PlacementLayout", text: "Accessori" }] },
    { id: "rack.free-devices", requires: ["can:edit"], refs: [{ file: "src/components/Rack/RackPage", text: "Trascina su un cassetto/mensola per inserirlo." }] },
    { id: "rack.arrange", requires: ["can:edit"], refs: [{ file: "src/components/Rack/RackPage", text: "Disponi nei cassetti" }] },
    { id: "rack.zone-filter", refs: [{ file: "src/components/Rack/RackPage", text: "Filtra per zona" }] },
    { id: "rack.views", refs: [{ file: "src/components/Rack/RackCard", text: "CAD · proporzioni reali (1U = 44,45mm)" }] },
    { id: "rack.summary", refs: [{ file: "src/components/Rack/RackFigures", text: "Prese necessarie" }] },
    { id: "rack.print-export", refs: [{ file: "src/components/ExportMenu/menuModel", text: "⬇ Esporta CSV distinta rack" }] },
  ],
};

export default map;
