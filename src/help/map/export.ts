import type { HelpMap } from "../types";

const map: HelpMap = {
  features: [
    { id: "export.menu", refs: [{ file: "src/components/ExportMenu/menuModel", text: 'view !== "field" && !phone' }, { file: "src/components/ExportMenu/ExportMenu", text: "🖨 Esporta / Stampa" }] },
    { id: "export.print-or-pdf", refs: [{ file: "src/components/ExportMenu/ExportMenu", text: "Esporta PDF: {0}" }, { file: "src/components/PrintJobs/PrintJobsIndicator", text: "Annulla" }] },
    { id: "export.print-settings", refs: [{ file: "src/components/ExportMenu/ExportMenu", text: "Fascia in basso" }, { file: "src/components/ExportMenu/ExportMenu", text: "Mostra nomi attacchi in stampa" }] },
    { id: "export.zone-picker", destination: { scope: "project", view: "schematic" }, refs: [{ file: "src/components/ExportZonePickerDialog/ExportZonePickerDialog", text: "Seleziona zone da esportare" }] },
    { id: "export.readability", destination: { scope: "project", view: "schematic" }, refs: [{ file: "src/components/ExportMenu/ReadabilityDialog", text: "Zone troppo grandi per una sola pagina" }, { file: "src/components/ExportMenu/readability", text: "I riquadri si producono solo in PDF" }] },
    { id: "export.multi-sheet", refs: [{ file: "src/components/ExportPlanDialog/ExportPlanDialog", text: "Mantieni leggibilità" }, { file: "src/components/ExportPlanDialog/ExportPlanDialog", text: "Pianta chiave" }] },
    { id: "export.cable-csv", destination: { scope: "project", view: "schematic" }, refs: [{ file: "src/components/ExportMenu/menuModel", text: "Esporta la tabella cavi (codice, tipo, da/a) in CSV" }] },
    { id: "export.rack-bom", destination: { scope: "project", view: "rack" }, refs: [{ file: "src/components/ExportMenu/menuModel", text: "⬇ Esporta CSV distinta rack" }] },
    { id: "export.dxf", refs: [{ file: "src/components/ExportMenu/menuModel", text: "dispositivi, porte e cavi su layer separati" }, { file: "src/components/ExportMenu/fileExports", text: "frontPanelDxf" }] },
    { id: "export.full-project-dxf", refs: [{ file: "src/components/ExportMenu/menuModel", text: "⬇ Esporta DXF tutto il progetto" }] },
    { id: "export.full-project-pdf", refs: [{ file: "src/components/ExportMenu/menuModel", text: "Tutto il progetto" }, { file: "src/exports/pageBuilders", text: "fullProject" }] },
    { id: "export.backup", refs: [{ file: "src/components/ExportMenu/menuModel", text: "⬇ Backup completo (.zunta)" }, { file: "src/components/Dashboard/ProjectsView", text: ".zunta" }] },
    { id: "export.project-json", refs: [{ file: "src/components/ExportMenu/menuModel", text: "⬇ Esporta progetto (.json)" }] },
  ],
};

export default map;
