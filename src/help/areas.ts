// The fixed tables of the help: the areas in display order with where each lives, the requirement
// tokens with their badges, and the first-use guides with their steps.
import { markForTranslation } from "../i18n";

export const HELP_AREAS = [
  "search",
  "account",
  "preferences",
  "about",
  "updates",
  "projects",
  "library",
  "organizations",
  "clients",
  "support",
  "overview",
  "field",
  "history",
  "proposals",
  "schematic",
  "frontPanel",
  "network",
  "equipmentSchedule",
  "deviceLayout",
  "rack",
  "dinPanels",
  "cableList",
  "commissioning",
  "export",
] as const;

export type HelpAreaId = (typeof HELP_AREAS)[number];

export type HelpDestination = { scope: "dashboard"; section: string } | { scope: "project"; view?: string };

export interface HelpAreaDef {
  destination: HelpDestination;
  requires: readonly string[];
}

const dashboard = (section: string): HelpAreaDef => ({ destination: { scope: "dashboard", section }, requires: [] });
const project = (view?: string, requires: readonly string[] = []): HelpAreaDef => ({
  destination: view === undefined ? { scope: "project" } : { scope: "project", view },
  requires,
});

export const HELP_AREA_DEFS: Readonly<Record<HelpAreaId, HelpAreaDef>> = {
  search: dashboard("projects"),
  account: dashboard("profile"),
  preferences: dashboard("preferences"),
  about: dashboard("about"),
  updates: dashboard("updates"),
  projects: dashboard("projects"),
  library: dashboard("library"),
  organizations: dashboard("organizations"),
  clients: dashboard("clients"),
  support: dashboard("support"),
  overview: project("overview"),
  field: project("field"),
  history: project("history"),
  proposals: project("proposals", ["cloud-project"]),
  schematic: project("schematic"),
  frontPanel: project("frontPanel"),
  network: project("network"),
  equipmentSchedule: project("equipmentSchedule"),
  deviceLayout: project("deviceLayout"),
  rack: project("rack"),
  dinPanels: project("dinPanels"),
  cableList: project("cableList"),
  commissioning: project("commissioning"),
  export: project(),
};

export const PROJECT_PERMISSION_TOKENS = ["can:edit", "can:lifecycle.change", "can:revision.create", "can:revision.restore"] as const;

export const REQUIREMENT_TOKENS: readonly string[] = [
  "desktop",
  "not-store-build",
  "signed-in",
  "cloud-project",
  "organization",
  "owner-or-admin",
  "project-owner",
  ...PROJECT_PERMISSION_TOKENS,
];

/** The tokens the help index shows as badges; the others show none. */
export const REQUIREMENT_BADGES: Readonly<Record<string, string>> = {
  desktop: markForTranslation("Solo app desktop"),
  "cloud-project": markForTranslation("Solo progetti cloud"),
  organization: markForTranslation("Solo organizzazioni"),
};

export const GUIDE_STEPS: Readonly<Partial<Record<HelpAreaId, readonly string[]>>> = {
  projects: ["projects.list-open", "projects.new", "projects.favorites", "projects.backup"],
  library: ["library.browse-search", "library.new-device", "library.type-page", "library.backup"],
  overview: ["overview.project-summary", "overview.lifecycle-summary", "overview.project-integrity", "overview.title-block-data", "overview.floors-and-zones"],
  field: ["field.open-field", "field.working-zone", "field.device-screen", "field.cable-work-stages"],
  history: ["history.audit-log", "history.audit-provenance", "history.revision-compare"],
  schematic: ["schematic.library-add-device", "schematic.connect-drag", "schematic.cable-properties", "schematic.zone-create", "schematic.export-print"],
  frontPanel: ["frontPanel.switch-panel", "frontPanel.port-status-view", "frontPanel.vlan-view", "frontPanel.drag-connect"],
  network: ["network.overview", "network.ip-plan", "network.subnets", "network.problems"],
  equipmentSchedule: ["equipmentSchedule.table", "equipmentSchedule.search", "equipmentSchedule.columns", "equipmentSchedule.print-pdf"],
  deviceLayout: ["deviceLayout.import-formats", "deviceLayout.calibration-measure", "deviceLayout.zones", "deviceLayout.place-devices"],
  rack: ["rack.create-rack", "rack.place-devices", "rack.summary", "rack.print-export"],
  dinPanels: ["dinPanels.create-panel", "dinPanels.place-devices", "dinPanels.views", "dinPanels.print-export"],
  cableList: ["cableList.table", "cableList.views", "cableList.filters", "cableList.export"],
  commissioning: ["commissioning.progress", "commissioning.todo", "commissioning.device-stages", "commissioning.issues"],
};

export function isHelpArea(id: string): id is HelpAreaId {
  return Object.hasOwn(HELP_AREA_DEFS, id);
}

/** The guide of a screen: the one whose area lives there (same scope, same section or view). */
export function guideForScreen(scope: "project" | "dashboard", screen: string): HelpAreaId | null {
  for (const id of Object.keys(GUIDE_STEPS) as HelpAreaId[]) {
    const destination = HELP_AREA_DEFS[id].destination;
    if (destination.scope !== scope) continue;
    const where = destination.scope === "dashboard" ? destination.section : destination.view;
    if (where === screen) return id;
  }
  return null;
}
