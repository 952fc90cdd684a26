import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Esporta e stampa",
  intro: "Dal menu “🖨 Esporta / Stampa” nella barra in alto stampi o salvi in PDF le viste del progetto, esporti CSV, Excel e DXF e scarichi il progetto intero come backup o file JSON. Le voci cambiano con la vista aperta.",
  features: {
    "export.menu": {
      title: "Il menu Esporta / Stampa",
      where: "🖨 Esporta / Stampa",
      text: "Il menu “🖨 Esporta / Stampa” c’è in tutte le viste tranne Campo e non sugli schermi da telefono. In alto le impostazioni di stampa, poi le voci della vista aperta (vista corrente, zone, rack, quadri, switch…), i file CSV e DXF e in fondo “Progetto completo”, valido in ogni vista.",
      keywords: ["esporta", "stampa", "menu", "documenti", "output", "consegna"],
    },
    "export.print-or-pdf": {
      title: "Stampare o salvare in PDF",
      where: "🖨 Esporta / Stampa › ⬇ PDF",
      text: "Ogni voce stampabile ha due pulsanti: 🖨 apre la stampa del browser o del sistema, “⬇ PDF” crea il file PDF e lo salva. I PDF si preparano in secondo piano: l’indicatore in basso mostra avanzamento, errori e coda, e “Annulla” ferma un lavoro.",
      keywords: ["stampa", "PDF", "salvare", "stampante", "file PDF", "coda di stampa"],
    },
    "export.print-settings": {
      title: "Impostazioni di stampa",
      where: "🖨 Esporta / Stampa › Cartiglio",
      text: "In testa al menu scegli il cartiglio (compatto in un angolo, esteso su una riga o fascia in basso), la copertina e l’indice dei documenti a più fogli; per lo schema anche “Mostra nomi attacchi in stampa” e “Dispositivi senza colori (interni bianchi, contorni neri)”, per le planimetrie la tabella dispositivi per area. I dati del cartiglio vengono da “Info progetto” nella Project Overview.",
      keywords: ["cartiglio", "copertina", "indice", "bianco e nero", "impaginazione", "intestazione"],
    },
    "export.zone-picker": {
      title: "Scegliere le zone da esportare",
      where: "🖨 Esporta / Stampa › Seleziona zone…",
      text: "Nel System Schematic “Tutte le zone” stampa un foglio per zona; “Seleziona zone…” apre l’elenco delle zone da spuntare (“Tutte”, “Nessuna”) e poi “🖨 Stampa” o “⬇ Esporta PDF”.",
      keywords: ["zone", "selezione zone", "una zona per foglio", "stampa zone", "filtro"],
    },
    "export.readability": {
      title: "Zone troppo grandi per una pagina",
      where: "🖨 Esporta / Stampa › Zone troppo grandi per una sola pagina",
      text: "Prima di stampare più zone Zunta controlla se ognuna sta su una pagina con testo leggibile. Se no, per ogni zona troppo fitta scegli: le aree di stampa già create (se la coprono tutta), riquadri automatici che dividono la zona tra i dispositivi (un cavo tagliato riporta il codice su entrambi i fogli), un export separato per tipo di cavo, riquadri manuali da disegnare, oppure una sola pagina con il testo piccolo. I riquadri si producono solo in PDF.",
      keywords: ["leggibilità", "testo piccolo", "riquadri", "suddividere", "tile", "fogli multipli"],
    },
    "export.multi-sheet": {
      title: "PDF multi-foglio",
      where: "🖨 Esporta / Stampa › 📐 PDF multi-foglio…",
      text: "Nello schema, nelle planimetrie e nei rack “📐 PDF multi-foglio…” apre una finestra con formato, orientamento, suddivisione in fogli (zone, aree di stampa, riquadri), testo minimo o scala minima per i disegni calibrati, copertina e indice, pianta chiave e un’anteprima di ogni foglio con il numero di pagine. “Mantieni leggibilità” aggiunge fogli invece di rimpicciolire.",
      keywords: ["multi-foglio", "A3", "A4", "formato", "orientamento", "tavole", "scala", "anteprima"],
    },
    "export.cable-csv": {
      title: "Tabella cavi in CSV",
      where: "System Schematic › 🖨 Esporta / Stampa › ⬇ Esporta CSV cavi",
      text: "Nel System Schematic “⬇ Esporta CSV cavi” salva la tabella dei cavi (codice, tipo, da, a) della vista in un file CSV da aprire in Excel o in un altro foglio di calcolo. Per l’elenco completo con tutte le colonne usa Cable Schedule.",
      keywords: ["CSV", "Excel", "tabella cavi", "elenco cavi", "foglio di calcolo"],
    },
    "export.rack-bom": {
      title: "Distinta materiali dei rack",
      where: "Rack Layout › 🖨 Esporta / Stampa › ⬇ Esporta CSV distinta rack",
      text: "In Rack Layout “⬇ Esporta CSV distinta rack” salva la distinta materiali di ogni rack: posizione in unità, dispositivo, marca e modello, codici e watt.",
      keywords: ["distinta materiali", "BOM", "CSV", "rack", "elenco materiali", "preventivo"],
    },
    "export.dxf": {
      title: "DXF per il CAD",
      where: "🖨 Esporta / Stampa › ⬇ Esporta DXF",
      text: "“⬇ Esporta DXF” salva un file CAD della vista: lo schema con dispositivi, porte e cavi su layer separati, ogni rack con elevazione e disegno in proporzione affiancati, o i pannelli degli switch con porte, stato e dispositivo collegato.",
      keywords: ["DXF", "CAD", "AutoCAD", "layer", "disegno tecnico", "esporta"],
    },
    "export.full-project-dxf": {
      title: "DXF di tutto il progetto",
      where: "🖨 Esporta / Stampa › Progetto completo › ⬇ Esporta DXF tutto il progetto",
      text: "“⬇ Esporta DXF tutto il progetto” mette in un unico file DXF il System Schematic, ogni Rack Layout e i pannelli degli switch, affiancati.",
      keywords: ["DXF completo", "tutto il progetto", "CAD", "un file"],
    },
    "export.full-project-pdf": {
      title: "PDF di tutto il progetto",
      where: "🖨 Esporta / Stampa › Progetto completo › Tutto il progetto",
      text: "“Tutto il progetto” stampa o salva in un unico PDF i documenti del progetto, con copertina e indice secondo le impostazioni di stampa.",
      keywords: ["PDF completo", "fascicolo", "documentazione", "tutto il progetto", "consegna"],
    },
    "export.backup": {
      title: "Backup completo del progetto",
      where: "🖨 Esporta / Stampa › Progetto completo › ⬇ Backup completo (.zunta)",
      text: "“⬇ Backup completo (.zunta)” scarica un file portabile con il progetto, le sue revisioni e gli allegati presenti su questo dispositivo, con un controllo di integrità. Si reimporta dalla pagina dei progetti come nuovo progetto.",
      keywords: ["backup", "copia di sicurezza", "zunta", "archivio", "salvataggio", "trasferire"],
    },
    "export.project-json": {
      title: "Progetto in JSON",
      where: "🖨 Esporta / Stampa › Progetto completo › ⬇ Esporta progetto (.json)",
      text: "“⬇ Esporta progetto (.json)” scarica l’intero progetto (dispositivi, cavi, rack, zone, planimetrie…) in un file JSON, per trasferirlo o per elaborarlo con altri strumenti.",
      keywords: ["JSON", "esportare dati", "trasferimento", "integrazione", "dati grezzi"],
    },
  },
};

export default content;
