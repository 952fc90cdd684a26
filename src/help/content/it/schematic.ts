import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "System Schematic",
  intro: "Lo schema a blocchi dell’impianto: prendi i dispositivi dalla libreria, li colleghi porta a porta con i cavi, li raggruppi in zone e ne imposti le proprietà. Da qui si stampano e si esportano schema, tabella cavi e DXF.",
  features: {
    "schematic.library-add-device": {
      title: "Aggiungere un dispositivo dalla libreria",
      where: "System Schematic › Libreria e zone › Libreria",
      text: "Nella scheda “Libreria” cerchi per nome, marca o modello e filtri per categoria e marca. Trascina un dispositivo sul canvas per metterlo dove vuoi, oppure usa il pulsante “Aggiungi al progetto” accanto al nome; un clic sul nome ne mostra i dati nel pannello Proprietà. I kit aggiungono tutti i loro componenti insieme.",
      keywords: ["aggiungere dispositivo", "libreria", "trascinare", "inserire", "catalogo", "prodotto", "apparato"],
    },
    "schematic.new-device": {
      title: "Creare al volo un nuovo dispositivo",
      where: "System Schematic › Libreria e zone › Libreria › + Nuovo dispositivo",
      text: "“+ Nuovo dispositivo” apre un modulo rapido: nome, unità rack (0 se non va a rack), dimensioni, watt massimi, PoE erogato o assorbito, colore e icona. “Crea e aggiungi alla libreria” lo salva nella tua libreria con una porta generica: le altre porte si aggiungono dal pannello Proprietà una volta piazzato.",
      keywords: ["nuovo dispositivo", "dispositivo personalizzato", "creare tipo", "modulo rapido", "custom"],
    },
    "schematic.kits": {
      title: "Kit di dispositivi",
      where: "System Schematic › Proprietà › Kit",
      text: "Un kit inserisce insieme i suoi componenti (per esempio un trasmettitore e il suo ricevitore). Nel pannello Proprietà di un componente la sezione “Kit” elenca gli altri con “Vai”, segnala “⚠ Kit incompleto” quando ne manca uno, “Duplica kit” crea una copia indipendente e “Stacca dal kit” lascia il dispositivo nel progetto fuori dal kit.",
      keywords: ["kit", "set", "coppia", "trasmettitore ricevitore", "componenti", "bundle"],
    },
    "schematic.connect-drag": {
      title: "Collegare due porte con un cavo",
      where: "System Schematic",
      text: "Premi su una porta e trascina fino a un’altra porta compatibile: nasce un cavo con il suo codice automatico (dal prefisso della zona o dal formato sigla del progetto). Le porte compatibili sono quelle dello stesso tipo di segnale o dichiarate compatibili in “Tipi Cavo”. Un collegamento tra segnali incompatibili o verso una porta già occupata viene rifiutato con un avviso; partendo da una porta che ha già un cavo compatibile viene proposta una diramazione.",
      keywords: ["collegare", "cavo", "connessione", "trascinare", "porta", "cablaggio", "nuovo cavo"],
    },
    "schematic.click-connect": {
      title: "Collegare con due tocchi",
      where: "System Schematic › Clic per collegare",
      text: "Sul tablet o quando trascinare è scomodo, attiva nella barra a sinistra “Clic per collegare”: tocca una porta e poi un’altra per creare il cavo. Esc annulla il collegamento in corso.",
      keywords: ["tocco", "tablet", "clic", "collegare", "touch", "due tocchi"],
    },
    "schematic.cable-properties": {
      title: "Proprietà del cavo",
      where: "System Schematic › Proprietà",
      text: "Seleziona un cavo: il pannello “Proprietà” mostra il “Codice cavo” (modificabile), le estremità Da e A con dispositivo e porta, il “Tipo fisico cavo” scelto tra i tipi fisici del progetto, e sotto i tratti e le diramazioni. Un cavo senza dispositivi collegati è indicato come cavo spare.",
      keywords: ["proprietà cavo", "codice cavo", "sigla", "tipo fisico", "CAT6", "estremità", "da a"],
    },
    "schematic.cable-segments": {
      title: "Tratti del cavo",
      where: "System Schematic › Proprietà › Tratti",
      text: "Un cavo può cambiare stato di posa o tipo fisico lungo il percorso: “+ Aggiungi tratto” chiede l’inizio e la fine in percentuale della lunghezza con stato di posa e tipo fisico propri (o “Eredita dal base”), con un’anteprima. Lo stesso si fa sul canvas con “Aggiungi cambio tratto” nella barra a sinistra, cliccando un punto del cavo selezionato. I tratti non possono sovrapporsi.",
      keywords: ["tratto", "segmento", "cambio tipo cavo", "posa parziale", "percentuale", "override"],
    },
    "schematic.cable-branches": {
      title: "Diramazioni",
      where: "System Schematic › Proprietà › Diramazioni",
      text: "Un cavo può raggiungere più destinazioni: “+ Aggiungi diramazione” propone le porte libere e compatibili dei dispositivi in vista; “Rimuovi” toglie una diramazione. Le diramazioni hanno un loro stato di posa e possono essere testate a parte.",
      keywords: ["diramazione", "derivazione", "più destinazioni", "split", "branch", "multipunto"],
    },
    "schematic.cable-routing": {
      title: "Percorso dei cavi",
      where: "System Schematic › Proprietà › 🔓 Sblocca per bloccare il percorso manuale",
      text: "I cavi seguono un percorso automatico che evita i dispositivi. Per disegnarlo a mano blocca il cavo con “🔓 Sblocca per bloccare il percorso manuale” e attiva “Modifica cavi”: trascina i punti gialli, doppio clic su un tratto per aggiungere un punto, doppio clic su un punto per toglierlo. “Ortogonalizza percorso” lo raddrizza in tratti orizzontali e verticali; “Ricalcola tutti i percorsi automatici” rifà quelli non bloccati.",
      keywords: ["percorso", "instradamento", "routing", "punti", "bloccare", "ortogonale", "ricalcola"],
    },
    "schematic.device-properties": {
      title: "Proprietà del dispositivo",
      where: "System Schematic › Proprietà",
      text: "Con un dispositivo selezionato il pannello “Proprietà” mostra nome, “Codice univoco” dell’installazione, codice prodotto, marca, modello, zona, descrizione, watt massimi, dati PoE, unità rack, dimensioni e le porte. Le modifiche valgono per quel dispositivo; “⇉ Applica a tutti” copia il nome a tutti i dispositivi dello stesso tipo in un’unica azione.",
      keywords: ["proprietà dispositivo", "nome", "codice univoco", "sigla", "marca", "modello", "watt", "porte"],
    },
    "schematic.device-appearance": {
      title: "Aspetto e dimensione del blocco",
      where: "System Schematic › Proprietà › Aspetto",
      text: "“Aspetto” cambia colore, bordo e spessore del blocco; “✎ Modifica” mostra le maniglie gialle per ridimensionarlo sul canvas; “↺ Ripristina aspetto predefinito” torna ai valori del tipo. Se il tipo ha una foto del retro, “Mostra immagine retro a schema” disegna il blocco sulla foto con le porte posizionate.",
      keywords: ["colore", "bordo", "ridimensionare", "dimensione blocco", "foto retro", "aspetto"],
    },
    "schematic.replace-product": {
      title: "Sostituire il prodotto",
      where: "System Schematic › Proprietà › Libreria › Sostituisci prodotto…",
      text: "“Sostituisci prodotto…” cambia il tipo di un dispositivo mantenendone posizione e cavi: scegli il nuovo prodotto, poi per ogni porta in uso la porta di destinazione (o scollega il cavo, che resta nel progetto) e se tenere le personalizzazioni attuali o i valori del nuovo prodotto.",
      keywords: ["sostituire", "cambiare modello", "rimpiazzare", "swap", "alternativa", "prodotto"],
    },
    "schematic.save-to-library": {
      title: "Salvare un dispositivo in libreria",
      where: "System Schematic › Proprietà › Libreria › Salva come dispositivo di libreria",
      text: "“Salva come dispositivo di libreria” crea un nuovo tipo della tua libreria dal dispositivo selezionato, con le sue porte e personalizzazioni. “✎ Modifica oggetto in libreria” apre invece il tipo: le modifiche valgono per tutte le istanze di quel tipo nel progetto.",
      keywords: ["salva in libreria", "nuovo tipo", "modello personalizzato", "modifica tipo", "libreria"],
    },
    "schematic.poe": {
      title: "Budget PoE",
      where: "System Schematic › Proprietà › PoE",
      text: "Per uno switch la sezione “PoE” mostra budget, watt in uso e disponibili; per un dispositivo alimentato via PoE indica la sorgente. Avvisi come “⚠ Budget PoE superato” o “⚠ Nessuna sorgente PoE raggiungibile” compaiono qui e nella Project Overview.",
      keywords: ["PoE", "budget", "alimentazione via rete", "watt", "switch", "802.3af", "802.3at"],
    },
    "schematic.zone-create": {
      title: "Creare le zone",
      where: "System Schematic › Libreria e zone › Progetto · Zone",
      text: "Nella scheda “Progetto · Zone” scrivi il nome della zona (es. Sala Regia) e premi “+ Aggiungi”. Ogni zona ha nome, piano, codice e colore, che si cambiano con la matita; piano e codice entrano nel codice dei cavi. Eliminando una zona i suoi dispositivi tornano “Senza zona”. Le zone si possono creare anche prima di mettere dispositivi.",
      keywords: ["zona", "nuova zona", "locale", "sala", "area", "piano", "raggruppare"],
    },
    "schematic.zone-assign": {
      title: "Assegnare i dispositivi alle zone",
      where: "System Schematic › Libreria e zone › Progetto · Zone",
      text: "Trascina un dispositivo dal canvas o dall’elenco sulla riga di una zona per assegnarlo a quella zona; il blocco resta dove si trova sullo schema. La zona si cambia anche dal campo “Zona progetto” nelle Proprietà. Una zona scritta a mano che corrisponde a più zone è segnalata: trascina il dispositivo sulla riga giusta per scioglierla.",
      keywords: ["assegnare zona", "spostare in zona", "trascinare su zona", "zona progetto"],
    },
    "schematic.zone-view": {
      title: "Vista per zone",
      where: "System Schematic › Libreria e zone › Progetto · Zone › Seleziona tutte",
      text: "Seleziona una o più zone nell’elenco per vedere sul canvas solo i loro dispositivi (“Vista a zone attiva”); “Seleziona tutte” e “Deseleziona tutte” cambiano la scelta in un colpo. Con “📌 vista” un dispositivo di un’altra zona compare in prestito nella vista di questa zona, senza cambiare zona. “+ Posiziona” rimette sullo schema un dispositivo non posizionato.",
      keywords: ["filtro zona", "vista zona", "mostrare solo", "prestito", "posizionare", "nascondere"],
    },
    "schematic.copy-wiring": {
      title: "Copiare il cablaggio di una zona",
      where: "System Schematic › Libreria e zone › Progetto · Zone › Copia cablaggio",
      text: "Per zone uguali (camere, aule, sale) il pulsante di copia su una zona apre “Copia da:”: scegli la zona modello e “Copia cablaggio” ricrea qui i suoi cavi interni abbinando i dispositivi per tipo. Se anche un solo cavo non si può abbinare non viene copiato nulla.",
      keywords: ["copia cablaggio", "duplicare cavi", "zone uguali", "ripetere", "template"],
    },
    "schematic.cable-types": {
      title: "Tipi di segnale",
      where: "System Schematic › Libreria e zone › Tipi Cavo",
      text: "La scheda “Tipi Cavo” elenca i tipi di segnale di porte e cavi: colore, sigla breve, connettore, lunghezza massima consigliata e i tipi compatibili (un cavo può collegarli senza avviso). “Nome nuovo tipo (es. HDBaseT)” ne aggiunge uno; i tipi predefiniti si modificano ma non si eliminano. “✎ Modifica forma porta” cambia il disegno della porta.",
      keywords: ["tipo segnale", "tipo cavo", "HDMI", "Dante", "compatibilità", "colore cavo", "connettore"],
    },
    "schematic.select-move": {
      title: "Selezionare, spostare, eliminare",
      where: "System Schematic",
      text: "Clic su un blocco per selezionarlo, Maiusc o Ctrl + clic per aggiungerne altri, trascinamento sullo sfondo per un riquadro di selezione, Ctrl+A per tutti quelli in vista. Trascina per spostare (un solo Annulla). Canc elimina la selezione, Esc la toglie. Con “Pan” nella barra, o tenendo premuto spazio, il trascinamento sposta la vista; “Selezione multipla” serve sul touch.",
      keywords: ["selezionare", "spostare", "eliminare", "riquadro", "selezione multipla", "pan", "Canc"],
    },
    "schematic.align": {
      title: "Allineare, distribuire, ruotare",
      where: "System Schematic › Allinea, distribuisci, specchia",
      text: "Con più dispositivi selezionati “Allinea, distribuisci, specchia” li allinea a sinistra, al centro, a destra, in alto, al centro o in basso, li distribuisce a spazi uguali (servono almeno 3) o ne specchia le posizioni. “Ruota 90°” ruota il dispositivo selezionato. “Distribuisci i dispositivi sovrapposti” separa i blocchi che si coprono.",
      keywords: ["allineare", "distribuire", "specchiare", "ruotare", "ordinare", "sovrapposti"],
    },
    "schematic.zoom-navigate": {
      title: "Zoom e navigazione",
      where: "System Schematic › Zoom",
      text: "Rotella o pizzico per lo zoom, trascinamento sullo sfondo (o spazio premuto) per spostarsi. “Adatta” inquadra dispositivi e cavi del progetto, “Inquadra la selezione” quelli selezionati. Il navigatore (mini-mappa) mostra dove si trova la vista e si accende o spegne dal pannello Vista.",
      keywords: ["zoom", "ingrandire", "adatta", "inquadra", "mini-mappa", "navigatore", "spostare vista"],
    },
    "schematic.text-size": {
      title: "Dimensione dei testi",
      where: "System Schematic › Dimensione testo",
      text: "“Dimensione testo” (Aa) ingrandisce o riduce separatamente le etichette dei dispositivi e i testi dei cavi; “Ripristina” torna alla dimensione normale. La scelta è salvata nel progetto e vale anche in stampa.",
      keywords: ["testo", "carattere", "font", "etichette", "leggibilità", "dimensione"],
    },
    "schematic.legend": {
      title: "Legenda dei segnali",
      where: "System Schematic › Legenda segnali",
      text: "La legenda in basso elenca i tipi di segnale dei cavi con il loro colore; un clic su una voce nasconde o mostra i cavi di quel tipo. Si riduce a “Legenda ▸”.",
      keywords: ["legenda", "colori", "tipi segnale", "nascondere cavi", "mostrare cavi"],
    },
    "schematic.view-filters": {
      title: "Filtri, livelli e qualità",
      where: "System Schematic › Vista",
      text: "Il pannello “Vista” (👁) attenua le categorie di dispositivi scelte, applica filtri per produttore, rack, VLAN, stato di commissioning o issue (i dispositivi esclusi restano nel progetto, solo attenuati), accende e spegne i livelli (cavi, codici cavo, numeri e didascalie delle porte, modello) e sceglie la qualità schermo: Automatica, Completa o Prestazioni per schemi molto grandi. La qualità vale solo a schermo.",
      keywords: ["filtri", "livelli", "attenuare", "evidenziare", "prestazioni", "qualità", "nascondere"],
    },
    "schematic.saved-views": {
      title: "Viste salvate",
      where: "System Schematic › Vista › Viste salvate",
      text: "“+ Salva vista corrente” memorizza con un nome zoom, posizione, zone, filtri e livelli; “Apri questa vista” la richiama ed “Elimina vista salvata” la toglie. Si tengono fino a 50 viste, salvate in questo browser.",
      keywords: ["vista salvata", "segnalibro", "preferiti", "inquadratura", "richiamare"],
    },
    "schematic.print-areas": {
      title: "Aree di stampa",
      where: "System Schematic › Aree di stampa",
      text: "“Aree di stampa” (📐) definisce parti dello schema da stampare su fogli propri: “▭ Disegna un rettangolo…” o “+ Salva vista corrente”, poi un nome. Per ogni area scegli formato, orientamento e i dispositivi inclusi (“Tutto nel rettangolo” o quelli scelti); sul canvas l’area si sposta e ridimensiona. Si esportano dal menu Esporta / Stampa con il PDF multi-foglio.",
      keywords: ["area di stampa", "finestra", "foglio", "ritaglio", "dettaglio", "stampa parziale"],
    },
    "schematic.export-print": {
      title: "Stampare ed esportare lo schema",
      where: "System Schematic › 🖨 Esporta / Stampa",
      text: "Il menu “🖨 Esporta / Stampa” stampa o salva in PDF la vista corrente, tutte le zone (una per foglio) o le zone scelte con “Seleziona zone…”, e le aree di stampa. “📐 PDF multi-foglio…” sceglie formato, orientamento e suddivisione in fogli mantenendo il disegno leggibile. Dallo stesso menu esporti la tabella cavi in CSV e la vista in DXF per il CAD.",
      keywords: ["stampa", "PDF", "esporta", "CSV", "DXF", "CAD", "tavola", "schema a blocchi"],
    },
    "schematic.undo": {
      title: "Annulla e Ripeti",
      where: "System Schematic › Annulla (Ctrl/Cmd+Z)",
      text: "“Annulla” (Ctrl/Cmd+Z) e “Ripeti” (Ctrl/Cmd+Maiusc+Z) nella barra in alto annullano e ripetono le modifiche al progetto; uno spostamento o un trascinamento è un solo passo.",
      keywords: ["annulla", "ripeti", "undo", "redo", "Ctrl+Z", "tornare indietro"],
    },
  },
};

export default content;
