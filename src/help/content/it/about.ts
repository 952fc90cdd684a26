import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Informazioni su Zunta",
  intro: "La pagina che dice quale Zunta stai usando, con i collegamenti al sito, al supporto e ai documenti legali, e le licenze delle librerie usate.",
  features: {
    "about.version": {
      title: "Versione e ambiente",
      where: "Informazioni su Zunta",
      text: "In cima alla pagina trovi la versione di Zunta, se è l’app desktop o il browser, e il sistema. Sono le informazioni da citare quando scrivi al supporto.",
      keywords: ["versione", "numero di versione", "build", "sistema operativo", "browser", "desktop"],
    },
    "about.links": {
      title: "Sito, supporto e documenti legali",
      where: "Informazioni su Zunta",
      text: "Dalla pagina apri il sito di Zunta, vai alla pagina Supporto e leggi l’informativa sulla privacy e le condizioni d’uso.",
      keywords: ["sito", "privacy", "condizioni d’uso", "termini", "contatti", "supporto"],
    },
    "about.updates-link": {
      title: "Andare agli aggiornamenti",
      where: "Informazioni su Zunta › Aggiornamenti",
      text: "Nell’app desktop che si aggiorna da sola la pagina porta anche agli aggiornamenti, dove controlli e installi una nuova versione.",
      keywords: ["aggiornamento", "nuova versione", "aggiornare", "update"],
    },
    "about.licences": {
      title: "Licenze di terze parti",
      where: "Informazioni su Zunta › Licenze di terze parti",
      text: "Apri il gruppo per leggere le licenze delle librerie che Zunta usa; il testo si carica quando lo apri.",
      keywords: ["licenze", "open source", "librerie", "note legali", "copyright"],
    },
  },
};

export default content;
