import type { HelpMap } from "../types";

const view = "src/components/Dashboard/PreferencesView";
const agents = "src/components/Dashboard/AgentAccessSection";
const desktop = ["desktop"];

const map: HelpMap = {
  features: [
    { id: "preferences.language", refs: [{ file: view, text: "setInterfaceLanguage(language.id)" }, { file: view, text: "translate(\"Lingua\")" }] },
    { id: "preferences.theme", refs: [{ file: view, text: "Tema attivo: {0}" }, { file: view, text: "<ThemeToggle withText />" }] },
    { id: "preferences.date-format", refs: [{ file: view, text: "translate(\"Formato data\")" }, { file: "src/utils/dateFormat", text: "gg mmm aaaa" }] },
    { id: "preferences.guides", refs: [{ file: "src/components/Help/GuideSettings", text: "Mostra le guide di primo utilizzo" }, { file: view, text: "Guide di primo utilizzo" }] },
    { id: "preferences.review-guides", refs: [{ file: "src/components/Help/GuideSettings", text: "Rivedi tutte le guide" }] },
    { id: "preferences.update-check", requires: desktop, refs: [{ file: view, text: "Verifica automaticamente all’avvio (canale stabile)" }] },
    { id: "preferences.agent-access", requires: desktop, refs: [{ file: agents, text: "Consenti agli agenti locali di leggere i progetti" }] },
    { id: "preferences.agent-authorization", requires: [...desktop, "signed-in"], refs: [{ file: agents, text: "Nuova autorizzazione" }, { file: agents, text: "Includi anche i progetti creati in futuro" }] },
    { id: "preferences.agent-token", requires: [...desktop, "signed-in"], refs: [{ file: agents, text: "Copia la configurazione ora: il token non sarà più mostrato." }] },
    { id: "preferences.agent-revoke", requires: [...desktop, "signed-in"], refs: [{ file: agents, text: "translate(\"Revoca\")" }] },
    { id: "preferences.agent-proposals", requires: desktop, refs: [{ file: "src/components/Dashboard/AgentProposals", text: "Proposte degli agenti AI" }, { file: "src/components/Dashboard/AgentProposals", text: "translate(\"Approva tutte\")" }] },
  ],
};

export default map;
