import type { HelpMap } from "../types";

const page = "src/components/Dashboard/OrganizationPage";
const standards = "src/components/Dashboard/OrganizationStandardsSection";
const org = ["organization"];

const map: HelpMap = {
  features: [
    { id: "organizations.create", refs: [{ file: "src/components/Dashboard/OrganizationsView", text: "+ Nuova organizzazione" }] },
    { id: "organizations.profile", requires: org, refs: [{ file: page, text: "Ragione sociale" }, { file: page, text: "Nessun dato profilo ancora." }] },
    { id: "organizations.projects", requires: org, refs: [{ file: page, text: "Modificato {0} · {1}" }] },
    { id: "organizations.sharing", requires: org, refs: [{ file: page, text: "translate(\"Condivisione\")" }, { file: "src/components/Dashboard/ProjectSharingDialog", text: "+ Aggiungi membro" }] },
    { id: "organizations.copy-library", requires: org, refs: [{ file: page, text: "Copia libreria" }] },
    { id: "organizations.standards", requires: org, refs: [{ file: standards, text: "Standard progetto" }, { file: standards, text: "Triciclo (a blocchi)" }] },
    { id: "organizations.templates", requires: org, refs: [{ file: standards, text: "Modelli dell’organizzazione ({0})" }] },
    { id: "organizations.members", requires: org, refs: [{ file: page, text: "Email del nuovo membro" }, { file: page, text: "deve sempre restare almeno un owner" }] },
    { id: "organizations.delete", requires: org, refs: [{ file: page, text: "Elimina organizzazione" }] },
  ],
};

export default map;
