import type { HelpMap } from "../types";

const shell = "src/components/Dashboard/DashboardShell";
const palette = "src/components/CommandPalette/CommandPalette";
const dashboardGroups = "src/components/Dashboard/dashboardPaletteGroups";
const projectGroups = "src/components/ProjectCommandPalette/projectPaletteGroups";
// Inside a project the search is reachable from every view.
const inProject = { scope: "project" } as const;

const map: HelpMap = {
  features: [
    { id: "search.open", refs: [{ file: shell, text: "Cerca progetti, organizzazioni, clienti… ({0})" }, { file: "src/App/paletteShortcut", text: "\"Ctrl+K\"" }] },
    { id: "search.keyboard", refs: [{ file: palette, text: "↑↓ scegli" }, { file: palette, text: "Esc chiudi" }] },
    { id: "search.local-projects", refs: [{ file: dashboardGroups, text: "Progetti su questo dispositivo" }, { file: dashboardGroups, text: "LOCAL_PROJECTS_LIMIT = 30" }] },
    { id: "search.cloud-projects", requires: ["signed-in"], refs: [{ file: dashboardGroups, text: "Scarica e apri" }] },
    { id: "search.organizations-clients", requires: ["organization"], refs: [{ file: dashboardGroups, text: "non disponibili (offline o errore di rete)" }] },
    { id: "search.sections", refs: [{ file: dashboardGroups, text: "PALETTE_SECTIONS" }] },
    { id: "search.favorites-recents", refs: [{ file: dashboardGroups, text: "translate(\"Preferiti\")" }, { file: palette, text: "Aggiungi ai preferiti" }] },
    { id: "search.project-objects", destination: inProject, refs: [{ file: "src/components/ProjectCommandPalette/ProjectCommandPalette", text: "Dispositivo, codice, cavo, rack, zona, #issue, IP, MAC, hostname, VLAN, comando…" }, { file: projectGroups, text: "PALETTE_SEARCH_LIMIT = 80" }] },
    { id: "search.go-to-view", destination: inProject, refs: [{ file: projectGroups, text: "destinationsOf" }, { file: palette, text: "Non più presente" }] },
    { id: "search.project-favorites", destination: inProject, refs: [{ file: projectGroups, text: "referenceItems(\"favorite\"" }] },
    { id: "search.find-lists", destination: inProject, refs: [{ file: projectGroups, text: "← Tutte le ricerche" }, { file: "src/utils/specialQueries", text: "Dispositivi isolati" }] },
    { id: "search.ask-zunta", refs: [{ file: "src/components/CommandPalette/askGroup", text: "Chiedi a Zunta" }] },
  ],
};

export default map;
