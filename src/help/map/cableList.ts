import type { HelpMap } from "../types";

const page = "src/components/CableList/CableListPage";
const dialogs = "src/components/CableList/CableListDialogs";

const map: HelpMap = {
  features: [
    { id: "cableList.table", refs: [{ file: "src/components/CableList/cableColumns", text: "Codice zona" }] },
    { id: "cableList.search", refs: [{ file: page, text: "Cerca codice, dispositivo, zona, tipo..." }] },
    { id: "cableList.filters", refs: [{ file: page, text: "Filtra colonna" }] },
    { id: "cableList.columns", refs: [{ file: page, text: "⚙ Colonne" }, { file: page, text: "Trascina per ridimensionare la colonna" }] },
    { id: "cableList.grouping", refs: [{ file: page, text: "Raggruppa:" }] },
    { id: "cableList.views", refs: [{ file: page, text: "+ Salva vista corrente..." }] },
    { id: "cableList.color-rules", refs: [{ file: dialogs, text: "Regole colore righe" }] },
    { id: "cableList.code-format", requires: ["can:edit"], refs: [{ file: page, text: "⚙ Formato sigla" }] },
    { id: "cableList.new-cable", requires: ["can:edit"], refs: [{ file: page, text: "+ Nuovo cavo" }] },
    { id: "cableList.spare-cable", requires: ["can:edit"], refs: [{ file: page, text: "Registra una capacità di riserva fra due zone, senza collegare dispositivi" }] },
    { id: "cableList.details", refs: [{ file: "src/components/CableList/CableDetailPanel", text: "Dettagli cavo" }] },
    { id: "cableList.estimated-length", requires: ["can:edit"], refs: [{ file: "src/components/CableList/CableDetailPanel", text: "Usa questo valore" }] },
    { id: "cableList.bulk-edit", requires: ["can:edit"], refs: [{ file: page, text: "🗑 Elimina selezionati" }, { file: page, text: "+Δ a tutti" }] },
    { id: "cableList.export", refs: [{ file: dialogs, text: "Esporta / Stampa Cable Schedule" }] },
  ],
};

export default map;
