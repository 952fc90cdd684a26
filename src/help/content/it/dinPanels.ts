import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Electrical Panel Layout",
  intro: "Qui crei i quadri elettrici con le barre DIN e ci metti i dispositivi di progetto montabili su barra DIN e gli accessori modulari, fila per fila, modulo per modulo.",
  features: {
    "dinPanels.create-panel": {
      title: "Creare un quadro",
      where: "Electrical Panel Layout › Quadri e dispositivi › Nome nuovo quadro",
      text: "Nella colonna a sinistra dai un nome al quadro, scegli l’installazione (incasso o parete), il numero di file DIN e i moduli per fila; la capacità in moduli si vede subito. “+ Aggiungi” crea il quadro al centro.",
      keywords: ["nuovo quadro", "quadro elettrico", "centralino", "barra DIN", "file", "moduli"],
    },
    "dinPanels.panel-settings": {
      title: "Impostazioni del quadro",
      where: "Electrical Panel Layout › Nome quadro",
      text: "Sulla scheda di ogni quadro cambi il nome, l’installazione a incasso o a parete, le file e i moduli per fila (con il totale dei moduli) e la zona. “Elimina” lo toglie e i dispositivi che conteneva tornano da posizionare.",
      keywords: ["incasso", "parete", "moduli per fila", "zona", "rinominare", "eliminare quadro"],
    },
    "dinPanels.place-devices": {
      title: "Mettere i dispositivi nel quadro",
      where: "Electrical Panel Layout › Quadri e dispositivi",
      text: "Compaiono solo i dispositivi di progetto marcati “Montabile su barra DIN” nelle loro proprietà, non l’intera libreria. Trascinane uno su una fila di un quadro, oppure tocca 📍 e poi la fila: prende i primi moduli liberi. Con le zone l’elenco si filtra per zona; “Rimuovi dal quadro” lo toglie.",
      keywords: ["posizionare", "barra DIN", "modulo", "interruttore", "alimentatore", "attuatore", "trascinare"],
    },
    "dinPanels.accessories": {
      title: "Accessori modulari",
      where: "Electrical Panel Layout › Quadri e dispositivi › Accessori",
      text: "Nella scheda “Accessori” trovi gli accessori modulari da barra DIN: trascinane uno su una fila, oppure toccalo e poi tocca la fila.",
      keywords: ["accessorio", "modulare", "copriforo", "morsettiera", "barra DIN"],
    },
    "dinPanels.views": {
      title: "Schema e disegno in proporzione",
      where: "Electrical Panel Layout › Schema",
      text: "Ogni quadro si vede come schema a colonna e come disegno CAD in proporzioni reali, con le misure. La barra dello zoom ingrandisce, riduce o ripristina la vista, e “Testi” regola la dimensione delle scritte.",
      keywords: ["vista", "schema", "disegno", "zoom", "proporzioni", "testi"],
    },
    "dinPanels.details": {
      title: "Dettagli e misure",
      where: "Electrical Panel Layout › Dettagli quadro",
      text: "Selezionando un quadro, un dispositivo o un accessorio, a destra ne vedi i dettagli: per il quadro le misure esterne e di incasso, il passo del modulo e, facoltativi, produttore e serie del prodotto reale.",
      keywords: ["dettagli", "misure", "larghezza", "altezza", "profondità", "produttore", "serie"],
    },
    "dinPanels.print-export": {
      title: "Stampare i quadri",
      where: "Electrical Panel Layout › 🖨 Esporta / Stampa",
      text: "Dal menu “Esporta / Stampa” stampi o salvi in PDF tutti i quadri, quelli di una zona o un solo quadro.",
      keywords: ["stampa", "PDF", "esporta", "documentazione quadri"],
    },
  },
};

export default content;
