import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Campo",
  intro: "La vista pensata per il telefono in cantiere: sfogli zone, dispositivi, rack, cavi, rete e issue del progetto, segni il lavoro fatto, registri i test e aggiungi foto, senza passare dalle viste di progettazione.",
  features: {
    "field.open-field": {
      title: "Aprire Campo e muoversi tra le schermate",
      where: "Campo",
      text: "Su uno schermo da telefono il progetto si apre direttamente su Campo, e la barra in basso ha il pulsante “Campo”; sul computer lo scegli tra le viste. Ogni scheda che apri si aggiunge alle precedenti: il pulsante in alto a sinistra torna alla schermata di prima (ne mostra il titolo) e “⌂” torna alla pagina iniziale di Campo. Sul telefono, nello schema, con un dispositivo o un cavo selezionato “Scheda ›” apre la sua scheda in Campo.",
      keywords: ["cantiere", "telefono", "smartphone", "tablet", "mobile", "indietro", "home", "campo"],
    },
    "field.home-tiles": {
      title: "Pagina iniziale: riquadri e viste",
      where: "Campo",
      text: "La pagina iniziale mostra nome del progetto, fase e ultima revisione, e i riquadri “Dispositivi”, “Rack”, “Cavi”, “Commissioning”, “Zone”, “Rete” e “Issue” con i loro numeri (issue bloccanti, errori di rete e dispositivi con issue in evidenza). Un tocco apre l’elenco; “Cavi” apre la zona di lavoro o, senza zona, Cable Schedule. In fondo “Viste di progetto” porta alle viste di progettazione.",
      keywords: ["riquadri", "riepilogo", "contatori", "pagina iniziale", "viste di progetto", "dashboard"],
    },
    "field.working-zone": {
      title: "Zona di lavoro",
      where: "Campo › Zona di lavoro",
      text: "Scegli in “Zona di lavoro” la zona in cui stai lavorando (o “Tutte le zone”): dispositivi, rack, cavi e l’elenco “Da fare” si limitano a quella zona. La stessa scelta si fa dalla scheda di una zona con “Usa come zona di lavoro”. Vale solo su questo dispositivo e non cambia il progetto.",
      keywords: ["zona", "piano", "locale", "filtro", "area di lavoro", "squadra"],
    },
    "field.todo": {
      title: "Lavoro da fare",
      where: "Campo › Da fare",
      text: "“Da fare” elenca i primi lavori ancora aperti della zona di lavoro (o del progetto): fasi dei dispositivi e dei cavi da completare, con quelli bloccati segnati. “Tutto il lavoro della zona ›” apre la scheda della zona con l’elenco intero; nelle schede dei dispositivi e dei cavi “Prossimo da fare” porta al lavoro successivo.",
      keywords: ["da fare", "lavori aperti", "prossimo", "checklist", "avanzamento", "bloccato"],
    },
    "field.search": {
      title: "Cercare nel progetto",
      where: "Campo › Cerca nel progetto",
      text: "“Cerca dispositivo, codice, cavo, rack…” apre la ricerca del progetto: scrivi nome, codice univoco, codice cavo, numero di issue preceduto da #, indirizzo IP, MAC, hostname o VLAN. I risultati sono raggruppati (dispositivi, cavi, issue, subnet, VLAN, rack, zone, revisioni) e un tocco apre la scheda.",
      keywords: ["cerca", "trova", "ricerca", "codice", "IP", "MAC", "hostname", "etichetta"],
    },
    "field.zones-devices-racks": {
      title: "Elenchi di zone, dispositivi e rack",
      where: "Campo › Zone",
      text: "“Zone” elenca le zone con piano, numero di dispositivi e di rack, con una ricerca per zona o piano; la scheda di una zona mostra il lavoro da fare, foto, rack, dispositivi e cavi. “Dispositivi” elenca i dispositivi della zona di lavoro con una ricerca per nome, codice univoco o modello (150 alla volta, poi “Mostra altri”).",
      keywords: ["zone", "elenco dispositivi", "sfoglia", "piano", "apparati", "lista"],
    },
    "field.device-screen": {
      title: "Scheda del dispositivo e sue fasi",
      where: "Campo › Dispositivi",
      text: "La scheda di un dispositivo riunisce tipo, produttore e modello, le fasi di commissioning “Installazione”, “Alimentazione”, “Configurazione” (Da fare, Fatto, Non applicabile) e “Verifica funzionale” (Da verificare, PASS, FAIL), lo stato complessivo, le issue, le foto, la rete, la posizione (zona, rack, planimetria), le porte con i cavi e i cavi collegati. “✓ Segna commissionato” completa le fasi ancora vuote e imposta lo stato Superato, a meno che la verifica funzionale sia FAIL, un suo cavo abbia il test in FAIL o ci sia una issue bloccante aperta; in un progetto in sola lettura le fasi si vedono soltanto.",
      keywords: ["dispositivo", "scheda", "fasi", "installato", "alimentato", "configurato", "commissionato", "porte"],
    },
    "field.device-network": {
      title: "Rete del dispositivo",
      where: "Campo › Dispositivi › Rete",
      text: "Nella sezione “Rete” vedi le interfacce del dispositivo con IPv4, IP rilevato, MAC, hostname, subnet e VLAN, ciascuno con “Copia” per portarlo negli appunti, e le porte switch documentate. Con il permesso di modifica “+ Interfaccia” ne aggiunge una e “Modifica” la cambia.",
      keywords: ["IP", "indirizzo", "MAC", "hostname", "copia", "interfaccia", "switch", "VLAN"],
    },
    "field.device-field-data": {
      title: "Dati di campo: seriale, firmware, note",
      where: "Campo › Dispositivi › Dati di campo",
      text: "“Dati di campo” raccoglie “Numero di serie”, “Firmware / software” e “Note di campo” di quel singolo dispositivo, non del tipo in libreria, con la data dell’ultimo aggiornamento.",
      keywords: ["seriale", "numero di serie", "firmware", "versione software", "note", "matricola"],
    },
    "field.photos": {
      title: "Foto e allegati",
      where: "Campo › Dispositivi › Foto e allegati",
      text: "Dispositivi, rack, zone e issue hanno “Foto e allegati”: “Scatta foto” usa la fotocamera del telefono, “Scegli file” prende un file (fino a 25 MB), con una didascalia facoltativa. Gli allegati restano solo sul dispositivo che li ha aggiunti: altrove compaiono come non disponibili.",
      keywords: ["foto", "fotocamera", "allegato", "immagine", "documento", "didascalia"],
    },
    "field.cable-work-stages": {
      title: "Fasi di lavoro del cavo",
      where: "Campo › Cavi › Lavorazione",
      text: "La scheda di un cavo mostra percorso, tipo, lunghezza, destinazioni e, in “Lavorazione”, le cinque fasi Posato, Terminato, Etichettato, Test PASS e Verificato. Il pulsante principale segna la fase successiva (“Segna posato”, “Segna terminato”, “Segna etichettato”, “Registra test”, “Segna verificato”); la verifica è rifiutata finché l’ultimo test non è PASS o resta aperta una issue bloccante sul cavo, e i motivi sono elencati sotto. “Stato posa”, “Terminazione” ed “Etichettatura” si cambiano anche a mano.",
      keywords: ["posa", "posato", "terminato", "etichettato", "verificato", "fasi cavo", "avanzamento cavo"],
    },
    "field.cable-tests": {
      title: "Registrare un test del cavo",
      where: "Campo › Cavi › Test",
      text: "“+ Registra test” apre il modulo del test: esito (PASS, FAIL, Non testato), la tratta testata se il cavo ha diramazioni, il metodo (continuità, certificazione, attenuazione ottica e altri), misure facoltative con grandezza, valore e unità, e una nota. “Esito attuale” mostra l’ultimo risultato; i test precedenti restano nello storico.",
      keywords: ["test", "certificazione", "continuità", "misura", "attenuazione", "PASS", "FAIL", "collaudo"],
    },
    "field.racks": {
      title: "Rack in cantiere",
      where: "Campo › Rack",
      text: "“Rack” elenca i rack della zona di lavoro con zona, altezza e numero di dispositivi. Nella scheda di un rack le frecce “Rack precedente” e “Rack successivo” scorrono i rack della zona; sotto ci sono gli occupanti, le foto e “Apri Rack Layout”.",
      keywords: ["rack", "armadio", "occupanti", "elevazione", "scorrere"],
    },
    "field.network": {
      title: "Rete, subnet e VLAN",
      where: "Campo › Rete",
      text: "“Rete” mostra i problemi di rete, le subnet e le VLAN del progetto; ogni subnet mostra maschera, host, gateway, DNS, DHCP, VLAN e le interfacce che la usano, ogni VLAN le sue subnet, interfacce e porte switch. “Apri IP Plan completo ›” porta alla vista Network / IP Plan.",
      keywords: ["rete", "subnet", "VLAN", "gateway", "DHCP", "piano IP", "indirizzi"],
    },
    "field.issues": {
      title: "Issue dal cantiere",
      where: "Campo › Issue",
      text: "“Issue” elenca le segnalazioni (solo quelle della zona di lavoro con “Solo zona”), con ricerca per numero, titolo o assegnatario e filtri per stato e priorità. “+ Nuova issue” ne apre una con titolo, descrizione, priorità, assegnatario, oggetto collegato e foto facoltativa; la scheda di una issue permette di cambiarne stato e dati.",
      keywords: ["issue", "segnalazione", "problema", "difetto", "punch list", "anomalia"],
    },
    "field.history": {
      title: "Fase e attività recente",
      where: "Campo › Cronologia ›",
      text: "“Cronologia ›” nella pagina iniziale mostra la fase del progetto con da quando vale, l’ultima revisione e le ultime 30 modifiche registrate con chi le ha fatte e quando.",
      keywords: ["cronologia", "fase", "revisione", "attività", "modifiche recenti", "storico"],
    },
  },
};

export default content;
