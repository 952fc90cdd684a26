import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Account e profilo",
  intro: "Il menu dell’account, in alto a destra nella pagina dei progetti, porta al profilo, alle preferenze e alle informazioni su Zunta, e serve per uscire. Nel profilo cambi i tuoi dati, la password e le sessioni aperte, e puoi togliere da questo dispositivo i dati di Zunta.",
  features: {
    "account.menu": {
      title: "Il menu dell’account",
      where: "Area personale",
      text: "Il pulsante con le tue iniziali e il tuo nome (o l’email) apre il menu dell’account: mostra nome ed email e porta a Profilo, Preferenze e Informazioni. “Esci” chiude la sessione.",
      keywords: ["account", "menu", "utente", "iniziali", "esci", "logout", "disconnettersi", "area personale"],
    },
    "account.personal-details": {
      title: "Dati personali",
      where: "Profilo › Dati personali",
      text: "Nome, cognome, telefono e ruolo o qualifica. Il nome compare al posto dell’email nel menu dell’account. “Salva modifiche” si attiva quando cambi qualcosa e conferma con “Dati salvati.”.",
      keywords: ["nome", "cognome", "telefono", "qualifica", "ruolo", "profilo", "dati personali"],
    },
    "account.account-details": {
      title: "Dati dell’account",
      where: "Profilo › Dati dell'account",
      text: "Informazioni di sola lettura: l’email con l’indicazione se è verificata, l’ID account, il provider di accesso, la data di creazione dell’account e l’ultimo accesso.",
      keywords: ["email", "ID account", "verificata", "ultimo accesso", "provider", "data creazione"],
    },
    "account.change-password": {
      title: "Cambiare la password",
      where: "Profilo › Sicurezza › Cambia password",
      text: "Scrivi la password attuale, la nuova e la conferma, poi “Aggiorna password”. La nuova deve avere la lunghezza minima indicata, coincidere con la conferma ed essere diversa da quella attuale; se la password attuale è sbagliata nulla cambia.",
      keywords: ["password", "cambiare password", "nuova password", "sicurezza", "credenziali"],
    },
    "account.sign-out-others": {
      title: "Uscire dagli altri dispositivi",
      where: "Profilo › Sicurezza › Altri dispositivi",
      text: "Se hai lasciato l’accesso aperto su un altro computer, “Esci dagli altri dispositivi” chiude tutte le altre sessioni dopo una conferma: questo dispositivo resta connesso, gli altri dovranno rifare l’accesso.",
      keywords: ["sessioni", "altri dispositivi", "disconnetti", "computer", "sicurezza", "accesso"],
    },
    "account.remove-device-data": {
      title: "Rimuovere i dati di Zunta da questo dispositivo",
      where: "Profilo › Sicurezza › Dati su questo dispositivo",
      text: "Uscire non cancella quello che Zunta tiene sul dispositivo. “Rimuovi i dati di Zunta da questo dispositivo” toglie, per tutti gli account che l’hanno usato, l’accesso salvato, i progetti locali, le copie di ripristino, foto e allegati, i modelli locali, la libreria, le bozze e le preferenze; l’account, i dati nel cloud e i file esportati restano. Prima chiede conferma con “Continua”; se ci sono dati che non esistono altrove (progetti mai salvati nel cloud, modifiche non caricate, allegati…) li elenca e chiede “Elimina definitivamente”. Poi esce e la rimozione avviene al riavvio.",
      keywords: ["rimuovere dati", "cancellare dati", "pulire dispositivo", "computer condiviso", "privacy", "reset", "dati locali"],
    },
    "account.privacy": {
      title: "Privacy e condizioni",
      where: "Profilo › Privacy e condizioni",
      text: "I collegamenti all’informativa privacy e alle condizioni d’uso, e l’indirizzo a cui scrivere per accedere ai tuoi dati, correggerli, chiederne la cancellazione o chiudere l’account, anche se non riesci più ad accedere.",
      keywords: ["privacy", "condizioni", "termini", "GDPR", "cancellare account", "chiudere account", "dati personali"],
    },
  },
};

export default content;
