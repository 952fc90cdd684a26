// The print requests the views hand to the frame: one pending request per kind of output. A PDF
// request becomes a PDF job; any other prints the page with the browser's print function.
import { translate } from "../i18n";
import { exportFileName } from "../exports/fileNames";
import { errorMessage } from "../platform/errorMessage";

export const PRINT_SLOTS = [
  "schematicZones",
  "fullProject",
  "deviceLayout",
  "rack",
  "dinPanel",
  "frontPanel",
  "cableList",
  "printArea",
  "commissioning",
] as const;

export type PrintSlot = (typeof PRINT_SLOTS)[number];

export interface PrintRequest {
  format: string;
  filename: string;
  /** What the view asks for (scope, rows …); the frame only passes it on. */
  [detail: string]: unknown;
}

export type PrintRequests = Readonly<Partial<Record<PrintSlot, PrintRequest>>>;

/** The browser's print function runs this long after the request, once the print sheets rendered. */
export const PRINT_DELAY_MS = 50;

export interface PrintHost {
  /** Queues a PDF job; settles when the job ends. */
  queuePdfJob(slot: PrintSlot, request: PrintRequest): Promise<void>;
  printPage(): void;
  /** Calls `listener` once the browser's print dialog has closed (`afterprint`); answers the unsubscribe. */
  onAfterPrint(listener: () => void): () => void;
  alert(message: string): void;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

/**
 * Carries out one request and calls `clear` when it is done with. Answers a function that
 * abandons it (the request was replaced or the workspace closed): nothing is printed or cleared.
 * A print with a `wait` (pages that draw in a worker or load files) calls the browser's print
 * once it resolves, never before the usual delay; when it fails, the alert says why and nothing
 * is printed.
 */
export function carryOutPrintRequest(slot: PrintSlot, request: PrintRequest, host: PrintHost, clear: () => void, wait?: () => Promise<void>): () => void {
  let live = true;
  if (request.format === "pdf") {
    // Queued from a task of its own: a request abandoned at once (a remount) queues nothing.
    const handle = host.setTimeout(() => {
      if (!live) return;
      host.queuePdfJob(slot, request).then(
        () => {
          if (live) clear();
        },
        (error: unknown) => {
          if (!live) return;
          host.alert(translate("Esportazione PDF non riuscita: ") + errorMessage(error));
          clear();
        },
      );
    }, 0);
    return () => {
      live = false;
      host.clearTimeout(handle);
    };
  }
  // The print ends when the browser says so: the print-only pages stay rendered until then.
  let stopListening = () => {};
  const print = () => {
    if (!live) return;
    stopListening = host.onAfterPrint(() => {
      stopListening();
      if (live) clear();
    });
    host.printPage();
  };
  const handle = host.setTimeout(() => {
    if (!live) return;
    if (!wait) return print();
    wait().then(print, (error: unknown) => {
      if (!live) return;
      host.alert(errorMessage(error));
      clear();
    });
  }, PRINT_DELAY_MS);
  return () => {
    live = false;
    host.clearTimeout(handle);
    stopListening();
  };
}

export type CombinedPrint = "fullProject" | "chosenZones" | "allZones";

/**
 * The PDF file name of a print of the full project or of several zones whose sections are not one
 * page each, from the title block's project name.
 */
export function combinedPrintFileName(kind: CombinedPrint, titleBlockProjectName: string | null | undefined): string {
  return exportFileName({ kind: kind === "fullProject" ? "fullProjectPdf" : kind }, titleBlockProjectName);
}
