// The decisions of the printed pages, without React: title block variant, usable area, the
// signal legend, index columns, the cover's wait for its logos and where a chosen logo is stored.
import { translate } from "../i18n";
import { standardIndexColumns } from "../pdf/furniture/indexPages";
import type { SheetGeometry, TitleBlockVariant } from "../sheets/geometry";
import { BAND_HEIGHT, COMPACT_TITLE_BLOCK } from "../sheets/geometry";

export type PageOrientation = "landscape" | "portrait";

/** The geometry's variant; else the override, else the project's, normalised; a portrait page without geometry has no strip. */
export function resolvePageVariant(options: { geometry?: SheetGeometry | null; override?: unknown; projectVariant?: unknown; orientation?: PageOrientation }): TitleBlockVariant {
  if (options.geometry) return options.geometry.variant;
  const wanted = options.override ?? options.projectVariant;
  const variant: TitleBlockVariant = wanted === "wide" || wanted === "strip" ? wanted : "compact";
  return variant === "strip" && options.orientation === "portrait" ? "compact" : variant;
}

/** Band height of a title block variant; `compact` is a block, not a band. */
export function bandHeight(variant: TitleBlockVariant): number | null {
  return variant === "compact" ? null : BAND_HEIGHT[variant];
}

/** What the usable area loses at the bottom. */
export function bottomReserve(variant: TitleBlockVariant, showTitleBlock: boolean, reserveMm = 0): number {
  if (!showTitleBlock) return reserveMm;
  return bandHeight(variant) ?? COMPACT_TITLE_BLOCK.h;
}

export function pageSizeMm(geometry: SheetGeometry | null | undefined, orientation: PageOrientation): { width: number; height: number } {
  if (geometry) return { width: geometry.pageWidth, height: geometry.pageHeight };
  return orientation === "portrait" ? { width: 297, height: 420 } : { width: 420, height: 297 };
}

export interface SignalLegendEntry {
  id: string;
  label: string;
  color: string;
}

export const SIGNAL_LEGEND_MAX = 8;

/** At most eight entries, and the count of the others. */
export function signalLegend(entries: readonly SignalLegendEntry[]): { shown: SignalLegendEntry[]; more: number } {
  return { shown: entries.slice(0, SIGNAL_LEGEND_MAX), more: Math.max(0, entries.length - SIGNAL_LEGEND_MAX) };
}

export function moreText(count: number): string {
  return `+${count} ${translate("altri")}`;
}

export { standardIndexColumns };

export type IndexPageEntry = string | { label: string; page: number };

/** Entries as {label, page}: a text's page is the start page plus its position. */
export function indexEntries(entries: readonly IndexPageEntry[], startPage = 2): { label: string; page: number }[] {
  return entries.map((entry, i) => (typeof entry === "string" ? { label: entry, page: startPage + i } : entry));
}

// --- The cover's logos ---------------------------------------------------------------------------------

export const LOGO_WAIT_MS = 30_000;

/** A logo being loaded from its file: resolves to its data URL, or null when it cannot be loaded. */
export type LogoLoad = Promise<string | null> | null;

/**
 * The cover's readiness: ready at once without file logos; otherwise when they are loaded, failing
 * with the logos that cannot be loaded, or after 30 s.
 */
export function waitForLogos(loads: { organization: LogoLoad; customer: LogoLoad }, timeoutMs = LOGO_WAIT_MS): Promise<void> {
  const pending = [
    [loads.organization, translate("logo organizzazione")],
    [loads.customer, translate("logo cliente")],
  ] as const;
  const active = pending.filter(([load]) => load !== null);
  if (active.length === 0) return Promise.resolve();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(translate("Timeout in attesa del caricamento dei loghi necessari all'esportazione PDF"))), timeoutMs);
  });
  const loaded = Promise.all(active.map(([load, name]) => load!.then((url) => (url ? null : name), () => name))).then((failed) => {
    const missing = failed.filter((name): name is string => name !== null);
    if (missing.length > 0) throw new Error(translate("Impossibile caricare {0} necessari all'esportazione PDF", [missing.join(` ${translate("e")} `)]));
  });
  return Promise.race([loaded, timeout]).finally(() => clearTimeout(timer));
}

// --- Storing a chosen logo -------------------------------------------------------------------------------

export interface StoredLogo {
  dataUrl: string | null;
  fileId: string | null;
}

export interface LogoProject {
  cloudProjectId?: string | null;
  /** The project's sync state (`local-only`, `read-only` …). */
  syncStatus?: string | null;
}

export interface StoreLogoDeps {
  upload(projectId: string, file: Blob): Promise<{ fileId: string }>;
  readAsDataUrl(file: Blob): Promise<string>;
}

/** A cloud-linked project uploads the file (`project_logo`) and keeps its id; any other, or a failed upload, keeps the data URL. */
export async function storeLogo(file: Blob, project: LogoProject, deps: StoreLogoDeps): Promise<StoredLogo> {
  const cloudId = project.cloudProjectId;
  const linked = !!cloudId && project.syncStatus !== "local-only" && project.syncStatus !== "read-only";
  if (linked) {
    try {
      const { fileId } = await deps.upload(cloudId, file);
      return { dataUrl: null, fileId };
    } catch (error) {
      console.warn("[print] logo upload failed; kept in the project instead", error);
    }
  }
  return { dataUrl: await deps.readAsDataUrl(file), fileId: null };
}
