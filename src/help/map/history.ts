import type { HelpMap } from "../types";

const map: HelpMap = {
  features: [
    { id: "history.lifecycle", requires: ["can:lifecycle.change"], refs: [{ file: "src/components/History/governanceUi", text: "Cambia fase…" }, { file: "src/audit/lifecycle", text: "As-built" }] },
    { id: "history.audit-log", refs: [{ file: "src/components/History/AuditTab", text: "· gli spostamenti e le modifiche ripetute sullo stesso oggetto entro un minuto sono un solo evento" }] },
    { id: "history.audit-filters", refs: [{ file: "src/components/History/AuditTab", text: "Cerca nella cronologia…" }, { file: "src/components/History/AuditTab", text: "Tutti gli autori" }] },
    { id: "history.audit-provenance", requires: ["cloud-project"], refs: [{ file: "src/components/History/AuditTab", text: "Verificato dal server" }, { file: "src/components/History/AuditTab", text: "Carica eventi più vecchi dal cloud" }] },
    { id: "history.audit-goto", refs: [{ file: "src/components/History/AuditTab", text: "Vai →" }, { file: "src/goTo/historyTargets", text: "revisions" }] },
    { id: "history.revision-create", requires: ["can:revision.create"], refs: [{ file: "src/components/History/RevisionsTab", text: "Nome (es. Emissione per gara)" }] },
    { id: "history.revision-compare", refs: [{ file: "src/components/History/RevisionsTab", text: "Revisione A…" }, { file: "src/components/History/ComparisonView", text: "Nessuna differenza di ingegneria." }] },
    { id: "history.revision-restore", requires: ["can:revision.restore"], refs: [{ file: "src/components/History/RevisionsTab", text: "La cronologia Annulla/Ripeti viene azzerata." }] },
    { id: "history.revision-share", requires: ["cloud-project", "can:revision.create"], refs: [{ file: "src/components/History/RevisionsTab", text: "Condividi" }] },
    { id: "history.cloud-compare", requires: ["cloud-project"], refs: [{ file: "src/components/History/CloudComparison", text: "Confronta versione locale e cloud" }] },
    { id: "history.cloud-saves", requires: ["cloud-project"], refs: [{ file: "src/components/History/ActivityTab", text: "Nuove attività disponibili — Aggiorna" }] },
    { id: "history.cloud-versions", requires: ["cloud-project"], refs: [{ file: "src/components/History/VersionsTab", text: "+ Crea versione" }, { file: "src/components/History/historyTexts", text: "Checkpoint manuale" }] },
  ],
};

export default map;
