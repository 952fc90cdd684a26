import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Cable Schedule",
  intro: "La tabella di tutti i cavi del progetto: qui li cerchi, li filtri, li raggruppi, ne modifichi i dati di posa, ne gestisci le sigle e li esporti o stampi.",
  features: {
    "cableList.table": {
      title: "La tabella dei cavi",
      where: "Cable Schedule",
      text: "Una riga per cavo, e una per ogni diramazione di un cavo diramato, con codice, tipo, origine e destinazione, zone, lunghezze e stati. Il # ordina solo per numero, ignorando sigla e tag. Sul telefono i cavi si vedono come schede.",
      keywords: ["elenco cavi", "lista cavi", "tabella cavi", "schedule", "cavo", "cablaggio"],
    },
    "cableList.search": {
      title: "Cercare un cavo",
      where: "Cable Schedule › Cerca codice, dispositivo, zona, tipo...",
      text: "Il campo di ricerca tiene solo i cavi che contengono quello che scrivi: codice, dispositivi, zone, tipo e gli altri valori della riga.",
      keywords: ["cerca", "trova", "codice cavo", "ricerca"],
    },
    "cableList.filters": {
      title: "Filtri per colonna",
      where: "Cable Schedule › Filtra colonna",
      text: "Il filtro nell’intestazione di una colonna elenca i valori presenti: scegli quali tenere, anche cercandoli. Una cella vuota vale “—”. Le colonne filtrate sono segnate come filtro attivo.",
      keywords: ["filtro", "filtra", "valori", "colonna", "escludere"],
    },
    "cableList.columns": {
      title: "Colonne: mostrare, spostare, ordinare",
      where: "Cable Schedule › ⚙ Colonne",
      text: "“⚙ Colonne” sceglie quali colonne si vedono. Un clic sull’intestazione ordina, trascinandola sposti la colonna e trascinandone il bordo la allarghi o la stringi. Sugli schermi stretti questi comandi stanno in “⚙ Tabella ▾”.",
      keywords: ["colonne", "mostra", "nascondi", "ordina", "larghezza", "riordina"],
    },
    "cableList.grouping": {
      title: "Raggruppare i cavi",
      where: "Cable Schedule › Raggruppa:",
      text: "Raggruppa i cavi per zona, per percorso fra zone, per rack, per tipo di segnale, per dispositivo di arrivo o per stato di posa; ogni gruppo ha la sua intestazione.",
      keywords: ["raggruppa", "gruppi", "per zona", "per rack", "per tipo", "stato posa"],
    },
    "cableList.views": {
      title: "Viste salvate",
      where: "Cable Schedule › 👁 Viste",
      text: "Con “+ Salva vista corrente...” dai un nome alla combinazione di filtri, colonne e raggruppamento e la richiami da “👁 Viste”. Le viste restano in questo browser e non fanno parte del progetto.",
      keywords: ["vista", "salvare vista", "preferiti", "filtri salvati"],
    },
    "cableList.color-rules": {
      title: "Regole colore",
      where: "Cable Schedule › 🎨 Regole colore",
      text: "Una regola colora le righe quando un campo contiene o è uguale a un valore; le regole si attivano, si spostano su o giù per cambiarne la priorità e si eliminano. Come le viste, restano in questo browser.",
      keywords: ["colore", "evidenziare", "regola", "righe colorate", "formattazione"],
    },
    "cableList.code-format": {
      title: "Formato delle sigle dei cavi",
      where: "Cable Schedule › ⚙ Formato sigla",
      text: "Qui scegli come si numerano i cavi: le parti della sigla classica, il tag locale, la numerazione triciclo o un modello componibile. Chiudendo, se il formato è cambiato, Zunta propone di rigenerare le sigle esistenti.",
      keywords: ["sigla", "codice cavo", "numerazione", "etichetta", "triciclo", "rinumerare", "rigenera"],
    },
    "cableList.new-cable": {
      title: "Nuovo cavo dalla tabella",
      where: "Cable Schedule › + Nuovo cavo",
      text: "“+ Nuovo cavo” apre una finestra in cui scegli l’origine e la destinazione cercando dispositivo o porta; vengono offerte solo porte libere compatibili.",
      keywords: ["aggiungere cavo", "nuovo cavo", "collegare", "porta"],
    },
    "cableList.spare-cable": {
      title: "Cavi di scorta fra zone",
      where: "Cable Schedule › + Cavo spare",
      text: "“+ Cavo spare” registra una capacità di riserva fra due zone, senza collegare dispositivi: scegli da zona, a zona, tipo e quantità, e aggiungi quei cavi.",
      keywords: ["scorta", "riserva", "spare", "cavi liberi", "predisposizione"],
    },
    "cableList.details": {
      title: "Dettagli di un cavo",
      where: "Cable Schedule › Dettagli cavo",
      text: "Seleziona un cavo per vederne e modificarne i dettagli a lato: codice, lunghezza, scorta, percorso o tratta, stato di posa e di terminazione, test, installatore e note. Chi può solo proporre modifiche vede qui i comandi delle proposte.",
      keywords: ["dettagli", "modificare cavo", "lunghezza", "note", "stato posa", "installatore"],
    },
    "cableList.estimated-length": {
      title: "Lunghezza stimata dalla planimetria",
      where: "Cable Schedule › Dettagli cavo",
      text: "Quando i dispositivi sono sulle planimetrie con i percorsi, il cavo ha una stima della lunghezza; “Usa questo valore” la copia nella lunghezza del cavo.",
      keywords: ["lunghezza", "metri", "stima", "planimetria", "percorso"],
    },
    "cableList.bulk-edit": {
      title: "Modificare più cavi insieme",
      where: "Cable Schedule › Seleziona tutti",
      text: "Seleziona più righe (o tutte): la barra che compare applica a tutti uno stato, un valore di testo o una scorta in metri da aggiungere, elimina i cavi selezionati o toglie la selezione. Un cavo diramato conta una volta sola.",
      keywords: ["selezione multipla", "modifica in blocco", "massiva", "eliminare cavi", "scorta"],
    },
    "cableList.export": {
      title: "Esportare e stampare",
      where: "Cable Schedule › Esporta / Stampa Cable Schedule",
      text: "Esporta in CSV o Excel, stampa o salva in PDF i cavi visibili, con i filtri, le colonne e il raggruppamento correnti, oppure solo i selezionati; scegli il tipo di documento da mettere come titolo.",
      keywords: ["esporta", "CSV", "Excel", "XLSX", "stampa", "PDF", "elenco cavi stampato"],
    },
  },
};

export default content;
