// "Esporta PDF multi-foglio": paper, orientation and split of the sheets, with a live preview from
// the variant's planner (page count, notes, the selected sheet, its key plan, the sheet list).
// The rules are `planDialog.ts`; exporting hands the job to the caller and closes.
import { useMemo, useState } from "react";
import { translate } from "../../i18n";
import type { PdfScope } from "../../exports/pageBuilders";
import type { OverviewChoice, PlanOrientation, PlanPreview, PlanSettings, PlanVariant, PreviewSheet } from "../../exports/planPreviews";
import { errorMessage } from "../../platform/errorMessage";
import { PAPERS, type Paper } from "../../sheets/papers";
import {
  areaTicked,
  defaultPlanSettings,
  DENOMINATOR_CHOICES,
  dialogTitle,
  exportButtonText,
  MIN_TEXT_CHOICES,
  minTextLabel,
  MODE_CHOICES,
  planControls,
  planExportable,
  planJob,
  previewNotes,
  previewSummary,
  sheetRow,
  togglePrintArea,
} from "./planDialog";
import "./exportPlanDialog.css";

export interface PlanDialogArea {
  id: string;
  name: string;
  paper?: string;
  orientation?: string;
}

export interface ExportPlanDialogProps {
  variant: PlanVariant;
  /** The variant's planner over the open project. */
  preview(settings: PlanSettings): PlanPreview;
  printAreas: readonly PlanDialogArea[];
  projectName: string;
  indexVariant: string;
  monochrome: boolean;
  onMonochromeChange(on: boolean): void;
  onExport(job: { scope: PdfScope; filename: string }): void;
  onClose(): void;
  /** The settings the dialog opens with (tests). */
  initialSettings?: PlanSettings;
}

const NO_PREVIEW: PlanPreview = { sheets: [], warnings: [], estimated: false };

export function ExportPlanDialog(props: ExportPlanDialogProps) {
  const { variant, printAreas, onClose, preview: planOf } = props;
  const [settings, setSettings] = useState<PlanSettings>(() => props.initialSettings ?? defaultPlanSettings(variant));
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const { preview, failure } = useMemo(() => {
    try {
      return { preview: planOf(settings), failure: null };
    } catch (error) {
      return { preview: NO_PREVIEW, failure: errorMessage(error) };
    }
  }, [planOf, settings]);
  const controls = planControls(settings);
  const areaIds = printAreas.map((area) => area.id);
  const selected = preview.sheets.find((sheet) => sheet.id === selectedId) ?? preview.sheets[0] ?? null;
  const update = (patch: Partial<PlanSettings>) => setSettings((was) => ({ ...was, ...patch }) as PlanSettings);
  const exportable = failure === null && planExportable(settings, preview, areaIds);
  const notes = failure === null ? previewNotes(preview) : [`⚠ ${failure}`];

  return (
    <div className="dialog-backdrop" onClick={onClose} onKeyDown={(event) => event.key === "Escape" && onClose()}>
      <div className="dialog export-plan-dialog" role="dialog" aria-modal="true" aria-label={dialogTitle(variant)} onClick={(event) => event.stopPropagation()}>
        <h2>{dialogTitle(variant)}</h2>
        <div className="export-plan-body">
          <div className="export-plan-settings">
            {settings.variant !== "rack" && (
              <fieldset data-role="plan-modes">
                <legend>{translate("Suddivisione")}</legend>
                <div className="export-plan-modes">
                  {MODE_CHOICES[settings.variant].map((choice) => (
                    <button
                      key={choice.mode}
                      type="button"
                      aria-pressed={settings.mode === choice.mode}
                      data-mode={choice.mode}
                      // i18n-marked: MODE_CHOICES
                      title={translate(choice.description)}
                      onClick={() => update({ mode: choice.mode } as Partial<PlanSettings>)}
                    >
                      {/* i18n-marked: MODE_CHOICES */}
                      {translate(choice.label)}
                    </button>
                  ))}
                </div>
                <p className="export-plan-hint">
                  {/* i18n-marked: MODE_CHOICES */}
                  {translate(MODE_CHOICES[settings.variant].find((choice) => choice.mode === settings.mode)?.description ?? "")}
                </p>
              </fieldset>
            )}
            {settings.variant === "rack" && <p className="export-plan-hint">{translate("Un rack per foglio, mai tagliato; vista CAD in scala standard.")}</p>}
            {controls.currentFilter && settings.variant === "schematic" && (
              <label>
                <input type="checkbox" checked={settings.useCurrentFilter} onChange={(event) => update({ useCurrentFilter: event.target.checked })} />
                {translate("Solo le zone del filtro corrente")}
              </label>
            )}
            {controls.printAreaList && settings.variant === "schematic" && (
              <div data-role="plan-areas">
                {printAreas.length === 0 ? (
                  <p className="export-plan-hint">{translate("Nessuna area salvata: creale dal pannello 📐 Aree di stampa sul canvas.")}</p>
                ) : (
                  <ul>
                    {printAreas.map((area) => (
                      <li key={area.id}>
                        <label>
                          <input
                            type="checkbox"
                            checked={areaTicked(settings.printAreaIds, area.id)}
                            onChange={() => update({ printAreaIds: togglePrintArea(areaIds, settings.printAreaIds, area.id) })}
                          />
                          {area.name}
                          {areaPaperText(area)}
                        </label>
                      </li>
                    ))}
                  </ul>
                )}
              </div>
            )}
            <label>
              {translate("Formato")}
              <select value={settings.paper} onChange={(event) => update({ paper: event.target.value as Paper })}>
                {PAPERS.map((paper) => (
                  <option key={paper} value={paper}>
                    {paper}
                  </option>
                ))}
              </select>
            </label>
            <label>
              {translate("Orientamento")}
              <select value={settings.orientation} onChange={(event) => update({ orientation: event.target.value as PlanOrientation })}>
                <option value="auto">{translate("Automatico")}</option>
                <option value="landscape">{translate("Orizzontale")}</option>
                <option value="portrait">{translate("Verticale")}</option>
              </select>
            </label>
            {controls.readability && settings.variant === "schematic" && (
              <>
                <label>
                  <input type="checkbox" checked={settings.readable} onChange={(event) => update({ readable: event.target.checked })} />
                  {translate("Mantieni leggibilità")}
                </label>
                <label>
                  {translate("Testo minimo")}
                  <select value={String(settings.minTextMm)} disabled={!settings.readable} onChange={(event) => update({ minTextMm: Number(event.target.value) })}>
                    {MIN_TEXT_CHOICES.map((mm) => (
                      <option key={mm} value={String(mm)}>
                        {minTextLabel(mm)}
                      </option>
                    ))}
                  </select>
                </label>
                <p className="export-plan-hint">
                  {translate("Lo schema non ha una scala reale: si garantisce l'altezza minima di codici cavo e nomi dispositivo, aggiungendo fogli invece di rimpicciolire.")}
                </p>
              </>
            )}
            {controls.minScale && settings.variant === "deviceLayout" && (
              <label>
                {translate("Scala minima (disegni calibrati)")}
                <select value={String(settings.maxDenominator)} onChange={(event) => update({ maxDenominator: Number(event.target.value) })}>
                  {DENOMINATOR_CHOICES.map((denominator) => (
                    <option key={denominator} value={String(denominator)}>
                      {`1:${denominator}`}
                    </option>
                  ))}
                </select>
              </label>
            )}
            {controls.overview && settings.variant !== "rack" && (
              <label>
                {translate("Vista d'insieme")}
                <select value={settings.overview} onChange={(event) => update({ overview: event.target.value as OverviewChoice })}>
                  <option value="auto">{translate("Automatica (da 3 riquadri)")}</option>
                  <option value="always">{translate("Sempre, se suddiviso")}</option>
                  <option value="never">{translate("Mai")}</option>
                </select>
              </label>
            )}
            {controls.monochrome && (
              <label>
                <input type="checkbox" checked={props.monochrome} onChange={(event) => props.onMonochromeChange(event.target.checked)} />
                {translate("Dispositivi senza colori (interni bianchi, contorni neri)")}
              </label>
            )}
            {controls.coverIndex && settings.variant !== "rack" && (
              <label>
                <input type="checkbox" checked={settings.coverIndex} onChange={(event) => update({ coverIndex: event.target.checked })} />
                {translate("Copertina e indice (se più fogli)")}
              </label>
            )}
          </div>
          <div className="export-plan-preview" data-role="plan-preview">
            <p className="export-plan-summary" data-role="plan-summary">
              {previewSummary(settings, preview, props.indexVariant)}
            </p>
            {notes.map((note, index) => (
              <p key={index} className="export-plan-note" data-role="plan-note">
                {note}
              </p>
            ))}
            {selected ? (
              <>
                <div className="export-plan-drawings">
                  <figure>
                    <figcaption>{translate("Anteprima del foglio")}</figcaption>
                    <SheetDrawing sheet={selected} />
                  </figure>
                  {selected.keyPlan && (
                    <figure>
                      <figcaption>{translate("Pianta chiave")}</figcaption>
                      <KeyPlanDrawing sheet={selected} />
                    </figure>
                  )}
                </div>
                <ul className="export-plan-sheets" data-role="plan-sheets">
                  {preview.sheets.map((sheet) => {
                    const row = sheetRow(variant, sheet);
                    return (
                      <li key={sheet.id}>
                        <button type="button" aria-pressed={sheet.id === selected.id} data-sheet={sheet.id} onClick={() => setSelectedId(sheet.id)}>
                          <span>{row.id}</span>
                          <span>{row.title}</span>
                          <span>{row.scale}</span>
                          <span>{row.paper}</span>
                          <span>{row.orientation}</span>
                        </button>
                      </li>
                    );
                  })}
                </ul>
              </>
            ) : (
              <p className="export-plan-empty" data-role="plan-empty">
                {translate("Nessun foglio da esportare.")}
              </p>
            )}
          </div>
        </div>
        <footer className="dialog-buttons">
          <button type="button" onClick={onClose}>
            {translate("Annulla")}
          </button>
          <button type="button" data-role="plan-export" disabled={!exportable} onClick={() => props.onExport(planJob(settings, props.projectName))}>
            {exportButtonText(preview.sheets.length)}
          </button>
        </footer>
      </div>
    </div>
  );
}

/** " · A3 vert." when an area has its own paper or orientation. */
function areaPaperText(area: PlanDialogArea): string {
  const parts: string[] = [];
  if (typeof area.paper === "string" && area.paper !== "") parts.push(area.paper);
  if (area.orientation === "portrait") parts.push(translate("vert."));
  if (area.orientation === "landscape") parts.push(translate("orizz."));
  return parts.length > 0 ? ` · ${parts.join(" ")}` : "";
}

/** The page, its frame, the title block and the drawing area holding the sheet id. */
function SheetDrawing({ sheet }: { sheet: PreviewSheet }) {
  const { pageWidth, pageHeight, frame, titleBlock, drawingArea } = sheet.geometry;
  const box = (rect: { x: number; y: number; w: number; h: number }, className: string) => <rect className={className} x={rect.x} y={rect.y} width={rect.w} height={rect.h} />;
  return (
    <svg className="export-plan-sheet" viewBox={`0 0 ${pageWidth} ${pageHeight}`} data-role="plan-sheet-drawing" data-sheet={sheet.id}>
      {box({ x: 0, y: 0, w: pageWidth, h: pageHeight }, "page")}
      {box(frame, "frame")}
      {box(titleBlock, "title-block")}
      {box(drawingArea, "drawing-area")}
      <text x={drawingArea.x + drawingArea.w / 2} y={drawingArea.y + drawingArea.h / 2} fontSize={Math.min(drawingArea.h, drawingArea.w) / 8} textAnchor="middle" dominantBaseline="middle">
        {sheet.id}
      </text>
    </svg>
  );
}

/** The tiles of the sheet's region, the sheet's own highlighted, its viewport dashed. */
function KeyPlanDrawing({ sheet }: { sheet: PreviewSheet }) {
  const plan = sheet.keyPlan!;
  const { extent } = plan;
  const pad = Math.max(extent.w, extent.h) * 0.02;
  return (
    <svg className="export-plan-key" viewBox={`${extent.x - pad} ${extent.y - pad} ${extent.w + 2 * pad} ${extent.h + 2 * pad}`} data-role="plan-key-plan">
      {plan.tiles.map((tile) => (
        <rect key={tile.id} className={tile.id === sheet.id ? "tile selected" : "tile"} x={tile.rect.x} y={tile.rect.y} width={tile.rect.w} height={tile.rect.h} vectorEffect="non-scaling-stroke" />
      ))}
      <rect className="viewport" x={sheet.viewport.x} y={sheet.viewport.y} width={sheet.viewport.w} height={sheet.viewport.h} vectorEffect="non-scaling-stroke" />
    </svg>
  );
}
