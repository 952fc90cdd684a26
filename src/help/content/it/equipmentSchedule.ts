import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Equipment Schedule",
  intro: "L’elenco di tutto quello che il progetto installa, in una tabella da cercare, filtrare, ordinare e stampare. La vista non modifica nulla.",
  features: {
    "equipmentSchedule.table": {
      title: "La tabella delle apparecchiature",
      where: "Equipment Schedule",
      text: "Una riga per dispositivo, con descrizione, categoria, produttore, codice prodotto, quantità, zona e rack; i dispositivi di un kit valido stanno in una riga per prodotto del kit, con la quantità delle istanze. Un dispositivo senza zona si legge “Senza zona”. Il contatore dice quante righe si vedono.",
      keywords: ["elenco materiali", "lista apparecchiature", "computo", "distinta", "dispositivi", "quantità"],
    },
    "equipmentSchedule.search": {
      title: "Cercare",
      where: "Equipment Schedule › Cerca dispositivo, categoria, produttore, zona...",
      text: "Il campo di ricerca in alto tiene solo le righe che contengono quello che scrivi: nome del dispositivo, categoria, produttore, zona e gli altri valori della riga.",
      keywords: ["cerca", "trova", "ricerca", "filtrare", "produttore"],
    },
    "equipmentSchedule.columns": {
      title: "Scegliere le colonne",
      where: "Equipment Schedule › ⚙ Colonne",
      text: "“⚙ Colonne” mostra o nasconde le colonne; oltre a quelle di partenza ci sono la potenza in W, i BTU/h e l’ID del dispositivo.",
      keywords: ["colonne", "mostra", "nascondi", "potenza", "BTU", "ID"],
    },
    "equipmentSchedule.sort-reorder": {
      title: "Ordinare e spostare le colonne",
      where: "Equipment Schedule",
      text: "Un clic sull’intestazione di una colonna ordina la tabella per quella colonna; trascinando l’intestazione sposti la colonna in un altro punto.",
      keywords: ["ordina", "ordinamento", "riordina colonne", "trascina", "crescente", "decrescente"],
    },
    "equipmentSchedule.column-filters": {
      title: "Filtri per colonna",
      where: "Equipment Schedule › Filtra colonna",
      text: "Il filtro di una colonna elenca i valori presenti: scegli quali tenere, anche cercandoli. Una colonna filtrata è segnata come filtro attivo; i filtri confrontano i testi delle celle, così un valore vuoto si filtra come “—”.",
      keywords: ["filtro", "filtra", "valori", "colonna", "escludere"],
    },
    "equipmentSchedule.kits": {
      title: "Kit incompleti o non validi",
      where: "Equipment Schedule",
      text: "Le righe di un kit con istanze a cui manca un componente sono segnate “Kit incompleto”; quelle con una relazione di kit non valida “Relazione kit non valida”. I dettagli della riga ripetono l’avviso.",
      keywords: ["kit", "componenti", "incompleto", "errore kit", "prodotto composto"],
    },
    "equipmentSchedule.details": {
      title: "Dettagli e apertura nello schema",
      where: "Equipment Schedule › Dettagli dispositivo",
      text: "Seleziona una riga per vederne i dettagli a destra. “→ Apri dispositivo in System Schematic” seleziona il dispositivo e apre lo schema; per un kit si apre il primo componente.",
      keywords: ["dettagli", "apri", "schema", "trovare dispositivo", "selezionare"],
    },
    "equipmentSchedule.print-pdf": {
      title: "Stampare e salvare in PDF",
      where: "Equipment Schedule › 🖨 Esporta / Stampa",
      text: "Dal menu “Esporta / Stampa” la vista corrente si stampa o si salva in PDF: tutte le righe, con le colonne di partenza nel loro ordine, 40 righe per pagina.",
      keywords: ["stampa", "PDF", "esporta", "elenco materiali stampato"],
    },
  },
};

export default content;
