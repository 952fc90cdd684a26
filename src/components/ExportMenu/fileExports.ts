// The files the export menu writes itself: the cable list and rack CSVs and the DXF drawings,
// each built from the open project as it is now. The schematic's cables are laid out completely on
// this thread, as the drawing needs them; the export router's worker would bring a second copy of
// every language table into the page's build.
import { cableListCsv } from "../CableList/cableExports";
import { csvBlob } from "../../exports/csv";
import { completeDxf } from "../../exports/dxf/complete";
import { frontPanelDxf } from "../../exports/dxf/frontPanel";
import { rackDxf } from "../../exports/dxf/rack";
import { schematicDxf } from "../../exports/dxf/schematic";
import { dxfBlob } from "../../exports/dxf/writer";
import { rackBomCsv } from "../../exports/rackBom";
import { canvasTextMeasure } from "../../exports/textMeasure";
import { getPortTypes } from "../../library/signalTypes";
import type { Floor, PhysicalCableType, Rack, Zone } from "../../model/catalogRecords";
import type { Connection, Device, RackAccessory } from "../../model/records";
import type { TitleBlock } from "../../model/titleBlock";
import type { ZoneFilter } from "../../utils/zones";
import type { FileExport } from "./menuModel";

export interface FileExportInput {
  devices: readonly Device[];
  connections: readonly Connection[];
  zoneFilter: ZoneFilter;
  titleBlock: TitleBlock | null | undefined;
  racks: readonly Rack[];
  accessories: readonly RackAccessory[];
  zones: readonly Zone[];
  floors: readonly Floor[];
  physicalCableTypes: readonly PhysicalCableType[];
}

/** The two whole-project files; they read the open project as saved, not the view's input. */
export type ProjectFileExport = Extract<FileExport, "projectBackup" | "projectJson">;

export const isProjectFileExport = (kind: FileExport): kind is ProjectFileExport => kind === "projectBackup" || kind === "projectJson";

export function writeFileExport(kind: Exclude<FileExport, ProjectFileExport>, input: FileExportInput): Promise<Blob> {
  return Promise.resolve().then(() => fileOf(kind, input));
}

function fileOf(kind: Exclude<FileExport, ProjectFileExport>, input: FileExportInput): Blob {
  const measure = canvasTextMeasure();
  switch (kind) {
    case "schematicCsv":
      return csvBlob(cableListCsv({ ...input, signalTypes: getPortTypes() }));
    case "rackBom":
      return csvBlob(rackBomCsv(input.racks, input.devices, input.accessories));
    case "schematicDxf":
      return dxfBlob(schematicDxf({ ...input, measure }));
    case "rackDxf":
      return dxfBlob(rackDxf({ ...input, measure }));
    case "frontPanelDxf":
      return dxfBlob(frontPanelDxf({ ...input, measure }));
    case "completeDxf":
      return dxfBlob(completeDxf({ ...input, measure }));
  }
}
