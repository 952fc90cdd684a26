import type { HelpMap } from "../types";

const view = "src/components/Dashboard/SupportView";

const map: HelpMap = {
  features: [
    { id: "support.report-problem", refs: [{ file: view, text: "Segnala un problema" }] },
    { id: "support.ask-help", refs: [{ file: view, text: "Di cosa hai bisogno?" }] },
    { id: "support.request-feature", refs: [{ file: view, text: "Richiedi una funzionalità" }] },
    { id: "support.drafts", refs: [{ file: view, text: "La bozza resta su questo dispositivo finché non la invii." }] },
    { id: "support.diagnostics", refs: [{ file: view, text: "Allega la diagnostica tecnica mostrata nell’anteprima" }] },
    { id: "support.reference", refs: [{ file: view, text: "Riferimento" }] },
    { id: "support.retry", refs: [{ file: view, text: "Riprova l’invio" }] },
    { id: "support.docs", refs: [{ file: view, text: "Documentazione" }] },
    { id: "support.help-index", refs: [{ file: "src/components/Help/HelpIndex", text: "Funzioni di Zunta" }, { file: "src/components/Help/GuideSettings", text: "Rivedi tutte le guide" }] },
  ],
};

export default map;
