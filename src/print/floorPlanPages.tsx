// The printed floor plans: a plan page (a sheet holding the floor-plan canvas in print mode, its
// readiness registered for the capture), the device table page, their page descriptors and the
// print-only block the browser prints.
import { Fragment, useCallback, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode, type Ref } from "react";
import { DrawingCanvas, type DrawingCanvasHandle, type PlanCanvasActions } from "../components/DeviceLayout/DrawingCanvas";
import type { PlanSelection } from "../components/DeviceLayout/PlanOverlays";
import { mmPerUnit } from "../drawing/drawingRecord";
import type { Drawing } from "../drawing/types";
import { translate } from "../i18n";
import { getPortTypes } from "../library/signalTypes";
import type { ProjectBundle } from "../model/bundle";
import type { Connection, Device } from "../model/records";
import { readTitleBlock } from "../model/titleBlock";
import type { CapturedPage, PageDescriptor } from "../pdf/descriptors";
import { registerPageWait } from "../pdf/export/readiness";
import { drawContinuationLines, drawInformationBand, drawKeyPlanTiles } from "../pdf/furniture/tiles";
import { titleBlockData } from "../pdf/furniture/titleBlock";
import { drawSheetFrame } from "../pdf/furniture/frame";
import { drawIndexPage } from "../pdf/furniture/indexPages";
import { preparePdfImageOrNull } from "../pdf/export/images";
import { downloadProjectFileAsDataUrl } from "../cloud/projectFiles";
import { createCadController } from "../planModel/controller";
import { createPlanItemCache } from "../planModel/items";
import type { PrimaryBounds } from "../planModel/printBounds";
import { floorPlanPages, SECTION_TITLE, type FloorPlanPages, type FloorPlanPlanRequest, type FloorPlanPrintInput, type PlanPageSpec, type PlanSheetSpec, type TableSpec } from "../planModel/printPages";
import { DEFAULT_CAD_SETTINGS } from "../planModel/settings";
import { fixedA3Geometry, sheetGeometry } from "../sheets/geometry";
import type { Rect } from "../sheets/types";
import { SCHEDULE_COLUMNS } from "../utils/equipmentSchedule";
import { resolveViewTypography } from "../utils/viewTypography";
import { coverAndIndexDescriptors } from "./coverIndexPages";
import { CoverPage } from "./CoverPage";
import { IndexPage } from "./IndexPage";
import { loadLogoFile } from "./logos";
import { SheetPage } from "./SheetPage";
import "./print.css";

const PX_PER_MM = 96 / 25.4;
export const PLAN_STROKE = "#0f172a";
const PLAN_SHEET_RESERVE_MM = 25;

/** What the pages read of a project (a job's snapshot or the open project). */
export function floorPlanInput(project: Pick<ProjectBundle, "devices" | "titleBlock" | "drawings" | "deviceLayoutZones" | "deviceLayoutFloors" | "zones" | "floors">): FloorPlanPrintInput {
  return {
    devices: project.devices,
    titleBlock: project.titleBlock,
    // Stored drawings are normalised when a project loads (see src/model/drawingRecords.ts).
    drawings: (project.drawings ?? []) as readonly unknown[] as readonly Drawing[],
    layoutZones: project.deviceLayoutZones ?? [],
    layoutFloors: project.deviceLayoutFloors ?? [],
    zones: project.zones ?? [],
    floors: project.floors ?? [],
  };
}

export interface PlanCanvasBox {
  /** The canvas element on the page, in pixels (turned when the content turns). */
  widthPx: number;
  heightPx: number;
  factor: number;
  /** The drawing's rotation with the page's quarter turn. */
  rotation: number;
}

/**
 * A drawing or zone page's canvas: the legacy A3 safe-fit rectangle (swapped when the content
 * turns), the content at real size on a calibrated drawing, scaled down to fit, never up.
 */
export function planPageBox(spec: Pick<PlanPageSpec, "bounds" | "rotated">, drawing: Pick<Drawing, "scale" | "units" | "rotation">): PlanCanvasBox {
  const safe = fixedA3Geometry("landscape").safe;
  const box = spec.rotated ? { w: safe.h, h: safe.w } : { w: safe.w, h: safe.h };
  const mpu = mmPerUnit(drawing);
  const content = mpu !== null && mpu > 0 ? { w: spec.bounds.w * mpu, h: spec.bounds.h * mpu } : box;
  const factor = Math.min(1, box.w / content.w, box.h / content.h);
  const w = content.w * factor * PX_PER_MM;
  const h = content.h * factor * PX_PER_MM;
  const rotation = ((drawing.rotation ?? 0) + (spec.rotated ? 90 : 0)) % 360;
  return spec.rotated ? { widthPx: h, heightPx: w, factor, rotation } : { widthPx: w, heightPx: h, factor, rotation };
}

const toContentRect = (rect: Rect) => ({ x1: rect.x, y1: rect.y, x2: rect.x + rect.w, y2: rect.y + rect.h });

/** The canvas's own inputs for a page: the drawing turned as printed, framing, shown zones and floors. */
export function planCanvasInputs(spec: PlanPageSpec | PlanSheetSpec, input: FloorPlanPrintInput) {
  const drawing = input.drawings.find((entry) => entry.id === spec.drawingId) ?? null;
  const zoneIds = new Set(spec.zoneIds);
  const floorIds = new Set(spec.floorIds);
  const zones = input.layoutZones.filter((zone) => zoneIds.has(zone.id));
  const floors = input.layoutFloors.filter((floor) => floorIds.has(floor.id));
  const block = readTitleBlock(input.titleBlock);
  const common = { zones, floors, deviceDrawingTextScale: block.deviceDrawingTextScale, typography: resolveViewTypography(input.titleBlock, "deviceLayout"), printStrokeColor: PLAN_STROKE };
  if (!drawing) return null;
  if (spec.kind === "planSheet") {
    return { ...common, drawing, widthPx: spec.box.w * PX_PER_MM, heightPx: spec.box.h * PX_PER_MM, fitBounds: toContentRect(spec.view), fitPadding: 0, rotation: drawing.rotation ?? 0 };
  }
  const box = planPageBox(spec, drawing);
  const shown = box.rotation === (drawing.rotation ?? 0) ? drawing : { ...drawing, rotation: box.rotation };
  return { ...common, drawing: shown, widthPx: box.widthPx, heightPx: box.heightPx, fitBounds: spec.framed ? toContentRect(spec.bounds) : null, fitPadding: undefined, rotation: box.rotation };
}

const nothing = () => undefined;
const ACTIONS: PlanCanvasActions = {
  selectDevice: nothing,
  selectCable: nothing,
  selectRecord: nothing,
  placeDevice: nothing,
  moveDevice: nothing,
  moveRack: nothing,
  resizeDevice: nothing,
  movePin: nothing,
  setCableRoute: nothing,
  setShapePoints: nothing,
};
const NO_SELECTION: PlanSelection = { deviceId: null, cableId: null, routeId: null, zoneId: null, floorId: null, junctionId: null, rackId: null, editingZoneId: null, editingFloorId: null };
const NO_CABLES: readonly Connection[] = [];
const NO_ROUTES: ReadonlySet<string> = new Set();
const PRINT_COLORS = { medium: "print", theme: "light" } as const;

/** The canvas of a printed plan: every device placed on the drawing (those in racks too, racks not drawn), the given zones and floors. */
function PrintCanvas({ spec, input, canvasRef }: { spec: PlanPageSpec | PlanSheetSpec; input: FloorPlanPrintInput; canvasRef: Ref<DrawingCanvasHandle> }) {
  const inputs = useMemo(() => planCanvasInputs(spec, input), [spec, input]);
  const [cache] = useState(createPlanItemCache);
  const controller = useMemo(
    () =>
      inputs
        ? createCadController({
            records: { drawing: inputs.drawing, devices: input.devices, racks: [], zones: inputs.zones, floors: inputs.floors, routes: [], junctions: [], dimensions: [] },
            cache,
            selection: [],
            setSelection: nothing,
            selectedDeviceId: null,
            settings: DEFAULT_CAD_SETTINGS,
            setSettings: nothing,
            viewScale: 1,
            clipboard: null,
            setClipboard: nothing,
            api: { applyCadTransaction: () => null, select: nothing },
          })
        : null,
    [inputs, input.devices, cache],
  );
  const ends = useMemo(() => new Map<string, Device>(input.devices.map((device) => [device.id, device])), [input.devices]);
  if (!inputs) return <div className="print-floor-plan-missing">{translate("Disegno non disponibile.")}</div>;
  return (
    <div
      className="print-floor-plan-canvas"
      data-role="floor-plan-print-canvas"
      data-pdf-canvas-surface=""
      data-rotation={inputs.rotation}
      style={{ width: `${inputs.widthPx}px`, height: `${inputs.heightPx}px`, position: "relative", pointerEvents: "none" }}
    >
      <DrawingCanvas
        ref={canvasRef}
        drawing={inputs.drawing}
        tool="pan"
        controller={controller}
        actions={ACTIONS}
        canEdit={false}
        selection={NO_SELECTION}
        cables={NO_CABLES}
        cableEnds={ends}
        sameFloor={() => false}
        shownRoutes={NO_ROUTES}
        typography={inputs.typography}
        signalTypes={getPortTypes()}
        colors={PRINT_COLORS}
        deviceDrawingTextScale={inputs.deviceDrawingTextScale}
        fitBounds={inputs.fitBounds}
        fitPadding={inputs.fitPadding}
        printing
        printStrokeColor={inputs.printStrokeColor}
        printCadRotationDeg={inputs.rotation}
        showNavigator={false}
      />
    </div>
  );
}

/** Registers the page's canvas readiness for the capture and for the browser's print. */
function usePlanReadiness() {
  const canvas = useRef<DrawingCanvasHandle>(null);
  const page = useRef<HTMLDivElement | null>(null);
  const wait = useCallback(() => canvas.current?.waitForPrintReady() ?? Promise.resolve(), []);
  useLayoutEffect(() => {
    const element = page.current;
    const removers = [element ? registerPageWait(element, wait) : nothing, registerFloorPlanWait(wait)];
    return () => removers.forEach((remove) => remove());
  }, [wait]);
  return { canvas, page };
}

/**
 * A drawing's, traced zone's or planned sheet's page. For the PDF capture (`capture`) the title and
 * sheet number are left to the overlay, which writes them as text.
 */
export function FloorPlanPlanPage({ spec, input, capture = false }: { spec: PlanPageSpec | PlanSheetSpec; input: FloorPlanPrintInput; capture?: boolean }) {
  const { canvas, page } = usePlanReadiness();
  if (spec.kind === "planSheet") {
    const frame = spec.sheet.geometry.frame;
    return (
      <SheetPage
        elementRef={page}
        titleBlock={input.titleBlock}
        geometry={spec.sheet.geometry}
        title={capture ? undefined : spec.sheet.title}
        zoneLabel={capture ? null : spec.zoneLabel}
        pageInfo={capture ? null : spec.page}
        showTitleBlock={false}
        bottomReserveMm={PLAN_SHEET_RESERVE_MM}
        cornerContent={<></>}
      >
        <div style={{ position: "absolute", left: `${spec.box.x - frame.x}mm`, top: `${spec.box.y - frame.y}mm` }}>
          <PrintCanvas spec={spec} input={input} canvasRef={canvas} />
        </div>
      </SheetPage>
    );
  }
  return (
    <SheetPage
      elementRef={page}
      titleBlock={input.titleBlock}
      title={capture ? undefined : spec.title}
      zoneLabel={capture ? null : spec.zoneLabel}
      pageInfo={capture ? null : spec.page}
      showTitleBlock={false}
      cornerContent={<></>}
    >
      <PrintCanvas spec={spec} input={input} canvasRef={canvas} />
    </SheetPage>
  );
}

const TABLE_COLUMNS = SCHEDULE_COLUMNS.filter((column) => column.shownByDefault);
const TABLE_WIDTH = TABLE_COLUMNS.reduce((sum, column) => sum + column.width, 0);
const cell = (value: string) => value.trim() || "—";

/** A traced zone's devices: the equipment schedule's default columns, a sheet without frame or title block. */
export function FloorPlanTablePage({ spec, input }: { spec: TableSpec; input: FloorPlanPrintInput }) {
  return (
    <SheetPage titleBlock={input.titleBlock} title={spec.title} zoneLabel={spec.zoneLabel} pageInfo={spec.page} showTitleBlock={false} showFrame={false} bodyAlign="top" cornerContent={<></>}>
      <table className="print-floor-plan-table" data-role="floor-plan-table" style={{ width: "100%", tableLayout: "fixed", borderCollapse: "collapse", fontSize: "8.5px" }}>
        <colgroup>
          {TABLE_COLUMNS.map((column) => (
            <col key={column.key} style={{ width: `${(column.width / TABLE_WIDTH) * 100}%` }} />
          ))}
        </colgroup>
        <thead>
          <tr>
            {TABLE_COLUMNS.map((column) => (
              <th key={column.key} style={{ color: "#ffffff", background: "#1d4ed8", borderBottom: "2px solid #1d4ed8", textAlign: "left", padding: "2px 4px", overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>
                {/* i18n-marked: SCHEDULE_COLUMNS */}
                {translate(column.heading)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {spec.rows.map((row, index) => (
            <tr key={row.id} style={{ background: index % 2 === 1 ? "#f8fafc" : "#ffffff" }}>
              {TABLE_COLUMNS.map((column) => (
                <td key={column.key} style={{ borderBottom: "1px solid #e2e8f0", padding: "2px 4px", overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>
                  {cell(column.key in row ? String(row[column.key as keyof typeof row]) : "")}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </SheetPage>
  );
}

/** One page of the list as the browser prints it and the capture mounts it. */
function FloorPlanPage({ spec, pages, input }: { spec: FloorPlanPages["pages"][number]; pages: FloorPlanPages; input: FloorPlanPrintInput }): ReactNode {
  switch (spec.kind) {
    case "cover":
      return <CoverPage sectionTitle={SECTION_TITLE} titleBlock={input.titleBlock} />;
    case "index":
      return <IndexPage sectionTitle={SECTION_TITLE} entries={spec.entries} ownPage={spec.ownPage} totalPages={spec.total} titleBlock={input.titleBlock} showTitleBlockDetails />;
    case "table":
      return <FloorPlanTablePage spec={spec} input={input} />;
    default:
      void pages;
      return <FloorPlanPlanPage spec={spec} input={input} />;
  }
}

/** The header's title of a page without title block, as the sheet page shows it. */
function headerTitle(title: string, zoneLabel: string | null): string {
  return zoneLabel ? `${title} — ${translate("Zona: {0}", [zoneLabel])}` : title;
}

const organizationLogo = async (input: FloorPlanPrintInput) => {
  const block = readTitleBlock(input.titleBlock);
  const url = block.logoDataUrl ?? (block.logoFileId ? await loadLogoFile(block.logoFileId, downloadProjectFileAsDataUrl) : null);
  return preparePdfImageOrNull(url);
};

/**
 * The page descriptors of the list. Cover, index and tables are drawn as vectors; a plan page is
 * captured (the canvas's bitmap and raster as layers) and its title, sheet number and, on planned
 * sheets, the information band are written over it.
 */
export function floorPlanDescriptors(pages: FloorPlanPages, input: FloorPlanPrintInput): PageDescriptor[] {
  const data = titleBlockData(input.titleBlock);
  const block = readTitleBlock(input.titleBlock);
  const out: PageDescriptor[] = [];
  for (const spec of pages.pages) {
    if (spec.kind === "cover") {
      const labels = pages.pages.flatMap((entry) => (entry.kind === "index" ? entry.entries.map((item) => ({ label: item.label, paper: spec.paper, orientation: spec.orientation })) : []));
      out.push(coverAndIndexDescriptors({ prefix: "dl", sectionTitle: SECTION_TITLE, titleBlock: input.titleBlock, sheets: labels }).pages[0]!);
      continue;
    }
    if (spec.kind === "index") {
      out.push({
        id: spec.id,
        kind: "index",
        key: spec.key,
        paper: spec.paper,
        orientation: spec.orientation,
        drawVector: (doc) =>
          drawIndexPage(doc, { variant: block.indexVariant, sectionTitle: SECTION_TITLE, entries: spec.entries, page: spec.ownPage, total: spec.total, titleBlock: data, paper: spec.paper, orientation: spec.orientation }),
      });
      continue;
    }
    if (spec.kind === "table") {
      out.push({
        id: spec.id,
        kind: "table",
        key: spec.key,
        paper: spec.paper,
        orientation: spec.orientation,
        drawVector: async (doc) => {
          const [{ drawTable, drawTablePageHeader }, logo] = await Promise.all([import("../pdf/furniture/table"), organizationLogo(input)]);
          drawTablePageHeader(doc, { title: spec.title, zoneLabel: spec.zoneLabel, organizationLogo: logo, pageInfo: spec.page });
          drawTable(doc, {
            // i18n-marked: SCHEDULE_COLUMNS
            columns: TABLE_COLUMNS.map((column) => ({ header: translate(column.heading), weight: column.width })),
            rows: spec.rows.map((row) => TABLE_COLUMNS.map((column) => cell(column.key in row ? String(row[column.key as keyof typeof row]) : ""))),
            startY: 16,
          });
        },
      });
      continue;
    }
    const page: CapturedPage = {
      id: spec.id,
      kind: spec.kind,
      key: spec.key,
      paper: spec.paper,
      orientation: spec.orientation,
      render: () => <FloorPlanPlanPage spec={spec} input={input} capture />,
    };
    if (spec.kind === "planSheet") {
      const sheet = spec.sheet;
      page.drawOverlay = (doc) => {
        drawSheetFrame(doc, { title: headerTitle(sheet.title, spec.zoneLabel), titleBlock: data, pageInfo: spec.page, geometry: sheet.geometry, withTitleBlock: false });
        if (sheet.kind === "overview") drawKeyPlanTiles(doc, sheet);
        if (sheet.kind === "detail") drawContinuationLines(doc, sheet);
        drawInformationBand(doc, { ...sheet, number: spec.page.current, total: spec.page.total }, data);
      };
    } else {
      page.drawOverlay = (doc) => void drawSheetFrame(doc, { title: headerTitle(spec.title, spec.zoneLabel), titleBlock: data, pageInfo: spec.page, geometry: sheetGeometry({ paper: "A3", orientation: "landscape" }), withTitleBlock: false });
    }
    out.push(page);
  }
  return out;
}

// ---- Print readiness ---------------------------------------------------------------------------

const printWaits = new Set<() => Promise<void>>();

function registerFloorPlanWait(wait: () => Promise<void>): () => void {
  printWaits.add(wait);
  return () => printWaits.delete(wait);
}

/** Resolves once every mounted printed plan is ready (the list's pending loads first); fails with the first failure. */
export async function waitForFloorPlanPages(): Promise<void> {
  // A list still loading geometry re-frames its pages when it settles: its wait comes first.
  await Promise.all([...pendingWaits].map((wait) => wait()));
  await Promise.all([...printWaits].map((wait) => wait()));
}

const pendingWaits = new Set<() => Promise<void>>();

// ---- The print-only block ----------------------------------------------------------------------

/** The list over a project, made again when a geometry load settles. */
export function useFloorPlanPages(input: FloorPlanPrintInput, bounds: PrimaryBounds | null, plan: FloorPlanPlanRequest | null = null): FloorPlanPages {
  const subscribe = useCallback((listener: () => void) => (bounds ? bounds.subscribe(listener) : nothing), [bounds]);
  const version = useSyncExternalStore(subscribe, () => versionOf(bounds), () => versionOf(bounds));
  return useMemo(() => {
    void version;
    return floorPlanPages(input, { primaryBounds: bounds, plan });
  }, [input, bounds, plan, version]);
}

const versions = new WeakMap<PrimaryBounds, { value: number }>();
function versionOf(bounds: PrimaryBounds | null): number {
  if (!bounds) return 0;
  let entry = versions.get(bounds);
  if (!entry) {
    const made = { value: 0 };
    versions.set(bounds, made);
    bounds.subscribe(() => (made.value += 1));
    entry = made;
  }
  return entry.value;
}

/** The pages in a block shown only when printing, a page break after each but the last. */
export function FloorPlanPrintBlock({ input, bounds }: { input: FloorPlanPrintInput; bounds: PrimaryBounds | null }) {
  const pages = useFloorPlanPages(input, bounds);
  // While geometry loads, the print waits for the list to settle (and its pages to re-frame).
  useLayoutEffect(() => {
    if (!pages.pending) return;
    let resolve = nothing as () => void;
    const settled = new Promise<void>((done) => (resolve = done));
    const wait = () => settled;
    pendingWaits.add(wait);
    return () => {
      pendingWaits.delete(wait);
      resolve();
    };
  }, [pages.pending]);
  if (pages.pages.length === 0) return null;
  return (
    <div className="print-only print-floor-plan-pages" data-role="floor-plan-print-pages">
      <style>{"@page { size: 420mm 297mm; margin: 0; }"}</style>
      {pages.pages.map((spec, index) => (
        <Fragment key={spec.id}>
          <div className={index === pages.pages.length - 1 ? "print-floor-plan-page print-floor-plan-last" : "print-floor-plan-page"} data-page-id={spec.id}>
            <FloorPlanPage spec={spec} pages={pages} input={input} />
          </div>
        </Fragment>
      ))}
    </div>
  );
}
