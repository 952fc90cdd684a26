// The printed commissioning report: the `commissioning` page builder of the PDF jobs, registered
// while the view is shown. Pages of 36 devices drawn as vector text; the drawing code, jsPDF and
// the logos load with the first page, never with the view.
import { useEffect } from "react";
import type { PageBuilder } from "../../exports/pageBuilders";
import { registerPageBuilder } from "../../exports/pageBuilders";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { storedText } from "../../model/records";
import { readTitleBlock } from "../../model/titleBlock";
import type { VectorPage } from "../../pdf/descriptors";
import type { PdfImage } from "../../pdf/furniture/draw";
import { downloadProjectFileAsDataUrl } from "../../cloud/projectFiles";
import { loadLogoFile } from "../../print/logos";
import type { ProjectBundle } from "../../model/bundle";
import { commissioningReport, type CommissioningReport } from "../../utils/commissioning/report";

async function logo(dataUrl: string | null, fileId: string | null): Promise<PdfImage | null> {
  const url = dataUrl ?? (fileId ? await loadLogoFile(fileId, downloadProjectFileAsDataUrl) : null);
  if (!url) return null;
  const { preparePdfImageOrNull } = await import("../../pdf/export/images");
  return preparePdfImageOrNull(url);
}

/** The report of a project and its subtitle (project name — client), as both the PDF and the browser's print show it. */
export function commissioningReportOf(snapshot: ProjectBundle): { report: CommissioningReport; subtitle: string } {
  const report = commissioningReport({
    devices: snapshot.devices,
    connections: snapshot.connections,
    zones: snapshot.zones,
    physicalCableTypes: snapshot.physicalCableTypes,
    categoryOf: (device) => storedText(getEffectiveDeviceTypeCached(device).category),
  });
  const block = readTitleBlock(snapshot.titleBlock);
  return { report, subtitle: [block.projectName, block.client].map((part) => part.trim()).filter((part) => part !== "").join(" — ") };
}

export const printCommissioningPages: PageBuilder = ({ kind }, { snapshot }) => {
  const { report, subtitle } = commissioningReportOf(snapshot);
  const block = readTitleBlock(snapshot.titleBlock);
  let logos: Promise<[PdfImage | null, PdfImage | null]> | null = null;
  const pages = report.pages.map(
    (_, index): VectorPage => ({
      id: `${kind}-${index + 1}`,
      kind,
      paper: "A3",
      orientation: "landscape",
      async drawVector(doc, page) {
        logos ??= Promise.all([logo(block.logoDataUrl, block.logoFileId), logo(block.customerLogoDataUrl, block.customerLogoFileId)]);
        const [[organizationLogo, clientLogo], { drawCommissioningReportPage }] = await Promise.all([logos, import("../../pdf/furniture/commissioningReport")]);
        drawCommissioningReportPage(doc, report, index, { subtitle, organizationLogo, clientLogo }, page);
      },
    }),
  );
  return Promise.resolve(pages);
};

/** Offers the report to the export menu while the commissioning view is mounted. */
export function usePrintCommissioning(): void {
  useEffect(() => registerPageBuilder("commissioning", printCommissioningPages), []);
}
