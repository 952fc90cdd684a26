import type { HelpMap } from "../types";

const map: HelpMap = {
  features: [
    { id: "network.overview", refs: [{ file: "src/components/Network/NetworkPage", text: "Interfacce: {0} · Subnet: {1} · VLAN: {2} · Errori: {3} · Avvisi: {4}" }] },
    { id: "network.ip-plan", refs: [{ file: "src/components/Network/NetworkPage", text: "IP Plan" }, { file: "src/utils/networkSchedule", text: "IP rilevato" }] },
    { id: "network.ip-plan-filters", refs: [{ file: "src/components/Network/NetworkPage", text: "Cerca dispositivo, IP, MAC, hostname…" }, { file: "src/components/Network/NetworkPage", text: "Solo con problemi" }] },
    { id: "network.interfaces", requires: ["can:edit"], refs: [{ file: "src/components/Network/NetworkPage", text: "+ Aggiungi interfaccia" }, { file: "src/components/Network/NetworkSheets", text: "IP rilevato in campo (es. lease DHCP)" }] },
    { id: "network.next-free-ip", requires: ["can:edit"], refs: [{ file: "src/components/Network/NetworkSheets", text: "Assegna prossimo libero ({0})" }] },
    { id: "network.subnets", refs: [{ file: "src/components/Network/NetworkPage", text: "+ Nuova subnet" }, { file: "src/components/Network/NetworkSheets", text: "CIDR non valido (es. 192.168.10.0/24)" }] },
    { id: "network.vlans", refs: [{ file: "src/components/Network/NetworkPage", text: "+ Nuova VLAN" }, { file: "src/components/Network/NetworkSheets", text: "La definizione VLAN non si può ripristinare con Annulla." }] },
    { id: "network.switch-ports", requires: ["can:edit"], refs: [{ file: "src/components/Network/NetworkSheets", text: "Configurazione documentale e neutrale rispetto al produttore: Zunta non configura lo switch." }] },
    { id: "network.poe", refs: [{ file: "src/components/Network/NetworkPage", text: "PoE (analisi canonica):" }] },
    { id: "network.schedule", refs: [{ file: "src/components/Network/NetworkPage", text: "⬇ Esporta Excel Network Schedule" }, { file: "src/components/Network/NetworkPage", text: "Raggruppa per" }] },
    { id: "network.problems", refs: [{ file: "src/components/Network/ProblemsList", text: "Nessun problema di rete rilevato." }, { file: "src/utils/network/check", text: "assegnato anche a" }] },
  ],
};

export default map;
