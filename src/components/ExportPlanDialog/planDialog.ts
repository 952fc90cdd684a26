// The multi-sheet dialog's rules: defaults per variant, which controls each mode shows, the print
// areas' choice, the preview's summary and notes, the sheet list's rows, and the job it queues.
import { formatNumber, markForTranslation, translate, translatePlural } from "../../i18n";
import { exportFileName } from "../../exports/fileNames";
import type { PdfScope } from "../../exports/pageBuilders";
import type { PlanPreview, PlanSettings, PlanVariant, PreviewSheet } from "../../exports/planPreviews";
import { schematicPrintOptions } from "../../print/schematicPlanPreview";
import { canExportPlan, previewPageCount } from "./planPreview";

export const MIN_TEXT_CHOICES = [1.5, 2, 2.5, 3] as const;
export const DENOMINATOR_CHOICES = [50, 100, 200, 500] as const;

/** The modes of a variant with their labels and descriptions (marked; translated where shown). */
export const MODE_CHOICES: Readonly<Record<Exclude<PlanVariant, "rack">, readonly { mode: string; label: string; description: string }[]>> = {
  schematic: [
    {
      mode: "automatic",
      label: markForTranslation("Automatico"),
      description: markForTranslation("Una sezione per zona se il progetto ne ha più di una, altrimenti lo schema intero; fogli aggiuntivi dove serve per restare leggibile"),
    },
    { mode: "zones", label: markForTranslation("Per zona"), description: markForTranslation("Una sezione per ogni zona") },
    { mode: "printAreas", label: markForTranslation("Aree di stampa"), description: markForTranslation("Le aree di stampa salvate sul canvas") },
    { mode: "grid", label: markForTranslation("Griglia"), description: markForTranslation("Lo schema intero suddiviso in riquadri regolari") },
    { mode: "onePage", label: markForTranslation("Pagina singola"), description: markForTranslation("Tutto su un foglio, anche se il testo diventa piccolo") },
  ],
  deviceLayout: [
    { mode: "automatic", label: markForTranslation("Automatico"), description: markForTranslation("Un foglio per disegno se leggibile, altrimenti per piano, altrimenti a riquadri") },
    { mode: "floors", label: markForTranslation("Per piano"), description: markForTranslation("Un foglio (o più) per ogni piano tracciato") },
    { mode: "zones", label: markForTranslation("Per zona"), description: markForTranslation("Un foglio (o più) per ogni zona tracciata") },
    { mode: "grid", label: markForTranslation("Griglia"), description: markForTranslation("Ogni disegno suddiviso in riquadri regolari") },
    { mode: "onePage", label: markForTranslation("Pagina singola"), description: markForTranslation("Un foglio per disegno, adattato") },
  ],
};

export function defaultPlanSettings(variant: PlanVariant): PlanSettings {
  switch (variant) {
    case "schematic":
      return {
        variant,
        mode: "automatic",
        paper: "A3",
        orientation: "landscape",
        readable: true,
        minTextMm: 2,
        overview: "auto",
        coverIndex: true,
        useCurrentFilter: false,
        printAreaIds: null,
      };
    case "deviceLayout":
      return { variant, mode: "automatic", paper: "A3", orientation: "landscape", maxDenominator: 100, overview: "auto", coverIndex: true };
    case "rack":
      return { variant, paper: "A3", orientation: "auto" };
  }
}

export function dialogTitle(variant: PlanVariant): string {
  const name = { schematic: "System Schematic", deviceLayout: "Device Layout", rack: "Rack Layout" }[variant];
  return translate("Esporta PDF multi-foglio — {0}", [name]);
}

/** The controls the dialog shows for the settings. */
export interface PlanControls {
  modes: boolean;
  /** "Solo le zone del filtro corrente". */
  currentFilter: boolean;
  printAreaList: boolean;
  /** "Mantieni leggibilità" and "Testo minimo". */
  readability: boolean;
  minScale: boolean;
  overview: boolean;
  monochrome: boolean;
  coverIndex: boolean;
}

export function planControls(settings: PlanSettings): PlanControls {
  const onePage = settings.variant !== "rack" && settings.mode === "onePage";
  const schematic = settings.variant === "schematic";
  return {
    modes: settings.variant !== "rack",
    currentFilter: schematic && (settings.mode === "grid" || settings.mode === "onePage"),
    printAreaList: schematic && settings.mode === "printAreas",
    readability: schematic && !onePage,
    minScale: settings.variant === "deviceLayout" && !onePage,
    overview: settings.variant !== "rack" && !onePage,
    monochrome: schematic,
    coverIndex: settings.variant !== "rack",
  };
}

/** Unticking or ticking an area: the explicit list, in canvas order, that replaces "all" (null). */
export function togglePrintArea(areaIds: readonly string[], chosen: readonly string[] | null, id: string): string[] {
  const ticked = new Set(chosen ?? areaIds);
  if (ticked.has(id)) ticked.delete(id);
  else ticked.add(id);
  return areaIds.filter((area) => ticked.has(area));
}

export function areaTicked(chosen: readonly string[] | null, id: string): boolean {
  return chosen === null || chosen.includes(id);
}

/** The print areas the settings export (all when none were unticked). */
function chosenAreaCount(settings: PlanSettings, areaIds: readonly string[]): number {
  if (settings.variant !== "schematic") return areaIds.length;
  return settings.printAreaIds === null ? areaIds.length : settings.printAreaIds.filter((id) => areaIds.includes(id)).length;
}

const withCoverIndex = (settings: PlanSettings, preview: PlanPreview) =>
  settings.variant === "rack" ? (preview.racks ?? 0) > 1 : settings.coverIndex && preview.sheets.length > 1;

/** "{n} pagine — {n} fogli, {n} viste d'insieme, {n} riquadri + copertina e indice". */
export function previewSummary(settings: PlanSettings, preview: PlanPreview, indexVariant: string): string {
  const sheets = preview.sheets.length;
  const pages = previewPageCount({
    view: settings.variant,
    sheets,
    racks: preview.racks ?? 0,
    coverIndex: settings.variant !== "rack" && settings.coverIndex,
    indexVariant,
    ...(preview.sheets[0] ? { first: preview.sheets[0] } : {}),
  });
  const overviews = preview.sheets.filter((sheet) => sheet.kind === "overview").length;
  const tiles = preview.sheets.filter((sheet) => sheet.kind === "detail").length;
  let text = `${translatePlural(pages, "{n} pagina", "{n} pagine")} — ${translatePlural(sheets, "{n} foglio", "{n} fogli")}`;
  if (overviews > 0) text += translatePlural(overviews, ", {n} vista d'insieme", ", {n} viste d'insieme");
  if (tiles > 0) text += translatePlural(tiles, ", {n} riquadro", ", {n} riquadri");
  if (withCoverIndex(settings, preview)) text += ` ${translate("+ copertina e indice")}`;
  return text;
}

/** The notes under the summary: the estimate's, then each warning. */
export function previewNotes(preview: PlanPreview): string[] {
  const notes = preview.estimated ? [translate("Stima: i percorsi esatti dei cavi vengono calcolati all'esportazione e possono ampliare leggermente l'area.")] : [];
  return [...notes, ...preview.warnings.map((warning) => `⚠ ${warning}`)];
}

export interface SheetRow {
  id: string;
  title: string;
  scale: string;
  paper: string;
  orientation: string;
}

export function sheetRow(variant: PlanVariant, sheet: PreviewSheet): SheetRow {
  return {
    id: sheet.id,
    title: sheet.title,
    scale: variant === "rack" ? translate("CAD {0}", [sheet.scaleLabel]) : sheet.scaleLabel,
    paper: sheet.paper,
    orientation: sheet.orientation === "portrait" ? translate("vert.") : translate("orizz."),
  };
}

/** The localised "Testo minimo" choice. */
export function minTextLabel(mm: number): string {
  return `${formatNumber(mm)} mm`;
}

export function exportButtonText(sheets: number): string {
  return translatePlural(sheets, "⬇ Esporta PDF ({n} foglio)", "⬇ Esporta PDF ({n} fogli)");
}

/** Export needs sheets; the print-areas mode needs a chosen area besides. */
export function planExportable(settings: PlanSettings, preview: PlanPreview, areaIds: readonly string[]): boolean {
  const mode = settings.variant === "rack" ? "rack" : settings.mode;
  return canExportPlan(mode, preview.sheets.length, mode === "printAreas" ? chosenAreaCount(settings, areaIds) : areaIds.length);
}

/** The job the export queues and its file name. */
export function planJob(settings: PlanSettings, projectName: string): { scope: PdfScope; filename: string } {
  const filename = exportFileName({ kind: "multiSheet", view: settings.variant }, projectName);
  switch (settings.variant) {
    case "schematic":
      return { scope: { kind: "schematicPlan", options: schematicPrintOptions(settings) }, filename };
    case "deviceLayout": {
      const { variant: _variant, ...plan } = settings;
      return { scope: { kind: "deviceLayout", plan }, filename };
    }
    case "rack":
      return { scope: { kind: "rack", scope: null, plan: { paper: settings.paper, orientation: settings.orientation } }, filename };
  }
}
