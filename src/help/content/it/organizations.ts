import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Organizzazioni",
  intro: "Un’organizzazione raccoglie persone, progetti cloud, clienti, standard e modelli di un’azienda o di un gruppo di lavoro. Qui le crei, ne apri la pagina e gestisci profilo, progetti, standard e membri.",
  features: {
    "organizations.create": {
      title: "Creare un’organizzazione",
      where: "Organizzazioni › + Nuova organizzazione",
      text: "“+ Nuova organizzazione” chiede il nome; “Crea” la crea e ne diventi proprietario. L’elenco mostra le organizzazioni di cui fai parte con il tuo ruolo; un clic ne apre la pagina.",
      keywords: ["nuova organizzazione", "creare organizzazione", "azienda", "team", "gruppo di lavoro", "società"],
    },
    "organizations.profile": {
      title: "Il profilo dell’organizzazione",
      where: "Organizzazioni › Profilo",
      text: "Logo, nome e dati dell’azienda: ragione sociale, partita IVA, codice fiscale, sito web, email, telefono, PEC e indirizzo. Tutti li vedono; solo proprietari e amministratori li cambiano con “Modifica” e “Salva”.",
      keywords: ["profilo", "logo", "ragione sociale", "partita IVA", "indirizzo", "dati aziendali", "PEC"],
    },
    "organizations.projects": {
      title: "I progetti dell’organizzazione",
      where: "Organizzazioni › Progetti",
      text: "Elenca i progetti cloud dell’organizzazione con la data e il tuo ruolo. Da qui li apri, ne gestisci la condivisione se la gestisci tu, li sposti (il proprietario) o li elimini dal cloud se ne hai il diritto.",
      keywords: ["progetti condivisi", "progetti organizzazione", "cloud", "aprire", "elenco"],
    },
    "organizations.sharing": {
      title: "Condividere un progetto con i membri",
      where: "Organizzazioni › Progetti › Condivisione",
      text: "“Condivisione” mostra chi ha accesso al progetto e con quale ruolo (editor, visualizzatore, tecnico…). Puoi cambiare un ruolo, togliere una persona o, con “+ Aggiungi membro”, dare accesso a un altro membro dell’organizzazione.",
      keywords: ["condividere", "accesso", "permessi", "ruolo", "editor", "visualizzatore", "tecnico", "collaboratori"],
    },
    "organizations.copy-library": {
      title: "Copiare la libreria di un progetto",
      where: "Organizzazioni › Progetti › Copia libreria",
      text: "Per un progetto di cui sei proprietario, “Copia libreria” copia dalla tua libreria personale a quella dell’organizzazione i dispositivi che il progetto usa, così gli altri membri li vedono. Nulla viene spostato.",
      keywords: ["libreria", "copiare dispositivi", "libreria condivisa", "dispositivi personalizzati", "organizzazione"],
    },
    "organizations.standards": {
      title: "Standard di progetto",
      where: "Organizzazioni › Standard progetto",
      text: "Impostazioni applicate ai nuovi progetti creati con gli standard dell’organizzazione: numerazione cavi (predefinita, per zona o a blocchi), etichetta cavo locale, i campi “redatto da”, scala e note del cartiglio e il modello predefinito. Un valore del modello o del progetto ha la precedenza; i progetti esistenti non cambiano. Solo proprietari e amministratori li modificano.",
      keywords: ["standard", "numerazione cavi", "cartiglio", "impostazioni predefinite", "convenzioni", "regole aziendali"],
    },
    "organizations.templates": {
      title: "Modelli dell’organizzazione",
      where: "Organizzazioni › Standard progetto",
      text: "Elenca i modelli di progetto salvati nell’organizzazione, con la loro dimensione; si aggiungono da un progetto con “Modello…” scegliendo l’organizzazione come destinazione. Proprietari e amministratori possono eliminarli.",
      keywords: ["modelli", "template", "progetto tipo", "eliminare modello", "organizzazione"],
    },
    "organizations.members": {
      title: "Membri e ruoli",
      where: "Organizzazioni › Membri",
      text: "Elenca i membri con il loro ruolo: proprietario, amministratore o membro. Proprietari e amministratori aggiungono una persona con la sua email e un ruolo, cambiano i ruoli e rimuovono un membro, che perde l’accesso ai progetti condivisi tramite l’organizzazione. Deve restare sempre almeno un proprietario.",
      keywords: ["membri", "invitare", "aggiungere persona", "ruolo", "amministratore", "proprietario", "colleghi", "team"],
    },
    "organizations.delete": {
      title: "Eliminare un’organizzazione",
      where: "Organizzazioni › Elimina organizzazione",
      text: "Solo il proprietario vede “Elimina organizzazione”, che la elimina dopo una conferma.",
      keywords: ["eliminare organizzazione", "chiudere organizzazione", "cancellare", "proprietario"],
    },
  },
};

export default content;
