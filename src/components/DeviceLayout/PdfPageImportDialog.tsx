// The PDF page dialog: lists a PDF's pages with thumbnails and imports the chosen ones, each as a
// drawing of its own, or renders the one chosen to replace a drawing's file. Its rules live in
// src/drawing/pdfPageImport.ts.
import { useEffect, useState } from "react";
import { normalizeImportResult } from "../../drawing/drawingRecord";
import { listPdfPages, rasterizePdfPage, type PdfPageThumbnail } from "../../drawing/pdfImport";
import {
  canRunPdfAction,
  clickPdfPage,
  errorText,
  importPdfPages,
  initialPdfSelection,
  pdfActionLabel,
  pdfReplaceFailureText,
  type PdfDialogMode,
} from "../../drawing/pdfPageImport";
import type { Drawing } from "../../drawing/types";
import { attachDrawingToCloud } from "../../drawingCloud/attachDrawing";
import { translate } from "../../i18n";
import { addDrawing } from "../../stores/drawingsStore";
import "./drawingDialogs.css";

export interface PdfPageImportDialogProps {
  file: File;
  onClose(): void;
  /** With the id of the last drawing added. */
  onImported(drawingId: string): void;
  onReplace(drawing: Drawing): void;
  mode?: PdfDialogMode;
}

type Listing = { state: "listing" } | { state: "listed"; pages: PdfPageThumbnail[] } | { state: "failed"; message: string };
type Progress = { kind: "import"; position: number; total: number } | { kind: "replace" } | null;

export function PdfPageImportDialog({ file, onClose, onImported, onReplace, mode = "import" }: PdfPageImportDialogProps) {
  // What was read belongs to one file and mode: another file or mode shows the listing again.
  const [read, setRead] = useState<{ file: File; mode: PdfDialogMode; listing: Listing; selected: number[] } | null>(null);
  const [progress, setProgress] = useState<Progress>(null);
  const [error, setError] = useState<string | null>(null);
  const current = read !== null && read.file === file && read.mode === mode ? read : null;
  const listing: Listing = current?.listing ?? { state: "listing" };
  const selected = current?.selected ?? [];
  const setSelected = (update: (selected: number[]) => number[]) => {
    setRead((state) => (state === null ? state : { ...state, selected: update(state.selected) }));
  };

  useEffect(() => {
    let live = true;
    listPdfPages(file).then(
      (pages) => {
        if (!live) return;
        const listed: Listing = { state: "listed", pages };
        setRead({ file, mode, listing: listed, selected: initialPdfSelection(pages.map((page) => page.pageNumber), mode) });
        setError(null);
      },
      (failure: unknown) => {
        if (live) setRead({ file, mode, listing: { state: "failed", message: errorText(failure) }, selected: [] });
      },
    );
    return () => {
      live = false;
    };
  }, [file, mode]);

  const pages = listing.state === "listed" ? listing.pages : [];
  const enabled = canRunPdfAction({ listed: listing.state === "listed", selectedCount: selected.length, running: progress !== null });

  const run = async () => {
    if (!enabled) return;
    setError(null);
    if (mode === "replace") {
      setProgress({ kind: "replace" });
      try {
        const drawing = normalizeImportResult(await rasterizePdfPage(file, selected[0]!));
        setProgress(null);
        onReplace(drawing);
      } catch (failure) {
        setProgress(null);
        setError(pdfReplaceFailureText(failure));
      }
      return;
    }
    const outcome = await importPdfPages(selected, {
      rasterize: (pageNumber) => rasterizePdfPage(file, pageNumber),
      normalize: normalizeImportResult,
      attach: (drawing) => attachDrawingToCloud(drawing),
      add: addDrawing,
      onProgress: (position, total) => setProgress({ kind: "import", position, total }),
    });
    setProgress(null);
    if (!outcome.ok) setError(outcome.message);
    else if (outcome.lastId !== null) onImported(outcome.lastId);
  };

  const title = mode === "replace" ? translate("Sostituisci con — {0}", [file.name]) : translate("Importa da PDF — {0}", [file.name]);
  return (
    <div className="drawing-dialog-backdrop" onPointerDown={(event) => event.target === event.currentTarget && onClose()}>
      <div className="drawing-dialog pdf-page-dialog" role="dialog" aria-modal="true" aria-label={title} data-testid="pdf-page-dialog">
        <header className="drawing-dialog-header">
          <h2 title={title}>{title}</h2>
          <button type="button" onClick={onClose} data-testid="pdf-dialog-close">
            {translate("✕ Chiudi")}
          </button>
        </header>
        {listing.state === "listing" && <p>{translate("Lettura pagine PDF...")}</p>}
        {listing.state === "failed" && (
          <p className="drawing-dialog-error" role="alert">
            {listing.message}
          </p>
        )}
        {listing.state === "listed" && (
          <>
            <div className="pdf-page-heading">
              <span>
                {mode === "replace"
                  ? translate("Pagine ({0}) — scegli la pagina che sostituirà il disegno", [String(pages.length)])
                  : translate("Pagine ({0}) — ogni pagina selezionata diventa un disegno separato", [String(pages.length)])}
              </span>
              {mode === "import" && (
                <span className="pdf-page-links">
                  <button type="button" className="link-button" onClick={() => setSelected(() => pages.map((page) => page.pageNumber))}>
                    {translate("Tutte")}
                  </button>
                  <button type="button" className="link-button" onClick={() => setSelected(() => [])}>
                    {translate("Nessuna")}
                  </button>
                </span>
              )}
            </div>
            <ul className="pdf-page-grid">
              {pages.map((page) => {
                const label = translate("Pagina {0}", [String(page.pageNumber)]);
                const on = selected.includes(page.pageNumber);
                return (
                  <li key={page.pageNumber}>
                    <button
                      type="button"
                      aria-pressed={on}
                      data-testid="pdf-page"
                      data-page={page.pageNumber}
                      onClick={() => setSelected((chosen) => clickPdfPage(chosen, page.pageNumber, mode))}
                    >
                      <img src={page.thumbnailDataUrl} alt={label} />
                      <span>{label}</span>
                    </button>
                  </li>
                );
              })}
            </ul>
          </>
        )}
        {progress && (
          <p data-testid="pdf-dialog-progress">
            {progress.kind === "replace"
              ? translate("Sostituzione in corso...")
              : translate("Importazione pagina {0} di {1}...", [String(progress.position), String(progress.total)])}
          </p>
        )}
        {error && (
          <p className="drawing-dialog-error" role="alert" data-testid="pdf-dialog-error">
            {error}
          </p>
        )}
        <footer className="drawing-dialog-footer">
          <button type="button" className="primary" disabled={!enabled} onClick={() => void run()} data-testid="pdf-dialog-action">
            {pdfActionLabel(mode, selected.length)}
          </button>
        </footer>
      </div>
    </div>
  );
}
