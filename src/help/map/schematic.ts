import type { HelpMap } from "../types";

const map: HelpMap = {
  features: [
    { id: "schematic.library-add-device", requires: ["can:edit"], refs: [{ file: "src/components/library/LibraryList", text: "Aggiungi al progetto" }, { file: "src/components/Sidebar/Sidebar", text: "Trascina un dispositivo sul canvas." }] },
    { id: "schematic.new-device", requires: ["can:edit"], refs: [{ file: "src/components/library/QuickDeviceForm", text: "Crea e aggiungi alla libreria" }] },
    { id: "schematic.kits", requires: ["can:edit"], refs: [{ file: "src/components/DeviceSection/KitBlock", text: "Stacca dal kit" }] },
    { id: "schematic.connect-drag", requires: ["can:edit"], refs: [{ file: "src/schematic/connect", text: "Porta di destinazione già occupata da un altro cavo" }, { file: "src/components/Canvas/SchematicCanvas", text: "(split)" }] },
    { id: "schematic.click-connect", requires: ["can:edit"], refs: [{ file: "src/components/SchematicCommandRail/railState", text: "Clic per collegare" }] },
    { id: "schematic.cable-properties", refs: [{ file: "src/components/PropertiesPanel/CableSection", text: "Codice cavo" }, { file: "src/components/PropertiesPanel/CableSection", text: "Tipo fisico cavo" }] },
    { id: "schematic.cable-segments", requires: ["can:edit"], refs: [{ file: "src/components/PropertiesPanel/CableSection", text: "+ Aggiungi tratto" }, { file: "src/components/SchematicCommandRail/railState", text: "Aggiungi cambio tratto" }] },
    { id: "schematic.cable-branches", requires: ["can:edit"], refs: [{ file: "src/components/PropertiesPanel/CableSection", text: "+ Aggiungi diramazione" }] },
    { id: "schematic.cable-routing", requires: ["can:edit"], refs: [{ file: "src/components/PropertiesPanel/CableSection", text: "🔓 Sblocca per bloccare il percorso manuale" }, { file: "src/components/SchematicCommandRail/railState", text: "Ortogonalizza percorso" }] },
    { id: "schematic.device-properties", refs: [{ file: "src/components/DeviceSection/DeviceSection", text: "Codice univoco" }, { file: "src/components/DeviceSection/DeviceSection", text: "⇉ Applica a tutti ({0})" }] },
    { id: "schematic.device-appearance", requires: ["can:edit"], refs: [{ file: "src/components/DeviceSection/DeviceSection", text: "↺ Ripristina aspetto predefinito" }] },
    { id: "schematic.replace-product", requires: ["can:edit"], refs: [{ file: "src/components/DeviceSection/LibraryBlock", text: "Sostituisci prodotto…" }, { file: "src/components/DeviceSection/ReplaceProductDialog", text: "Mantieni i valori attuali" }] },
    { id: "schematic.save-to-library", refs: [{ file: "src/components/DeviceSection/LibraryBlock", text: "Salva come dispositivo di libreria" }] },
    { id: "schematic.poe", refs: [{ file: "src/components/DeviceSection/DeviceSection", text: "⚠ Budget PoE superato" }] },
    { id: "schematic.zone-create", requires: ["can:edit"], refs: [{ file: "src/components/Sidebar/ZonesTab", text: "Nome nuova zona (es. Sala Regia)" }, { file: "src/components/Sidebar/NewNameField", text: "+ Aggiungi" }] },
    { id: "schematic.zone-assign", requires: ["can:edit"], refs: [{ file: "src/components/Sidebar/ZonesTab", text: "Nessun dispositivo — trascinane uno qui per assegnarlo." }] },
    { id: "schematic.zone-view", refs: [{ file: "src/components/Sidebar/ZonesTab", text: "Vista a zone attiva" }, { file: "src/components/Sidebar/ZonesTab", text: "Aggiungi a questa vista" }] },
    { id: "schematic.copy-wiring", requires: ["can:edit"], refs: [{ file: "src/components/Sidebar/WiringCopyPanel", text: "Copia cablaggio" }] },
    { id: "schematic.cable-types", requires: ["can:edit"], refs: [{ file: "src/components/Sidebar/CableTypesTab", text: "Nome nuovo tipo (es. HDBaseT)" }, { file: "src/components/Sidebar/Sidebar", text: "Tipi Cavo" }] },
    { id: "schematic.select-move", refs: [{ file: "src/components/Canvas/SchematicCanvas", text: 'event.key === "Delete"' }, { file: "src/components/SchematicCommandRail/railState", text: "Selezione multipla" }] },
    { id: "schematic.align", requires: ["can:edit"], refs: [{ file: "src/components/SchematicCommandRail/SchematicCommandRail", text: "Distribuisci orizzontalmente" }, { file: "src/components/SchematicCommandRail/railState", text: "Ruota 90°" }] },
    { id: "schematic.zoom-navigate", refs: [{ file: "src/components/Canvas/SchematicViewRail", text: "Inquadra la selezione" }, { file: "src/components/Canvas/ViewToolsPanel", text: "Navigatore (mini-mappa)" }] },
    { id: "schematic.text-size", requires: ["can:edit"], refs: [{ file: "src/components/Canvas/SchematicViewRail", text: "Dimensione testo" }] },
    { id: "schematic.legend", refs: [{ file: "src/components/Canvas/Legend", text: "Nascondi i cavi di questo tipo" }] },
    { id: "schematic.view-filters", refs: [{ file: "src/components/Canvas/ViewToolsPanel", text: "Categorie dispositivo" }, { file: "src/schematic/visualFilters", text: "Stato commissioning" }] },
    { id: "schematic.saved-views", refs: [{ file: "src/components/Canvas/ViewToolsPanel", text: "+ Salva vista corrente" }, { file: "src/schematic/savedViews", text: "SAVED_VIEWS_LIMIT = 50" }] },
    { id: "schematic.print-areas", requires: ["can:edit"], refs: [{ file: "src/components/Canvas/PrintAreaDevicesPanel", text: "▭ Disegna un rettangolo…" }] },
    { id: "schematic.export-print", refs: [{ file: "src/components/ExportMenu/menuModel", text: "⬇ Esporta CSV cavi" }, { file: "src/components/ExportMenu/menuModel", text: "Seleziona zone…" }] },
    { id: "schematic.undo", requires: ["can:edit"], refs: [{ file: "src/components/Toolbar/Toolbar", text: "Annulla (Ctrl/Cmd+Z)" }] },
  ],
};

export default map;
