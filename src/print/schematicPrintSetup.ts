// What planning and drawing the printed schematic read of a project: its lists, the title block's
// text sizes and the printed blocks' grown sizes. Apart from the page builder so that the export
// dialog's preview can plan without bringing the export router's worker into the page's build.
import { getEffectiveDeviceTypeCached } from "../library/deviceLibrary";
import { getPortTypes } from "../library/signalTypes";
import type { ProjectBundle } from "../model/bundle";
import type { Device } from "../model/records";
import { readTitleBlock } from "../model/titleBlock";
import { withBlockSizes } from "../router/blockSizes";
import type { DeviceTypeResolver } from "../router/types";
import { grownBlockSizes, type BlockSize } from "../schematic/printRegions";
import type { SchematicPrintInputs } from "../schematic/printSheets";
import type { SheetSvgSettings } from "../schematic/printSheetSvg";
import { normalizeTextScale } from "../schematic/textScale";
import type { TextMeasurer } from "../symbols/textFit";
import type { ZoneFilter } from "../utils/zones";

/** The parts of a project the printed schematic reads. */
export type SchematicPrintSource = Pick<ProjectBundle, "devices" | "connections" | "zones" | "captureWindows" | "titleBlock">;

export interface SchematicPrintBasis {
  inputs: SchematicPrintInputs;
  svg: Omit<SheetSvgSettings, "titleBlock">;
  /** Routes blocks at their printed (grown) sizes. */
  resolveType: DeviceTypeResolver<Device>;
}

export function schematicPrintBasis(source: SchematicPrintSource, zoneFilter: ZoneFilter, measure: TextMeasurer): SchematicPrintBasis {
  const block = readTitleBlock(source.titleBlock);
  const typeOf = (device: Device) => getEffectiveDeviceTypeCached(device);
  const sizeOf: BlockSize = grownBlockSizes(typeOf, measure);
  const signalTypes = getPortTypes();
  const labelScale = normalizeTextScale(block.schematicLabelScale);
  const cableTextScale = normalizeTextScale(block.cableTextScale);
  return {
    inputs: {
      devices: source.devices,
      connections: source.connections,
      zones: source.zones,
      printAreas: source.captureWindows,
      zoneFilter,
      projectName: block.projectName,
      titleBlockVariant: block.cartiglioVariant,
      labelScale,
      cableTextScale,
      sizeOf,
      portTypes: { get: (id) => signalTypes.get(id) },
    },
    svg: {
      labelScale,
      cableTextScale,
      drawingTextScale: normalizeTextScale(block.deviceDrawingTextScale),
      zones: source.zones,
      signalTypes,
      blockTypeOf: (device) => {
        const type = typeOf(device);
        return { ...type, ...sizeOf(device), ports: type.ports ?? [] };
      },
      measure,
    },
    resolveType: withBlockSizes<Device>((device) => sizeOf(device)),
  };
}
