// The page of the Excel import benchmark, built and run in Chromium by excelImport.measure.ts: it
// signs in at the stand-in and offers the measured steps, the page's own import beside ExcelJS
// loading the same bytes alone.
import { actorFromUser, setCurrentActor } from "../../src/audit/actor";
import { backendClient } from "../../src/cloud/backendClient";
import { createImportedProject, readExcelFile } from "../../src/librarySync/excelProjectImport";
import { startUserLibrary, userLibrary } from "../../src/librarySync/userLibrary";
import { setLocalDataOwner } from "../../src/storage/localDataOwner";
import { loadProjectBundle } from "../../src/storage/projectStore";

export interface ExcelImportBench {
  /** ExcelJS loading the bytes, nothing else. */
  excelJsLoad(base64: string): Promise<{ ms: number; rows: number }>;
  /** The page's reading of the file up to the preview's plan. */
  toPreview(base64: string): Promise<{ ms: number; devices: number; newTypes: number }>;
  /** Reading, then creating the project until stored with its new types recorded. */
  wholeImport(base64: string, name: string): Promise<{ ms: number; devices: number; recorded: number }>;
  /** How long a file takes to be refused, and with what words. */
  refusal(base64: string): Promise<{ ms: number; message: string }>;
}

declare global {
  interface Window {
    __excelImportBench?: (email: string, password: string) => Promise<ExcelImportBench>;
  }
}

const bytesOf = (base64: string) => Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));

async function start(email: string, password: string): Promise<ExcelImportBench> {
  const { data, error } = await backendClient().auth.signInWithPassword({ email, password });
  if (error) throw error;
  setLocalDataOwner(data.user.id);
  setCurrentActor(actorFromUser(data.user));
  startUserLibrary();
  const scope = `acct:${data.user.id}`;
  return {
    async excelJsLoad(base64) {
      const bytes = bytesOf(base64);
      const at = performance.now();
      const { default: ExcelJS } = await import("exceljs");
      const workbook = new ExcelJS.Workbook();
      await workbook.xlsx.load(bytes.buffer);
      return { ms: performance.now() - at, rows: workbook.worksheets[0]?.actualRowCount ?? 0 };
    },
    async toPreview(base64) {
      const bytes = bytesOf(base64);
      const at = performance.now();
      const { plan } = await readExcelFile(bytes, { format: "standard" });
      return { ms: performance.now() - at, devices: plan.deviceInstances.length, newTypes: plan.newDeviceTypes.length };
    },
    async wholeImport(base64, name) {
      const bytes = bytesOf(base64);
      const at = performance.now();
      const { plan } = await readExcelFile(bytes, { format: "standard" });
      const id = await createImportedProject({ plan, name, destScope: scope });
      const ms = performance.now() - at;
      const stored = await loadProjectBundle(id);
      const recorded = plan.newDeviceTypes.filter((type) => userLibrary.hasIn(scope, "custom_device", type.id)).length;
      return { ms, devices: stored?.devices.length ?? 0, recorded };
    },
    async refusal(base64) {
      const bytes = bytesOf(base64);
      const at = performance.now();
      try {
        await readExcelFile(bytes, { format: "standard" });
        return { ms: performance.now() - at, message: "accepted" };
      } catch (cause) {
        return { ms: performance.now() - at, message: cause instanceof Error ? cause.message : String(cause) };
      }
    },
  };
}

window.__excelImportBench = start;
