import type { HelpMap } from "../types";

const page = "src/components/DinPanel/DinPanelPage";
const card = "src/components/DinPanel/PanelCard";

const map: HelpMap = {
  features: [
    { id: "dinPanels.create-panel", requires: ["can:edit"], refs: [{ file: page, text: "Nome nuovo quadro" }, { file: page, text: "Moduli per fila" }] },
    { id: "dinPanels.panel-settings", requires: ["can:edit"], refs: [{ file: card, text: "Moduli/fila" }, { file: card, text: "Incasso" }] },
    { id: "dinPanels.place-devices", requires: ["can:edit"], refs: [{ file: page, text: "Trascina su una fila di un quadro per posizionarlo, oppure tocca 📍 e poi tocca la fila" }] },
    { id: "dinPanels.accessories", requires: ["can:edit"], refs: [{ file: page, text: "Trascina un accessorio su una fila di un quadro per aggiungerlo" }] },
    { id: "dinPanels.views", refs: [{ file: card, text: "CAD · proporzioni reali · {0}×{1}mm" }, { file: page, text: "Zoom" }] },
    { id: "dinPanels.details", refs: [{ file: "src/components/DinPanel/DinPanelDetails", text: "Profondità incasso" }] },
    { id: "dinPanels.print-export", refs: [{ file: "src/components/ExportMenu/menuModel", text: "Tutti i quadri" }] },
  ],
};

export default map;
