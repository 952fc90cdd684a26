import type { HelpMap } from "../types";

const page = "src/components/ProjectOverview/ProjectOverviewPage";
const info = "src/components/ProjectOverview/ProjectInfoCard";
const zones = "src/components/ProjectOverview/FloorsZonesCard";
const edit = ["can:edit"];

const map: HelpMap = {
  features: [
    { id: "overview.project-summary", refs: [{ file: page, text: "con lunghezza registrata" }, { file: page, text: "assegnati · {0} rack" }] },
    { id: "overview.lifecycle-summary", refs: [{ file: "src/components/ProjectOverview/GovernanceSummary", text: "Apri Cronologia →" }, { file: "src/components/History/governanceUi", text: "Cambia fase…" }] },
    { id: "overview.access", refs: [{ file: "src/components/ProjectOverview/CollaboratorsPanel", text: "Gestisci accesso…" }] },
    { id: "overview.project-integrity", refs: [{ file: page, text: "Integrità progetto" }, { file: page, text: "{0} estremità di cavo su un dispositivo inesistente" }] },
    { id: "overview.orphan-repair", requires: edit, refs: [{ file: "src/components/ProjectOverview/OrphanRows", text: "translate(\"Ricollega\")" }] },
    { id: "overview.catalog-restore", refs: [{ file: "src/components/ProjectOverview/CatalogRestorePanel", text: "Ripristina tutto nella libreria" }] },
    { id: "overview.kits-poe-heat", refs: [{ file: page, text: "manca: " }, { file: page, text: "sorgenti PoE" }, { file: page, text: "senza dato termico" }] },
    { id: "overview.commissioning-network", refs: [{ file: page, text: "Apri Commissioning" }, { file: page, text: "Apri Network / IP Plan" }] },
    { id: "overview.title-block-data", refs: [{ file: info, text: "Dati del cartiglio usati nelle stampe/export." }] },
    { id: "overview.logos", requires: edit, refs: [{ file: info, text: "Logo cliente (opzionale)" }, { file: info, text: "Carica logo" }] },
    { id: "overview.print-date", refs: [{ file: info, text: "Formato data in stampa" }, { file: info, text: "Scegli dal calendario" }] },
    { id: "overview.floors-and-zones", refs: [{ file: zones, text: "Piani e Zone" }, { file: zones, text: "Nome nuova zona (es. Sala Regia)" }] },
    { id: "overview.zone-cable-numbering", requires: edit, refs: [{ file: zones, text: "Prefisso cavi (es. VAP)" }, { file: zones, text: "Prossimo cavo:" }] },
    { id: "overview.cable-types", refs: [{ file: "src/components/ProjectOverview/CableTypesCard", text: "Remappa ed elimina" }] },
  ],
};

export default map;
