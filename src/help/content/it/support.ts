import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Supporto",
  intro: "Da qui scrivi a chi sviluppa Zunta per un problema, una domanda o un’idea, e trovi l’elenco delle funzioni di Zunta. Ogni richiesta inviata riceve un riferimento.",
  features: {
    "support.report-problem": {
      title: "Segnalare un problema",
      where: "Supporto › Segnala un problema",
      text: "Scrivi in breve cosa non funziona, cosa è successo e in quale vista; facoltativi i passi per riprodurlo, cosa ti aspettavi e cosa è successo invece. Poi premi “Invia”. La richiesta parte con il tuo account Zunta.",
      keywords: ["bug", "errore", "problema", "non funziona", "segnalazione", "guasto"],
    },
    "support.ask-help": {
      title: "Chiedere aiuto",
      where: "Supporto › Chiedi aiuto",
      text: "Scrivi di cosa hai bisogno e descrivi la domanda: ti rispondono direttamente. Anche qui la richiesta riceve un riferimento.",
      keywords: ["domanda", "aiuto", "assistenza", "come si fa", "contatto"],
    },
    "support.request-feature": {
      title: "Richiedere una funzionalità",
      where: "Supporto › Richiedi una funzionalità",
      text: "Descrivi la funzionalità che ti serve e il caso d’uso: cosa vorresti fare e perché.",
      keywords: ["idea", "suggerimento", "nuova funzione", "richiesta", "miglioramento"],
    },
    "support.drafts": {
      title: "Bozze salvate",
      where: "Supporto",
      text: "Quello che scrivi resta come bozza su questo dispositivo, una per tipo di richiesta e per account, finché non la invii: puoi chiudere Zunta e riprendere dopo.",
      keywords: ["bozza", "salvare", "riprendere", "testo perso"],
    },
    "support.diagnostics": {
      title: "Diagnostica tecnica facoltativa",
      where: "Supporto › Diagnostica (facoltativa)",
      text: "Se la alleghi, la richiesta porta la diagnostica tecnica: versione, tipo di app e sistema, lingua, dimensione della finestra, stato di salvataggi, sincronizzazione e aggiornamenti e gli ultimi errori dell’app ripuliti. Prima di inviare vedi esattamente cosa parte; non include progetti, nomi, indirizzi, file né password.",
      keywords: ["diagnostica", "log", "errori", "informazioni tecniche", "privacy", "anteprima"],
    },
    "support.reference": {
      title: "Il riferimento della richiesta",
      where: "Supporto › Riferimento",
      text: "Dopo l’invio compare il riferimento della richiesta, che puoi copiare e citare se scrivi di nuovo. “Nuova richiesta” apre un modulo vuoto.",
      keywords: ["riferimento", "numero", "ticket", "codice richiesta", "copia"],
    },
    "support.retry": {
      title: "Riprovare un invio non riuscito",
      where: "Supporto › Riprova l’invio",
      text: "Se un invio non va a buon fine la richiesta resta nella bozza e il pulsante diventa “Riprova l’invio”: riprovando non viene creato un doppione.",
      keywords: ["invio fallito", "riprova", "rete", "offline", "doppione"],
    },
    "support.docs": {
      title: "Documentazione",
      where: "Supporto › Documentazione",
      text: "La scheda raccoglie il sito di Zunta, la scorciatoia della ricerca (⌘K / Ctrl+K) e il pulsante per le informazioni su Zunta.",
      keywords: ["documentazione", "manuale", "guida", "sito", "scorciatoia"],
    },
    "support.help-index": {
      title: "Funzioni di Zunta e guide",
      where: "Supporto › Documentazione › Funzioni di Zunta",
      text: "L’elenco di cosa si può fare in Zunta e dove trovarlo, a gruppi da aprire. In cima scegli se mostrare le guide di primo utilizzo e, con “Rivedi tutte le guide”, le fai ricomparire; la scelta vale solo per questo dispositivo.",
      keywords: ["funzioni", "indice", "guide", "primo utilizzo", "tutorial", "rivedere le guide"],
    },
  },
};

export default content;
