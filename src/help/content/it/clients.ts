import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Clienti",
  intro: "La rubrica dei clienti di ogni organizzazione: ciascun cliente con i suoi dati e i progetti cloud assegnati. I clienti appartengono a un’organizzazione, quindi prima ne serve una.",
  features: {
    "clients.choose-organization": {
      title: "Scegliere l’organizzazione",
      where: "Clienti",
      text: "La sezione parte dall’elenco delle tue organizzazioni: scegline una per vederne i clienti; “← Organizzazioni” torna alla scelta. Senza organizzazioni la pagina invita a crearne una dalla sezione Organizzazione.",
      keywords: ["clienti", "rubrica", "organizzazione", "anagrafica", "committenti"],
    },
    "clients.list": {
      title: "L’elenco dei clienti",
      where: "Clienti",
      text: "Mostra i clienti attivi dell’organizzazione e, sotto “Archiviati”, quelli archiviati. Un clic su un cliente ne apre la scheda.",
      keywords: ["elenco clienti", "clienti attivi", "archiviati", "rubrica", "cercare cliente"],
    },
    "clients.create": {
      title: "Aggiungere un cliente",
      where: "Clienti › + Nuovo cliente",
      text: "Proprietari e amministratori dell’organizzazione aggiungono un cliente: logo facoltativo, nome (obbligatorio), ragione sociale, partita IVA, codice fiscale, contatti, referente con email e telefono, indirizzo e note. “Salva” lo aggiunge alla rubrica.",
      keywords: ["nuovo cliente", "aggiungere cliente", "anagrafica", "partita IVA", "referente", "committente"],
    },
    "clients.detail": {
      title: "La scheda del cliente",
      where: "Clienti",
      text: "La scheda mostra logo, nome e i dati compilati del cliente, e l’elenco dei progetti cloud a lui assegnati con la data dell’ultima modifica: un clic su un progetto lo apre.",
      keywords: ["scheda cliente", "dati cliente", "progetti del cliente", "contatti", "aprire progetto"],
    },
    "clients.edit": {
      title: "Modificare un cliente",
      where: "Clienti › Modifica",
      text: "Proprietari e amministratori cambiano i dati del cliente con “Modifica”: lo stesso modulo della creazione, con “Salva”.",
      keywords: ["modificare cliente", "aggiornare dati", "correggere", "anagrafica"],
    },
    "clients.archive": {
      title: "Archiviare e riattivare",
      where: "Clienti › Archivia",
      text: "“Archivia”, dopo una conferma, toglie il cliente da quelli selezionabili per i nuovi progetti; resta visibile su quelli già assegnati. Un cliente archiviato mostra la data di archiviazione e si riattiva con “Riattiva”.",
      keywords: ["archiviare", "riattivare", "cliente non più attivo", "nascondere cliente", "disattivare"],
    },
    "clients.assign-project": {
      title: "Assegnare un cliente a un progetto",
      where: "Project Overview › Cliente",
      text: "In un progetto cloud di un’organizzazione, la scheda “Cliente” della Project Overview sceglie il cliente dalla rubrica: serve a filtrare e raggruppare i progetti, e il progetto compare nella scheda del cliente. Lo stesso si sceglie salvando un progetto nel cloud.",
      keywords: ["assegnare cliente", "cliente del progetto", "committente", "raggruppare progetti"],
    },
  },
};

export default content;
