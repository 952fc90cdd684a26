// What the export menu offers in each view: print settings, the view's own entries, print and PDF
// rows (only where a page builder exists), the CSV and DXF exports and the whole project. Plain
// TypeScript: the menu only shows this.
import { translate } from "../../i18n";
import type { DinPanel, Rack } from "../../model/catalogRecords";
import { exportFileName, type ExportItem } from "../../exports/fileNames";
import type { PdfScope, ScopeKind } from "../../exports/pageBuilders";
import type { PlanVariant } from "../../exports/planPreviews";
import type { ListedExportAction } from "../../exports/viewExportActions";
/** A workspace view id (the frame's `ViewId`). */
type ViewId = string;

export type FileExport = "schematicCsv" | "rackBom" | "schematicDxf" | "rackDxf" | "frontPanelDxf" | "completeDxf" | "projectBackup" | "projectJson";

export interface PrintPdfRow {
  type: "printPdf";
  id: string;
  label: string;
  /** The row's name in the titles "Stampa: {0}" and "Esporta PDF: {0}". */
  name: string;
  scope: PdfScope;
  filename: string;
}

export interface FileRow {
  type: "file";
  id: FileExport;
  label: string;
  title: string;
  disabled: boolean;
  filename: string;
}

export type MenuEntry =
  | { type: "settings"; schematic: boolean; deviceLayout: boolean; sheets: boolean }
  | { type: "action"; action: ListedExportAction }
  | PrintPdfRow
  | { type: "zonePicker"; label: string; title: string }
  | MultiSheetRow
  | FileRow
  | { type: "section"; label: string };

/** "📐 PDF multi-foglio…": offered where the view's sheets can be planned; until then it says so. */
export interface MultiSheetRow {
  type: "multiSheet";
  variant: PlanVariant;
  label: string;
  title: string;
  available: boolean;
}

export interface SwitchEntry {
  id: string;
  label: string;
  zoneKey: string | null;
  zoneLabel: string | null;
}

export interface PrintAreaEntry {
  id: string;
  name: string;
}

export interface MenuContext {
  view: ViewId;
  /** The title block's project name. */
  projectName: string;
  racks: readonly Rack[];
  dinPanels: readonly DinPanel[];
  switches: readonly SwitchEntry[];
  selectedSwitchId: string | null;
  printAreas: readonly PrintAreaEntry[];
  zoneFilterLabel: string | null;
  cableCount: number;
  actions: readonly ListedExportAction[];
  canPrint(kind: ScopeKind): boolean;
  /** Whether the variant's planner and page builder are there. */
  canPlan(variant: PlanVariant): boolean;
}

const PLAN_VARIANTS: Readonly<Record<string, PlanVariant>> = { schematic: "schematic", deviceLayout: "deviceLayout", rack: "rack" };

const quoted = (text: string) => `“${text}”`;

function distinctZones(zones: readonly (string | null | undefined)[]): string[] {
  const seen: string[] = [];
  for (const zone of zones) {
    const name = typeof zone === "string" ? zone.trim() : "";
    if (name !== "" && !seen.includes(name)) seen.push(name);
  }
  return seen;
}

export function exportMenuEntries(context: MenuContext): MenuEntry[] {
  const { view } = context;
  const entries: MenuEntry[] = [];
  const name = (item: ExportItem) => exportFileName(item, context.projectName);
  const row = (id: string, label: string, rowName: string, scope: PdfScope, item: ExportItem) => {
    if (context.canPrint(scope.kind)) entries.push({ type: "printPdf", id, label, name: rowName, scope, filename: name(item) });
  };
  const schematic = view === "schematic";

  if (schematic || view === "deviceLayout" || view === "rack" || view === "frontPanel") {
    entries.push({ type: "settings", schematic, deviceLayout: view === "deviceLayout", sheets: schematic || view === "rack" || view === "frontPanel" });
  }
  for (const action of context.actions) if (action.group === "view") entries.push({ type: "action", action });

  if (schematic) row("current", translate("Vista corrente"), translate("vista corrente"), { kind: "schematicCurrent" }, { kind: "current" });
  if (view === "equipmentSchedule") row("current", translate("Vista corrente"), translate("vista corrente"), { kind: "equipmentSchedule" }, { kind: "current" });
  if (view === "commissioning") row("current", translate("Vista corrente"), translate("vista corrente"), { kind: "commissioning" }, { kind: "current" });

  if (view === "rack") {
    row("racks", translate("Tutti i rack"), translate("tutti i rack"), { kind: "rack", scope: null }, { kind: "allRacks" });
    for (const zone of distinctZones(context.racks.map((rack) => rack.zone))) {
      row(`rack-zone:${zone}`, translate("Zona: {0}", [zone]), translate("zona {0}", [zone]), { kind: "rack", scope: { kind: "zone", zone } }, { kind: "rackZone", zone });
    }
    for (const rack of context.racks) {
      row(`rack:${rack.id}`, translate("Rack: {0}", [rack.name]), `rack ${quoted(rack.name)}`, { kind: "rack", scope: { kind: "rack", id: rack.id } }, { kind: "rack", name: rack.name });
    }
  }
  if (view === "dinPanels") {
    row("panels", translate("Tutti i quadri"), translate("tutti i quadri"), { kind: "dinPanel", scope: null }, { kind: "allPanels" });
    for (const zone of distinctZones(context.dinPanels.map((panel) => panel.zone))) {
      row(`panel-zone:${zone}`, translate("Zona: {0}", [zone]), translate("zona {0}", [zone]), { kind: "dinPanel", scope: { kind: "zone", zone } }, { kind: "panelZone", zone });
    }
    for (const panel of context.dinPanels) {
      row(`panel:${panel.id}`, translate("Quadro: {0}", [panel.name]), `quadro ${quoted(panel.name)}`, { kind: "dinPanel", scope: { kind: "panel", id: panel.id } }, { kind: "panel", name: panel.name });
    }
  }
  if (view === "frontPanel") {
    row("switches", translate("Tutti gli switch"), translate("tutti gli switch"), { kind: "frontPanel", scope: { kind: "all" } }, { kind: "allSwitches" });
    if (context.selectedSwitchId) {
      row("switch-current", translate("Switch corrente"), translate("switch corrente"), { kind: "frontPanel", scope: { kind: "switch", id: context.selectedSwitchId } }, { kind: "currentSwitch" });
    }
    const zones: { key: string; label: string }[] = [];
    for (const entry of context.switches) if (entry.zoneKey && entry.zoneLabel && !zones.some((zone) => zone.key === entry.zoneKey)) zones.push({ key: entry.zoneKey, label: entry.zoneLabel });
    for (const zone of zones) {
      row(`switch-zone:${zone.key}`, translate("Zona: {0}", [zone.label]), translate("zona {0}", [zone.label]), { kind: "frontPanel", scope: { kind: "zone", zone: zone.key } }, { kind: "switchZone", zone: zone.label });
    }
    for (const entry of context.switches) {
      row(`switch:${entry.id}`, translate("Switch: {0}", [entry.label]), `switch ${quoted(entry.label)}`, { kind: "frontPanel", scope: { kind: "switch", id: entry.id } }, { kind: "switch", label: entry.label });
    }
  }
  if (schematic) {
    row("zones", translate("Tutte le zone"), translate("tutte le zone"), { kind: "schematicAllZones", zoneKeys: null, choices: null }, { kind: "allZones" });
    if (context.canPrint("schematicAllZones")) {
      entries.push({ type: "zonePicker", label: translate("Seleziona zone…"), title: translate("Scegli quali zone includere in questo export del System Schematic") });
    }
    for (const area of context.printAreas) {
      row(`area:${area.id}`, `📐 ${area.name}`, `${translate("area di stampa ")}${quoted(area.name)}`, { kind: "schematicCaptureWindow", window: area.id }, { kind: "printArea", name: area.name });
    }
  }
  if (view === "deviceLayout") row("floor-plans", translate("Piani e zone"), translate("piani e zone"), { kind: "deviceLayout" }, { kind: "floorPlans" });
  const variant = PLAN_VARIANTS[view];
  if (variant) {
    const available = context.canPlan(variant);
    entries.push({
      type: "multiSheet",
      variant,
      label: translate("📐 PDF multi-foglio…"),
      title: available
        ? translate("Scegli formato, orientamento e suddivisione in fogli (zone, aree di stampa, riquadri) mantenendo il disegno leggibile")
        : translate("Non ancora disponibile: {0}.", [translate("il PDF multi-foglio di questa vista")]),
      available,
    });
  }

  const file = (id: FileExport, label: string, title: string, disabled: boolean, item: ExportItem) => entries.push({ type: "file", id, label, title, disabled, filename: name(item) });
  if (schematic) {
    file("schematicCsv", translate("⬇ Esporta CSV cavi"), translate("Esporta la tabella cavi (codice, tipo, da/a) in CSV"), context.cableCount === 0, { kind: "cableCsv", zoneFilterLabel: context.zoneFilterLabel });
  }
  if (view === "rack") {
    file(
      "rackBom",
      translate("⬇ Esporta CSV distinta rack"),
      translate("Esporta la distinta materiali (BOM) di ogni rack — posizione U, dispositivo, marca/modello, codici, watt"),
      context.racks.length === 0,
      { kind: "rackBom" },
    );
  }
  for (const action of context.actions) if (action.group === "data") entries.push({ type: "action", action });
  if (schematic) {
    file("schematicDxf", translate("⬇ Esporta DXF"), translate("Esporta la vista corrente in DXF (CAD) — dispositivi, porte e cavi su layer separati"), false, { kind: "schematicDxf", zoneFilterLabel: context.zoneFilterLabel });
  }
  if (view === "rack") {
    file("rackDxf", translate("⬇ Esporta DXF"), translate("Esporta ogni rack in DXF (CAD) — elevazione schema e CAD proporzionale affiancate, come a schermo"), context.racks.length === 0, { kind: "rackDxf" });
  }
  if (view === "frontPanel") {
    file("frontPanelDxf", translate("⬇ Esporta DXF"), translate("Esporta i pannelli switch/rete in DXF (CAD) — porte, stato collegamento e dispositivo collegato"), context.switches.length === 0, { kind: "frontPanelDxf" });
  }

  entries.push({ type: "section", label: translate("Progetto completo") });
  row("full", translate("Tutto il progetto"), translate("tutto il progetto"), { kind: "fullProject", choices: null }, { kind: "fullProjectPdf" });
  file(
    "completeDxf",
    translate("⬇ Esporta DXF tutto il progetto"),
    translate("Esporta System Schematic, ogni Rack Layout e i pannelli switch/rete in un unico file DXF (CAD), affiancati"),
    false,
    { kind: "fullProjectDxf" },
  );
  file(
    "projectBackup",
    translate("⬇ Backup completo (.zunta)"),
    translate("Scarica un backup portabile: progetto, revisioni e allegati presenti su questo dispositivo, con controllo di integrità. Si importa come nuovo progetto."),
    false,
    { kind: "projectBackup" },
  );
  file(
    "projectJson",
    translate("⬇ Esporta progetto (.json)"),
    translate("Scarica l'intero progetto (dispositivi, rack, zone, planimetrie...) come file .json, per backup o trasferimento"),
    false,
    { kind: "projectJson" },
  );
  return entries;
}

/** Whether the menu is offered: every view but the field view, never on phones. */
export function exportMenuShown(view: ViewId, phone: boolean): boolean {
  return view !== "field" && !phone;
}
