import type { HelpMap } from "../types";

const map: HelpMap = {
  features: [
    { id: "field.open-field", refs: [{ file: "src/components/Field/FieldPage", text: "Torna a Campo" }, { file: "src/components/PhoneNavBar/PhoneNavBar", text: "Campo" }] },
    { id: "field.home-tiles", refs: [{ file: "src/utils/field/screens", text: "Sfoglia per zona" }, { file: "src/components/Field/FieldPage", text: "Viste di progetto" }] },
    { id: "field.working-zone", refs: [{ file: "src/components/Field/FieldPage", text: "Zona di lavoro" }, { file: "src/components/Field/FieldZone", text: "Usa come zona di lavoro" }] },
    { id: "field.todo", refs: [{ file: "src/components/Field/FieldPage", text: "Tutto il lavoro della zona ›" }, { file: "src/components/Field/FieldParts", text: "Prossimo da fare" }] },
    { id: "field.search", refs: [{ file: "src/components/Field/FieldSearch", text: "Nome, codice, cavo, #issue, IP, MAC, hostname, VLAN…" }] },
    { id: "field.zones-devices-racks", refs: [{ file: "src/components/Field/FieldPage", text: "Cerca zona o piano…" }, { file: "src/components/Field/FieldPage", text: "Nome, codice univoco, modello…" }] },
    { id: "field.device-screen", refs: [{ file: "src/components/Field/FieldDevice", text: "✓ Segna commissionato" }, { file: "src/utils/commissioning/vocabulary", text: "Verifica funzionale" }] },
    { id: "field.device-network", refs: [{ file: "src/components/Field/FieldDevice", text: "+ Interfaccia" }, { file: "src/components/Field/FieldParts", text: "Copia" }] },
    { id: "field.device-field-data", requires: ["can:edit"], refs: [{ file: "src/components/Field/FieldDevice", text: "Firmware / software" }] },
    { id: "field.photos", requires: ["can:edit"], refs: [{ file: "src/components/Commissioning/Attachments/AttachmentStrip", text: "Scatta foto" }] },
    { id: "field.cable-work-stages", requires: ["can:edit"], refs: [{ file: "src/components/Field/FieldConnection", text: "Lavorazione" }, { file: "src/utils/field/cableWork", text: "Segna posato" }] },
    { id: "field.cable-tests", requires: ["can:edit"], refs: [{ file: "src/components/Field/FieldConnection", text: "+ Registra test" }] },
    { id: "field.racks", refs: [{ file: "src/components/Field/FieldRack", text: "Rack successivo" }] },
    { id: "field.network", refs: [{ file: "src/components/Field/FieldNetwork", text: "Apri IP Plan completo ›" }] },
    { id: "field.issues", refs: [{ file: "src/components/Commissioning/Issues/IssueList", text: "+ Nuova issue" }] },
    { id: "field.history", refs: [{ file: "src/components/Field/FieldPage", text: "Attività recente" }] },
  ],
};

export default map;
