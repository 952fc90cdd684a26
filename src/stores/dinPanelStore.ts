// The open project's electrical DIN-rail panels.
import type { DinPanel } from "../model/catalogRecords";
import { newId } from "../model/ids";
import { createCatalogStore, requiredName } from "./catalogStore";

export const DEFAULT_DIN_MOUNTING = "surface";
export const DEFAULT_DIN_ROWS = 3;
export const DEFAULT_DIN_MODULES_PER_ROW = 12;
const MAX_DIN_ROWS = 20;

export const dinPanelStore = createCatalogStore<DinPanel>({ name: "dinPanels", entityType: "electrical_panel" });

export const setDinPanels = dinPanelStore.hydrate;
export const getDinPanels = dinPanelStore.get;

function rowsOf(rows: number): number | null {
  return Number.isFinite(rows) ? Math.min(MAX_DIN_ROWS, Math.max(1, Math.round(rows))) : null;
}

function modulesOf(modules: number): number | null {
  return Number.isFinite(modules) ? Math.max(1, Math.round(modules)) : null;
}

export interface DinPanelOptions {
  mounting?: string;
  rows?: number;
  modulesPerRow?: number;
  zone?: string;
}

/** The new panel's id, or null for an empty name. */
export function addDinPanel(name: string, options: DinPanelOptions = {}): string | null {
  const trimmed = requiredName(name);
  if (trimmed === null) return null;
  return dinPanelStore.add({
    id: newId("dinPanel"),
    name: trimmed,
    mounting: options.mounting ?? DEFAULT_DIN_MOUNTING,
    rows: rowsOf(options.rows ?? DEFAULT_DIN_ROWS) ?? DEFAULT_DIN_ROWS,
    modulesPerRow: modulesOf(options.modulesPerRow ?? DEFAULT_DIN_MODULES_PER_ROW) ?? DEFAULT_DIN_MODULES_PER_ROW,
    zone: options.zone ?? "",
  });
}

export function renameDinPanel(id: string, name: string): void {
  dinPanelStore.patch(id, { name });
}

export function setDinPanelMounting(id: string, mounting: string): void {
  dinPanelStore.patch(id, { mounting });
}

/** Rounded and kept within 1..20. */
export function setDinPanelRows(id: string, rows: number): void {
  const value = rowsOf(rows);
  if (value !== null) dinPanelStore.patch(id, { rows: value });
}

/** Rounded, at least 1. */
export function setDinPanelModulesPerRow(id: string, modules: number): void {
  const value = modulesOf(modules);
  if (value !== null) dinPanelStore.patch(id, { modulesPerRow: value });
}

export function setDinPanelZone(id: string, zone: string): void {
  dinPanelStore.patch(id, { zone });
}

export function updateDinPanel(id: string, patch: Partial<DinPanel>): void {
  dinPanelStore.patch(id, patch);
}

export function removeDinPanel(id: string): void {
  dinPanelStore.remove(id);
}
