import type { HelpMap } from "../types";

const map: HelpMap = {
  features: [
    { id: "commissioning.progress", refs: [{ file: "src/components/Commissioning/CommissioningPage", text: "Da commissionare" }, { file: "src/components/Commissioning/CommissioningPage", text: "Senza test PASS" }] },
    { id: "commissioning.scope-search", refs: [{ file: "src/components/Commissioning/CommissioningPage", text: "Cerca dispositivo, codice, cavo…" }] },
    { id: "commissioning.todo", refs: [{ file: "src/components/Commissioning/CommissioningPage", text: "Prima i test falliti, poi gli oggetti con issue bloccante" }] },
    { id: "commissioning.device-stages", refs: [{ file: "src/components/Commissioning/CommissioningPage", text: "Installati, non commissionati" }, { file: "src/utils/commissioning/vocabulary", text: "Verifica funzionale" }] },
    { id: "commissioning.cable-stages", refs: [{ file: "src/components/Commissioning/CommissioningPage", text: "un cavo Misto non viene conteggiato come installato" }, { file: "src/components/Commissioning/CommissioningPage", text: "→ Apri in Cable Schedule" }] },
    { id: "commissioning.issues", refs: [{ file: "src/components/Commissioning/Issues/IssueList", text: "+ Nuova issue" }, { file: "src/components/Commissioning/Issues/IssueEditor", text: "Aggiungi una nota…" }] },
    { id: "commissioning.blocking-issues", refs: [{ file: "src/utils/commissioning/state", text: 'issue.priority === "critical"' }, { file: "src/utils/commissioning/blockers", text: "Issue bloccante {0} aperta" }] },
    { id: "commissioning.checks", refs: [{ file: "src/components/Commissioning/CommissioningPage", text: "{0} Controlli commissioning (intero progetto): {1}" }, { file: "src/utils/commissioning/check", text: "verificato senza test PASS" }] },
    { id: "commissioning.report-print", refs: [{ file: "src/components/Commissioning/PrintCommissioning", text: "commissioningReportOf" }, { file: "src/components/ExportMenu/menuModel", text: '{ kind: "commissioning" }' }] },
  ],
};

export default map;
