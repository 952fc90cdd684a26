// The schematic's single A3 pages (current view, one print area, one zone) and the zone documents:
// cover and index, one page per zone or, with tiles and print areas, the planned sheets. The same
// zone pages print through the browser as the zone print block.
import { useCallback, useEffect, useId, useMemo, useState } from "react";
import { translate } from "../i18n";
import type { Connection, PrintArea } from "../model/records";
import { readTitleBlock, type TitleBlock } from "../model/titleBlock";
import type { MountedVectorPage, PageDescriptor, PageInfo } from "../pdf/descriptors";
import { preparePdfImageOrNull } from "../pdf/export/images";
import { registerPageWait } from "../pdf/export/readiness";
import { drawCoverPage } from "../pdf/furniture/cover";
import type { Doc } from "../pdf/furniture/draw";
import { drawIndexPage } from "../pdf/furniture/indexPages";
import { titleBlockData } from "../pdf/furniture/titleBlock";
import type { CableRoute } from "../router/types";
import { LayoutCancelledError } from "../router/cableLayout";
import { sheetSvg } from "../schematic/printSheetSvg";
import { prepareSheets, PLAN_SECTION_TITLE } from "../schematic/printSheets";
import { drawSinglePage, offPageReferences, pageSignalTypes, singlePageContent, singlePageModel, type SinglePageRequest } from "../schematic/singlePage";
import { planZones, zonePagesWithoutTiles, type ZoneChoices } from "../schematic/zonePrint";
import { sheetGeometry } from "../sheets/geometry";
import { zoneFilterLabel, type ZoneFilter, type ZoneRow } from "../utils/zones";
import { downloadProjectFileAsDataUrl } from "../cloud/projectFiles";
import { svgMarkup } from "../components/svgToReact";
import { CoverPage } from "./CoverPage";
import { IndexPage } from "./IndexPage";
import { loadLogoFile, type LogoLoader } from "./logos";
import { sheetDescriptor } from "./schematicSheetPages";
import type { SchematicPrintSetup } from "./schematicPlanBuilder";
import { SheetPage } from "./SheetPage";

const FULL_TITLE = "System Schematic";
const PX_TO_MM = 25.4 / 96;

/** How a single page gets its routes: at once on this thread (print), or from the export router behind a page wait (PDF). */
export type PageRouting = "sync" | "router";

export interface SinglePageProps {
  setup: SchematicPrintSetup;
  titleBlock: TitleBlock;
  request: SinglePageRequest;
  title: string;
  zoneLabel: string | null;
  pageInfo: PageInfo | null;
  /** The current view's references to devices it does not draw. */
  offPage?: boolean;
  routing: PageRouting;
  /** Printed by the browser: the page sets the paper it prints on. */
  printPaper?: boolean;
}

/** The paper of the browser's print, in mm: only the mounted print-only pages set it. */
export function PrintPaper({ width, height }: { width: number; height: number }) {
  return <style>{`@page { size: ${width}mm ${height}mm; margin: 0; }`}</style>;
}

/** One A3 schematic page: the sheet page with the schematic's SVG (marked for vector drawing) in its body. */
export function SchematicSinglePage({ setup, titleBlock, request, title, zoneLabel, pageInfo, offPage = false, routing, printPaper = false }: SinglePageProps) {
  const content = useMemo(() => singlePageContent(setup.inputs, request), [setup, request]);
  const devices = useMemo(() => content.devices.map((entry) => entry.placed), [content]);
  const syncRoutes = useMemo(() => (routing === "sync" ? setup.sync(devices, content.cables) : null), [routing, setup, devices, content]);
  const [routed, setRouted] = useState<CableRoute[] | null>(null);
  // Pages printed together each clip their cables by their own path.
  const clipId = `plan-cable-clip-${useId().replace(/[^A-Za-z0-9_-]/g, "")}`;
  const routes = syncRoutes ?? routed;

  // The PDF waits for the router: the page wait ends once the routed drawing has rendered.
  const [wait] = useState(routedWait);
  useEffect(() => {
    if (routing !== "router") return;
    let live = true;
    setup.layout(devices, content.cables, {}).then(
      (result) => {
        if (live) setRouted(result);
      },
      (error: unknown) => wait.fail(error instanceof Error ? error : new Error(String(error))),
    );
    return () => {
      live = false;
    };
  }, [routing, setup, devices, content, wait]);
  useEffect(() => {
    if (routed) wait.done();
  }, [routed, wait]);
  const pageRef = useCallback((node: HTMLDivElement | null) => (node && routing === "router" ? registerPageWait(node, () => wait.promise) : undefined), [routing, wait]);

  const model = useMemo(() => {
    if (!routes) return null;
    const refs = offPage ? offPageReferences(content, setup.inputs.connections, setup.portEnd) : [];
    return singlePageModel(setup.inputs, content, routes, { area: request.area ?? null, offPage: refs, signalType: setup.signalType, clipId });
  }, [routes, offPage, content, setup, request.area, clipId]);
  const settings = useMemo(() => ({ ...setup.svg, titleBlock }), [setup, titleBlock]);
  const markup = useMemo(() => (model && !model.empty ? svgMarkup(sheetSvg(model.svg, settings)) : null), [model, settings]);
  const geometry = model?.geometry ?? sheetGeometry({ paper: "A3", orientation: "landscape", variant: setup.inputs.titleBlockVariant });
  const legendHeight = geometry.legend?.rect.h ?? 0;

  return (
    <>
      {printPaper ? <PrintPaper width={geometry.pageWidth} height={geometry.pageHeight} /> : null}
      <SheetPage
        elementRef={pageRef}
        titleBlock={titleBlock}
        geometry={geometry}
        title={title}
        zoneLabel={zoneLabel}
        pageInfo={pageInfo}
        legendStrip={geometry.legend?.layout ?? null}
        bodyPaddingMm={8}
        bodyPaddingBottomMm={3 + legendHeight}
      >
        {model && model.empty ? <div className="print-empty-zone">{translate("Nessun dispositivo in questa zona.")}</div> : null}
        {markup ? <div style={{ width: "100%", height: "100%" }} dangerouslySetInnerHTML={markup} /> : null}
      </SheetPage>
    </>
  );
}

function routedWait(): { promise: Promise<void>; done(): void; fail(error: Error): void } {
  let done = () => {};
  let fail: (error: Error) => void = () => {};
  const promise = new Promise<void>((resolve, reject) => {
    done = resolve;
    fail = reject;
  });
  // Nobody may wait (the page unmounted first): the failure is still the wait's answer.
  promise.catch(() => {});
  return { promise, done, fail };
}

/** The mounted page's first vector SVG drawn where it stands on the page (nothing when it has no size). */
export async function drawPageSvg(doc: Doc, element: HTMLElement): Promise<void> {
  const svg = element.querySelector<SVGSVGElement>("svg[data-pdf-vector]");
  if (!svg) return;
  const page = element.getBoundingClientRect();
  const box = svg.getBoundingClientRect();
  if (box.width === 0 || box.height === 0) return;
  const [{ svg2pdf }, { adjustIslandTexts }] = await Promise.all([import("svg2pdf.js"), import("../pdf/export/capture")]);
  const undo = adjustIslandTexts(svg);
  try {
    await svg2pdf(svg, doc, { x: (box.left - page.left) * PX_TO_MM, y: (box.top - page.top) * PX_TO_MM, width: box.width * PX_TO_MM, height: box.height * PX_TO_MM });
  } finally {
    undo();
  }
}

export interface ZonePagesContext {
  setup: SchematicPrintSetup;
  titleBlock: TitleBlock | null | undefined;
  loader?: LogoLoader;
}

const projectTitle = (setup: SchematicPrintSetup) => setup.inputs.projectName.trim() || FULL_TITLE;

function organisationLogo(block: ReturnType<typeof readTitleBlock>, loader: LogoLoader) {
  let logo: ReturnType<typeof preparePdfImageOrNull> | null = null;
  return () => (logo ??= (block.logoDataUrl ? Promise.resolve(block.logoDataUrl) : block.logoFileId ? loadLogoFile(block.logoFileId, loader) : Promise.resolve(null)).then(preparePdfImageOrNull));
}

interface SinglePageDescriptor {
  id: string;
  kind: string;
  key: string;
  title: string;
  zoneLabel: string | null;
  request: SinglePageRequest;
  offPage?: boolean;
  /** Position in the whole document; the pipeline's own count when absent. */
  pageInfo?: PageInfo;
}

function singlePageDescriptor(context: ZonePagesContext, page: SinglePageDescriptor, logo: ReturnType<typeof organisationLogo>): MountedVectorPage {
  const block = readTitleBlock(context.titleBlock);
  return {
    id: page.id,
    kind: page.kind,
    key: page.key,
    paper: "A3",
    orientation: "landscape",
    needsMountForVector: true,
    render: () => (
      <SchematicSinglePage
        setup={context.setup}
        titleBlock={block}
        request={page.request}
        title={page.title}
        zoneLabel={page.zoneLabel}
        pageInfo={page.pageInfo ?? null}
        offPage={page.offPage ?? false}
        routing="router"
      />
    ),
    drawVector: async (doc, current, element) => {
      const content = singlePageContent(context.setup.inputs, page.request);
      const geometry = sheetGeometry({
        paper: "A3",
        orientation: "landscape",
        variant: context.setup.inputs.titleBlockVariant,
        legend: legendEntries(context.setup, content.cables),
      });
      await drawSinglePage(doc, geometry, page.pageInfo ?? current, {
        title: page.title,
        titleBlock: titleBlockData(block, page.zoneLabel),
        logo: await logo(),
        drawSvg: () => drawPageSvg(doc, element),
      });
    },
  };
}

function legendEntries(setup: SchematicPrintSetup, cables: readonly Connection[]) {
  return pageSignalTypes(cables, (id) => setup.signalType(id) !== null).map((id) => ({ id, ...setup.signalType(id)! }));
}

/** The current view: the project (or the zone filter) on one page, with references to devices not drawn. */
export function currentPageDescriptors(context: ZonePagesContext, zoneFilter: ZoneFilter): PageDescriptor[] {
  const logo = organisationLogo(readTitleBlock(context.titleBlock), context.loader ?? downloadProjectFileAsDataUrl);
  return [
    singlePageDescriptor(
      context,
      { id: "schematic-current", kind: "current", key: "current", title: projectTitle(context.setup), zoneLabel: zoneFilterLabel(zoneFilter, context.setup.inputs.zones), request: { zoneFilter }, offPage: true },
      logo,
    ),
  ];
}

/** One print area on one page; none without an area. */
export function printAreaPageDescriptors(context: ZonePagesContext, area: PrintArea | null | undefined): PageDescriptor[] {
  if (!area) return [];
  const logo = organisationLogo(readTitleBlock(context.titleBlock), context.loader ?? downloadProjectFileAsDataUrl);
  return [singlePageDescriptor(context, { id: `schematic-capture-${area.name}`, kind: "captureWindow", key: area.name, title: area.name, zoneLabel: null, request: { area } }, logo)];
}

function zonePage(row: ZoneRow, setup: SchematicPrintSetup, pageInfo: PageInfo): SinglePageDescriptor {
  return { id: `schematic-zone-${row.key}`, kind: "zone", key: row.key, title: projectTitle(setup), zoneLabel: row.label, request: { zoneFilter: [row.key] }, pageInfo };
}

/** The cover and the index pages of a zone document (index entries split evenly over its pages). */
export function zoneCoverAndIndex(context: ZonePagesContext, entries: readonly { label: string; page: number }[], indexPages: number, total: number): PageDescriptor[] {
  const block = readTitleBlock(context.titleBlock);
  const data = titleBlockData(block);
  const loader = context.loader ?? downloadProjectFileAsDataUrl;
  const logoOf = (dataUrl: string | null, fileId: string | null) => (dataUrl ? Promise.resolve(dataUrl) : fileId ? loadLogoFile(fileId, loader) : Promise.resolve(null)).then(preparePdfImageOrNull);
  const cover: MountedVectorPage = {
    id: "schematic-cover",
    kind: "cover",
    key: "cover",
    paper: "A3",
    orientation: "landscape",
    needsMountForVector: true,
    render: () => <CoverPage sectionTitle={PLAN_SECTION_TITLE} titleBlock={block} />,
    drawVector: async (doc) => {
      const [organizationLogo, clientLogo] = await Promise.all([logoOf(block.logoDataUrl, block.logoFileId), logoOf(block.customerLogoDataUrl, block.customerLogoFileId)]);
      drawCoverPage(doc, { variant: block.coverVariant, sectionTitle: PLAN_SECTION_TITLE, titleBlock: data, geometry: sheetGeometry({ paper: "A3", orientation: "landscape" }), organizationLogo, clientLogo });
    },
  };
  const perPage = Math.ceil(entries.length / Math.max(1, indexPages));
  const pages: PageDescriptor[] = [cover];
  for (let n = 0; n < indexPages; n++) {
    const slice = entries.slice(n * perPage, (n + 1) * perPage);
    pages.push({
      id: `schematic-index-${n}`,
      kind: "index",
      key: `index-${n}`,
      paper: "A3",
      orientation: "landscape",
      drawVector: (doc) =>
        drawIndexPage(doc, { variant: block.indexVariant, sectionTitle: PLAN_SECTION_TITLE, entries: slice, page: 2 + n, total, titleBlock: data, paper: "A3", orientation: "landscape" }),
    });
  }
  return pages;
}

/** One page per zone row, after a cover and the index when there are several. */
export function zonePageDescriptors(context: ZonePagesContext, zoneKeys: readonly string[] | null | undefined): PageDescriptor[] {
  const block = readTitleBlock(context.titleBlock);
  const pages = zonePagesWithoutTiles(context.setup.inputs, zoneKeys, block.indexVariant);
  if (pages.rows.length === 0) return [];
  const logo = organisationLogo(block, context.loader ?? downloadProjectFileAsDataUrl);
  return [
    ...(pages.leading > 0 ? zoneCoverAndIndex(context, pages.entries, pages.indexPages, pages.total) : []),
    ...pages.rows.map((row, i) => singlePageDescriptor(context, zonePage(row, context.setup, { current: pages.entries[i]!.page, total: pages.total }), logo)),
  ];
}

export interface PrepareCallbacks {
  onProgress?: (progress: { phase: "layout"; current: number; total: number }) => void;
  shouldCancel?: () => boolean;
}

/** The zone document with tiles and print areas: every drawing through the export router, the plan, then its pages; none when cancelled. */
export async function prepareZonePageDescriptors(
  context: ZonePagesContext,
  request: { zoneKeys?: readonly string[] | null; choices: ZoneChoices | null | undefined; minTextMm?: number },
  callbacks: PrepareCallbacks = {},
): Promise<PageDescriptor[]> {
  const { setup } = context;
  const block = readTitleBlock(context.titleBlock);
  const cancelled = () => callbacks.shouldCancel?.() === true;
  let plan;
  try {
    plan = await planZones(setup.inputs, {
      zoneKeys: request.zoneKeys ?? null,
      choices: request.choices,
      indexVariant: block.indexVariant,
      ...(request.minTextMm !== undefined ? { minTextMm: request.minTextMm } : {}),
      ...(callbacks.shouldCancel ? { shouldCancel: callbacks.shouldCancel } : {}),
      layout: (content, _key, { before, total }) =>
        setup.layout(
          content.devices.map((entry) => entry.placed),
          content.cables,
          { onProgress: (progress) => callbacks.onProgress?.({ phase: "layout", current: before + progress.routed, total }), shouldCancel: cancelled },
        ),
    });
  } catch (error) {
    if (error instanceof LayoutCancelledError || cancelled()) return [];
    throw error;
  }
  if (!plan) return [];
  const routes = new Map([...plan.laidOut].map(([key, entry]) => [key, entry.routes]));
  const sheets = plan.regions.length > 0 ? prepareSheets(plan.plan, plan.regionContent, routes, setup.inputs.sizeOf, setup.inputs.cableTextScale) : [];
  const prepared = new Map(sheets.map((sheet) => [sheet.sheet.id, sheet]));
  const logo = organisationLogo(block, context.loader ?? downloadProjectFileAsDataUrl);
  const settings = { ...setup.svg, titleBlock: block };
  const pages: PageDescriptor[] = plan.leading > 0 ? zoneCoverAndIndex(context, plan.entries, plan.indexPages, plan.total) : [];
  for (const entry of plan.pages) {
    const info = { current: entry.page, total: plan.total };
    if (!entry.sheet) pages.push(singlePageDescriptor(context, zonePage(entry.row, setup, info), logo));
    else {
      const sheet = prepared.get(entry.sheet.id);
      if (sheet) pages.push(sheetDescriptor(sheet, info, settings, logo));
    }
  }
  return pages;
}

/** The zone pages for the browser's print: cover and index when there are several zones, then one page per zone. */
export function ZonePrintBlock({ setup, titleBlock, zoneKeys }: { setup: SchematicPrintSetup; titleBlock: TitleBlock | null | undefined; zoneKeys: readonly string[] | null | undefined }) {
  const block = readTitleBlock(titleBlock);
  const pages = zonePagesWithoutTiles(setup.inputs, zoneKeys, block.indexVariant);
  if (pages.rows.length === 0) return null;
  const perPage = Math.ceil(pages.entries.length / Math.max(1, pages.indexPages));
  return (
    <div className="print-only" data-role="zone-print-block">
      <PrintPaper width={420} height={297} />
      {pages.leading > 0 ? (
        <>
          <div className="print-zone-page">
            <CoverPage sectionTitle={PLAN_SECTION_TITLE} titleBlock={block} />
          </div>
          {Array.from({ length: pages.indexPages }, (_, n) => (
            <div className="print-zone-page" key={`index-${n}`}>
              <IndexPage sectionTitle={PLAN_SECTION_TITLE} entries={pages.entries.slice(n * perPage, (n + 1) * perPage)} ownPage={2 + n} totalPages={pages.total} titleBlock={block} />
            </div>
          ))}
        </>
      ) : null}
      {pages.rows.map((row, i) => (
        <div className="print-zone-page" key={row.key} data-zone-key={row.key}>
          <SchematicSinglePage
            setup={setup}
            titleBlock={block}
            request={{ zoneFilter: [row.key] }}
            title={projectTitle(setup)}
            zoneLabel={row.label}
            pageInfo={{ current: pages.entries[i]!.page, total: pages.total }}
            routing="sync"
          />
        </div>
      ))}
    </div>
  );
}

