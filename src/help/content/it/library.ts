import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Libreria dispositivi",
  intro: "La libreria dei tipi di dispositivo, condivisa tra tutti i tuoi progetti: qui la sfogli, la cerchi, crei dispositivi personalizzati, modifichi quelli di catalogo e ne fai un backup.",
  features: {
    "library.browse-search": {
      title: "Sfogliare e cercare",
      where: "Libreria dispositivi › Cerca dispositivo...",
      text: "Scrivi nel campo di ricerca e restringi con “Tutte le categorie” e “Tutte le marche”. I dispositivi sono raggruppati e mostrati a pagine: “Mostra altri” carica i successivi. Un clic su una scheda apre la pagina del dispositivo; ricerca e filtri restano quando torni all’elenco.",
      keywords: ["cercare dispositivo", "catalogo", "filtro", "categoria", "marca", "sfogliare", "prodotto"],
    },
    "library.new-device": {
      title: "Creare un dispositivo personalizzato",
      where: "Libreria dispositivi › + Nuovo dispositivo",
      text: "“+ Nuovo dispositivo” apre un modulo rapido: nome, larghezza e altezza del blocco, colore, icona, unità rack (0 se non va a rack), watt massimi, PoE erogato o assorbito, larghezza rack e dimensioni fisiche. “Crea e aggiungi alla libreria” lo crea con una porta generica: le altre le aggiungi dopo dalla sua pagina.",
      keywords: ["nuovo dispositivo", "creare dispositivo", "personalizzato", "prodotto mancante", "aggiungere alla libreria"],
    },
    "library.type-page": {
      title: "La pagina di un dispositivo",
      where: "Libreria dispositivi › Salva",
      text: "La pagina mostra marca e modello, se il dispositivo è di catalogo o personalizzato e in quale libreria si trova, e le sue sezioni. Le modifiche restano in bozza (“● Modifiche non salvate”) finché non premi “Salva”; “Annulla” o “← Libreria dispositivi” tornano all’elenco. Se qualcosa non va, “Salva” elenca gli errori.",
      keywords: ["modificare dispositivo", "scheda dispositivo", "salvare", "bozza", "tipo dispositivo"],
    },
    "library.backup": {
      title: "Backup della libreria",
      where: "Libreria dispositivi › Esporta backup libreria",
      text: "“Esporta backup libreria” salva in un file i tuoi dispositivi personalizzati e le modifiche al catalogo, con le immagini prodotto se scegli “Includi le immagini prodotto nel backup”: utile prima di cancellare i dati del browser o per portarli su un altro computer. “Importa backup libreria” (o il file .json trascinato sull’elenco) li ripristina senza toccare nulla di già presente.",
      keywords: ["backup libreria", "esportare", "importare", "ripristinare", "trasferire", "json", "altro computer"],
    },
    "library.general-info": {
      title: "Informazioni generali",
      where: "Libreria dispositivi › Informazioni generali",
      text: "Nome, codice prodotto (quello a catalogo; il codice della singola installazione si imposta sul dispositivo nel progetto), marca, modello e descrizione.",
      keywords: ["nome", "codice prodotto", "marca", "modello", "descrizione", "articolo"],
    },
    "library.ports": {
      title: "Le porte",
      where: "Libreria dispositivi › Porte",
      text: "Elenca le porte per lato con nome, identificativo, posizione, velocità, PoE e direzione. “+ Aggiungi porta” ne aggiunge una, “⇥⇤ Distribuisci” le spazia sul blocco, le porte si trascinano sul blocco. Rimuovere una porta usata da cavi chiede cosa fare: sostituirla con un’altra o eliminarla comunque. Le righe della vista I/O Mapping si scelgono a parte.",
      keywords: ["porte", "ingressi", "uscite", "connettori", "aggiungere porta", "RJ45", "HDMI", "I/O"],
    },
    "library.installation": {
      title: "Installazione, potenza e dimensioni",
      where: "Libreria dispositivi › Installazione e disegno",
      text: "Unità rack (0 se non va a rack), larghezza nel rack, dimensioni fisiche in mm (per cassetti e mensole), watt massimi (per il calcolo dei BTU/h), PoE erogato per uno switch e PoE assorbito per un dispositivo alimentato via PoE.",
      keywords: ["unità rack", "RU", "watt", "potenza", "PoE", "dimensioni", "BTU", "calore"],
    },
    "library.drawing": {
      title: "Aspetto e disegno",
      where: "Libreria dispositivi › Aspetto",
      text: "Colore del blocco, del testo e del bordo nello schema. “✎ Apri editor disegno — porte, spie, scritte, linee” apre a tutto schermo il disegno del frontale; “✎ Apri editor vista superiore” quello visto dall’alto, usato nel Device Layout. Il disegno è condiviso da ogni istanza del tipo.",
      keywords: ["colore", "disegno", "editor disegno", "frontale", "vista dall’alto", "simbolo", "grafica"],
    },
    "library.product-images": {
      title: "Immagini prodotto",
      where: "Libreria dispositivi › Immagini prodotto",
      text: "Carica la foto del fronte e del retro (PNG o JPEG, ripulite dai metadati e ridotte se troppo grandi). Sulla foto del retro puoi posizionare le porte: scegli una porta e clicca dove si trova; con “Mostra immagine retro” attivo nello schema i cavi partono da quei punti.",
      keywords: ["foto", "immagine", "fronte", "retro", "posizione porte", "png", "jpeg"],
    },
    "library.kit": {
      title: "Kit e prodotti compositi",
      where: "Libreria dispositivi › Composizione kit",
      text: "Un prodotto può essere un kit fatto di più componenti (per esempio trasmettitore e ricevitore): per ciascuno scegli il tipo di dispositivo, il ruolo e un’etichetta facoltativa. Gli eventuali problemi del kit sono segnalati su ogni componente e sul kit intero.",
      keywords: ["kit", "composito", "componenti", "trasmettitore", "ricevitore", "set", "bundle"],
    },
    "library.copy-from": {
      title: "Copiare da un altro prodotto",
      where: "Libreria dispositivi › Copia da un altro prodotto",
      text: "Cerca il prodotto di origine per nome, marca, modello o codice, guarda l’anteprima e “Applica copia” per riprenderne porte e misure. Nella pagina la copia resta nella bozza finché non premi “Salva”. Un kit non può ricevere né fornire porte e misure.",
      keywords: ["copiare", "duplicare porte", "prodotto simile", "clonare", "riusare"],
    },
    "library.type-history": {
      title: "Cronologia del tipo",
      where: "Libreria dispositivi › Cronologia tipo",
      text: "Ogni salvataggio registra una versione con l’autore; “Visualizza” mostra cosa è cambiato rispetto alla precedente (porte, potenza, dimensioni, dati) e “↺ Ripristina questa versione” la riporta in uso. Salva o annulla prima le modifiche in corso.",
      keywords: ["cronologia", "versioni", "storico", "ripristinare versione", "chi ha modificato", "differenze"],
    },
    "library.restore-catalogue": {
      title: "Tornare all’originale di catalogo",
      where: "Libreria dispositivi › ↺ Ripristina originale di catalogo",
      text: "Le modifiche a un dispositivo del catalogo restano un override condiviso con la tua organizzazione (o il tuo account) e non toccano il catalogo di base. “↺ Ripristina originale di catalogo” elimina l’override e riporta il dispositivo com’era a catalogo.",
      keywords: ["catalogo", "originale", "override", "annullare modifiche", "ripristinare"],
    },
  },
};

export default content;
