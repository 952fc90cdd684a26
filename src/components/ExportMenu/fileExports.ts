// The files the export menu writes itself: the cable list and rack CSVs and the DXF drawings,
// each built from the open project as it is now.
import { cableListCsv } from "../CableList/cableExports";
import { csvBlob } from "../../exports/csv";
import { completeDxf } from "../../exports/dxf/complete";
import { frontPanelDxf } from "../../exports/dxf/frontPanel";
import { rackDxf } from "../../exports/dxf/rack";
import { schematicDxf, schematicViewContent } from "../../exports/dxf/schematic";
import { schematicSymbols } from "../../exports/dxf/schematicSymbols";
import { dxfBlob } from "../../exports/dxf/writer";
import { rackBomCsv } from "../../exports/rackBom";
import { canvasTextMeasure } from "../../exports/textMeasure";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { getPortTypes } from "../../library/signalTypes";
import type { Floor, PhysicalCableType, Rack, Zone } from "../../model/catalogRecords";
import type { Connection, Device, RackAccessory } from "../../model/records";
import type { TitleBlock } from "../../model/titleBlock";
import { exactCableLayout, withBlockSizes } from "../../router/cableLayout";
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

/** The export router's routes of the schematic in view, at the printed block sizes. */
async function schematicRoutes(input: FileExportInput, filter: ZoneFilter) {
  const symbols = schematicSymbols();
  const content = schematicViewContent(input.devices, input.connections, filter, input.zones);
  const resolveType = withBlockSizes<Device>((device) => symbols.blockSize(device, getEffectiveDeviceTypeCached(device)));
  return { symbols, routes: await exactCableLayout(content.devices, content.connections, { resolveType }) };
}

export async function writeFileExport(kind: FileExport, input: FileExportInput): Promise<Blob> {
  const measure = canvasTextMeasure();
  switch (kind) {
    case "schematicCsv":
      return csvBlob(cableListCsv({ ...input, signalTypes: getPortTypes() }));
    case "rackBom":
      return csvBlob(rackBomCsv(input.racks, input.devices, input.accessories));
    case "schematicDxf": {
      const { symbols, routes } = await schematicRoutes(input, input.zoneFilter);
      return dxfBlob(schematicDxf({ ...input, measure, symbols, routes }));
    }
    case "rackDxf":
      return dxfBlob(rackDxf({ ...input, measure }));
    case "frontPanelDxf":
      return dxfBlob(frontPanelDxf({ ...input, measure }));
    case "completeDxf": {
      const { symbols, routes } = await schematicRoutes(input, null);
      return dxfBlob(completeDxf({ ...input, measure, symbols, routes }));
    }
  }
}
