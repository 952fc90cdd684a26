import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Ricerca",
  intro: "Una sola finestra di ricerca, aperta con “Cerca” o con Ctrl+K (⌘K sul Mac), trova progetti, organizzazioni, clienti e sezioni dalla pagina dei progetti, e dispositivi, cavi, rack, zone e indirizzi dentro un progetto aperto.",
  features: {
    "search.open": {
      title: "Aprire la ricerca",
      where: "Progetti › Cerca",
      text: "Premi “Cerca” nel menu a sinistra oppure Ctrl+K (⌘K sul Mac) da qualunque sezione. La finestra si apre con il campo pronto; Esc o un clic fuori la chiudono.",
      keywords: ["cerca", "ricerca", "trova", "Ctrl+K", "cmd k", "scorciatoia", "comandi"],
    },
    "search.keyboard": {
      title: "Usarla dalla tastiera",
      where: "Progetti › Cerca",
      text: "Con le frecce su e giù scegli una riga, Invio esegue la sua prima azione, Esc chiude. Le altre azioni di una riga (per esempio le altre viste in cui aprire un oggetto) sono pulsanti sulla riga stessa.",
      keywords: ["tastiera", "frecce", "invio", "esc", "scorciatoie", "navigare"],
    },
    "search.local-projects": {
      title: "Trovare un progetto su questo dispositivo",
      where: "Progetti › Cerca › Progetti su questo dispositivo",
      text: "Scrivi una parte del nome: compaiono prima i progetti con il nome uguale, poi quelli che iniziano così, poi quelli che lo contengono, al massimo 30. Ogni riga dice se la copia è solo locale o collegata al cloud; “Apri” apre il progetto.",
      keywords: ["progetto", "aprire progetto", "nome progetto", "locale", "trovare progetto"],
    },
    "search.cloud-projects": {
      title: "Trovare un progetto nel cloud",
      where: "Progetti › Cerca › Progetti cloud",
      text: "Elenca i progetti cloud di cui non hai ancora una copia su questo dispositivo, cercando nel nome e nel nome dell’organizzazione. “Scarica e apri” scarica il progetto come copia locale e lo apre.",
      keywords: ["cloud", "scaricare", "download", "progetto condiviso", "organizzazione", "copia locale"],
    },
    "search.organizations-clients": {
      title: "Trovare organizzazioni e clienti",
      where: "Progetti › Cerca › Clienti",
      text: "Le organizzazioni di cui fai parte e i loro clienti non archiviati si cercano per nome (per i clienti anche la ragione sociale); “Apri” porta alla sezione relativa. Se i clienti non si possono caricare il gruppo dice “non disponibili (offline o errore di rete)”.",
      keywords: ["cliente", "organizzazione", "ragione sociale", "azienda", "committente"],
    },
    "search.sections": {
      title: "Andare a una sezione",
      where: "Progetti › Cerca › Vai a",
      text: "Il gruppo “Vai a” elenca le sezioni (Progetti, Libreria dispositivi, Clienti, Preferenze, Supporto…) filtrate da quello che scrivi; “Apri” ci porta. Mostra solo le sezioni che questa versione di Zunta ha.",
      keywords: ["sezione", "menu", "vai a", "navigare", "preferenze", "libreria", "profilo"],
    },
    "search.favorites-recents": {
      title: "Preferiti e recenti",
      where: "Progetti › Cerca › Preferiti",
      text: "A campo vuoto la ricerca mostra i progetti preferiti e quelli aperti di recente. La stella su una riga aggiunge o toglie il progetto dai preferiti; la scelta è del tuo account su questo dispositivo.",
      keywords: ["preferiti", "stella", "recenti", "ultimi progetti", "segnalibro"],
    },
    "search.project-objects": {
      title: "Cercare dentro un progetto",
      where: "Cerca › Dispositivi",
      text: "In un progetto aperto “Cerca” (o Ctrl+K) trova dispositivi per nome o codice, cavi, segnalazioni (anche scrivendo #numero), rack, zone, subnet, VLAN, revisioni e la fase del progetto; indirizzi IP, MAC e nomi host portano al loro dispositivo. I risultati sono raggruppati per tipo, al massimo 80.",
      keywords: ["cercare dispositivo", "codice", "cavo", "IP", "MAC", "hostname", "issue", "VLAN", "subnet"],
    },
    "search.go-to-view": {
      title: "Aprire un oggetto nella vista giusta",
      where: "Cerca › Dispositivi",
      text: "Ogni risultato ha un pulsante per ciascuna vista che può mostrarlo (per esempio schema, rack o planimetria): il pulsante apre la vista e porta all’oggetto. Su un telefono la schermata di campo viene per prima. Un preferito o recente che non esiste più è segnato “Non più presente” e si toglie con “Rimuovi”.",
      keywords: ["vai a", "mostra nello schema", "trovare nel rack", "posizione", "evidenzia"],
    },
    "search.project-favorites": {
      title: "Oggetti preferiti e recenti del progetto",
      where: "Cerca › Preferiti",
      text: "A campo vuoto la ricerca del progetto mostra i dispositivi, i cavi, i rack e gli altri oggetti che hai segnato con la stella e quelli aperti di recente da qui.",
      keywords: ["preferiti", "stella", "recenti", "dispositivi frequenti"],
    },
    "search.find-lists": {
      title: "Elenchi pronti di dispositivi",
      where: "Cerca › Trova",
      text: "“Trova” offre elenchi già pronti con il loro numero: dispositivi isolati (senza cavi), non posizionati nel Device Layout, non presenti nello schema, da montare in rack ma senza rack, senza zona, kit e componenti. “Mostra” apre l’elenco, che si filtra scrivendo; “← Tutte le ricerche” torna indietro.",
      keywords: ["isolati", "senza cavi", "non posizionati", "senza zona", "senza rack", "kit", "controllo", "elenco"],
    },
    "search.ask-zunta": {
      title: "Chiedere a Zunta",
      where: "Cerca › Chiedi a Zunta",
      text: "L’ultima voce, “Chiedi a Zunta”, apre l’assistente della guida con quello che hai scritto: cerca tra le funzioni di Zunta, spiega dove si trovano e, quando può, ti porta alla schermata giusta.",
      keywords: ["assistente", "aiuto", "come si fa", "domanda", "guida", "chiedi"],
    },
  },
};

export default content;
