import type { HelpMap } from "../types";

const map: HelpMap = {
  features: [
    { id: "frontPanel.switch-panel", refs: [{ file: "src/components/FrontPanel/FrontPanelPage", text: "PoE: {0} / {1} W usati · {2} dispositivi alimentati" }, { file: "src/components/FrontPanel/SwitchList", text: "Senza zona" }] },
    { id: "frontPanel.port-status-view", refs: [{ file: "src/components/FrontPanel/FrontPanelPage", text: "Stato porte" }, { file: "src/utils/switchPorts", text: "Link a cascata" }] },
    { id: "frontPanel.port-labels", refs: [{ file: "src/components/FrontPanel/FrontPanelPage", text: "io-label-mode" }] },
    { id: "frontPanel.port-details", refs: [{ file: "src/components/FrontPanel/FrontPanelPage", text: "Dettagli porta" }, { file: "src/components/FrontPanel/FrontPanelPage", text: "Libera — trascina per collegarla." }] },
    { id: "frontPanel.status-override", requires: ["can:edit"], refs: [{ file: "src/components/FrontPanel/FrontPanelPage", text: "Forza lo stato mostrato su questa porta invece di dedurlo automaticamente." }] },
    { id: "frontPanel.drag-connect", requires: ["can:edit"], refs: [{ file: "src/utils/ioMapping", text: "releaseOutcome" }, { file: "src/components/FrontPanel/FrontPanelPage", text: "Un capo di diramazione non si può spostare da qui" }] },
    { id: "frontPanel.connection-picker", requires: ["can:edit"], refs: [{ file: "src/components/FrontPanel/ConnectionPicker", text: "Completa collegamento" }] },
    { id: "frontPanel.unassigned", refs: [{ file: "src/components/FrontPanel/FrontPanelPage", text: "Nessun dispositivo con porte libere collegabili." }] },
    { id: "frontPanel.unplug-removed", requires: ["can:edit"], refs: [{ file: "src/components/FrontPanel/FrontPanelPage", text: "Nessun dispositivo scollegato in questa sessione." }, { file: "src/utils/ioMapping", text: "rememberUnplugged" }] },
    { id: "frontPanel.vlan-view", refs: [{ file: "src/components/FrontPanel/FrontPanelPage", text: "Click su una porta per assegnarle una VLAN dal pannello a destra." }] },
    { id: "frontPanel.vlan-multi", requires: ["can:edit"], refs: [{ file: "src/components/FrontPanel/FrontPanelPage", text: "☑ Selezione multipla" }] },
    { id: "frontPanel.vlan-define", requires: ["can:edit"], refs: [{ file: "src/components/FrontPanel/VlanTypesPanel", text: "Nome nuova VLAN (es. Voce, Ospiti...)" }, { file: "src/utils/ioMapping", text: "Eliminarla le scollega tutte." }] },
    { id: "frontPanel.text-settings", refs: [{ file: "src/components/ViewTextSettings/ViewTextSettings", text: "Vale per la vista, la stampa e il PDF." }, { file: "src/components/FrontPanel/FrontPanelPage", text: 'viewKey="ioMapping"' }] },
    { id: "frontPanel.print-export", refs: [{ file: "src/components/ExportMenu/menuModel", text: "Tutti gli switch" }, { file: "src/components/FrontPanel/PrintFrontPanels", text: "SFP+ {0}" }] },
  ],
};

export default map;
