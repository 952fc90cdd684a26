// The page builders of the PDF jobs, one per scope kind, filled by the views that own the pages
// (racks, panels, I/O mapping, cable schedule, floor plans, the schematic's print sheets). The
// menu offers a print or PDF row only for a kind with a builder.
import type { ProjectBundle } from "../model/bundle";
import type { PageDescriptor } from "../pdf/descriptors";
import type { ExportCallbacks } from "../pdf/export/exportPdf";

export const SCOPE_KINDS = [
  "schematicCurrent",
  "schematicCaptureWindow",
  "schematicAllZones",
  "schematicPlan",
  "rack",
  "dinPanel",
  "frontPanel",
  "deviceLayout",
  "cableList",
  "equipmentSchedule",
  "commissioning",
  "fullProject",
] as const;

export type ScopeKind = (typeof SCOPE_KINDS)[number];

/** What a PDF job prints: its kind and the kind's own data. */
export interface PdfScope {
  kind: ScopeKind;
  [detail: string]: unknown;
}

export interface BuildContext {
  /** The project as it was when the job was asked for. */
  snapshot: ProjectBundle;
  callbacks: Required<ExportCallbacks>;
}

export type PageBuilder = (scope: PdfScope, context: BuildContext) => Promise<readonly PageDescriptor[]>;

/** The whole project's sections, in this order, each as far as its builder exists. */
export const FULL_PROJECT_SECTIONS: readonly ScopeKind[] = ["schematicAllZones", "rack", "dinPanel", "frontPanel", "deviceLayout"];

const builders = new Map<ScopeKind, PageBuilder>();
const listeners = new Set<() => void>();
let version = 0;

const changed = () => {
  version += 1;
  for (const listener of listeners) listener();
};

/** Registers the builder of a kind; answers the function that removes it again. */
export function registerPageBuilder(kind: ScopeKind, builder: PageBuilder): () => void {
  builders.set(kind, builder);
  changed();
  return () => {
    if (builders.get(kind) !== builder) return;
    builders.delete(kind);
    changed();
  };
}

export function subscribePageBuilders(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Changes whenever a builder comes or goes. */
export function pageBuildersVersion(): number {
  return version;
}

/** Whether the kind can be printed: its own builder, or for the whole project any section's. */
export function hasPageBuilder(kind: ScopeKind): boolean {
  if (kind === "fullProject") return FULL_PROJECT_SECTIONS.some((section) => builders.has(section));
  return builders.has(kind);
}

/** The descriptors of a scope; null when no builder can make them. */
export async function buildPages(scope: PdfScope, context: BuildContext): Promise<readonly PageDescriptor[] | null> {
  if (scope.kind === "fullProject") {
    if (!hasPageBuilder("fullProject")) return null;
    const pages: PageDescriptor[] = [];
    for (const section of FULL_PROJECT_SECTIONS) {
      const builder = builders.get(section);
      if (!builder) continue;
      // Every section at its widest: all zones (with the readability choices), all racks, panels and
      // switches (in the I/O mapping's sub-view and label mode the request carries).
      const sectionScope: PdfScope =
        section === "schematicAllZones"
          ? { kind: section, zoneKeys: null, choices: scope.choices ?? null }
          : section === "frontPanel"
            ? { kind: section, scope: null, subView: scope.subView, portLabelMode: scope.portLabelMode }
            : { kind: section, scope: null };
      pages.push(...(await builder(sectionScope, context)));
      if (context.callbacks.shouldCancel()) break;
    }
    return pages;
  }
  const builder = builders.get(scope.kind);
  return builder ? builder(scope, context) : null;
}
