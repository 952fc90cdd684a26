// A panel in real proportions (0.45 px per mm, the whole scaled by the zoom): the flush box with its
// size, frame, module area, rails with module ticks and row numbers, devices through the device
// renderer and accessories as coloured blocks. On screen it is the target for drops and taps.
import { memo, type DragEvent, type MouseEvent } from "react";
import { renderDeviceFront, type FrontType } from "../../deviceRenderer/deviceSvg";
import { PALETTES, type RenderPalette } from "../../deviceRenderer/palette";
import { translate } from "../../i18n";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import type { PortTypeTable } from "../../library/signalTypes";
import type { DinPanel } from "../../model/catalogRecords";
import type { Device, DinAccessory } from "../../model/records";
import { accessoryColor, accessoryModuleWidth, deviceItemHeightMm, deviceModuleWidth, DIN_ITEM_HEIGHT_MM, DIN_RAIL_PX, DIN_SCALE, dinDragAccepts, dinPanelGeometry } from "../../utils/dinPanelScale";
import { devicePorts } from "../../utils/endpoints";
import type { ResolvedTypography } from "../../utils/viewTypography";
import { svgToReact } from "../svgToReact";
import { usePortTypes } from "../useLibrary";
import type { DinSelection } from "./dinPanelModel";

export interface PanelDrawingProps {
  panel: DinPanel;
  devices: readonly Device[];
  accessories: readonly DinAccessory[];
  typography: ResolvedTypography;
  medium: "screen" | "print";
  zoom: number;
  selection?: DinSelection;
  armed?: boolean;
  onSelect?(selection: DinSelection): void;
  /** A drop or a tap at `y` pixels below the drawing's top. */
  onDrop?(event: DragEvent, y: number): void;
  onTap?(y: number): void;
}

const isIndex = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value >= 0;

export function screenTheme(): "light" | "dark" {
  return typeof document !== "undefined" && document.documentElement.getAttribute("data-theme") === "light" ? "light" : "dark";
}

export function PanelDrawing({ panel, devices, accessories, typography, medium, zoom, selection = null, armed = false, onSelect, onDrop, onTap }: PanelDrawingProps) {
  const signalTypes = usePortTypes();
  const g = dinPanelGeometry(panel);
  const light = medium === "print" || screenTheme() === "light";
  const background = medium === "print" || light ? "#ffffff" : "#0b1120";
  const outline = light ? "#0f172a" : "#ffffff";
  const palette = medium === "print" ? PALETTES.print : light ? PALETTES.light : PALETTES.dark;
  const s = DIN_SCALE;
  const width = g.outerWidth * s;
  const height = g.outerHeight * s;
  const rowCentre = (row: number) => (g.topMargin + (row + 0.5) * g.rowPitch) * s;
  const rowRole = typography.rowNumber;
  const annotationRole = typography.annotation;
  const interactive = medium === "screen" && onDrop !== undefined;
  const pointerY = (event: DragEvent | MouseEvent) => event.clientY - (event.currentTarget as SVGSVGElement).getBoundingClientRect().top;

  const placedDevices = devices.filter((device) => device.dinPanelId === panel.id && isIndex(device.dinPanelRow) && isIndex(device.dinPanelModuleStart));
  const placedAccessories = accessories.filter((accessory) => accessory.dinPanelId === panel.id && isIndex(accessory.row) && isIndex(accessory.moduleStart));

  return (
    <svg
      className={`din-drawing${armed ? " armed" : ""}`}
      data-role="din-drawing"
      data-panel-id={panel.id}
      // Printed pages draw the drawing as vectors within the captured page.
      data-pdf-vector={medium === "print" ? "" : undefined}
      xmlns="http://www.w3.org/2000/svg"
      width={width * zoom}
      height={height * zoom}
      viewBox={`0 0 ${width} ${height}`}
      {...(interactive
        ? {
            onDragOver: (event: DragEvent) => {
              if (dinDragAccepts(Array.from(event.dataTransfer.types))) event.preventDefault();
            },
            onDrop: (event: DragEvent) => onDrop(event, pointerY(event)),
            onClick: (event: MouseEvent) => onTap?.(pointerY(event)),
          }
        : {})}
    >
      <rect x={0} y={0} width={width} height={height} fill={background} />
      {g.recess && (
        <g data-role="din-recess">
          <rect
            x={((g.outerWidth - g.recess.width) / 2) * s}
            y={((g.outerHeight - g.recess.height) / 2) * s}
            width={g.recess.width * s}
            height={g.recess.height * s}
            fill="none"
            stroke="#f59e0b"
            strokeWidth={1}
            strokeDasharray="4 3"
          />
          <text
            x={((g.outerWidth - g.recess.width) / 2) * s + 4}
            y={((g.outerHeight - g.recess.height) / 2) * s - 4}
            fontSize={annotationRole?.size}
            fill={annotationRole?.color ?? "#f59e0b"}
          >
            {translate("Scatola incasso {0}×{1}mm", [String(Math.round(g.recess.width)), String(Math.round(g.recess.height))])}
          </text>
        </g>
      )}
      <rect x={0} y={0} width={width} height={height} rx={3} fill="none" stroke={outline} strokeWidth={1.5} />
      <rect x={g.sideFrame * s} y={g.topMargin * s} width={g.moduleAreaWidth * s} height={g.moduleAreaHeight * s} fill="none" stroke={outline} strokeWidth={1} />
      <Rails rows={g.rows} modulesPerRow={g.modulesPerRow} left={g.sideFrame * s} pitch={g.modulePitch * s} top={g.topMargin * s} rowPitch={g.rowPitch * s} size={rowRole?.size} color={rowRole?.color ?? "#64748b"} />
      {placedDevices.map((device) => {
        const type = getEffectiveDeviceTypeCached(device);
        const w = deviceModuleWidth(device) * g.modulePitch * s;
        const h = deviceItemHeightMm(type) * s;
        const x = (g.sideFrame + (device.dinPanelModuleStart as number) * g.modulePitch) * s;
        const y = rowCentre(device.dinPanelRow as number) - h / 2;
        const selected = selection?.kind === "device" && selection.id === device.id;
        return (
          <g
            key={device.id}
            data-role="din-drawing-device"
            data-id={device.id}
            onClick={(event) => {
              if (armed || !onSelect) return;
              event.stopPropagation();
              onSelect({ kind: "device", id: device.id });
            }}
          >
            <rect x={x} y={y} width={w} height={h} fill={background} />
            <DeviceFront type={type} ports={devicePorts(device)} x={x} y={y} w={w} h={h} signalTypes={signalTypes} palette={palette} />
            {selected && <rect x={x} y={y} width={w} height={h} fill="none" stroke="#facc15" strokeWidth={2} />}
          </g>
        );
      })}
      {placedAccessories.map((accessory) => {
        const w = accessoryModuleWidth(accessory) * g.modulePitch * s;
        const h = DIN_ITEM_HEIGHT_MM * s;
        const x = (g.sideFrame + accessory.moduleStart * g.modulePitch) * s;
        const y = rowCentre(accessory.row) - h / 2;
        const selected = selection?.kind === "accessory" && selection.id === accessory.id;
        return (
          <rect
            key={accessory.id}
            data-role="din-drawing-accessory"
            data-id={accessory.id}
            x={x}
            y={y}
            width={w}
            height={h}
            rx={1.5}
            fill={accessoryColor(accessory)}
            stroke={selected ? "#facc15" : "#0f172a"}
            strokeWidth={selected ? 2 : 1}
            onClick={(event) => {
              if (armed || !onSelect) return;
              event.stopPropagation();
              onSelect({ kind: "accessory", id: accessory.id });
            }}
          />
        );
      })}
    </svg>
  );
}

interface RailsProps {
  rows: number;
  modulesPerRow: number;
  left: number;
  pitch: number;
  top: number;
  rowPitch: number;
  size: number | undefined;
  color: string;
}

/** The rails, their module ticks and row numbers: redrawn only when the panel's shape or the numbers' style change. */
const Rails = memo(function Rails({ rows, modulesPerRow, left, pitch, top: areaTop, rowPitch, size, color }: RailsProps) {
  const marks = [];
  for (let row = 0; row < rows; row += 1) {
    const centre = areaTop + (row + 0.5) * rowPitch;
    const top = centre - DIN_RAIL_PX / 2;
    marks.push(<rect key={`r${row}`} x={left} y={top} width={modulesPerRow * pitch} height={DIN_RAIL_PX} rx={1.5} fill="none" stroke="#475569" />);
    for (let module = 0; module <= modulesPerRow; module += 1) {
      const x = left + module * pitch;
      marks.push(<line key={`t${row}-${module}`} x1={x} x2={x} y1={top - 4} y2={top + DIN_RAIL_PX + 4} stroke="#475569" strokeWidth={0.5} />);
    }
    marks.push(
      <text key={`n${row}`} data-role="din-row-number" x={left - 6} y={centre} textAnchor="end" dominantBaseline="central" fontSize={size} fill={color}>
        {row + 1}
      </text>,
    );
  }
  return <g data-role="din-rails">{marks}</g>;
});

interface DeviceFrontProps {
  type: FrontType;
  ports: FrontType["ports"];
  x: number;
  y: number;
  w: number;
  h: number;
  signalTypes: PortTypeTable;
  palette: RenderPalette;
}

// The device's own ports (custom ones included) on its type's drawing.
const DeviceFront = memo(function DeviceFront({ type, ports, x, y, w, h, signalTypes, palette }: DeviceFrontProps) {
  return svgToReact(renderDeviceFront({ ...type, ports }, { x, y, w, h }, signalTypes, palette));
});
