import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Network / IP Plan",
  intro: "Il piano di rete del progetto: interfacce di rete dei dispositivi con indirizzi, MAC e hostname, subnet, VLAN, configurazione delle porte degli switch, la tabella di rete da consegnare e i problemi rilevati dai controlli.",
  features: {
    "network.overview": {
      title: "Riepilogo e sezioni",
      where: "Network / IP Plan › Network Engineering",
      text: "In alto “Network Engineering” riassume interfacce, subnet, VLAN, errori e avvisi del progetto. Le schede “IP Plan”, “Subnet”, “VLAN”, “Switch”, “Network Schedule” e “Problemi” dividono il lavoro; “Problemi” mostra il numero di errori e avvisi aperti.",
      keywords: ["rete", "riepilogo", "piano IP", "network", "sezioni", "panoramica"],
    },
    "network.ip-plan": {
      title: "Piano IP",
      where: "Network / IP Plan › IP Plan",
      text: "“IP Plan” elenca tutte le interfacce di rete con dispositivo, interfaccia, porta, modo (statico, DHCP, non configurato), IPv4, IP rilevato, MAC, hostname, subnet, VLAN e porta switch, con lo stato dei problemi. Un clic su una colonna ordina; un clic su una riga apre la scheda dell’interfaccia.",
      keywords: ["piano IP", "indirizzi IP", "tabella IP", "elenco interfacce", "IPAM", "indirizzamento"],
    },
    "network.ip-plan-filters": {
      title: "Cercare e filtrare il piano IP",
      where: "Network / IP Plan › IP Plan › Cerca dispositivo, IP, MAC, hostname…",
      text: "Cerca per dispositivo, IP, MAC o hostname e filtra per zona, subnet, VLAN e indirizzamento; “Solo con problemi” lascia le righe con errori o avvisi. Le righe si mostrano 200 alla volta.",
      keywords: ["cerca", "filtro", "IP", "MAC", "hostname", "zona", "problemi"],
    },
    "network.interfaces": {
      title: "Interfacce di rete",
      where: "Network / IP Plan › IP Plan › Interfaccia",
      text: "Un dispositivo può avere più interfacce (gestione, Dante primario e secondario, video…). Nella scheda dell’interfaccia imposti nome, ruolo, porta del dispositivo, modalità di indirizzamento, IPv4, MAC, hostname, IP rilevato in campo (es. lease DHCP), subnet, note e, se serve, override di VLAN, gateway e DNS. “+ Aggiungi interfaccia” ne crea una; ogni modifica è salvata subito e i valori non validi sono segnalati.",
      keywords: ["interfaccia", "NIC", "indirizzo statico", "DHCP", "MAC", "hostname", "Dante", "gestione"],
    },
    "network.next-free-ip": {
      title: "Assegnare il prossimo indirizzo libero",
      where: "Network / IP Plan › IP Plan › Interfaccia › IPv4",
      text: "Per un’interfaccia statica con una subnet, “Assegna prossimo libero” propone e scrive il primo indirizzo della subnet non ancora usato, fuori dal gateway e dal range DHCP. Su un telefono il campo usa la tastiera numerica; “Tastiera completa” la cambia.",
      keywords: ["prossimo IP libero", "assegnare IP", "indirizzo automatico", "IP libero", "pool"],
    },
    "network.subnets": {
      title: "Subnet",
      where: "Network / IP Plan › Subnet",
      text: "“Subnet” elenca le reti del progetto; “+ Nuova subnet” ne crea una. Per ognuna imposti nome, rete (CIDR, es. 192.168.10.0/24), gateway, DNS, range DHCP, VLAN e scopo; vedi maschera, broadcast, host disponibili e le interfacce che la usano. Un CIDR che non è l’indirizzo di rete viene segnalato con quello corretto.",
      keywords: ["subnet", "sottorete", "CIDR", "gateway", "maschera", "DHCP", "DNS", "rete"],
    },
    "network.vlans": {
      title: "VLAN",
      where: "Network / IP Plan › VLAN",
      text: "“VLAN” elenca le VLAN con ID (1–4094), nome e colore, le stesse di I/O Mapping; “+ Nuova VLAN” ne crea una. Ogni VLAN mostra le subnet, le interfacce e le porte switch che la usano. Eliminandola viene tolta da tutte, e la definizione non si recupera con Annulla.",
      keywords: ["VLAN", "ID VLAN", "802.1Q", "segmentazione", "nuova VLAN", "tag"],
    },
    "network.switch-ports": {
      title: "Configurazione delle porte switch",
      where: "Network / IP Plan › Switch",
      text: "Nella scheda “Switch” scegli uno switch: ogni porta mostra il collegamento e la configurazione documentata. Un clic su una porta apre la sua scheda, dove imposti la modalità (access, trunk o disabilitata), la VLAN access o nativa, le VLAN tagged e le note; la classe PoE è mostrata. È documentazione neutrale rispetto al produttore: Zunta non configura lo switch.",
      keywords: ["porte switch", "trunk", "access", "tagged", "VLAN nativa", "PVID", "configurazione switch"],
    },
    "network.poe": {
      title: "PoE degli switch",
      where: "Network / IP Plan › Switch",
      text: "Per lo switch scelto la scheda “Switch” mostra il PoE dall’analisi del progetto: watt assegnati sul budget, con l’indicazione quando si va oltre budget, e i watt di ogni porta.",
      keywords: ["PoE", "budget", "watt", "alimentazione", "oltre budget", "switch"],
    },
    "network.schedule": {
      title: "Network Schedule",
      where: "Network / IP Plan › Network Schedule",
      text: "“Network Schedule” è la tabella di rete da consegnare: tutte le interfacce del progetto, senza i filtri dello schermo, raggruppabili per subnet, VLAN, zona, switch o dispositivo con “Raggruppa per”. Con questa scheda aperta il menu “🖨 Esporta / Stampa” offre “⬇ Esporta CSV Network Schedule” e “⬇ Esporta Excel Network Schedule”, con gli stessi gruppi.",
      keywords: ["network schedule", "tabella di rete", "Excel", "CSV", "consegna", "documentazione", "esporta"],
    },
    "network.problems": {
      title: "Problemi di rete",
      where: "Network / IP Plan › Problemi",
      text: "“Problemi” elenca errori, avvisi e informazioni dei controlli: IP duplicati, indirizzi fuori subnet o nel range DHCP, gateway non validi, subnet sovrapposte, MAC ripetuti, VLAN inesistenti o non trasportate dal trunk, porte non più presenti. Ogni riga porta all’oggetto da correggere.",
      keywords: ["problemi", "errori", "IP duplicato", "conflitto IP", "controlli", "validazione", "avvisi"],
    },
  },
};

export default content;
