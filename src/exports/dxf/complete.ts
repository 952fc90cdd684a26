// The complete file: the schematic of all zones, the racks 60 to its right and the switch panels
// 60 further, in one drawing.
import type { PhysicalCableType, Rack, Zone } from "../../model/catalogRecords";
import type { Connection, Device, RackAccessory } from "../../model/records";
import type { TitleBlock } from "../../model/titleBlock";
import type { TextMeasure } from "../textMeasure";
import { frontPanelDxf, switchesOf, type DeviceTypeOf } from "./frontPanel";
import { rackDxf } from "./rack";
import type { SchematicSymbols } from "./schematicSymbols";
import { schematicDxf } from "./schematic";
import type { CableRoute } from "../../router/types";
import { DxfWriter } from "./writer";

export interface CompleteDxfInput {
  devices: readonly Device[];
  connections: readonly Connection[];
  racks: readonly Rack[];
  accessories: readonly RackAccessory[];
  zones: readonly Zone[];
  titleBlock: TitleBlock | null | undefined;
  physicalCableTypes: readonly PhysicalCableType[];
  measure: TextMeasure;
  routes?: readonly CableRoute[];
  symbols?: SchematicSymbols;
  typeOf?: DeviceTypeOf;
}

const GAP = 60;

export function completeDxf(input: CompleteDxfInput): string {
  const writer = new DxfWriter();
  const common = { titleBlock: input.titleBlock, measure: input.measure, typeOf: input.typeOf };
  const schematic = schematicDxf(
    { ...common, devices: input.devices, connections: input.connections, zoneFilter: null, zones: input.zones, physicalCableTypes: input.physicalCableTypes, routes: input.routes, symbols: input.symbols },
    { writer, dx: 0, dy: 0 },
  );
  let right = schematic.maxX;
  let bottom = schematic.maxY;
  if (input.racks.length > 0) {
    const racks = rackDxf({ ...common, racks: input.racks, devices: input.devices, accessories: input.accessories }, { writer, dx: right + GAP, dy: 0 });
    right = racks.maxX;
    bottom = Math.max(bottom, racks.maxY);
  }
  if (switchesOf(input.devices, input.typeOf).length > 0) {
    const panels = frontPanelDxf({ ...common, devices: input.devices, connections: input.connections }, { writer, dx: right + GAP, dy: 0 });
    right = panels.maxX;
    bottom = Math.max(bottom, panels.maxY);
  }
  return writer.toText({ x1: 0, y1: 0, x2: Math.max(right, 420), y2: Math.max(bottom, 297) });
}
