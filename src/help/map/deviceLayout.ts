import type { HelpMap } from "../types";

const map: HelpMap = {
  features: [
    { id: "deviceLayout.import-formats", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/DeviceLayoutPage", text: "Formati importabili: immagini PNG/JPG, PDF (con selezione pagina), SVG, DXF, DWG" }, { file: "src/components/DeviceLayout/DwgImportDialog", text: "Converti in locale" }] },
    { id: "deviceLayout.drawings-list", refs: [{ file: "src/components/DeviceLayout/DeviceLayoutPage", text: "Vai a un piano o una zona" }, { file: "src/components/DeviceLayout/DeviceLayoutPage", text: "Elimina disegno" }] },
    { id: "deviceLayout.replace-drawing", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/DrawingToolsPanel", text: "🔄 Sostituisci file" }, { file: "src/drawing/alignment", text: '"devices", "zones", "routes", "junctions", "floors"' }] },
    { id: "deviceLayout.calibration-measure", refs: [{ file: "src/components/DeviceLayout/CalibrationPanel", text: "Distanza reale tra i due punti:" }, { file: "src/components/DeviceLayout/drawingTools", text: "Misura — misura una distanza reale" }] },
    { id: "deviceLayout.layers-crop", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/DrawingToolsPanel", text: "🧹 Pulizia automatica" }, { file: "src/components/DeviceLayout/drawingTools", text: "Ritaglia — seleziona l’area utile del disegno" }] },
    { id: "deviceLayout.floors", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/drawingTools", text: "Traccia piani — disegna il contorno di un piano" }, { file: "src/components/DeviceLayout/DrawingToolsPanel", text: "Quota (m)" }] },
    { id: "deviceLayout.zones", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/DrawingToolsPanel", text: "✓ Chiudi e salva zona" }, { file: "src/components/DeviceLayout/drawingTools", text: "Traccia zone — disegna il contorno di una zona sulla planimetria" }] },
    { id: "deviceLayout.place-devices", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/DeviceLayoutPage", text: "Tocca, poi tocca il disegno per posizionarlo (alternativa al trascinamento)" }, { file: "src/components/DeviceLayout/DrawingToolsPanel", text: "⟳ Ruota dispositivo 90°" }] },
    { id: "deviceLayout.racks", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/drawingTools", text: "Rack — posiziona un rack, i dispositivi al suo interno lo seguono automaticamente" }] },
    { id: "deviceLayout.cable-routes", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/DrawingToolsPanel", text: "🪄 Traccia automaticamente" }, { file: "src/components/DeviceLayout/DrawingToolsPanel", text: "Mostra cavi fra zone" }] },
    { id: "deviceLayout.shared-routes", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/DrawingToolsPanel", text: "+ Nuovo percorso" }, { file: "src/components/DeviceLayout/drawingTools", text: "Percorsi condivisi — traccia o modifica un percorso condiviso tra due zone" }] },
    { id: "deviceLayout.junctions", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/DrawingToolsPanel", text: "Un cavo tra due piani stima la lunghezza solo se un punto di giunzione collega quei due piani" }] },
    { id: "deviceLayout.cable-length", refs: [{ file: "src/utils/deviceLayoutCable/estimate", text: "export function matchSharedRoute" }, { file: "src/components/CableList/CableDetailPanel", text: "Stima da planimetria: {0}" }] },
    { id: "deviceLayout.cad-tools", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/CadToolbar", text: "Snap alle intersezioni tra i bordi degli oggetti" }, { file: "src/components/DeviceLayout/DrawingToolsPanel", text: "↩ Annulla CAD" }] },
    { id: "deviceLayout.dimensions", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/drawingTools", text: "Quota — crea una quota CAD persistente" }, { file: "src/components/DeviceLayout/CadToolbar", text: "Tipo delle nuove quote" }] },
    { id: "deviceLayout.wizard", requires: ["can:edit"], refs: [{ file: "src/components/DeviceLayout/LayoutWizard", text: "🧭 Percorso guidato" }, { file: "src/components/DeviceLayout/LayoutWizard", text: "Avanti →" }] },
    { id: "deviceLayout.navigate", refs: [{ file: "src/components/DeviceLayout/drawingTools", text: "Muovi — trascina per spostare la vista" }, { file: "src/components/DeviceLayout/DrawingCanvas", text: "⛶" }] },
    { id: "deviceLayout.print-export", refs: [{ file: "src/components/ExportMenu/menuModel", text: "Piani e zone" }] },
  ],
};

export default map;
