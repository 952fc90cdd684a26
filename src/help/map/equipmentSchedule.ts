import type { HelpMap } from "../types";

const page = "src/components/EquipmentSchedule/EquipmentSchedulePage";
const table = "src/components/EquipmentSchedule/EquipmentTable";

const map: HelpMap = {
  features: [
    { id: "equipmentSchedule.table", refs: [{ file: "src/utils/equipmentSchedule", text: "Codice prodotto" }] },
    { id: "equipmentSchedule.search", refs: [{ file: page, text: "Cerca dispositivo, categoria, produttore, zona..." }] },
    { id: "equipmentSchedule.columns", refs: [{ file: page, text: "⚙ Colonne" }, { file: "src/utils/equipmentSchedule", text: "BTU/h" }] },
    { id: "equipmentSchedule.sort-reorder", refs: [{ file: table, text: "Trascina per riordinare la colonna · clicca per ordinare" }] },
    { id: "equipmentSchedule.column-filters", refs: [{ file: table, text: "Filtra colonna" }] },
    { id: "equipmentSchedule.kits", refs: [{ file: table, text: "Kit incompleto" }] },
    { id: "equipmentSchedule.details", refs: [{ file: page, text: "→ Apri dispositivo in System Schematic" }] },
    { id: "equipmentSchedule.print-pdf", refs: [{ file: "src/components/ExportMenu/menuModel", text: "view === \"equipmentSchedule\"" }] },
  ],
};

export default map;
