import type { HelpMap } from "../types";

const view = "src/components/Dashboard/UpdatesView";
// The section exists only in a desktop build that updates itself.
const selfUpdating = ["desktop", "not-store-build"];

const map: HelpMap = {
  features: [
    { id: "updates.status", requires: selfUpdating, refs: [{ file: view, text: "Versione installata:" }, { file: view, text: "Canale: stabile" }] },
    { id: "updates.check", requires: selfUpdating, refs: [{ file: view, text: "Verifica aggiornamenti" }] },
    { id: "updates.release-notes", requires: selfUpdating, refs: [{ file: view, text: "Nessuna nota di rilascio." }] },
    { id: "updates.download-install", requires: selfUpdating, refs: [{ file: view, text: "Scarica e installa" }, { file: view, text: "Riprova lo scaricamento" }] },
    { id: "updates.restart", requires: selfUpdating, refs: [{ file: view, text: "Riavvia Zunta" }, { file: view, text: "il riavvio è bloccato finché non si risolve" }] },
    { id: "updates.notices", requires: selfUpdating, refs: [{ file: "src/components/Dashboard/UpdateNotices", text: "Aggiornamento {0} disponibile" }, { file: "src/components/Dashboard/UpdateNotices", text: "Ho capito" }] },
    { id: "updates.auto-check", requires: selfUpdating, refs: [{ file: view, text: "Verifica automaticamente all’avvio" }] },
    { id: "updates.signature", requires: selfUpdating, refs: [{ file: view, text: "Ogni aggiornamento è firmato" }] },
  ],
};

export default map;
