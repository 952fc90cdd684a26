import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Rack Layout",
  intro: "Qui crei gli armadi rack del progetto e ci metti dentro i dispositivi e gli accessori, unità per unità, con la potenza, il calore e le prese che ne risultano.",
  features: {
    "rack.create-rack": {
      title: "Creare un rack",
      where: "Rack Layout › Rack e dispositivi › Nome nuovo rack",
      text: "Scrivi il nome del rack nella colonna a sinistra e premi “+ Aggiungi”: il rack compare al centro con la sua elevazione. Nome, altezza in unità, zona e modello si cambiano poi sulla scheda del rack; “Elimina” lo toglie e i dispositivi che conteneva tornano non assegnati.",
      keywords: ["nuovo rack", "armadio", "armadio rack", "aggiungere rack", "creare", "cabinet"],
    },
    "rack.rack-settings": {
      title: "Impostazioni del rack",
      where: "Rack Layout › Nome rack",
      text: "Sulla scheda di ogni rack imposti il nome, l’altezza in unità (U), la zona a cui appartiene, il modello e quante prese ha una ciabatta montata in quel rack (serve solo a stimare quante ciabatte servono).",
      keywords: ["altezza", "unità", "U", "zona del rack", "modello", "ciabatta", "prese"],
    },
    "rack.place-devices": {
      title: "Mettere i dispositivi nel rack",
      where: "Rack Layout › Rack e dispositivi › Dispositivi",
      text: "La scheda “Dispositivi” elenca i dispositivi a rack (con unità maggiori di zero) non ancora assegnati. Trascinane uno sull’elevazione, oppure toccalo e poi tocca la posizione: va all’unità sotto il puntatore. Per liberarlo trascinalo di nuovo nell’elenco o usa “Rimuovi dal rack”. Una posizione occupata o troppo corta viene rifiutata.",
      keywords: ["posizionare", "inserire", "montare", "dispositivo", "switch", "unità rack", "trascinare"],
    },
    "rack.accessories": {
      title: "Accessori: cassetti, mensole, pannelli",
      where: "Rack Layout › Rack e dispositivi › Accessori",
      text: "La scheda “Accessori” contiene cassetti, mensole, pannelli ciechi e gli altri accessori da rack. Si mettono come i dispositivi, trascinandoli o toccandoli e poi toccando una posizione; nei dettagli a destra un pannello cieco può avere una scritta o un logo.",
      keywords: ["cassetto", "mensola", "pannello cieco", "passacavi", "accessorio", "ripiano"],
    },
    "rack.free-devices": {
      title: "Dispositivi dentro cassetti e mensole",
      where: "Rack Layout › Rack e dispositivi › Dispositivi",
      text: "I dispositivi senza unità rack (alimentatori, piccoli apparati) sono elencati come installazione libera: trascinali su un cassetto o una mensola per metterli dentro, e trascinali fuori per toglierli. Dentro il contenitore si spostano trascinandoli.",
      keywords: ["installazione libera", "cassetto", "mensola", "alimentatore", "dentro", "non a rack"],
    },
    "rack.arrange": {
      title: "Allineare e distribuire nei cassetti",
      where: "Rack Layout › Disposizione",
      text: "Seleziona uno o più dispositivi in un cassetto o mensola (con “Selezione multipla” o Maiusc/Ctrl + clic) per allinearli o distribuirli a spazi uguali. “Disponi nei cassetti” mette in ogni contenitore di ogni rack i dispositivi in una riga sul bordo superiore, centrati; si annulla con un solo Annulla.",
      keywords: ["allinea", "distribuisci", "disponi", "ordinare", "selezione multipla"],
    },
    "rack.zone-filter": {
      title: "Filtrare per zona",
      where: "Rack Layout › Rack e dispositivi › Filtra per zona",
      text: "Quando il progetto ha zone, l’elenco dei dispositivi si può limitare a una zona; dalla scheda di un rack con zona un pulsante filtra l’elenco sulla zona di quel rack.",
      keywords: ["zona", "filtro", "piano", "locale tecnico"],
    },
    "rack.views": {
      title: "Schema e disegno in proporzione",
      where: "Rack Layout › Schema",
      text: "Ogni rack si vede come schema per unità e come disegno CAD in proporzioni reali (1U = 44,45 mm). Il pulsante delle etichette alterna descrizione e codice univoco dei dispositivi; un clic su un elemento ne mostra i dettagli a destra.",
      keywords: ["elevazione", "vista frontale", "disegno", "etichette", "codice", "descrizione"],
    },
    "rack.summary": {
      title: "Potenza, calore e prese",
      where: "Rack Layout › Potenza totale",
      text: "Sotto ogni rack trovi la potenza totale dei dispositivi, il carico termico in BTU/h (dai watt noti), le prese necessarie per i dispositivi con alimentazione propria (esclusi quelli alimentati via PoE da uno switch dello stesso rack), le ciabatte stimate e il budget PoE degli switch.",
      keywords: ["potenza", "watt", "calore", "BTU", "prese", "ciabatte", "PoE", "consumo"],
    },
    "rack.print-export": {
      title: "Stampare ed esportare i rack",
      where: "Rack Layout › 🖨 Esporta / Stampa",
      text: "Dal menu “Esporta / Stampa” stampi o salvi in PDF tutti i rack, quelli di una zona o un solo rack, un foglio per rack. Dallo stesso menu esporti la distinta materiali in CSV (posizione U, dispositivo, marca e modello, codici, watt) e i rack in DXF per il CAD.",
      keywords: ["stampa", "PDF", "esporta", "distinta materiali", "BOM", "CSV", "DXF", "CAD"],
    },
  },
};

export default content;
