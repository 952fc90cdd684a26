// The rules of the PDF page dialog, apart from its view: which pages start selected, what a click
// does in each mode, the button's text, and the import of the chosen pages one after the other
// (never in parallel, so the progress and the partial-success message are exact).
import { translate, translatePlural } from "../i18n";
import type { Drawing, DrawingImportResult } from "./types";

export type PdfDialogMode = "import" | "replace";

export function initialPdfSelection(pageNumbers: readonly number[], mode: PdfDialogMode): number[] {
  if (mode === "replace") return pageNumbers.length > 0 ? [pageNumbers[0]!] : [];
  return [...pageNumbers];
}

/** A click on a page: toggles it when importing, makes it the only one when replacing. Kept in page order. */
export function clickPdfPage(selected: readonly number[], pageNumber: number, mode: PdfDialogMode): number[] {
  if (mode === "replace") return [pageNumber];
  const next = selected.includes(pageNumber) ? selected.filter((n) => n !== pageNumber) : [...selected, pageNumber];
  return next.sort((a, b) => a - b);
}

export function pdfActionLabel(mode: PdfDialogMode, selectedCount: number): string {
  if (mode === "replace") return translate("Sostituisci con questa pagina");
  return translatePlural(selectedCount, "Importa {n} pagina", "Importa {n} pagine");
}

export function canRunPdfAction(state: { listed: boolean; selectedCount: number; running: boolean }): boolean {
  return state.listed && state.selectedCount > 0 && !state.running;
}

export function errorText(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return message || translate("errore sconosciuto");
}

export interface PdfPagesImportSteps {
  rasterize(pageNumber: number): Promise<DrawingImportResult>;
  normalize(result: DrawingImportResult): Drawing;
  attach(drawing: Drawing): Promise<Drawing>;
  /** Adds the drawing to the project and answers its id. */
  add(drawing: Drawing): string;
  onProgress?(position: number, total: number): void;
}

export type PdfPagesImportOutcome =
  | { ok: true; lastId: string | null; added: number }
  | { ok: false; lastId: string | null; added: number; message: string };

/** Each selected page in page order; a failure stops there, the pages added before it stay. */
export async function importPdfPages(pageNumbers: readonly number[], steps: PdfPagesImportSteps): Promise<PdfPagesImportOutcome> {
  const pages = [...pageNumbers].sort((a, b) => a - b);
  let lastId: string | null = null;
  let added = 0;
  for (const [index, pageNumber] of pages.entries()) {
    steps.onProgress?.(index + 1, pages.length);
    try {
      const drawing = await steps.attach(steps.normalize(await steps.rasterize(pageNumber)));
      lastId = steps.add(drawing);
      added += 1;
    } catch (error) {
      return { ok: false, lastId, added, message: pdfImportFailureText(pageNumber, errorText(error), added) };
    }
  }
  return { ok: true, lastId, added };
}

export function pdfImportFailureText(pageNumber: number, message: string, added: number): string {
  const head = translate("Importazione interrotta alla pagina {0} ({1}).", [String(pageNumber), message]);
  if (added === 0) return head;
  const tail = translatePlural(
    added,
    "La prima pagina selezionata è comunque stata importata.",
    "Le prime {n} pagine selezionate sono comunque state importate.",
  );
  return `${head} ${tail}`;
}

export function pdfReplaceFailureText(error: unknown): string {
  return translate("Sostituzione non riuscita: {0}. Riprova o scegli un'altra pagina.", [errorText(error)]);
}
