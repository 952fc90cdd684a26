// What the export menu asks of the workspace: a PDF job or a print of a scope. The frame provides it.
import { createContext, useContext } from "react";
import type { PdfScope } from "../../exports/pageBuilders";

export interface ExportHost {
  /** Queues a PDF job of the scope under this file name (a failure is shown by the host). */
  exportPdf(scope: PdfScope, filename: string): void;
  /** Prints the scope's pages with the browser's print function. */
  print(scope: PdfScope, filename: string): void;
}

export const ExportHostContext = createContext<ExportHost | null>(null);

export function useExportHost(): ExportHost | null {
  return useContext(ExportHostContext);
}
