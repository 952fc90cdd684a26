import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Device Layout",
  intro: "Le planimetrie del progetto: importi i disegni, ne imposti la scala, tracci piani e zone, ci posizioni dispositivi e rack e disegni i percorsi dei cavi, da cui Zunta stima le lunghezze.",
  features: {
    "deviceLayout.import-formats": {
      title: "Importare una planimetria",
      where: "Device Layout › Planimetrie › + Importa disegno",
      text: "“+ Importa disegno”, o un file trascinato sulla pagina, importa immagini PNG e JPG, PDF (con la scelta della pagina o di più pagine), SVG, DXF e DWG. Un DWG si converte con il servizio cloud in un progetto collegato al cloud, e l’anteprima compare quando è pronta; nell’app desktop la finestra del DWG offre anche la conversione locale, in anteprima.",
      keywords: ["importare", "planimetria", "pianta", "disegno", "DWG", "DXF", "PDF", "immagine", "CAD"],
    },
    "deviceLayout.drawings-list": {
      title: "Elenco dei disegni",
      where: "Device Layout › Planimetrie › Disegni ({0})",
      text: "“Disegni” elenca le planimetrie del progetto: un clic rende attivo un disegno, “Rinomina” ne cambia il nome, “Vai a un piano o una zona” inquadra un piano o una zona tracciati ed “Elimina disegno” lo toglie dopo la conferma.",
      keywords: ["disegni", "planimetrie", "rinominare", "eliminare", "cambiare disegno", "piano"],
    },
    "deviceLayout.replace-drawing": {
      title: "Sostituire il file e allineare una nuova revisione",
      where: "Device Layout › Strumenti › 🔄 Sostituisci file",
      text: "Quando arriva una nuova versione della pianta, “🔄 Sostituisci file” cambia il file del disegno mantenendo quanto posizionato; “🧭 Allinea nuova revisione” porta dispositivi, zone, percorsi, giunzioni e piani da un disegno vecchio a quello nuovo scegliendo punti di riferimento corrispondenti sui due disegni.",
      keywords: ["sostituire", "nuova revisione", "aggiornare pianta", "allineare", "riferimenti"],
    },
    "deviceLayout.calibration-measure": {
      title: "Calibrare la scala e misurare",
      where: "Device Layout › Strumenti › Calibrazione scala",
      text: "Con lo strumento “Calibra” clicchi due punti di cui conosci la distanza (per esempio una porta o una quota del disegno) e scrivi la distanza reale: da lì il disegno è in scala e i valori sono in millimetri. Lo strumento “Misura” misura poi qualsiasi distanza reale tra due punti. Senza calibrazione non si misura e le lunghezze dei cavi non si stimano.",
      keywords: ["scala", "calibrazione", "misurare", "distanza", "metri", "quotare", "proporzione"],
    },
    "deviceLayout.layers-crop": {
      title: "Layer e ritaglio del disegno",
      where: "Device Layout › Strumenti › Layer",
      text: "Per un disegno CAD la sezione “Layer” accende e spegne i layer, ne regola opacità e colore (“Colore per layer”) e segna quelli da evitare come ostacolo per il tracciamento automatico; “🧹 Pulizia automatica” nasconde i layer vuoti o lontani dal resto. Lo strumento “Ritaglia” limita il disegno all’area utile; “Seleziona” trova il layer di una linea cliccata.",
      keywords: ["layer", "livelli", "ritaglio", "crop", "opacità", "nascondere", "pulizia"],
    },
    "deviceLayout.floors": {
      title: "Tracciare i piani",
      where: "Device Layout › Strumenti › Traccia piani",
      text: "Se un foglio contiene più piani, “Traccia piani” disegna il contorno di ciascuno e lo collega a un piano del progetto, così i cavi non uniscono per errore dispositivi su piani diversi. Ogni piano ha una “Quota (m)”, usata per stimare i cavi tra piani.",
      keywords: ["piano", "livello", "contorno", "quota", "edificio", "più piani"],
    },
    "deviceLayout.zones": {
      title: "Tracciare le zone",
      where: "Device Layout › Strumenti › Traccia zone",
      text: "“Traccia zone” disegna sulla pianta il contorno di una zona (una sala, un ufficio) punto per punto e con “✓ Chiudi e salva zona” la collega a una zona del progetto o ne crea una nuova. Selezionata, una zona si rinomina, si elimina o cambia forma con “✎ Modifica forma”.",
      keywords: ["zona", "contorno", "locale", "stanza", "area", "tracciare", "poligono"],
    },
    "deviceLayout.place-devices": {
      title: "Posizionare i dispositivi",
      where: "Device Layout › Planimetrie › Dispositivi",
      text: "L’elenco “Dispositivi” mostra i non posizionati, filtrabili per zona. Trascina un dispositivo sul disegno, oppure toccalo e poi tocca il punto della pianta. Selezionato, lo sposti, lo ruoti con “⟳ Ruota dispositivo 90°”, ne imposti le dimensioni reali o lo togli con “✕ Rimuovi dal disegno”. I dispositivi montati in un rack seguono la posizione del rack.",
      keywords: ["posizionare", "dispositivo", "trascinare", "telecamera", "altoparlante", "punto", "pianta"],
    },
    "deviceLayout.racks": {
      title: "Rack sulla pianta",
      where: "Device Layout › Strumenti › Rack",
      text: "Lo strumento “Rack” posiziona sulla pianta un rack creato in Rack Layout: i dispositivi al suo interno lo seguono automaticamente e non hanno un simbolo proprio.",
      keywords: ["rack", "armadio", "locale tecnico", "posizione rack"],
    },
    "deviceLayout.cable-routes": {
      title: "Percorso dei cavi sulla pianta",
      where: "Device Layout › Strumenti › Percorso cavo",
      text: "Con un cavo selezionato che ha entrambi gli estremi su questo disegno, “Percorso cavo” traccia il suo percorso reale clic dopo clic, oppure “🪄 Traccia automaticamente” lo calcola evitando gli ostacoli; i vertici si spostano trascinandoli e si aggiungono o tolgono con doppio clic. “Mostra cavi locali” e “Mostra cavi fra zone” scelgono quali cavi vedere.",
      keywords: ["percorso cavo", "tracciato", "canalina", "instradamento", "routing", "vertici"],
    },
    "deviceLayout.shared-routes": {
      title: "Percorsi condivisi tra zone",
      where: "Device Layout › Strumenti › Percorsi condivisi",
      text: "Un percorso condiviso (una canalina, un corridoio) collega due zone: “+ Nuovo percorso” lo traccia con nome, zona di partenza e di arrivo e, se serve, i tipi di cavo che lo usano. I cavi tra quelle zone lo seguono per la stima della lunghezza.",
      keywords: ["percorso condiviso", "canalina", "dorsale", "passerella", "corridoio", "tra zone"],
    },
    "deviceLayout.junctions": {
      title: "Punti di giunzione tra piani",
      where: "Device Layout › Strumenti › Punti di giunzione",
      text: "Un punto di giunzione segna dove i cavi passano da un piano all’altro (un cavedio verticale): lo posizioni dentro il contorno di un piano e aggiungi lo stesso punto sugli altri piani. Un cavo tra due piani stima la lunghezza solo se una giunzione collega quei piani ed entrambi hanno la quota.",
      keywords: ["giunzione", "cavedio", "montante", "verticale", "tra piani", "risalita"],
    },
    "deviceLayout.cable-length": {
      title: "Stima delle lunghezze dei cavi",
      where: "Device Layout",
      text: "Su un disegno calibrato Zunta stima la lunghezza di ogni cavo: lungo il suo percorso se tracciato, lungo un percorso condiviso che collega le sue zone, altrimenti in linea retta; tra piani attraverso la prima giunzione che li collega. La stima compare in Cable Schedule come “Stima da planimetria”.",
      keywords: ["lunghezza cavo", "stima", "metri", "computo", "metratura", "quantità cavo"],
    },
    "deviceLayout.cad-tools": {
      title: "Strumenti CAD: griglia, snap, allineamenti",
      where: "Device Layout › Snap",
      text: "La barra CAD accende la griglia e ne imposta il passo, attiva lo snap a griglia, oggetti, punti e intersezioni, e fissa il passo di rotazione (Alt ruota libero). Con oggetti selezionati allinea, distribuisce, specchia, ruota di 45° o 90°, cambia l’ordine davanti/dietro, copia, incolla e duplica (Ctrl/Cmd+C, V, D). “↩ Annulla CAD” annulla l’ultima modifica CAD.",
      keywords: ["snap", "griglia", "allineare", "ruotare", "copia", "incolla", "duplica", "CAD"],
    },
    "deviceLayout.dimensions": {
      title: "Quote",
      where: "Device Layout › Strumenti",
      text: "Lo strumento “Quota” crea una quota CAD che resta sul disegno: due clic sui punti e un terzo per la posizione della linea. Il tipo delle nuove quote (orizzontale, verticale, allineata o automatica) si sceglie nella barra CAD.",
      keywords: ["quota", "dimensione", "misura persistente", "quotatura", "CAD"],
    },
    "deviceLayout.wizard": {
      title: "Percorso guidato",
      where: "Device Layout › Planimetrie › 🧭 Percorso guidato",
      text: "“🧭 Percorso guidato” apre a tutto schermo una procedura a passi sul disegno attivo: dimensioni reali, piani, zone, dispositivi di ogni zona e punti di giunzione, con “Avanti →” e “← Indietro”. Un passo non necessario (per esempio i piani in un foglio con un solo piano) si può saltare.",
      keywords: ["guidato", "procedura", "wizard", "passo passo", "configurazione", "inizio"],
    },
    "deviceLayout.navigate": {
      title: "Muoversi nel disegno",
      where: "Device Layout",
      text: "Rotella o pizzico per lo zoom, trascinamento con lo strumento “Muovi” (o sullo sfondo) per spostarsi; “⛶” inquadra tutto il disegno e la mini-mappa mostra dove si trova la vista. Senza il permesso di modifica puoi muoverti, selezionare e misurare, ma non spostare nulla.",
      keywords: ["zoom", "spostarsi", "pan", "mini-mappa", "inquadrare", "navigare"],
    },
    "deviceLayout.print-export": {
      title: "Stampare le planimetrie",
      where: "Device Layout › 🖨 Esporta / Stampa",
      text: "Dal menu “🖨 Esporta / Stampa” la voce “Piani e zone” stampa o salva in PDF le planimetrie con i dispositivi posizionati; “📐 PDF multi-foglio…” sceglie formato, orientamento e suddivisione in fogli per piani e zone.",
      keywords: ["stampa", "PDF", "planimetria", "tavola", "piani", "esporta"],
    },
  },
};

export default content;
