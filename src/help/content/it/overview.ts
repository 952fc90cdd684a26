import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Project Overview",
  intro: "La prima vista di un progetto aperto: la fase e l’accesso, i numeri principali che portano alle viste, tutti i problemi di integrità del progetto con i mezzi per ripararli, e le schede dei dati di base (cliente, cartiglio, piani e zone, tipi fisici di cavo).",
  features: {
    "overview.project-summary": {
      title: "I numeri del progetto",
      where: "Project Overview › Dispositivi",
      text: "Una fila di riquadri riassume il progetto: dispositivi, cavi, planimetrie, dispositivi posizionati nel Device Layout, dispositivi assegnati a un rack, quadri elettrici, cavi con lunghezza registrata, integrità, e se servono kit e PoE. Un riquadro in ambra segnala qualcosa da completare; un clic apre la vista relativa.",
      keywords: ["riepilogo", "panoramica", "numeri", "statistiche", "conteggi", "dashboard progetto", "stato progetto"],
    },
    "overview.lifecycle-summary": {
      title: "Fase, revisioni e ultime modifiche",
      where: "Project Overview › Fase del progetto",
      text: "In alto la fase del progetto con la data; chi può (proprietario o amministratore) la cambia con “Cambia fase…”. In commissioning e as-built un avviso conta le segnalazioni ancora aperte. Seguono l’ultima revisione con la data e l’ultima modifica registrata con autore e ora; “Apri Cronologia →” porta alla cronologia.",
      keywords: ["fase", "ciclo di vita", "stato progetto", "revisione", "ultima modifica", "cronologia", "as-built"],
    },
    "overview.access": {
      title: "Chi ha accesso",
      where: "Project Overview › Accesso",
      text: "“Accesso” dice chi lavora sul progetto: un progetto solo locale è soltanto tuo; di un progetto cloud mostra il proprietario, i membri e il tuo ruolo. Per i progetti di un’organizzazione chi gestisce l’accesso apre “Gestisci accesso…” e assegna i ruoli (Editor, Visualizzatore, Tecnico); ogni cambio finisce nella cronologia.",
      keywords: ["accesso", "collaboratori", "condivisione", "ruoli", "membri", "permessi", "chi può modificare"],
    },
    "overview.project-integrity": {
      title: "Integrità del progetto",
      where: "Project Overview › Integrità progetto",
      text: "Il riquadro “Integrità progetto” conta le estremità di cavo senza una porta valida, quelle su un dispositivo che non esiste e le porte usate da più cavi. Sotto, ogni problema ha il suo elenco con la spiegazione: nulla viene corretto o eliminato da solo; “Vai →” porta all’oggetto e “Apri Cable Schedule” all’elenco dei cavi.",
      keywords: ["integrità", "errori", "problemi", "porta mancante", "cavo orfano", "conflitto porte", "verifica"],
    },
    "overview.orphan-repair": {
      title: "Ricollegare un cavo a un’altra porta",
      where: "Project Overview › Integrità progetto › Ricollega",
      text: "Quando la porta di un cavo non esiste più nel tipo del dispositivo (rimossa o rinominata in libreria), il cavo resta con “PORTA MANCANTE”. Scegli tra le porte libere quella sostitutiva: dopo la conferma il cavo passa sulla nuova porta, in un’unica azione che Annulla ripristina. Verifica che sia lo stesso connettore fisico.",
      keywords: ["porta mancante", "ricollegare", "sostituire porta", "cavo orfano", "riparare", "rinominata"],
    },
    "overview.catalog-restore": {
      title: "Ripristinare nella libreria ciò che il progetto usa",
      where: "Project Overview › Ripristina tutto nella libreria",
      text: "Se la libreria attuale non coincide con quella su cui sono stati fatti i collegamenti, un pannello elenca tipi e porte che il progetto usa ma la libreria non ha più. I cavi non vengono toccati: puoi ripristinarli nella libreria uno per uno o tutti insieme, oppure accettare la definizione della libreria per una porta.",
      keywords: ["libreria", "ripristino", "tipo mancante", "porte mancanti", "catalogo", "definizione"],
    },
    "overview.kits-poe-heat": {
      title: "Kit, PoE e dati termici",
      where: "Project Overview › Kit",
      text: "Con dei kit nel progetto compaiono il riquadro “Kit” e l’elenco dei kit incompleti (con i componenti che mancano) e dei problemi di integrità dei kit. Con dispositivi PoE, il riquadro “PoE” e gli avvisi di budget superato o di alimentazione mancante. Un elenco conta anche i dispositivi senza watt massimi né assorbimento PoE, esclusi dal calcolo del calore.",
      keywords: ["kit", "PoE", "budget PoE", "calore", "watt", "componenti mancanti", "alimentazione"],
    },
    "overview.commissioning-network": {
      title: "Avvisi di commissioning e di rete",
      where: "Project Overview › Apri Commissioning",
      text: "Le incongruenze di commissioning (in rosso) e gli avvisi (in arancio) sono elencati con “Vai →” verso l’oggetto e “Apri Commissioning”. Gli errori e gli avvisi di rete (indirizzi, subnet, VLAN) seguono, fino a 100 righe, con “Apri Network / IP Plan”.",
      keywords: ["commissioning", "rete", "IP", "errori rete", "avvisi", "collaudo", "indirizzi duplicati"],
    },
    "overview.title-block-data": {
      title: "Dati del cartiglio",
      where: "Project Overview › Info progetto",
      text: "“Info progetto” raccoglie i dati del cartiglio usati nelle stampe e negli export: progetto, cliente, nome organizzazione, ubicazione, progettista, data, revisione, numero disegno, commessa, file CAD, descrizione revisione e note. Ogni modifica è salvata subito e si annulla con Annulla.",
      keywords: ["cartiglio", "intestazione", "progettista", "numero disegno", "revisione", "commessa", "stampa"],
    },
    "overview.logos": {
      title: "Logo e logo del cliente",
      where: "Project Overview › Info progetto › Logo",
      text: "“Carica logo” sceglie un’immagine PNG o JPEG per il tuo logo e, facoltativo, per quello del cliente; “Rimuovi logo” lo toglie. In un progetto cloud il logo viene caricato nel cloud; altrimenti resta dentro il progetto. Se non si può caricare offline, la scheda dice “Non disponibile offline”.",
      keywords: ["logo", "logo cliente", "immagine", "marchio", "cartiglio"],
    },
    "overview.print-date": {
      title: "Data e formato data in stampa",
      where: "Project Overview › Info progetto › Formato data in stampa",
      text: "La data si scrive nell’ordine della tua lingua e si legge all’uscita dal campo; “📅” la sceglie dal calendario. “Formato data in stampa” usa il formato delle Preferenze o uno dei sette formati; “Nel cartiglio:” mostra come sarà stampata. Un valore che non è una data viene stampato così com’è, e la scheda lo segnala.",
      keywords: ["data", "formato data", "calendario", "cartiglio", "data di stampa", "gg/mm/aaaa"],
    },
    "overview.floors-and-zones": {
      title: "Piani e zone",
      where: "Project Overview › Piani e Zone",
      text: "Aggiungi i piani (nome e codice) e le zone del progetto, ciascuna con il suo piano, codice e colore e il numero di dispositivi. Un clic su un piano o una zona la modifica; rinominarli aggiorna zone e dispositivi che li usano. “×” elimina, dopo una conferma: le zone che usavano un piano ne conservano il nome come testo.",
      keywords: ["piani", "zone", "locali", "stanze", "aree", "edificio", "aggiungere zona", "codice zona"],
    },
    "overview.zone-cable-numbering": {
      title: "Numerazione dei cavi per zona",
      where: "Project Overview › Piani e Zone › Prefisso cavi (es. VAP)",
      text: "Modificando una zona puoi darle un prefisso per i cavi creati in quella zona e il numero da cui partire; “Prossimo cavo:” mostra il codice che avrà il prossimo cavo. Lasciati vuoti vale il formato sigla del progetto; i cavi già esistenti non cambiano.",
      keywords: ["numerazione cavi", "prefisso", "sigla cavo", "codice cavo", "numero iniziale", "etichettatura"],
    },
    "overview.cable-types": {
      title: "Tipi fisici di cavo",
      where: "Project Overview › Tipi fisici di cavo",
      text: "Il catalogo dei tipi fisici del progetto (per esempio CAT6A, OM4, 2x1.5 mm², coassiale RG6), ciascuno con nome e codice usato nelle sigle cavo; si assegnano a un cavo dalle sue proprietà e non cambiano il tipo di segnale. Un tipo usato da dei cavi non si elimina: la finestra “Tipo fisico in uso” elenca i cavi e con “Remappa ed elimina” li passa a un altro tipo prima di eliminarlo.",
      keywords: ["tipo cavo", "CAT6", "fibra", "OM4", "coassiale", "tipo fisico", "sezione cavo", "remappare"],
    },
  },
};

export default content;
