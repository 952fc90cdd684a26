// The printed equipment schedule: the `equipmentSchedule` page builder. Every row in build order
// with the default columns, 40 a page, drawn as vector tables; whatever the screen's search,
// filters, sorting and columns.
import { useEffect } from "react";
import { downloadProjectFileAsDataUrl } from "../../cloud/projectFiles";
import { registerPageBuilder, type PageBuilder } from "../../exports/pageBuilders";
import { translate, translatePlural } from "../../i18n";
import { getDeviceType, getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import type { ProjectBundle } from "../../model/bundle";
import { readTitleBlock } from "../../model/titleBlock";
import type { VectorPage } from "../../pdf/descriptors";
import type { PdfImage } from "../../pdf/furniture/draw";
import { loadLogoFile } from "../../print/logos";
import { buildEquipmentScheduleRows, cellText, printedColumns, schedulePages, type ScheduleInput, type ScheduleRow } from "../../utils/equipmentSchedule";
import { zoneLabelWithFloorCode } from "../../utils/zones";

async function logo(dataUrl: string | null, fileId: string | null): Promise<PdfImage | null> {
  const url = dataUrl ?? (fileId ? await loadLogoFile(fileId, downloadProjectFileAsDataUrl) : null);
  if (!url) return null;
  const { preparePdfImageOrNull } = await import("../../pdf/export/images");
  return preparePdfImageOrNull(url);
}

/** The library and zone lookups of the schedule, on screen and in print. */
export const SCHEDULE_LOOKUPS: Pick<ScheduleInput, "getEffectiveDeviceType" | "getDeviceType" | "zoneLabelWithFloorCode" | "unavailableKitLabel"> = {
  getEffectiveDeviceType: (device) => {
    const type = getEffectiveDeviceTypeCached(device);
    return type.unresolved ? null : type;
  },
  getDeviceType: (typeId) => {
    const type = getDeviceType(typeId);
    return type.unresolved ? null : type;
  },
  zoneLabelWithFloorCode,
  unavailableKitLabel: (id) => translate("Kit non disponibile ({0})", [id]),
};

/** The schedule's rows of a saved document. */
export function scheduleRowsOf(snapshot: ProjectBundle): ScheduleRow[] {
  return buildEquipmentScheduleRows({
    devices: snapshot.devices ?? [],
    kitInstances: snapshot.kitInstances ?? [],
    racks: snapshot.racks ?? [],
    zonesCatalog: snapshot.zones ?? [],
    floorsCatalog: snapshot.floors ?? [],
    ...SCHEDULE_LOOKUPS,
  });
}

export const printEquipmentSchedulePages: PageBuilder = (_scope, { snapshot }) => {
  const rows = scheduleRowsOf(snapshot);
  const pages = schedulePages(rows);
  const columns = printedColumns();
  const block = readTitleBlock(snapshot.titleBlock);
  const subtitle = [block.projectName, block.client].map((part) => part.trim()).filter((part) => part !== "").join(" — ");
  const title = "Equipment Schedule";
  let logos: Promise<[PdfImage | null, PdfImage | null]> | null = null;
  return Promise.resolve(
    pages.map(
      (pageRows, index): VectorPage => ({
        id: `equipmentSchedule-page-${index}`,
        kind: "table",
        paper: "A3",
        orientation: "landscape",
        async drawVector(doc, page) {
          logos ??= Promise.all([logo(block.logoDataUrl, block.logoFileId), logo(block.customerLogoDataUrl, block.customerLogoFileId)]);
          const [[organizationLogo, clientLogo], table, draw] = await Promise.all([logos, import("../../pdf/furniture/table"), import("../../pdf/furniture/draw")]);
          table.drawTablePageHeader(doc, { title, subtitle: subtitle || null, organizationLogo, clientLogo, pageInfo: page });
          if (index === 0) {
            const count = translatePlural(rows.length, "{n} voce · pag. {0}/{1}", "{n} voci · pag. {0}/{1}", [String(page.current), String(page.total)]);
            draw.drawText(doc, count, 10, 18, { pt: 6.4, color: [100, 116, 139] });
          }
          table.drawTable(doc, {
            columns: columns.map((column) => ({
              // i18n-marked: the headings of SCHEDULE_COLUMNS
              header: translate(column.heading),
              weight: column.percent,
            })),
            rows: pageRows.map((row) => columns.map((column) => cellText(row, column.key))),
            startY: index === 0 ? 22 : 18,
          });
        },
      }),
    ),
  );
};

/** Offers the schedule to the export menu while the view is mounted. */
export function usePrintEquipmentSchedule(): void {
  useEffect(() => registerPageBuilder("equipmentSchedule", printEquipmentSchedulePages), []);
}
