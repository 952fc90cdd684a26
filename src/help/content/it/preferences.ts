import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Preferenze",
  intro: "Le preferenze di questo dispositivo, che non fanno parte di nessun progetto: lingua, tema, formato della data nei cartigli, guide di primo utilizzo e, nell’app desktop, la verifica degli aggiornamenti e l’accesso per gli agenti AI. Si aprono dal menu dell’account.",
  features: {
    "preferences.language": {
      title: "Lingua dell’interfaccia",
      where: "Preferenze › Lingua",
      text: "Scegli la lingua tra quelle elencate, ciascuna scritta nella propria lingua: l’app si ricarica per applicarla. Cambiano solo i testi dell’app; nomi, codici e dati dei progetti restano come sono. La guida, dove non è tradotta, si legge in inglese.",
      keywords: ["lingua", "language", "inglese", "italiano", "traduzione", "interfaccia", "english"],
    },
    "preferences.theme": {
      title: "Tema chiaro o scuro",
      where: "Preferenze › Aspetto",
      text: "La scheda dice quale tema è attivo e il pulsante passa dal chiaro allo scuro e viceversa. È lo stesso interruttore del menu dei progetti e della navigazione del progetto; la scelta resta dopo un riavvio.",
      keywords: ["tema", "scuro", "chiaro", "dark mode", "modalità notte", "colori", "aspetto"],
    },
    "preferences.date-format": {
      title: "Formato data nei cartigli",
      where: "Preferenze › Formato data",
      text: "Scegli come si scrive la data nel cartiglio di stampe ed export (PDF, DXF) tra sette formati, ciascuno con l’anteprima del 27 marzo 2026: gg/mm/aaaa, gg.mm.aaaa, gg-mm-aaaa, aaaa-mm-gg (ISO, il predefinito), mm/gg/aaaa, gg mmm aaaa (mese abbreviato nella lingua dell’interfaccia) e gg/mm/aa. Vale per i progetti che non hanno un formato proprio, che si imposta in Project Overview › Info progetto. La scelta arriva subito anche alle altre finestre aperte.",
      keywords: ["formato data", "data", "cartiglio", "gg/mm/aaaa", "ISO", "stampa", "data di stampa", "date format"],
    },
    "preferences.guides": {
      title: "Mostrare le guide di primo utilizzo",
      where: "Preferenze › Guide di primo utilizzo",
      text: "Con “Mostra le guide di primo utilizzo” attivo, la prima volta che apri una schermata dopo l’avvio compare una breve guida a passi. Ogni guida compare una volta a ogni apertura di Zunta finché non scegli “Non mostrare più” o non le disattivi qui. La scelta vale solo per questo dispositivo.",
      keywords: ["guide", "tutorial", "primo utilizzo", "suggerimenti", "disattivare guide", "aiuto"],
    },
    "preferences.review-guides": {
      title: "Rivedere tutte le guide",
      where: "Preferenze › Guide di primo utilizzo › Rivedi tutte le guide",
      text: "Riattiva le guide e annulla ogni “Non mostrare più”: ciascuna ricomparirà la prossima volta che apri la sua schermata. Se la scelta non si può salvare sul dispositivo, un avviso lo dice e vale fino alla chiusura.",
      keywords: ["rivedere guide", "ripristinare", "guide nascoste", "tutorial", "reset guide"],
    },
    "preferences.update-check": {
      title: "Verifica automatica degli aggiornamenti",
      where: "Preferenze › Aggiornamenti",
      text: "“Verifica automaticamente all’avvio (canale stabile)” fa controllare a Zunta, a ogni avvio, se c’è una nuova versione stabile. È solo una verifica: nulla viene scaricato o installato senza la tua conferma.",
      keywords: ["aggiornamenti", "verifica automatica", "avvio", "nuova versione", "update", "canale stabile"],
    },
    "preferences.agent-access": {
      title: "Accesso per agenti AI (MCP)",
      where: "Preferenze › Accesso per agenti AI (MCP)",
      text: "“Consenti agli agenti locali di leggere i progetti” avvia un server locale (MCP) che permette a un agente installato su questo computer, come Claude Code, di leggere i progetti che autorizzi. Il server ascolta solo su questo computer (127.0.0.1, la porta è mostrata) e resta attivo finché l’app è aperta e l’opzione è accesa; spegnendola tutte le autorizzazioni vengono revocate. Serve l’accesso con il tuo account.",
      keywords: ["agente", "AI", "intelligenza artificiale", "MCP", "Claude Code", "server locale", "LLM"],
    },
    "preferences.agent-authorization": {
      title: "Autorizzare un agente",
      where: "Preferenze › Accesso per agenti AI (MCP) › Nuova autorizzazione",
      text: "Dai un nome al client, scegli i progetti leggibili (locali e cloud, entro un massimo; oppure includi anche quelli creati in futuro), se l’agente può proporre modifiche ai progetti scelti o nuovi progetti, e la scadenza (da 1 ora a 30 giorni). Senza modifiche proposte l’agente non potrà modificare nulla. Poi “Crea autorizzazione”.",
      keywords: ["autorizzazione", "permessi agente", "scadenza", "progetti leggibili", "sola lettura", "consenso"],
    },
    "preferences.agent-token": {
      title: "Configurare l’agente con il token",
      where: "Preferenze › Accesso per agenti AI (MCP) › Crea autorizzazione",
      text: "Dopo la creazione compaiono l’indirizzo del server, il comando per Claude Code e la configurazione JSON per gli altri client, ciascuno con “Copia”. Copiali subito: il token non sarà più mostrato, e chiunque lo abbia può leggere i progetti scelti finché l’autorizzazione non scade o non la revochi.",
      keywords: ["token", "configurazione", "copia", "JSON", "Claude Code", "collegare agente"],
    },
    "preferences.agent-revoke": {
      title: "Autorizzazioni attive e revoca",
      where: "Preferenze › Accesso per agenti AI (MCP) › Revoca",
      text: "Ogni autorizzazione è elencata con il nome del client, i progetti, la scadenza e cosa può proporre. “Revoca” la blocca subito.",
      keywords: ["revoca", "revocare", "togliere accesso", "autorizzazioni", "scadenza", "sicurezza"],
    },
    "preferences.agent-proposals": {
      title: "Proposte degli agenti",
      where: "Preferenze › Proposte degli agenti AI",
      text: "Le modifiche e i nuovi progetti proposti dagli agenti arrivano qui come proposte, con il loro stato (in attesa, applicata, da rivedere, sospesa, rifiutata) e l’elenco di cosa cambierà. “Esamina” apre il progetto per vedere l’anteprima, “Approva” la applica (si annulla con Annulla), “Rifiuta” la scarta. “Approva tutte” apre i progetti uno alla volta, applica le proposte in attesa senza anteprima e salva.",
      keywords: ["proposte", "approvare", "rifiutare", "agente", "modifiche proposte", "revisione", "AI"],
    },
  },
};

export default content;
