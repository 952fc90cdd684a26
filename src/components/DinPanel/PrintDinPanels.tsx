// The printed electrical panels: the `dinPanel` page builder and the same pages as HTML for the
// browser's print. With several panels a cover and index ("Electrical Panel Layout"), then one
// sheet page per panel: its schematic column and real-proportion drawing side by side, scaled into
// the content box of the title block's variant.
import type { ReactNode } from "react";
import type { PageBuilder } from "../../exports/pageBuilders";
import type { ProjectBundle } from "../../model/bundle";
import type { DinPanel } from "../../model/catalogRecords";
import { readTitleBlock } from "../../model/titleBlock";
import type { CapturedPage, PageDescriptor } from "../../pdf/descriptors";
import { coverAndIndexDescriptors } from "../../print/coverIndexPages";
import { CoverPage } from "../../print/CoverPage";
import { IndexPage } from "../../print/IndexPage";
import { ScaledContentBox } from "../../print/ScaledContentBox";
import { SheetPage } from "../../print/SheetPage";
import { ProjectSnapshotProvider } from "../../stores/hooks";
import { DIN_PANEL_SECTION, DIN_PRINT_GAP_PX, dinPanelGeometry, dinPanelPage, dinPanelPagePlan, dinPanelsInScope, dinPrintContentBox, dinPrintContentSize, type DinPanelScope } from "../../utils/dinPanelScale";
import { rackIndexEntry, rackZoneLabel } from "../../utils/rackSheets";
import { resolveTypographyEntry, typographyEntry, type ResolvedTypography } from "../../utils/viewTypography";
import { PanelDrawing } from "./PanelDrawing";
import { panelSchematicWidth, SchematicColumn } from "./SchematicColumn";

type PanelSource = Pick<ProjectBundle, "titleBlock" | "devices" | "dinPanelAccessories" | "dinPanels" | "zones">;

export function dinPanelScopeOf(value: unknown): DinPanelScope {
  if (typeof value !== "object" || value === null) return null;
  const { kind, id, zone } = value as { kind?: unknown; id?: unknown; zone?: unknown };
  if (kind === "panel" && typeof id === "string") return { kind, id };
  if (kind === "zone" && typeof zone === "string") return { kind, zone };
  return null;
}

const typographyOf = (snapshot: Pick<ProjectBundle, "titleBlock">) => resolveTypographyEntry("dinPanel", typographyEntry(snapshot.titleBlock, "dinPanel"));

/** One panel's sheet page: title, zone label, page information and the scaled content. */
function DinPanelSheet({ panel, snapshot, typography, page, total }: { panel: DinPanel; snapshot: PanelSource; typography: ResolvedTypography; page: number; total: number }) {
  const devices = snapshot.devices ?? [];
  const accessories = snapshot.dinPanelAccessories ?? [];
  const geometry = dinPanelGeometry(panel);
  const schematicWidth = panelSchematicWidth(panel, devices, accessories, typography);
  const natural = dinPrintContentSize(schematicWidth, geometry);
  const box = dinPrintContentBox(readTitleBlock(snapshot.titleBlock).cartiglioVariant);
  return (
    <SheetPage title={panel.name} zoneLabel={rackZoneLabel(panel)} titleBlock={snapshot.titleBlock} pageInfo={{ current: page, total }} cornerContent={<></>}>
      <div data-role="din-print-panel" data-panel-id={panel.id}>
        <ScaledContentBox naturalWidth={natural.width} naturalHeight={natural.height} maxWidthMm={box.width} maxHeightMm={box.height}>
          <div style={{ display: "flex", gap: DIN_PRINT_GAP_PX, alignItems: "flex-start" }}>
            <SchematicColumn panel={panel} devices={devices} accessories={accessories} typography={typography} medium="print" theme="light" zoom={1} />
            <PanelDrawing panel={panel} devices={devices} accessories={accessories} typography={typography} medium="print" zoom={1} />
          </div>
        </ScaledContentBox>
      </div>
    </SheetPage>
  );
}

/** The page descriptors of a scope's panels: cover and index with more than one, then a page each. */
export function dinPanelPageDescriptors(snapshot: ProjectBundle, scope: DinPanelScope): PageDescriptor[] {
  const panels = dinPanelsInScope(snapshot.dinPanels ?? [], scope);
  if (panels.length === 0) return [];
  const block = readTitleBlock(snapshot.titleBlock);
  const typography = typographyOf(snapshot);
  const plan = dinPanelPagePlan(panels.length, block.indexVariant);
  const pages: PageDescriptor[] = [];
  if (plan.cover) {
    const front = coverAndIndexDescriptors({
      prefix: "dinPanel",
      sectionTitle: DIN_PANEL_SECTION,
      titleBlock: snapshot.titleBlock,
      sheets: panels.map((panel) => ({ label: rackIndexEntry(panel, snapshot.zones ?? []), paper: "A3", orientation: "landscape" })),
    });
    pages.push(...front.pages);
  }
  panels.forEach((panel, index) => {
    const descriptor: CapturedPage = {
      id: `dinPanel-${panel.id}`,
      kind: "dinPanel",
      paper: "A3",
      orientation: "landscape",
      render: (): ReactNode => (
        <ProjectSnapshotProvider snapshot={snapshot}>
          <DinPanelSheet panel={panel} snapshot={snapshot} typography={typography} page={dinPanelPage(plan, index)} total={plan.total} />
        </ProjectSnapshotProvider>
      ),
    };
    pages.push(descriptor);
  });
  return pages;
}

export const dinPanelPageBuilder: PageBuilder = (scope, { snapshot }) => Promise.resolve(dinPanelPageDescriptors(snapshot, dinPanelScopeOf(scope.scope)));

/** The same pages as HTML for the browser's print: same panels, order and page numbers as the PDF. */
export function DinPanelPrintSheets({ snapshot, scope }: { snapshot: ProjectBundle; scope: DinPanelScope }) {
  const panels = dinPanelsInScope(snapshot.dinPanels ?? [], scope);
  if (panels.length === 0) return null;
  const block = readTitleBlock(snapshot.titleBlock);
  const typography = typographyOf(snapshot);
  const plan = dinPanelPagePlan(panels.length, block.indexVariant);
  const entries = panels.map((panel, index) => ({ label: rackIndexEntry(panel, snapshot.zones ?? []), page: dinPanelPage(plan, index) }));
  return (
    <div className="print-only" data-role="din-print-sheets">
      {plan.cover && (
        <>
          <div className="print-din-page">
            <CoverPage sectionTitle={DIN_PANEL_SECTION} titleBlock={block} />
          </div>
          {Array.from({ length: plan.indexPages }, (_, n) => (
            <div className="print-din-page" key={`index-${n}`}>
              <IndexPage sectionTitle={DIN_PANEL_SECTION} entries={entries.slice(n * plan.entriesPerPage, (n + 1) * plan.entriesPerPage)} ownPage={2 + n} totalPages={plan.total} titleBlock={block} />
            </div>
          ))}
        </>
      )}
      <ProjectSnapshotProvider snapshot={snapshot}>
        {panels.map((panel, index) => (
          <div className="print-din-page" key={panel.id}>
            <DinPanelSheet panel={panel} snapshot={snapshot} typography={typography} page={dinPanelPage(plan, index)} total={plan.total} />
          </div>
        ))}
      </ProjectSnapshotProvider>
    </div>
  );
}
