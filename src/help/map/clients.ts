import type { HelpMap } from "../types";

const view = "src/components/Dashboard/ClientsView";
const detail = "src/components/Dashboard/ClientDetailPage";
const org = ["organization"];
const manager = ["organization", "owner-or-admin"];

const map: HelpMap = {
  features: [
    { id: "clients.choose-organization", refs: [{ file: view, text: "Clienti — scegli un'organizzazione" }] },
    { id: "clients.list", requires: org, refs: [{ file: view, text: "translate(\"Archiviati\")" }] },
    { id: "clients.create", requires: manager, refs: [{ file: view, text: "+ Nuovo cliente" }, { file: "src/components/Dashboard/ClientFormDialog", text: "Nome cliente *" }, { file: "src/components/Dashboard/clientFields", text: "Referente" }] },
    { id: "clients.detail", requires: org, refs: [{ file: detail, text: "Nessun progetto assegnato a questo cliente ancora." }] },
    { id: "clients.edit", requires: manager, refs: [{ file: "src/components/Dashboard/ClientFormDialog", text: "Modifica cliente" }] },
    { id: "clients.archive", requires: manager, refs: [{ file: detail, text: "Rimarrà visibile sui progetti già assegnati, ma non sarà più selezionabile per i nuovi." }, { file: detail, text: "translate(\"Riattiva\")" }] },
    {
      id: "clients.assign-project",
      requires: ["cloud-project", "organization"],
      destination: { scope: "project", view: "overview" },
      refs: [{ file: "src/components/ProjectOverview/ClientCard", text: "Cliente dalla rubrica dell'organizzazione" }],
    },
  ],
};

export default map;
