import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "I/O Mapping",
  intro: "Il pannello frontale di ogni switch o apparato di rete, porta per porta: vedi cosa è collegato e dove, colleghi e ripatchi i cavi trascinando tra le porte, e assegni le VLAN alle porte.",
  features: {
    "frontPanel.switch-panel": {
      title: "Scegliere lo switch",
      where: "I/O Mapping › Switch e dispositivi › Switch",
      text: "La scheda “Switch” elenca i dispositivi di rete del progetto raggruppati per zona; un clic ne mostra al centro il pannello frontale con codice, numero di porte e, se eroga PoE, i watt usati sul budget e i dispositivi alimentati. Se l’elenco è vuoto, aggiungi uno switch dalla libreria nella vista System Schematic.",
      keywords: ["switch", "patch panel", "pannello frontale", "apparato di rete", "router", "porte"],
    },
    "frontPanel.port-status-view": {
      title: "Vista stato porte",
      where: "I/O Mapping › Stato porte",
      text: "In “Stato porte” ogni porta ha il colore del suo stato: libera, occupata, PoE attivo o link a cascata verso un altro switch; la legenda sotto il pannello spiega i colori. Accanto a ogni porta collegata compare il dispositivo all’altro capo.",
      keywords: ["stato porte", "porte libere", "occupate", "PoE attivo", "uplink", "cascata", "legenda"],
    },
    "frontPanel.port-labels": {
      title: "Cosa scrivere accanto alle porte",
      where: "I/O Mapping › Etichette",
      text: "“Etichette” sceglie il testo mostrato accanto alle porte collegate: nome o codice del dispositivo all’altro capo, codice del cavo, oppure l’assorbimento PoE. La stessa scelta vale per la stampa della vista.",
      keywords: ["etichette", "nome", "codice", "sigla cavo", "PoE", "testo porte"],
    },
    "frontPanel.port-details": {
      title: "Dettagli di una porta",
      where: "I/O Mapping › Dettagli porta",
      text: "Un clic su una porta apre “Dettagli porta”: nome e tipo della porta, la VLAN, il dispositivo e la porta a cui è “Collegata a” con il cavo, oppure “Libera — trascina per collegarla.”. “Scollega” stacca il cavo da quella porta.",
      keywords: ["dettagli porta", "collegata a", "cavo", "porta", "informazioni", "scollega"],
    },
    "frontPanel.status-override": {
      title: "Forzare lo stato di una porta",
      where: "I/O Mapping › Dettagli porta › Stato",
      text: "Lo stato di una porta è dedotto dai cavi e dal PoE; “Stato” nei dettagli lo forza a occupata, PoE attivo o link a cascata, per esempio per una porta usata da un collegamento non disegnato. “Automatico” torna allo stato dedotto.",
      keywords: ["forzare stato", "override", "uplink", "occupata", "manuale"],
    },
    "frontPanel.drag-connect": {
      title: "Collegare e ripatchare trascinando",
      where: "I/O Mapping",
      text: "Trascina da una porta a un’altra porta libera compatibile: se la porta di partenza è libera nasce un nuovo cavo con il suo codice automatico, se ha già un cavo il cavo si sposta sulla nuova porta (ripatch). Un capo di diramazione non si sposta da qui: si modifica dalla scheda del cavo. Tra due porte da cui era stato scollegato un cavo, il cavo viene ricollegato con il suo codice, a meno che il codice sia stato usato nel frattempo.",
      keywords: ["collegare", "trascinare", "ripatch", "spostare cavo", "patch", "nuovo cavo"],
    },
    "frontPanel.connection-picker": {
      title: "Completare un collegamento da un elenco",
      where: "I/O Mapping › Completa collegamento",
      text: "Se rilasci il trascinamento fuori da una porta si apre “Completa collegamento”: cerca il dispositivo e scegli una delle sue porte libere e compatibili per creare il cavo.",
      keywords: ["completa collegamento", "scegli porta", "elenco porte", "cerca dispositivo"],
    },
    "frontPanel.unassigned": {
      title: "Dispositivi da collegare",
      where: "I/O Mapping › Switch e dispositivi › Da assegnare",
      text: "“Da assegnare” mostra, per zona, i dispositivi con porte di rete ancora libere; trascina da una delle loro porte a una porta dello switch per collegarli.",
      keywords: ["da assegnare", "non collegati", "porte libere", "telecamere", "access point", "dispositivi di rete"],
    },
    "frontPanel.unplug-removed": {
      title: "Scollegare e ricollegare",
      where: "I/O Mapping › Switch e dispositivi › Rimossi",
      text: "Un dispositivo scollegato con “Scollega” finisce nella scheda “Rimossi” (gli ultimi 30 di questa sessione): trascinando dalla sua porta alla porta dello switch da cui era stato staccato, il cavo viene ricollegato con il suo codice originale.",
      keywords: ["scollegare", "ricollegare", "rimossi", "staccare", "ripristinare cavo"],
    },
    "frontPanel.vlan-view": {
      title: "Vista VLAN",
      where: "I/O Mapping › VLAN",
      text: "In “VLAN” ogni porta ha il colore della sua VLAN di accesso (non taggata) e la legenda elenca le VLAN. Clicca una porta di rete e scegli la VLAN in “Dettagli porta”; “Nessuna VLAN” la toglie.",
      keywords: ["VLAN", "untagged", "accesso", "segmentazione", "colori VLAN", "rete"],
    },
    "frontPanel.vlan-multi": {
      title: "Assegnare una VLAN a più porte",
      where: "I/O Mapping › VLAN › ☑ Selezione multipla",
      text: "Nella vista VLAN “☑ Selezione multipla” permette di selezionare più porte con un clic ciascuna e assegnare a tutte la stessa VLAN dal pannello a destra, in un colpo solo.",
      keywords: ["selezione multipla", "più porte", "in blocco", "VLAN", "assegnare"],
    },
    "frontPanel.vlan-define": {
      title: "Definire le VLAN",
      where: "I/O Mapping › Switch e dispositivi › VLAN",
      text: "La scheda “VLAN” a sinistra elenca le VLAN del progetto con numero (ID), nome e colore, modificabili; una nuova si aggiunge con ID e “Nome nuova VLAN (es. Voce, Ospiti...)”. Eliminare una VLAN usata da subnet, interfacce o porte chiede conferma e le scollega tutte.",
      keywords: ["nuova VLAN", "ID VLAN", "definire VLAN", "voce", "ospiti", "colore"],
    },
    "frontPanel.text-settings": {
      title: "Dimensione e colore dei testi",
      where: "I/O Mapping › Testi",
      text: "“Testi” regola dimensione e colore dei testi della vista; la scelta vale a schermo, in stampa e nel PDF. “Ripristina tutto” torna ai valori predefiniti.",
      keywords: ["testi", "dimensione", "colore testo", "leggibilità", "font"],
    },
    "frontPanel.print-export": {
      title: "Stampare ed esportare i pannelli",
      where: "I/O Mapping › 🖨 Esporta / Stampa",
      text: "Dal menu “🖨 Esporta / Stampa” stampi o salvi in PDF tutti gli switch, lo switch corrente, quelli di una zona o uno solo, un foglio per switch con la vista e le etichette scelte. “⬇ Esporta DXF” salva i pannelli per il CAD con porte, stato e dispositivo collegato.",
      keywords: ["stampa", "PDF", "DXF", "esporta", "pannelli switch", "documentazione"],
    },
  },
};

export default content;
