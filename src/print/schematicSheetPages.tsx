// The printed schematic's page descriptors: cover and index in front of several sheets, then one
// mounted page per sheet (the HTML sheet holding its SVG) drawn as vectors.
import { useMemo } from "react";
import type { TitleBlock } from "../model/titleBlock";
import { readTitleBlock } from "../model/titleBlock";
import type { MountedVectorPage, PageDescriptor } from "../pdf/descriptors";
import { preparePdfImageOrNull } from "../pdf/export/images";
import { titleBlockData } from "../pdf/furniture/titleBlock";
import { sheetSvg, type SheetSvgSettings } from "../schematic/printSheetSvg";
import { drawSchematicSheet } from "../schematic/printSheetVector";
import { PLAN_ID_PREFIX, PLAN_SECTION_TITLE, schematicPageList, sheetIndexLabel, type PreparedSheet } from "../schematic/printSheets";
import { pageSize } from "../sheets/papers";
import type { Rect } from "../sheets/types";
import { downloadProjectFileAsDataUrl } from "../cloud/projectFiles";
import { svgMarkup } from "../components/svgToReact";
import { coverAndIndexDescriptors } from "./coverIndexPages";
import { loadLogoFile, type LogoLoader } from "./logos";

/** The HTML of a sheet: a white page of the paper's size, the sheet's SVG at the drawing rectangle. */
export function SchematicSheetHtml({ prepared, settings }: { prepared: PreparedSheet; settings: Omit<SheetSvgSettings, "titleBlock"> & { titleBlock: TitleBlock } }) {
  const { sheet } = prepared;
  const size = pageSize(sheet.paper, sheet.orientation);
  const rect = sheet.drawingRect;
  const markup = useMemo(() => svgMarkup(sheetSvg(prepared, settings)), [prepared, settings]);
  return (
    <div className="print-a3-sheet" data-sheet-id={sheet.id} style={{ position: "relative", width: `${size.width}mm`, height: `${size.height}mm`, background: "#ffffff", overflow: "hidden" }}>
      <div style={{ position: "absolute", left: `${rect.x}mm`, top: `${rect.y}mm`, width: `${rect.w}mm`, height: `${rect.h}mm` }} dangerouslySetInnerHTML={markup} />
    </div>
  );
}

export interface SchematicPagesOptions {
  sheets: readonly PreparedSheet[];
  coverIndex?: boolean;
  titleBlock: TitleBlock | null | undefined;
  svg: Omit<SheetSvgSettings, "titleBlock">;
  loader?: LogoLoader;
}

// The mounted SVG drawn by svg2pdf into the drawing rectangle; loaded with the first export.
async function drawMountedSvg(doc: Parameters<MountedVectorPage["drawVector"]>[0], element: HTMLElement, rect: Rect): Promise<void> {
  const svg = element.querySelector<SVGSVGElement>("svg[data-pdf-vector]");
  if (!svg) return;
  const [{ svg2pdf }, { adjustIslandTexts }] = await Promise.all([import("svg2pdf.js"), import("../pdf/export/capture")]);
  const undo = adjustIslandTexts(svg);
  try {
    await svg2pdf(svg, doc, { x: rect.x, y: rect.y, width: rect.w, height: rect.h });
  } finally {
    undo();
  }
}

/** The mounted vector page of one planned sheet, at its place in the document. */
export function sheetDescriptor(
  prepared: PreparedSheet,
  page: { current: number; total: number },
  settings: Omit<SheetSvgSettings, "titleBlock"> & { titleBlock: ReturnType<typeof readTitleBlock> },
  logo: () => ReturnType<typeof preparePdfImageOrNull>,
): MountedVectorPage {
  const { sheet } = prepared;
  return {
    id: `${PLAN_ID_PREFIX}-${sheet.id}`,
    kind: "planSheet",
    key: sheet.id,
    paper: sheet.paper,
    orientation: sheet.orientation,
    needsMountForVector: true,
    render: () => <SchematicSheetHtml prepared={prepared} settings={settings} />,
    drawVector: async (doc, _page, element) => {
      await drawSchematicSheet(doc, prepared, page, {
        titleBlock: titleBlockData(settings.titleBlock, prepared.zoneLabel),
        logo: await logo(),
        drawSvg: (rect) => drawMountedSvg(doc, element, rect),
      });
    },
  };
}

export function schematicSheetDescriptors(options: SchematicPagesOptions): PageDescriptor[] {
  const block = readTitleBlock(options.titleBlock);
  const list = schematicPageList(options.sheets, options.coverIndex, block.indexVariant);
  const pages: PageDescriptor[] = [];
  if (list.coverIndex) {
    const front = coverAndIndexDescriptors({
      prefix: PLAN_ID_PREFIX,
      sectionTitle: PLAN_SECTION_TITLE,
      titleBlock: options.titleBlock,
      sheets: options.sheets.map((prepared) => ({ label: sheetIndexLabel(prepared.sheet), paper: prepared.sheet.paper, orientation: prepared.sheet.orientation })),
      ...(options.loader ? { loader: options.loader } : {}),
    });
    pages.push(...front.pages);
  }
  const loader = options.loader ?? downloadProjectFileAsDataUrl;
  let logo: ReturnType<typeof preparePdfImageOrNull> | null = null;
  const organisationLogo = () => (logo ??= (block.logoDataUrl ? Promise.resolve(block.logoDataUrl) : block.logoFileId ? loadLogoFile(block.logoFileId, loader) : Promise.resolve(null)).then(preparePdfImageOrNull));
  const settings = { ...options.svg, titleBlock: block };
  for (const slot of list.pages) pages.push({ ...sheetDescriptor(slot.sheet, { current: slot.number, total: slot.total }, settings, organisationLogo), id: slot.id, kind: slot.kind });
  return pages;
}
