// The canvas's drawn items, each memoised on what it shows, so a drag or a hover redraws only the
// blocks and cables it touches. The shapes come from the symbols module.
import { memo, useMemo } from "react";
import type { EffectiveDeviceType } from "../../library/deviceLibrary";
import type { PortTypeTable } from "../../library/signalTypes";
import type { Device } from "../../model/records";
import type { CableRoute } from "../../router/types";
import { blockCode, placeBlockLabel } from "../../symbols/blockLabel";
import { renderCable } from "../../symbols/cableSymbol";
import type { ColorContext } from "../../symbols/colors";
import { renderDeviceBlock, type DetailFlags, type PortState } from "../../symbols/deviceBlock";
import { svgToReact } from "../svgToReact";
import { pageTextMeasure } from "./textMeasure";

export interface DeviceViewProps {
  device: Device;
  type: EffectiveDeviceType;
  guest: boolean;
  selection: "selected" | "multi" | null;
  /** Occupied port ids joined by "\n", so an unchanged occupancy compares equal. */
  occupied: string;
  /** A port of this device involved in the cable being drawn. */
  marked: { portId: string; state: PortState } | null;
  portsDraggable: boolean;
  labelScale: number;
  detail: DetailFlags;
  signalTypes: PortTypeTable;
  colors: ColorContext;
  attenuated: boolean;
}

export const DeviceView = memo(function DeviceView(props: DeviceViewProps) {
  const { device, type, labelScale } = props;
  const width = type.width ?? 80;
  const height = type.height ?? 60;
  const code = blockCode(device.uniqueCode, type.partNumber);
  const label = useMemo(
    () => placeBlockLabel({ width, height, rotation: device.rotation ?? 0, ports: type.ports, name: device.label ?? "", code }, labelScale, pageTextMeasure),
    [width, height, device.rotation, type.ports, device.label, code, labelScale],
  );
  const portStates = useMemo(() => {
    const states = new Map<string, PortState>();
    if (props.occupied !== "") for (const id of props.occupied.split("\n")) states.set(id, "occupied");
    if (props.marked) states.set(props.marked.portId, props.marked.state);
    return states;
  }, [props.occupied, props.marked]);
  const { guest, selection, portsDraggable, detail, signalTypes, colors } = props;
  // The block is drawn at the origin and moved by its group, so a drag redraws nothing inside it.
  const drawn = useMemo(
    () =>
      svgToReact(
        renderDeviceBlock({
          id: device.id,
          x: 0,
          y: 0,
          rotation: device.rotation ?? 0,
          type: { ...type, width, height, ports: type.ports, rearImage: type.rearImage },
          label,
          guest,
          selection,
          portStates,
          portsDraggable,
          labelScale,
          detail,
          signalTypes,
          colors,
          interactive: true,
          atOrigin: true,
        }),
      ),
    [device.id, device.rotation, type, width, height, label, guest, selection, portStates, portsDraggable, labelScale, detail, signalTypes, colors],
  );
  return (
    <g
      data-role="device"
      data-device-id={device.id}
      transform={`translate(${device.x} ${device.y})`}
      opacity={props.attenuated ? 0.18 : undefined}
      pointerEvents={props.attenuated ? "none" : undefined}
    >
      {drawn}
    </g>
  );
});

export interface CableViewProps {
  route: CableRoute;
  color: string;
  selected: boolean;
  attenuated: boolean;
  showCode: boolean;
  cableTextScale: number;
  background: string;
  physicalTypeLabel: (id: string | null) => string;
}

export const CableView = memo(function CableView(props: CableViewProps) {
  return svgToReact(renderCable({ ...props, interactive: true }));
});
