import type { HelpMap } from "../types";

const view = "src/components/Dashboard/ProjectsView";

const map: HelpMap = {
  features: [
    { id: "projects.list-open", refs: [{ file: view, text: "translate(\"Locali\")" }, { file: view, text: "onClick={props.onOpen}" }] },
    { id: "projects.new", refs: [{ file: view, text: "+ Nuovo progetto" }, { file: "src/App/Dashboard", text: "openDirectly(id)" }] },
    { id: "projects.favorites", refs: [{ file: view, text: "toggleFavoriteProject(prefs, project.id)" }, { file: "src/components/Dashboard/dashboardRules", text: "orderWithFavorites" }] },
    { id: "projects.backup", refs: [{ file: view, text: "Scarica un backup portabile .zunta (progetto, revisioni e allegati presenti su questo dispositivo)" }] },
    { id: "projects.import", refs: [{ file: view, text: "Importa un backup .zunta o un progetto esportato (.json): viene sempre creato un nuovo progetto" }, { file: view, text: "Rilascia il file .zunta o .json per importare il progetto" }] },
    { id: "projects.new-from-template", refs: [{ file: view, text: "Nuovo da modello…" }, { file: "src/components/Dashboard/TemplateDialogs", text: "Standard da applicare" }] },
    { id: "projects.import-excel", refs: [{ file: "src/components/Dashboard/ExcelImportDialog", text: "📥 Scarica modello" }, { file: "src/components/Dashboard/ExcelImportDialog", text: "Crea progetto" }] },
    { id: "projects.save-as-template", refs: [{ file: "src/components/Dashboard/TemplateDialogs", text: "Incluso nel modello" }, { file: "src/utils/projectTemplate", text: "Cronologia attività (audit) e revisioni" }] },
    { id: "projects.save-to-cloud", requires: ["signed-in"], refs: [{ file: view, text: "☁ Salva nel cloud" }, { file: "src/components/Dashboard/SaveDestinationDialog", text: "Cliente (opzionale)" }] },
    { id: "projects.cloud-status", refs: [{ file: "src/components/Dashboard/dashboardRules", text: "Modifiche locali non salvate" }] },
    { id: "projects.conflict", requires: ["cloud-project"], refs: [{ file: view, text: "Sovrascrivi cloud con la versione locale" }] },
    { id: "projects.cloud-projects", requires: ["signed-in"], refs: [{ file: view, text: "Scarica una copia locale senza aprirla ora" }, { file: view, text: "Elimina cloud" }] },
    { id: "projects.move", requires: ["cloud-project", "project-owner"], refs: [{ file: "src/components/Dashboard/MoveProjectDialog", text: "Dove vuoi spostarlo?" }, { file: "src/components/Dashboard/MoveProjectDialog", text: "Cosa cambia" }] },
    { id: "projects.duplicate-rename-delete", refs: [{ file: view, text: "Crea una copia locale indipendente di questo progetto" }, { file: view, text: "L'operazione non è reversibile." }] },
    { id: "projects.recovery-copies", refs: [{ file: "src/components/Dashboard/RecoveryCopiesPanel", text: "Ripristina come nuovo progetto" }] },
    { id: "projects.unclean-session", refs: [{ file: "src/components/Dashboard/UncleanSessionNotice", text: "Il progetto si apre dall’ultimo salvataggio locale: controllalo." }] },
  ],
};

export default map;
