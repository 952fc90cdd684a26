// The workspace's thirteen views: their ids, the names the view switch shows, and the one a
// project opens on.
import { markForTranslation, translate } from "../i18n";

export const VIEW_IDS = [
  "overview",
  "field",
  "history",
  "proposals",
  "schematic",
  "frontPanel",
  "equipmentSchedule",
  "rack",
  "dinPanels",
  "deviceLayout",
  "cableList",
  "commissioning",
  "network",
] as const;

export type ViewId = (typeof VIEW_IDS)[number];

export interface ViewLabel {
  /** Italian, or the product's own English name when `asWritten`. */
  label: string;
  /** Shown as written in every language. */
  asWritten?: boolean;
}

export const VIEW_LABELS: Readonly<Record<ViewId, ViewLabel>> = {
  overview: { label: "Project Overview", asWritten: true },
  field: { label: markForTranslation("Campo") },
  history: { label: markForTranslation("Cronologia") },
  proposals: { label: markForTranslation("Proposte in attesa") },
  schematic: { label: markForTranslation("System Schematic") },
  frontPanel: { label: markForTranslation("I/O Mapping") },
  equipmentSchedule: { label: markForTranslation("Equipment Schedule") },
  rack: { label: markForTranslation("Rack Layout") },
  dinPanels: { label: markForTranslation("Electrical Panel Layout") },
  deviceLayout: { label: "Device Layout", asWritten: true },
  cableList: { label: "Cable Schedule", asWritten: true },
  commissioning: { label: markForTranslation("Commissioning") },
  network: { label: markForTranslation("Network / IP Plan") },
};

export function isViewId(value: unknown): value is ViewId {
  return typeof value === "string" && (VIEW_IDS as readonly string[]).includes(value);
}

/** A project opens on the field view on a phone-sized screen, else on the overview. */
export function initialView(phoneScreen: boolean): ViewId {
  return phoneScreen ? "field" : "overview";
}

/** The view's name as shown: translated, except the product names written as they are. */
export function viewLabel(view: ViewId): string {
  const { label, asWritten } = VIEW_LABELS[view];
  // i18n-marked: the labels of VIEW_LABELS
  return asWritten ? label : translate(label);
}
