// The two steps of an Excel import that touch the page's stores: reading a file into a plan (the
// organisation's product codes first, for an offer) and creating the project from it (library
// carry-over and new types into the destination library first). Nothing is created while a plan is
// only read; a failed creation leaves no project.
import { translate } from "../i18n";
import { DEVICE_LIBRARY, getLiveDeviceType, listCustomDeviceTypes } from "../library/deviceLibrary";
import { recordImportedTypes, type ScopedLibraryWrites } from "../library/typeHistory";
import { errorMessage } from "../platform/errorMessage";
import { getLocalDataOwner } from "../storage/localDataOwner";
import { createProject } from "../storage/projectStore";
import { readOfferWorkbook, readPriceList } from "../utils/organizationImporters";
import {
  buildImportedProject,
  buildImportPlan,
  checkDeviceCount,
  ExcelImportError,
  loadWorkbook,
  readStandardWorkbook,
  unreadableFileMessage,
  type CodeIndex,
  type ImportPlan,
  type ParsedWorkbook,
  type PlanLibrary,
} from "../utils/standardExcelImport";
import { carryOverLibrary, pageCarryOverServices, type CarryOverServices } from "./carryOver";
import { loadOrganizationCodeIndex } from "./organizationCodes";
import { syncLibraryNow, userLibrary } from "./userLibrary";

export type ExcelFormat = "standard" | "offer";

export interface ReadExcelResult {
  parsed: ParsedWorkbook;
  plan: ImportPlan;
  /** The organisation's code index when one was read (offer format). */
  codeIndex: CodeIndex | null;
}

/** The library as the plan consults it: built-in types with this user's overrides, then custom types. */
export function pageLibrary(): PlanLibrary {
  return {
    types: [...DEVICE_LIBRARY.map((type) => getLiveDeviceType(type.id) ?? type), ...listCustomDeviceTypes()],
    typeById: (id) => getLiveDeviceType(id),
  };
}

export interface ReadExcelOptions {
  format: ExcelFormat;
  organizationId?: string | null;
  library?: PlanLibrary;
  loadCodeIndex?: (organizationId: string) => Promise<CodeIndex>;
}

/** A file's bytes as a plan, or an `ExcelImportError` with the words the dialog shows. */
export async function readExcelFile(bytes: Uint8Array, options: ReadExcelOptions): Promise<ReadExcelResult> {
  const workbook = await loadWorkbook(bytes);
  const parsed = options.format === "offer" ? readOfferWorkbook(workbook) : readStandardWorkbook(workbook);
  const priceList = options.format === "offer" ? readPriceList(workbook) : new Map();
  let codeIndex: CodeIndex | null = null;
  if (options.format === "offer" && options.organizationId) {
    try {
      codeIndex = await (options.loadCodeIndex ?? loadOrganizationCodeIndex)(options.organizationId);
    } catch {
      throw new ExcelImportError(
        translate("Impossibile leggere i codici prodotto dell'organizzazione. Controlla la connessione e riprova: senza, ogni dispositivo risulterebbe nuovo."),
      );
    }
  }
  // Refused before planning: more rows than a project holds would be cut without a word.
  checkDeviceCount(parsed);
  const plan = buildImportPlan(parsed, priceList, [], codeIndex, options.library ?? pageLibrary());
  return { parsed, plan, codeIndex };
}

/** The fallback words of a failed read. */
export const readFailureMessage = (error: unknown) => (error instanceof ExcelImportError ? error.message : errorMessage(error, unreadableFileMessage()));

export interface CreateImportedOptions {
  plan: ImportPlan;
  name: string;
  /** The library the new types go to (`acct:` + user id, `org:` + organisation id). */
  destScope: string | null;
  /** The library the used types are carried from, when it is another one. */
  carryFrom?: string | null;
  services?: CarryOverServices;
  library?: ScopedLibraryWrites;
  sync?: () => Promise<unknown>;
}

const pageLibraryWrites = (): ScopedLibraryWrites => ({
  hasIn: (scope, kind, id) => userLibrary.hasIn(scope, kind, id),
  putManyIn: (scope, items) => userLibrary.putManyIn(scope, items),
  persistError: () => userLibrary.status().persistError,
  userId: () => getLocalDataOwner(),
});

/** Creates the local project of a plan; answers its id. */
export async function createImportedProject(options: CreateImportedOptions): Promise<string> {
  const { plan, destScope } = options;
  if (!destScope) throw new Error(translate("Destinazione della libreria non specificata: importazione annullata."));
  if (options.carryFrom && options.carryFrom !== destScope) {
    try {
      await (options.sync ?? syncLibraryNow)();
    } catch {
      // The carry reads the server's copy; a failed sync only means recent edits may stay behind.
    }
    const used = [...new Set(plan.deviceInstances.filter((device) => !device.isNew).map((device) => device.typeId))];
    await carryOverLibrary(options.services ?? pageCarryOverServices(), options.carryFrom, destScope, used);
  }
  recordImportedTypes(plan.newDeviceTypes, destScope, options.library ?? pageLibraryWrites());
  const document = buildImportedProject(plan);
  const name = options.name.trim() || translate("Progetto importato");
  return createProject(name, document);
}
