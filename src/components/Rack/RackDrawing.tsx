// A rack in real proportions (0.45 px per mm): frame, caps with their style, rails and holes,
// devices drawn by the device renderer, accessories by kind, and the devices inside drawers and
// shelves, which can be dragged within their box (stored once, on release).
import { memo, useEffect, useState, type DragEvent, type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent } from "react";
import { renderDeviceFront, type FrontType } from "../../deviceRenderer/deviceSvg";
import { PALETTES, type RenderPalette } from "../../deviceRenderer/palette";
import type { PortTypeTable } from "../../library/signalTypes";
import { getRackAccessoryType, rackCapStyle } from "../../library/accessoryTypes";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import type { Rack } from "../../model/catalogRecords";
import type { Device, RackAccessory, RackColumn } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useLogo } from "../../print/logos";
import { clampedFractions, colourLuma, containedPlacements, containerBox, drawingUnitAt, logoRecolour, RACK_DRAG_TYPES, RACK_DRAWING_SCALE, RACK_MM, type ContainedPlacement } from "../../utils/rackLayout";
import { deviceRackUnits } from "../../utils/racks";
import { svgToReact } from "../svgToReact";
import { usePortTypes } from "../useLibrary";
import type { LocalSelection } from "./rackModel";

export interface RackDrawingProps {
  rack: Rack;
  medium: "screen" | "print";
  selection?: LocalSelection;
  multi?: ReadonlySet<string>;
  canEdit?: boolean;
  onSelect?(selection: LocalSelection, toggle?: boolean): void;
  /** The drawing's own devices and accessories (a print snapshot passes its own). */
  devices?: readonly Device[];
  accessories?: readonly RackAccessory[];
  /** While an item is armed, a tap on a row places it. */
  armed?: boolean;
  /** A drop on the drawing lands on the unit under the pointer, as on the schematic rows. */
  onDropRow?(event: DragEvent, unit: number): void;
  onTapRow?(unit: number): void;
}

const acceptsDrag = (event: DragEvent) => Object.values(RACK_DRAG_TYPES).some((type) => event.dataTransfer.types.includes(type));

/** The unit under the pointer, in the drawing's own pixels whatever its shown size. */
function pointerUnit(event: DragEvent | ReactMouseEvent, height: number, totalU: number): number | null {
  const box = event.currentTarget.getBoundingClientRect();
  return drawingUnitAt(((event.clientY - box.top) * height) / Math.max(1, box.height), totalU);
}

/** The drawing's size in pixels, wheels included. */
export function rackDrawingSize(rack: Pick<Rack, "totalU"> & { capStyle?: unknown }, scale = RACK_DRAWING_SCALE): { width: number; height: number; wheelRadius: number } {
  const cap = RACK_MM.capHeight * scale;
  const wheelRadius = rackCapStyle({ capStyle: rack.capStyle }).id === "ruote" ? Math.max(3, 0.4 * cap) : 0;
  return { width: RACK_MM.panelWidth * scale, height: (rack.totalU * RACK_MM.unit + 2 * RACK_MM.capHeight) * scale + (wheelRadius > 0 ? 2 * wheelRadius + 4 : 0), wheelRadius };
}

const slotX = (column: RackColumn) => RACK_MM.railWidth + (column === "right" ? RACK_MM.halfWidth : 0);
const slotWidth = (column: RackColumn) => (column === "full" ? RACK_MM.usableWidth : RACK_MM.halfWidth);
const columnOf = (column: unknown): RackColumn => (column === "left" || column === "right" ? column : "full");

export function RackDrawing(props: RackDrawingProps) {
  const project = useProject();
  return <RackDrawingView {...props} devices={props.devices ?? project.devices} accessories={props.accessories ?? project.rackAccessories} onMoveContained={project.setDeviceStyle} />;
}

export interface RackDrawingViewProps extends RackDrawingProps {
  devices: readonly Device[];
  accessories: readonly RackAccessory[];
  /** Stores a contained device's new place in its box, once on release. */
  onMoveContained(deviceId: string, fractions: ReturnType<typeof clampedFractions>): void;
}

/**
 * The drawing from its own devices and accessories, without the project: the rack view gives each
 * card its rack's items, so a change in one rack redraws that rack alone.
 */
export const RackDrawingView = memo(function RackDrawingView({ rack, medium, selection = null, multi, canEdit = false, onSelect, devices, accessories, armed = false, onDropRow, onTapRow, onMoveContained }: RackDrawingViewProps) {
  const signalTypes = usePortTypes();
  const light = medium === "print" || (typeof document !== "undefined" && document.documentElement.getAttribute("data-theme") === "light");
  const palette = medium === "print" ? PALETTES.print : light ? PALETTES.light : PALETTES.dark;
  const ink = light ? "#0f172a" : "#e2e8f0";
  const background = medium === "print" ? "#ffffff" : palette.background;
  const s = RACK_DRAWING_SCALE;
  const { width, height, wheelRadius } = rackDrawingSize(rack);
  const cap = RACK_MM.capHeight * s;
  const unit = RACK_MM.unit * s;
  const bodyHeight = (rack.totalU * RACK_MM.unit + 2 * RACK_MM.capHeight) * s;
  const top = (position: number) => cap + (position - 1) * unit;
  const style = rackCapStyle({ capStyle: rack.capStyle }).id;
  const holeX = ((RACK_MM.panelWidth - RACK_MM.holeColumnDistance) / 2) * s;
  const [drag, setDrag] = useState<{ deviceId: string; accessoryId: string; startX: number; startY: number; placement: ContainedPlacement; dxMm: number; dyMm: number } | null>(null);

  const racked = devices.filter((device) => device.rackId === rack.id && !device.containerId && typeof device.rackPosition === "number");
  const rackAccessories = accessories.filter((accessory) => accessory.rackId === rack.id && typeof accessory.rackPosition === "number" && accessory.ru > 0);

  const release = () => {
    if (!drag) return;
    const accessory = rackAccessories.find((entry) => entry.id === drag.accessoryId);
    if (accessory && canEdit && (drag.dxMm !== 0 || drag.dyMm !== 0)) {
      const fractions = clampedFractions(containerBox(accessory), { ...drag.placement, xMm: drag.placement.xMm + drag.dxMm, yMm: drag.placement.yMm + drag.dyMm });
      onMoveContained(drag.deviceId, fractions);
    }
    setDrag(null);
  };

  const startDrag = (event: ReactPointerEvent, accessory: RackAccessory, placement: ContainedPlacement) => {
    if (armed) return;
    event.stopPropagation();
    onSelect?.({ kind: "device", id: placement.deviceId }, event.shiftKey || event.ctrlKey || event.metaKey);
    if (!canEdit || medium !== "screen") return;
    (event.currentTarget).setPointerCapture?.(event.pointerId);
    setDrag({ deviceId: placement.deviceId, accessoryId: accessory.id, startX: event.clientX, startY: event.clientY, placement, dxMm: 0, dyMm: 0 });
  };

  const moveDrag = (event: ReactPointerEvent) => {
    if (!drag) return;
    setDrag({ ...drag, dxMm: (event.clientX - drag.startX) / s, dyMm: (event.clientY - drag.startY) / s });
  };

  return (
    <svg
      className="rack-drawing"
      data-role="rack-drawing"
      data-rack-id={rack.id}
      xmlns="http://www.w3.org/2000/svg"
      width={width}
      height={height}
      viewBox={`0 0 ${width} ${height}`}
      onPointerMove={moveDrag}
      onPointerUp={release}
      onPointerCancel={() => setDrag(null)}
      {...(medium === "screen" && onDropRow
        ? {
            onDragOver: (event: DragEvent) => {
              if (acceptsDrag(event)) event.preventDefault();
            },
            onDrop: (event: DragEvent) => {
              const unit = pointerUnit(event, height, rack.totalU);
              event.preventDefault();
              if (unit !== null) onDropRow(event, unit);
            },
          }
        : {})}
      onClickCapture={(event) => {
        if (!armed || !onTapRow) return;
        // Armed, a tap places the item instead of selecting what lies under it.
        event.stopPropagation();
        const unit = pointerUnit(event, height, rack.totalU);
        if (unit !== null) onTapRow(unit);
      }}
      data-armed={armed ? "true" : undefined}
    >
      <rect x={0} y={0} width={width} height={bodyHeight} fill={background} stroke={ink} strokeWidth={1} />
      {[0, bodyHeight - cap].map((y) => (
        <g key={y}>
          <rect x={0} y={y} width={width} height={cap} fill="none" stroke={ink} strokeWidth={0.8} />
          <line x1={0} x2={width} y1={y + cap / 2} y2={y + cap / 2} stroke={ink} strokeWidth={0.3} />
          <circle cx={holeX * 2} cy={y + cap / 2} r={1.6} fill="none" stroke={ink} strokeWidth={0.4} />
          <circle cx={width - holeX * 2} cy={y + cap / 2} r={1.6} fill="none" stroke={ink} strokeWidth={0.4} />
        </g>
      ))}
      {[0, width - RACK_MM.railWidth * s].map((x) => (
        <rect key={x} x={x} y={cap} width={RACK_MM.railWidth * s} height={rack.totalU * unit} fill="none" stroke={ink} strokeWidth={0.5} />
      ))}
      <RailMarks totalU={rack.totalU} ink={ink} />
      {style === "ruote" &&
        [0.12, 0.37, 0.63, 0.88].map((share) => (
          <g key={share} data-role="rack-wheel">
            <rect x={share * width - wheelRadius} y={bodyHeight} width={wheelRadius * 2} height={2} fill={ink} />
            <circle cx={share * width} cy={bodyHeight + 2 + wheelRadius} r={wheelRadius} fill="none" stroke={ink} strokeWidth={1} />
          </g>
        ))}
      {style === "sportelli" && (
        <g data-role="rack-door">
          <rect x={width * 0.1} y={bodyHeight - cap + 3} width={width * 0.8} height={cap - 6} fill="none" stroke={ink} strokeWidth={0.6} />
          <line x1={width * 0.1 + 3} x2={width * 0.1 + 3} y1={bodyHeight - cap + 4} y2={bodyHeight - 4} stroke={ink} strokeWidth={1.2} />
          <rect x={width * 0.85} y={bodyHeight - cap / 2 - 1.5} width={width * 0.04} height={3} rx={1} fill={ink} />
        </g>
      )}
      {racked.map((device) => {
        const { ru } = deviceRackUnits(device);
        if (ru <= 0) return null;
        const column = columnOf(device.rackColumn);
        const type = getEffectiveDeviceTypeCached(device);
        const physical = typeof type.physicalWidthMm === "number" && type.physicalWidthMm > 0 ? type.physicalWidthMm : slotWidth(column);
        const w = Math.min(physical, slotWidth(column)) * s;
        const x = slotX(column) * s + (slotWidth(column) * s - w) / 2;
        const y = top(device.rackPosition as number);
        const h = ru * unit;
        const selected = selection?.kind === "device" && selection.id === device.id;
        return (
          <g key={device.id} data-role="rack-drawing-device" data-id={device.id} onClick={() => onSelect?.({ kind: "device", id: device.id })}>
            {column === "full" && (
              <>
                <rect x={0} y={y} width={RACK_MM.railWidth * s} height={h} fill={type.color} opacity={0.6} />
                <rect x={width - RACK_MM.railWidth * s} y={y} width={RACK_MM.railWidth * s} height={h} fill={type.color} opacity={0.6} />
              </>
            )}
            <DeviceFront type={type} x={x} y={y} w={w} h={h} signalTypes={signalTypes} palette={palette} />
            {selected && <rect x={x} y={y} width={w} height={h} fill="none" stroke="#facc15" strokeWidth={2} />}
          </g>
        );
      })}
      {rackAccessories.map((accessory) => (
        <AccessoryShape
          key={accessory.id}
          accessory={accessory}
          y={top(accessory.rackPosition as number)}
          ink={ink}
          background={background}
          light={light}
          selected={selection?.kind === "accessory" && selection.id === accessory.id}
          onSelect={() => onSelect?.({ kind: "accessory", id: accessory.id })}
        >
          {containedPlacements(accessory, devices).map((placement) => {
            const device = devices.find((entry) => entry.id === placement.deviceId)!;
            const moving = drag?.deviceId === placement.deviceId ? drag : null;
            const box = containerBox(accessory);
            const shown = moving
              ? clampedFractions(box, { ...placement, xMm: placement.xMm + moving.dxMm, yMm: placement.yMm + moving.dyMm })
              : { containerX: placement.xMm / box.widthMm, containerY: placement.yMm / box.heightMm };
            const x = (slotX(columnOf(accessory.rackColumn)) + shown.containerX * box.widthMm) * s;
            const y = top(accessory.rackPosition as number) + shown.containerY * box.heightMm * s;
            const chosen = (selection?.kind === "device" && selection.id === device.id) || multi?.has(device.id) === true;
            return (
              <g key={device.id} data-role="rack-contained-device" data-id={device.id} style={{ cursor: canEdit ? "move" : "pointer" }} onPointerDown={(event) => startDrag(event, accessory, placement)}>
                <DeviceFront type={getEffectiveDeviceTypeCached(device)} x={x} y={y} w={placement.widthMm * s} h={placement.heightMm * s} signalTypes={signalTypes} palette={palette} />
                {chosen && <rect x={x} y={y} width={placement.widthMm * s} height={placement.heightMm * s} fill="none" stroke="#facc15" strokeWidth={1.5} />}
              </g>
            );
          })}
        </AccessoryShape>
      ))}
    </svg>
  );
});

/** The rails' unit ticks and holes: thousands of marks over a project's racks, drawn again only for another height or ink. */
const RailMarks = memo(function RailMarks({ totalU, ink }: { totalU: number; ink: string }) {
  const s = RACK_DRAWING_SCALE;
  const width = RACK_MM.panelWidth * s;
  const cap = RACK_MM.capHeight * s;
  const unit = RACK_MM.unit * s;
  const holeX = ((RACK_MM.panelWidth - RACK_MM.holeColumnDistance) / 2) * s;
  const marks = [];
  for (let index = 0; index <= totalU; index += 1) {
    const y = cap + index * unit;
    marks.push(<line key={`l${index}`} x1={0} x2={3} y1={y} y2={y} stroke={ink} strokeWidth={0.4} />, <line key={`r${index}`} x1={width - 3} x2={width} y1={y} y2={y} stroke={ink} strokeWidth={0.4} />);
  }
  for (let u = 1; u <= totalU; u += 1) {
    const centre = cap + (u - 1) * unit + unit / 2;
    for (const x of [holeX, width - holeX]) {
      for (const dy of [-RACK_MM.holePitch / 2, RACK_MM.holePitch / 2]) marks.push(<circle key={`${u}-${x}-${dy}`} cx={x} cy={centre + dy * s} r={(RACK_MM.holeDiameter / 2) * s} fill="none" stroke={ink} strokeWidth={0.4} />);
    }
  }
  return <g data-role="rack-rail-marks">{marks}</g>;
});

interface DeviceFrontProps {
  type: FrontType;
  x: number;
  y: number;
  w: number;
  h: number;
  signalTypes: PortTypeTable;
  palette: RenderPalette;
}

// A device's front is the costly part of a rack: drawn again only when its type or box changes,
// not for every change elsewhere in the project.
const DeviceFront = memo(function DeviceFront({ type, x, y, w, h, signalTypes, palette }: DeviceFrontProps) {
  return svgToReact(renderDeviceFront(type, { x, y, w, h }, signalTypes, palette));
});

interface AccessoryShapeProps {
  accessory: RackAccessory;
  y: number;
  ink: string;
  background: string;
  light: boolean;
  selected: boolean;
  onSelect(): void;
  children?: React.ReactNode;
}

function AccessoryShape({ accessory, y, ink, background, light, selected, onSelect, children }: AccessoryShapeProps) {
  const s = RACK_DRAWING_SCALE;
  const column = columnOf(accessory.rackColumn);
  const type = getRackAccessoryType(accessory.typeId);
  const x = slotX(column) * s;
  const w = slotWidth(column) * s;
  const h = accessory.ru * RACK_MM.unit * s;
  const colour = type?.color ?? "#334155";
  const kind = accessory.typeId;
  const detail = [];
  if (kind === "drawer") {
    detail.push(<line key="l" x1={x + 2} x2={x + 2} y1={y + 2} y2={y + h - 2} stroke={ink} strokeWidth={0.8} />);
    detail.push(<line key="r" x1={x + w - 2} x2={x + w - 2} y1={y + 2} y2={y + h - 2} stroke={ink} strokeWidth={0.8} />);
    detail.push(<line key="b" x1={x + 2} x2={x + w - 2} y1={y + h - 2} y2={y + h - 2} stroke={ink} strokeWidth={1.2} />);
  } else if (kind === "brush-panel") {
    const points = [];
    for (let px = x + 4; px <= x + w - 4; px += 4) points.push(`${px},${y + (points.length % 2 === 0 ? h * 0.3 : h * 0.7)}`);
    detail.push(<polyline key="z" points={points.join(" ")} fill="none" stroke={ink} strokeWidth={0.6} />);
  } else if (kind === "vented-panel") {
    for (let px = x + 8; px + 10 <= x + w - 8; px += 14) detail.push(<rect key={px} x={px} y={y + h * 0.3} width={10} height={h * 0.4} rx={2} fill="none" stroke={ink} strokeWidth={0.5} />);
  }
  const dashed = kind.startsWith("bracket-");
  return (
    <g data-role="rack-drawing-accessory" data-id={accessory.id} onClick={onSelect}>
      {column === "full" && (
        <>
          <rect x={0} y={y} width={RACK_MM.railWidth * s} height={h} fill={colour} opacity={0.5} />
          <rect x={RACK_MM.panelWidth * s - RACK_MM.railWidth * s} y={y} width={RACK_MM.railWidth * s} height={h} fill={colour} opacity={0.5} />
        </>
      )}
      <rect x={x} y={y} width={w} height={h} fill={dashed ? "none" : colour} fillOpacity={0.35} stroke={selected ? "#facc15" : ink} strokeWidth={selected ? 2 : 0.8} strokeDasharray={dashed ? "4 3" : undefined} />
      {detail}
      {type?.customizable && <CustomPanelFace accessory={accessory} x={x} y={y} w={w} h={h} background={colour} light={light} pageBackground={background} />}
      {children}
    </g>
  );
}

/** The custom blank panel's text and logo, laid out by the panel's rules. */
function CustomPanelFace({ accessory, x, y, w, h, background, light }: { accessory: RackAccessory; x: number; y: number; w: number; h: number; background: string; light: boolean; pageBackground: string }) {
  const textValue = typeof accessory.customText === "string" ? accessory.customText.trim() : "";
  const stored = useLogo(typeof accessory.logoDataUrl === "string" ? accessory.logoDataUrl : null, typeof accessory.logoFileId === "string" ? accessory.logoFileId : null);
  const logo = stored.url;
  const recoloured = useRecolouredLogo(logo, colourLuma(background));
  const shownLogo = recoloured.shown;
  // The PDF export waits on this: a file still loading or a logo still being analysed.
  const logoState = stored.state === "loading" || recoloured.pending ? "loading" : stored.state;
  const textColour = readableTextColour(typeof accessory.customTextColor === "string" ? accessory.customTextColor : "#f1f5f9", background, light);
  let logoBox: { x: number; y: number; w: number; h: number } | null = null;
  let textLeft = x + 0.04 * w;
  if (logo && textValue) {
    const lw = Math.min(0.3 * w, 2.5 * h);
    logoBox = { x: x + 0.04 * w, y: y + 0.15 * h, w: lw, h: 0.7 * h };
    textLeft = logoBox.x + lw + 0.03 * w;
  } else if (logo) {
    logoBox = { x: x + 0.3 * w, y: y + 0.15 * h, w: 0.4 * w, h: 0.7 * h };
  }
  const textRight = x + 0.96 * w;
  const available = textRight - textLeft;
  const sizeMm = typeof accessory.customTextSizeMm === "number" && accessory.customTextSizeMm > 0 ? accessory.customTextSizeMm * RACK_DRAWING_SCALE : 8;
  const size = Math.max(0.5, Math.min(sizeMm, 0.8 * h, textValue.length > 0 ? available / (0.6 * textValue.length) : sizeMm));
  return (
    <g data-role="custom-panel-face" data-logo-state={logoState}>
      {logoBox && shownLogo && <image href={shownLogo} x={logoBox.x} y={logoBox.y} width={logoBox.w} height={logoBox.h} preserveAspectRatio="xMidYMid meet" data-role="panel-logo" />}
      {textValue && (
        <text x={(textLeft + textRight) / 2} y={y + h / 2} fontSize={size} fill={textColour} textAnchor="middle" dominantBaseline="central">
          {textValue}
        </text>
      )}
    </g>
  );
}

/** White and black swap where they would not read on the panel (light theme, print). */
function readableTextColour(colour: string, background: string, light: boolean): string {
  const luma = colourLuma(colour);
  const backgroundLuma = colourLuma(background);
  if (Math.abs(luma - backgroundLuma) >= 80) return colour;
  if (luma > 200) return "#0f172a";
  if (luma < 55) return light ? "#0f172a" : "#f8fafc";
  return colour;
}

/** The logo, recoloured when it would vanish on the panel; loads and analyses it at most 512 px wide. */
function useRecolouredLogo(source: string | null, backgroundLuma: number): { shown: string | null; pending: boolean } {
  const [result, setResult] = useState<{ source: string; shown: string } | null>(null);
  useEffect(() => {
    if (!source || typeof Image === "undefined") return undefined;
    let live = true;
    const image = new Image();
    image.onload = () => {
      if (!live) return;
      const scale = Math.min(1, 512 / Math.max(image.naturalWidth, image.naturalHeight, 1));
      const canvas = document.createElement("canvas");
      canvas.width = Math.max(1, Math.round(image.naturalWidth * scale));
      canvas.height = Math.max(1, Math.round(image.naturalHeight * scale));
      const context = canvas.getContext("2d");
      if (!context) return setResult({ source, shown: source });
      context.drawImage(image, 0, 0, canvas.width, canvas.height);
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height);
      const colour = logoRecolour(pixels.data, backgroundLuma);
      if (!colour) return setResult({ source, shown: source });
      const [r, g, b] = [1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16)) as [number, number, number];
      for (let i = 0; i < pixels.data.length; i += 4) {
        if (pixels.data[i + 3]! <= 32) continue;
        pixels.data[i] = r;
        pixels.data[i + 1] = g;
        pixels.data[i + 2] = b;
      }
      context.putImageData(pixels, 0, 0);
      setResult({ source, shown: canvas.toDataURL("image/png") });
    };
    image.onerror = () => live && setResult({ source, shown: source });
    image.src = source;
    return () => {
      live = false;
    };
  }, [source, backgroundLuma]);
  if (!source) return { shown: null, pending: false };
  const done = result?.source === source;
  return { shown: done ? result.shown : source, pending: !done && typeof Image !== "undefined" };
}
