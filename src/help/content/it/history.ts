import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Cronologia",
  intro: "La storia del progetto: la fase del ciclo di vita, il registro di ogni modifica significativa, le revisioni che fissano uno stato del progetto e, per un progetto cloud, i salvataggi e le versioni sul server.",
  features: {
    "history.lifecycle": {
      title: "Fase del ciclo di vita",
      where: "Cronologia › Fase del progetto › Cambia fase…",
      text: "In alto vedi la fase del progetto (Bozza, Progettazione, Installazione, Collaudo, As-built) con da quando vale e chi l’ha impostata. “Cambia fase…” apre la scelta della fase di destinazione con una nota (consigliata quando si torna indietro) e, se puoi creare revisioni, la casella per fissare prima una revisione dello stato attuale. Possono cambiare fase il proprietario o un amministratore; il cambio resta nel registro.",
      keywords: ["fase", "ciclo di vita", "stato progetto", "bozza", "progettazione", "collaudo", "as-built", "avanzamento"],
    },
    "history.audit-log": {
      title: "Registro delle modifiche",
      where: "Cronologia › Cronologia",
      text: "La scheda “Cronologia” elenca, dalla più recente, ogni modifica significativa del progetto: ora, ambito (dispositivi, cavi, commissioning, rete…), descrizione, eventuale nota e autore. Gli spostamenti e le modifiche ripetute sullo stesso oggetto entro un minuto sono un solo evento (con “× n”). Si vedono 100 eventi alla volta, poi “Mostra altri”.",
      keywords: ["registro", "audit", "log", "modifiche", "chi ha modificato", "attività", "tracciabilità"],
    },
    "history.audit-filters": {
      title: "Cercare e filtrare il registro",
      where: "Cronologia › Cronologia › Cerca nella cronologia…",
      text: "Sopra l’elenco cerchi per testo e filtri per ambito, autore e intervallo di giorni (“dal” e “al”, anche dal calendario). Il conteggio mostra quanti eventi restano sul totale.",
      keywords: ["cerca", "filtro", "autore", "data", "intervallo", "ambito"],
    },
    "history.audit-provenance": {
      title: "Da dove viene ogni evento",
      where: "Cronologia › Cronologia › Cronologia del server",
      text: "In un progetto cloud il registro unisce gli eventi del server e quelli locali non ancora arrivati, ciascuno con la sua provenienza: “Verificato dal server”, “In invio al cloud” o “Storico non verificato” (eventi locali che il server non ha). La riga “Cronologia del server” dice se il server non risponde o se l’invio non è riuscito; “Carica eventi più vecchi dal cloud” legge le pagine precedenti.",
      keywords: ["provenienza", "server", "verificato", "in invio", "sincronizzazione", "affidabilità"],
    },
    "history.audit-goto": {
      title: "Andare all’oggetto modificato",
      where: "Cronologia › Cronologia › Vai →",
      text: "“Vai →” accanto a un evento apre la vista che mostra l’oggetto modificato (dispositivo, cavo, rack, zona…) e lo seleziona; per un evento di revisione passa alla scheda “Revisioni”. Manca quando l’oggetto non esiste più.",
      keywords: ["vai", "apri", "oggetto", "trova", "mostra", "naviga"],
    },
    "history.revision-create": {
      title: "Creare una revisione",
      where: "Cronologia › Revisioni › Nuova revisione",
      text: "Una revisione è un’istantanea immutabile dello stato attuale del progetto, numerata R1, R2…: dai un nome (es. emissione per gara) e una nota facoltativa e premi “Crea R…”. Non è un secondo progetto modificabile. Chi non ha il permesso può solo consultarle e confrontarle.",
      keywords: ["revisione", "istantanea", "emissione", "snapshot", "versione", "congelare", "rev"],
    },
    "history.revision-compare": {
      title: "Confrontare due revisioni",
      where: "Cronologia › Revisioni › Confronta",
      text: "In “Confronta” scegli la revisione A e, come B, lo stato attuale o un’altra revisione, poi “Confronta”: compaiono le differenze di ingegneria (dispositivi, cavi, rack, zone e altro aggiunti, tolti o cambiati), ciascuna con “Vai →”. Una revisione la cui istantanea non è disponibile non si può scegliere.",
      keywords: ["confronto", "differenze", "diff", "cosa è cambiato", "revisioni", "modifiche"],
    },
    "history.revision-restore": {
      title: "Ripristinare una revisione",
      where: "Cronologia › Revisioni › Ripristina…",
      text: "“Ripristina…” riporta il progetto ai dati di una revisione con gli stessi identificativi. Prima lo stato attuale viene salvato come revisione automatica “Prima del ripristino”; fase, registro ed elenco revisioni non cambiano, mentre la cronologia Annulla/Ripeti viene azzerata.",
      keywords: ["ripristino", "tornare indietro", "restore", "recuperare", "annullare modifiche"],
    },
    "history.revision-share": {
      title: "Condividere una revisione nel cloud",
      where: "Cronologia › Revisioni › Condividi",
      text: "In un progetto cloud le revisioni create su questo dispositivo si inviano al server perché i collaboratori possano consultarle e confrontarle; se l’invio non è riuscito “Condividi” lo ripete. Una revisione il cui contenuto non è su questo dispositivo viene letta dal cloud quando serve.",
      keywords: ["condividi", "cloud", "revisione", "collaboratori", "caricare", "invio"],
    },
    "history.cloud-compare": {
      title: "Confrontare locale e cloud",
      where: "Cronologia › Revisioni › Confronta versione locale e cloud",
      text: "Per un progetto cloud “Confronta versione locale e cloud” mostra le differenze tra il progetto su questo dispositivo e l’ultima versione sul server, ciascuna con “Vai →”.",
      keywords: ["confronto", "cloud", "locale", "server", "differenze", "sincronizzazione"],
    },
    "history.cloud-saves": {
      title: "Salvataggi cloud",
      where: "Cronologia › Salvataggi cloud",
      text: "La scheda “Salvataggi cloud” elenca ciò che il server ha registrato (salvataggi, versioni create, ripristini) con chi l’ha fatto, da dove (web o desktop) e quando. Quando ne arrivano di nuovi compare “Nuove attività disponibili — Aggiorna”; “Carica altri” legge i più vecchi.",
      keywords: ["salvataggi", "cloud", "attività", "sincronizzazioni", "server", "chi ha salvato"],
    },
    "history.cloud-versions": {
      title: "Versioni cloud",
      where: "Cronologia › Versioni cloud",
      text: "“+ Crea versione” fissa sul server un punto di ripristino con nome e note (il progetto deve essere sincronizzato prima). “Ripristina” riporta il progetto a una versione: lo stato corrente viene salvato come copia di sicurezza e l’avviso dice se altri collaboratori hanno il progetto aperto. “Elimina” toglie un checkpoint manuale ed è riservato a chi gestisce il progetto.",
      keywords: ["versione", "checkpoint", "punto di ripristino", "cloud", "ripristina", "backup"],
    },
  },
};

export default content;
