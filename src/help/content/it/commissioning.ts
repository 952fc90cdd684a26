import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Commissioning",
  intro: "L’avanzamento dell’installazione e del collaudo: a che punto sono dispositivi, cavi e issue, cosa resta da fare e in che ordine, e il rapporto di commissioning da stampare. Le singole modifiche si fanno sulla scheda dell’oggetto in Campo.",
  features: {
    "commissioning.progress": {
      title: "Avanzamento a colpo d’occhio",
      where: "Commissioning",
      text: "Tre riquadri riassumono l’ambito scelto: “Dispositivi” (non installati, da commissionare, falliti, bloccati), “Cavi” (non posati, senza test PASS, test FAIL) e “Issue” (da risolvere, bloccanti). Un clic su un numero apre la scheda con quel filtro già applicato.",
      keywords: ["avanzamento", "progresso", "percentuale", "stato lavori", "riepilogo", "collaudo"],
    },
    "commissioning.scope-search": {
      title: "Zona e ricerca",
      where: "Commissioning › Filtra per zona",
      text: "“Filtra per zona” limita riquadri ed elenchi a una zona (o “Tutte le zone”); la ricerca trova dispositivi e cavi per nome, codice o codice cavo.",
      keywords: ["zona", "filtro", "cerca", "ambito", "codice"],
    },
    "commissioning.todo": {
      title: "Cosa fare prima",
      where: "Commissioning › Da fare",
      text: "La scheda “Da fare” mette in ordine il lavoro aperto: prima i test falliti, poi gli oggetti con una issue bloccante, poi quelli in corso e quelli da iniziare, con cosa manca a ciascuno. Gli oggetti completi non compaiono; un clic apre la scheda dell’oggetto in Campo.",
      keywords: ["da fare", "priorità", "lista lavori", "punch list", "ordine", "prossimi passi"],
    },
    "commissioning.device-stages": {
      title: "Fasi dei dispositivi",
      where: "Commissioning › Dispositivi",
      text: "La scheda “Dispositivi” mostra per ogni dispositivo le fasi Installazione, Alimentazione, Configurazione e Verifica funzionale come punti colorati e lo stato di commissioning, con i filtri Non installati, Installati non commissionati, Falliti, Con issue bloccante e Commissionati. Un clic su una riga apre la scheda del dispositivo in Campo, dove si segnano le fasi e “✓ Segna commissionato”.",
      keywords: ["fasi", "dispositivi", "installato", "configurato", "commissionato", "stato", "checklist"],
    },
    "commissioning.cable-stages": {
      title: "Stato dei cavi",
      where: "Commissioning › Cavi",
      text: "La scheda “Cavi” conta i cavi interamente posati (un cavo con tratti in stati diversi non conta come installato) e riporta i valori di terminazione e test; filtra e mostra per ogni cavo lo stato e l’ultimo test. Gli stati dei cavi si cambiano in Cable Schedule (“→ Apri in Cable Schedule”) o sulla scheda del cavo in Campo.",
      keywords: ["cavi", "posa", "terminazione", "test cavi", "certificazione", "stato cavi"],
    },
    "commissioning.issues": {
      title: "Issue",
      where: "Commissioning › Issue",
      text: "La scheda “Issue” elenca le segnalazioni del progetto con ricerca e filtri per stato e priorità; “+ Nuova issue” ne crea una con titolo, descrizione, priorità, assegnatario, oggetto collegato e una foto. Nella issue cambi stato (aperta, in corso, bloccata, risolta, chiusa) e dati, aggiungi note e foto e ne leggi la cronologia.",
      keywords: ["issue", "segnalazione", "problema", "difetto", "punch list", "non conformità", "ticket"],
    },
    "commissioning.blocking-issues": {
      title: "Issue bloccanti",
      where: "Commissioning › Issue › Priorità",
      text: "Una issue con priorità Bloccante ancora aperta ferma l’oggetto a cui è collegata: il dispositivo non si può segnare commissionato e il cavo non si può verificare finché non è risolta o chiusa. Le issue bloccanti sono contate a parte nei riquadri.",
      keywords: ["bloccante", "priorità", "critica", "blocco", "impedimento"],
    },
    "commissioning.checks": {
      title: "Controlli di coerenza",
      where: "Commissioning › Controlli commissioning",
      text: "Quando qualcosa non torna, il riquadro dei controlli (su tutto il progetto) elenca errori, avvisi e informazioni: dispositivi commissionati con fasi incomplete o verifica FAIL, cavi verificati senza test PASS o non interamente posati, oggetti conclusi con una issue bloccante aperta. Ogni voce porta all’oggetto.",
      keywords: ["controlli", "incongruenze", "errori", "verifica", "coerenza", "qualità"],
    },
    "commissioning.report-print": {
      title: "Rapporto di commissioning",
      where: "Commissioning › 🖨 Esporta / Stampa",
      text: "Dal menu “🖨 Esporta / Stampa” la voce “Vista corrente” stampa o salva in PDF il rapporto di commissioning: tutti i dispositivi con zona, categoria e stato, e i conteggi dei cavi, con il cartiglio del progetto.",
      keywords: ["rapporto", "report", "stampa", "PDF", "collaudo", "consegna", "verbale"],
    },
  },
};

export default content;
