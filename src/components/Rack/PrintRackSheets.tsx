// The rack sheets: the `rack` page builder. With several racks a cover and index ("Rack Layout"),
// then one sheet per rack ("R-001"…): the frame and title block with the scale in the footer, the
// schematic elevation drawn as vectors, the real-proportion drawing from its mounted SVG, and the
// figures box in the frame's top-right corner.
import type { ReactNode } from "react";
import { downloadProjectFileAsDataUrl } from "../../cloud/projectFiles";
import type { PageBuilder } from "../../exports/pageBuilders";
import type { PlanPreviewer, PreviewSheet } from "../../exports/planPreviews";
import { translate } from "../../i18n";
import { rackCapStyle } from "../../library/accessoryTypes";
import type { ProjectBundle } from "../../model/bundle";
import type { Rack } from "../../model/catalogRecords";
import { readTitleBlock } from "../../model/titleBlock";
import type { MountedVectorPage, PageDescriptor } from "../../pdf/descriptors";
import type { Doc } from "../../pdf/furniture/draw";
import { loadLogoFile } from "../../print/logos";
import { coverAndIndexDescriptors } from "../../print/coverIndexPages";
import { CoverPage } from "../../print/CoverPage";
import { IndexPage } from "../../print/IndexPage";
import { SheetPage } from "../../print/SheetPage";
import { coverIndexPlan, entryPage } from "../../pdf/furniture/coverIndex";
import { sheetGeometry } from "../../sheets/geometry";
import { isPaper, pageSize } from "../../sheets/papers";
import { ProjectSnapshotProvider } from "../../stores/hooks";
import { buildElevation, SCHEMATIC_CAP_PX, SCHEMATIC_UNIT_PX, type Elevation, type ElevationItem } from "../../utils/rackLayout";
import { rackFigures } from "../../utils/rackPower";
import {
  figuresBoxHeight,
  FIGURES_BOX,
  rackContentSize,
  rackIndexEntry,
  rackSheetFooter,
  rackSheetId,
  rackSheetScale,
  racksInScope,
  rackZoneLabel,
  type PrintPlan,
  type RackScope,
  type RackSheetScale,
} from "../../utils/rackSheets";
import { resolveTypographyEntry, typographyEntry, type ResolvedTypography } from "../../utils/viewTypography";
import { figureRows, type FigureRow } from "./RackFigures";
import { RackDrawing, rackDrawingSize } from "./RackDrawing";
import { SchematicElevation } from "./SchematicElevation";

const PX_TO_MM = 25.4 / 96;
/** The elevation is printed 15 % wider than on screen, as the content size counts it. */
const PRINT_WIDTH_FACTOR = 1.15;

const LOGO_TIMEOUT_MS = 30_000;

const LOGO_POLL_MS = 50;

/** Waits for the custom panel logos of a mounted drawing (files loaded, logos analysed, images decoded); fails the export when one cannot load. */
export async function waitForPanelLogos(element: HTMLElement, timeoutMs = LOGO_TIMEOUT_MS): Promise<void> {
  const timedOut = () => new Error(translate("Timeout in attesa del logo di un pannello cieco personalizzato"));
  const unavailable = () => new Error(translate("Impossibile caricare il logo di un pannello cieco personalizzato necessario all'esportazione PDF"));
  const deadline = Date.now() + timeoutMs;
  while (element.querySelector('[data-role="custom-panel-face"][data-logo-state="loading"]')) {
    if (Date.now() >= deadline) throw timedOut();
    await new Promise((resolve) => setTimeout(resolve, Math.min(LOGO_POLL_MS, Math.max(1, deadline - Date.now()))));
  }
  if (element.querySelector('[data-role="custom-panel-face"][data-logo-state="unavailable"]')) throw unavailable();
  const remaining = Math.max(1, deadline - Date.now());
  const images = [...element.querySelectorAll<SVGImageElement>('image[data-role="panel-logo"]')];
  await Promise.all(
    images.map(
      (image) =>
        new Promise<void>((resolve, reject) => {
          const href = image.getAttribute("href") ?? "";
          const probe = new Image();
          const timer = setTimeout(() => reject(timedOut()), remaining);
          probe.onload = () => {
            clearTimeout(timer);
            resolve();
          };
          probe.onerror = () => {
            clearTimeout(timer);
            reject(unavailable());
          };
          probe.src = href;
        }),
    ),
  );
}

interface PreparedRack {
  rack: Rack;
  sheetId: string;
  elevation: Elevation;
  figures: FigureRow[];
  content: { width: number; height: number };
  scale: RackSheetScale;
}

type RackSource = Pick<ProjectBundle, "titleBlock" | "devices" | "connections" | "rackAccessories">;

function prepare(snapshot: RackSource, racks: readonly Rack[], plan: PrintPlan | null): PreparedRack[] {
  const block = readTitleBlock(snapshot.titleBlock);
  const typography = resolveTypographyEntry("rack", typographyEntry(snapshot.titleBlock, "rack"));
  return racks.map((rack, index) => {
    const elevation = buildElevation({
      rack,
      devices: snapshot.devices,
      accessories: snapshot.rackAccessories,
      labelMode: block.rackLabelMode === "code" ? "code" : "name",
      labelScale: typography.deviceLabel?.scale ?? 1,
      contentScale: typography.containerContents?.scale ?? 1,
    });
    const figures = figureRows(rackFigures(rack, snapshot.devices, snapshot.connections, snapshot.rackAccessories));
    const content = rackContentSize(elevation.width, rack.totalU, rackCapStyle({ capStyle: rack.capStyle }).id);
    const scale = rackSheetScale(content, { widthMm: FIGURES_BOX.widthMm, heightMm: figuresBoxHeight(figures) }, block.cartiglioVariant, plan);
    return { rack, sheetId: rackSheetId(index), elevation, figures, content, scale };
  });
}

export interface RackSheetPlan {
  rackId: string;
  sheetId: string;
  paper: RackSheetScale["paper"];
  orientation: RackSheetScale["orientation"];
  reserve: RackSheetScale["reserve"];
  scaleLabel: string;
}

/**
 * The rack planner: for the racks of a scope, each sheet's paper, orientation, figures reserve and
 * scale under a print plan (none: A3 landscape at the approximate scale), as the sheets will be
 * printed. The multi-sheet dialog's rack variant previews with it.
 */
export function planRackSheets(snapshot: RackSource & Pick<ProjectBundle, "racks">, scope: RackScope, plan: PrintPlan | null): RackSheetPlan[] {
  return prepare(snapshot, racksInScope(snapshot.racks ?? [], scope), plan).map((entry) => ({
    rackId: entry.rack.id,
    sheetId: entry.sheetId,
    paper: entry.scale.paper,
    orientation: entry.scale.orientation,
    reserve: entry.scale.reserve,
    scaleLabel: entry.scale.label,
  }));
}

/** The multi-sheet dialog's rack variant: every rack's sheet as the export will print it. */
export const rackPlanPreviewer: PlanPreviewer = (source) => (settings) => {
  if (settings.variant !== "rack") return { sheets: [], warnings: [], estimated: false };
  const racks = source.project.racks ?? [];
  const variant = readTitleBlock(source.project.titleBlock).cartiglioVariant;
  const prepared = prepare(source.project, racks, { paper: settings.paper, orientation: settings.orientation });
  const sheets = prepared.map((entry): PreviewSheet => {
    const { x, y, w, h } = contentRect(entry, variant);
    return {
      id: entry.sheetId,
      title: entry.rack.name,
      kind: "single",
      paper: entry.scale.paper,
      orientation: entry.scale.orientation,
      scaleLabel: entry.scale.label,
      geometry: sheetGeometry({ paper: entry.scale.paper, orientation: entry.scale.orientation, variant }),
      viewport: { x, y, w, h },
      keyPlan: null,
    };
  });
  return { sheets, warnings: [], estimated: false, racks: racks.length };
};

/** Where the content sits on the sheet, in mm: centred in the drawing area less the margin and reserve. */
function contentRect(prepared: PreparedRack, variant: unknown) {
  const { scale } = prepared;
  const area = sheetGeometry({ paper: scale.paper, orientation: scale.orientation, variant }).drawingArea;
  const reserveW = scale.reserve === "right" ? FIGURES_BOX.widthMm + 4 : 0;
  const reserveH = scale.reserve === "top" ? figuresBoxHeight(prepared.figures) + 4 : 0;
  const w = prepared.content.width * PX_TO_MM * scale.scale;
  const h = prepared.content.height * PX_TO_MM * scale.scale;
  const boxX = area.x + 8;
  const boxY = area.y + 8 + reserveH;
  const boxW = area.w - 16 - reserveW;
  const boxH = area.h - 16 - reserveH;
  return { x: boxX + (boxW - w) / 2, y: boxY + (boxH - h) / 2, w, h, mmPerPx: PX_TO_MM * scale.scale };
}

/** The HTML of a rack sheet: the drawing at its place, for the pipeline to draw from. */
function RackSheetHtml({ prepared, snapshot, variant }: { prepared: PreparedRack; snapshot: ProjectBundle; variant: unknown }) {
  const size = pageSize(prepared.scale.paper, prepared.scale.orientation);
  const rect = contentRect(prepared, variant);
  const drawing = rackDrawingSize({ totalU: prepared.rack.totalU, capStyle: prepared.rack.capStyle });
  const drawingX = rect.x + (prepared.elevation.width * PRINT_WIDTH_FACTOR + 16) * rect.mmPerPx;
  return (
    <ProjectSnapshotProvider snapshot={snapshot}>
      <div className="print-a3-sheet" data-sheet-id={prepared.sheetId} style={{ position: "relative", width: `${size.width}mm`, height: `${size.height}mm`, background: "#ffffff", overflow: "hidden" }}>
        <div style={{ position: "absolute", left: `${drawingX}mm`, top: `${rect.y}mm`, width: `${drawing.width * rect.mmPerPx}mm`, height: `${drawing.height * rect.mmPerPx}mm` }}>
          <RackDrawing rack={prepared.rack} medium="print" devices={snapshot.devices} accessories={snapshot.rackAccessories} />
        </div>
      </div>
    </ProjectSnapshotProvider>
  );
}

function hexToRgb(colour: string): [number, number, number] {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(colour);
  return match ? [parseInt(match[1]!, 16), parseInt(match[2]!, 16), parseInt(match[3]!, 16)] : [51, 65, 85];
}

/** The schematic elevation as vectors: caps, unit rows with their numbers, blocks with labels. */
function drawElevation(doc: Doc, draw: typeof import("../../pdf/furniture/draw"), elevation: Elevation, typography: ResolvedTypography, x: number, y: number, mmPerPx: number): void {
  const width = elevation.width * PRINT_WIDTH_FACTOR * mmPerPx;
  const unit = SCHEMATIC_UNIT_PX * mmPerPx;
  const cap = SCHEMATIC_CAP_PX * mmPerPx;
  const unitPt = (typography.unitNumber?.size ?? 10) * mmPerPx * 2.835;
  const labelPt = (typography.deviceLabel?.size ?? 11) * mmPerPx * 2.835;
  draw.box(doc, x, y, width, cap, { fill: [203, 213, 225], stroke: null });
  let cursor = y + cap;
  const block = (item: ElevationItem, bx: number, by: number, bw: number, bh: number) => {
    const colour = hexToRgb(item.color);
    draw.box(doc, bx, by, bw, bh, { fill: item.kind === "device" ? colour.map((c) => Math.round(c * 0.16 + 255 * 0.84)) as [number, number, number] : null, stroke: colour, width: 0.2 });
    draw.drawText(doc, String(item.position), bx + 1, by + Math.min(bh, unit) / 2, { pt: unitPt, color: draw.SLATE });
    draw.drawText(doc, item.label, bx + 1 + 8 * mmPerPx * 2, by + Math.min(bh, unit) / 2, { pt: labelPt, color: draw.INK, maxWidth: bw - 2 - 16 * mmPerPx });
    item.contentLines.forEach((line, index) => draw.drawText(doc, line, bx + 1 + 16 * mmPerPx, by + unit * (index + 1.5), { pt: labelPt * 0.9, color: draw.SLATE, maxWidth: bw - 2 - 16 * mmPerPx }));
  };
  for (const row of elevation.rows) {
    if (row.kind === "free") {
      draw.box(doc, x, cursor, width, unit, { fill: null, stroke: [226, 232, 240], width: 0.1 });
      draw.drawText(doc, String(row.unit), x + 1, cursor + unit / 2, { pt: unitPt, color: draw.MUTED });
      cursor += unit;
      continue;
    }
    const h = row.units * unit;
    if (row.full) block(row.full, x, cursor, width, h);
    else {
      if (row.left) block(row.left, x, cursor, width / 2, h);
      if (row.right) block(row.right, x + width / 2, cursor, width / 2, h);
    }
    cursor += h;
  }
  draw.box(doc, x, cursor, width, cap, { fill: [203, 213, 225], stroke: null });
}

/** The figures box, 5 mm inside the frame's top-right corner. */
function drawFigures(doc: Doc, draw: typeof import("../../pdf/furniture/draw"), rows: readonly FigureRow[], frame: { x: number; y: number; w: number }): void {
  const width = FIGURES_BOX.widthMm;
  const x = frame.x + frame.w - 5 - width;
  const y = frame.y + 5;
  draw.box(doc, x, y, width, figuresBoxHeight(rows), { fill: [255, 255, 255], stroke: [0, 0, 0], width: 0.35 });
  let cursor = y + FIGURES_BOX.paddingMm;
  for (const row of rows) {
    const h = FIGURES_BOX.rowMm + (row.highlighted ? FIGURES_BOX.highlightMm : 0);
    if (row.highlighted) draw.box(doc, x + 1, cursor, width - 2, h, { fill: row.warning ? [254, 242, 242] : [241, 245, 249], stroke: null });
    const ink = row.warning ? ([185, 28, 28] as const) : undefined;
    draw.drawText(doc, row.label, x + FIGURES_BOX.paddingMm, cursor + h / 2, { pt: 8.25, color: ink ?? [71, 85, 105], maxWidth: width * 0.6 });
    draw.drawText(doc, row.value, x + width - FIGURES_BOX.paddingMm, cursor + h / 2, { pt: 8.25, bold: true, color: ink ?? [15, 23, 42], align: "right" });
    cursor += h + FIGURES_BOX.gapMm;
  }
}

export interface RackSheetOptions {
  snapshot: ProjectBundle;
  scope: RackScope;
  plan?: PrintPlan | null;
}

/** The page descriptors of the racks of a scope: cover and index when more than one, then a sheet each. */
export function rackSheetDescriptors({ snapshot, scope, plan = null }: RackSheetOptions): PageDescriptor[] {
  const racks = racksInScope(snapshot.racks ?? [], scope);
  if (racks.length === 0) return [];
  const block = readTitleBlock(snapshot.titleBlock);
  const typography = resolveTypographyEntry("rack", typographyEntry(snapshot.titleBlock, "rack"));
  const prepared = prepare(snapshot, racks, plan);
  const pages: PageDescriptor[] = [];
  let leading = 0;
  if (racks.length > 1) {
    const front = coverAndIndexDescriptors({
      prefix: "rack",
      sectionTitle: "Rack Layout",
      titleBlock: snapshot.titleBlock,
      sheets: prepared.map((entry) => ({ label: rackIndexEntry(entry.rack, snapshot.zones ?? []), paper: entry.scale.paper, orientation: entry.scale.orientation })),
    });
    pages.push(...front.pages);
    leading = front.plan.leading;
  }
  const total = racks.length + leading;
  let logo: Promise<unknown> | null = null;
  prepared.forEach((entry, index) => {
    const pageNumber = index + 1 + leading;
    const descriptor: MountedVectorPage = {
      id: `rack-${entry.rack.id}`,
      kind: "rack",
      key: entry.sheetId,
      paper: entry.scale.paper,
      orientation: entry.scale.orientation,
      needsMountForVector: true,
      render: (): ReactNode => <RackSheetHtml prepared={entry} snapshot={snapshot} variant={block.cartiglioVariant} />,
      drawVector: async (doc, _page, element) => {
        await waitForPanelLogos(element);
        const [draw, frame, titleBlocks, images, { svg2pdf }] = await Promise.all([
          import("../../pdf/furniture/draw"),
          import("../../pdf/furniture/frame"),
          import("../../pdf/furniture/titleBlock"),
          import("../../pdf/export/images"),
          import("svg2pdf.js"),
        ]);
        logo ??= (block.logoDataUrl ? Promise.resolve(block.logoDataUrl) : block.logoFileId ? loadLogoFile(block.logoFileId, downloadProjectFileAsDataUrl) : Promise.resolve(null)).then(images.preparePdfImageOrNull);
        const footer = rackSheetFooter(entry.sheetId, pageNumber, total, entry.scale.label, entry.scale.paper, {
          sheet: translate("Foglio"),
          of: translate("di"),
          scale: translate("Scala {0}"),
        });
        const geometry = frame.drawSheetFrame(doc, {
          title: entry.rack.name,
          titleBlock: titleBlocks.titleBlockData(block, rackZoneLabel(entry.rack)),
          geometry: sheetGeometry({ paper: entry.scale.paper, orientation: entry.scale.orientation, variant: block.cartiglioVariant }),
          logo: (await logo) as Awaited<ReturnType<typeof images.preparePdfImageOrNull>>,
          footerText: footer,
        });
        const rect = contentRect(entry, block.cartiglioVariant);
        drawElevation(doc, draw, entry.elevation, typography, rect.x, rect.y, rect.mmPerPx);
        const svg = element.querySelector<SVGSVGElement>('svg[data-role="rack-drawing"]');
        if (svg) {
          const size = rackDrawingSize({ totalU: entry.rack.totalU, capStyle: entry.rack.capStyle });
          const x = rect.x + (entry.elevation.width * PRINT_WIDTH_FACTOR + 16) * rect.mmPerPx;
          await svg2pdf(svg, doc, { x, y: rect.y, width: size.width * rect.mmPerPx, height: size.height * rect.mmPerPx });
        }
        drawFigures(doc, draw, entry.figures, geometry.frame);
      },
    };
    pages.push(descriptor);
  });
  return pages;
}

const planOf = (value: unknown): PrintPlan | null => {
  if (typeof value !== "object" || value === null) return null;
  const { paper, orientation } = value as { paper?: unknown; orientation?: unknown };
  if (!isPaper(paper)) return null;
  return { paper, orientation: orientation === "portrait" || orientation === "auto" ? orientation : "landscape" };
};

const scopeOf = (value: unknown): RackScope => {
  if (typeof value !== "object" || value === null) return null;
  const { kind, id, zone } = value as { kind?: unknown; id?: unknown; zone?: unknown };
  if (kind === "rack" && typeof id === "string") return { kind, id };
  if (kind === "zone" && typeof zone === "string") return { kind, zone };
  return null;
};

export const rackPageBuilder: PageBuilder = (scope, { snapshot }) => Promise.resolve(rackSheetDescriptors({ snapshot, scope: scopeOf(scope.scope), plan: planOf(scope.plan) }));

const mm = (value: number) => `${value}mm`;

/** The figures box of a printed sheet, 5 mm inside the frame's top-right corner, as the PDF draws it. */
function FiguresBox({ rows, frame }: { rows: readonly FigureRow[]; frame: { x: number; y: number; w: number } }) {
  return (
    <div
      className="print-rack-figures"
      data-role="rack-sheet-figures"
      style={{ position: "absolute", zIndex: 1, left: mm(frame.x + frame.w - 5 - FIGURES_BOX.widthMm), top: mm(frame.y + 5), width: mm(FIGURES_BOX.widthMm), boxSizing: "border-box", padding: mm(FIGURES_BOX.paddingMm), background: "#ffffff", border: "0.35mm solid #000000", display: "flex", flexDirection: "column", gap: mm(FIGURES_BOX.gapMm) }}
    >
      {rows.map((row) => (
        <div
          key={row.key}
          data-figure={row.key}
          style={{ display: "flex", justifyContent: "space-between", alignItems: "center", height: mm(FIGURES_BOX.rowMm + (row.highlighted ? FIGURES_BOX.highlightMm : 0)), padding: "0 1mm", fontSize: "8.25pt", background: row.highlighted ? (row.warning ? "rgb(254,242,242)" : "rgb(241,245,249)") : undefined, color: row.warning ? "rgb(185,28,28)" : undefined }}
        >
          <span style={{ color: row.warning ? undefined : "rgb(71,85,105)" }}>{row.label}</span>
          <b style={{ color: row.warning ? undefined : "rgb(15,23,42)" }}>{row.value}</b>
        </div>
      ))}
    </div>
  );
}

/** One rack's sheet for the browser's print: frame, title block and footer, the two elevations at the sheet's scale, the figures box. */
function RackPrintSheet({ prepared, snapshot, typography, variant, page, total }: { prepared: PreparedRack; snapshot: ProjectBundle; typography: ResolvedTypography; variant: unknown; page: number; total: number }) {
  const { rack, scale } = prepared;
  const geometry = sheetGeometry({ paper: scale.paper, orientation: scale.orientation, variant });
  const rect = contentRect(prepared, variant);
  const footer = rackSheetFooter(prepared.sheetId, page, total, scale.label, scale.paper, { sheet: translate("Foglio"), of: translate("di"), scale: translate("Scala {0}") });
  const drawing = rackDrawingSize({ totalU: rack.totalU, capStyle: rack.capStyle });
  const schematicWidth = prepared.elevation.width * PRINT_WIDTH_FACTOR;
  // Laid out at the content's natural pixel size, then scaled to the sheet's millimetres.
  const zoom = rect.mmPerPx / PX_TO_MM;
  return (
    <div className="print-rack-sheet" data-sheet-id={prepared.sheetId} data-rack-id={rack.id} style={{ position: "relative" }}>
      {/* The sheet comes last: content after its page break would print on a page of its own. */}
      <div style={{ position: "absolute", zIndex: 1, left: mm(rect.x), top: mm(rect.y), width: `${prepared.content.width}px`, height: `${prepared.content.height}px`, transform: `scale(${zoom})`, transformOrigin: "0 0" }}>
        <div style={{ position: "absolute", left: 0, top: 0, width: `${schematicWidth}px` }}>
          <SchematicElevation rack={rack} elevation={prepared.elevation} typography={typography} medium="print" />
        </div>
        <div style={{ position: "absolute", left: `${schematicWidth + 16}px`, top: 0, width: `${drawing.width}px`, height: `${drawing.height}px`, background: "#ffffff" }}>
          <RackDrawing rack={rack} medium="print" devices={snapshot.devices} accessories={snapshot.rackAccessories} />
        </div>
      </div>
      <FiguresBox rows={prepared.figures} frame={geometry.frame} />
      <div className="print-rack-footer" data-role="rack-sheet-footer" style={{ position: "absolute", zIndex: 1, left: mm(geometry.frame.x + 2), top: mm(geometry.frame.y + geometry.frame.h + 1), fontSize: "2.6mm", color: "#475569" }}>
        {footer}
      </div>
      <SheetPage geometry={geometry} title={rack.name} zoneLabel={rackZoneLabel(rack)} titleBlock={snapshot.titleBlock} cornerContent={<></>} pageInfo={null} />
    </div>
  );
}

/**
 * The rack sheets as HTML for the browser's print: the same racks, order, sheet ids, scales and
 * page numbers as the PDF (cover and index with more than one rack).
 */
export function RackPrintSheets({ snapshot, scope, plan = null }: RackSheetOptions) {
  const racks = racksInScope(snapshot.racks ?? [], scope);
  if (racks.length === 0) return null;
  const block = readTitleBlock(snapshot.titleBlock);
  const typography = resolveTypographyEntry("rack", typographyEntry(snapshot.titleBlock, "rack"));
  const prepared = prepare(snapshot, racks, plan);
  const front = racks.length > 1 ? coverIndexPlan(prepared.length, block.indexVariant, { paper: prepared[0]!.scale.paper, orientation: prepared[0]!.scale.orientation }) : null;
  const leading = front?.leading ?? 0;
  const total = racks.length + leading;
  const entries = front ? prepared.map((entry, index) => ({ label: rackIndexEntry(entry.rack, snapshot.zones ?? []), page: entryPage(front, index) })) : [];
  return (
    <div className="print-only" data-role="rack-print-sheets">
      {front ? (
        <>
          <div className="print-rack-page">
            <CoverPage sectionTitle="Rack Layout" titleBlock={block} />
          </div>
          {Array.from({ length: front.indexPages }, (_, n) => (
            <div className="print-rack-page" key={`index-${n}`}>
              <IndexPage sectionTitle="Rack Layout" entries={entries.slice(n * front.entriesPerPage, (n + 1) * front.entriesPerPage)} ownPage={2 + n} totalPages={total} titleBlock={block} />
            </div>
          ))}
        </>
      ) : null}
      <ProjectSnapshotProvider snapshot={snapshot}>
        {prepared.map((entry, index) => (
          <RackPrintSheet key={entry.rack.id} prepared={entry} snapshot={snapshot} typography={typography} variant={block.cartiglioVariant} page={index + 1 + leading} total={total} />
        ))}
      </ProjectSnapshotProvider>
    </div>
  );
}

/** A print request's rack scope and plan, as the page builder reads them. */
export function rackPrintOptions(scope: unknown): { scope: RackScope; plan: PrintPlan | null } {
  const detail = typeof scope === "object" && scope !== null ? (scope as { scope?: unknown; plan?: unknown }) : {};
  return { scope: scopeOf(detail.scope), plan: planOf(detail.plan) };
}
