// The schematic elevation of a rack: one row per unit from the top, items as coloured blocks, free
// rows and free halves as drop and tap targets.
import type { DragEvent } from "react";
import { blockColors, PALETTES } from "../../deviceRenderer/palette";
import type { Rack } from "../../model/catalogRecords";
import type { ResolvedTypography } from "../../utils/viewTypography";
import { RACK_DRAG_TYPES, SCHEMATIC_CAP_PX, SCHEMATIC_UNIT_PX, type Elevation, type ElevationItem } from "../../utils/rackLayout";
import type { LocalSelection } from "./rackModel";

export interface SchematicElevationProps {
  rack: Rack;
  elevation: Elevation;
  typography: ResolvedTypography;
  medium: "screen" | "print";
  armed?: boolean;
  selection?: LocalSelection;
  canDrag?: boolean;
  onDropRow?(event: DragEvent, unit: number): void;
  onTapRow?(unit: number): void;
  onSelect?(selection: LocalSelection, toggle?: boolean): void;
}

const accepts = (event: DragEvent) => Object.values(RACK_DRAG_TYPES).some((type) => event.dataTransfer.types.includes(type));

/** The unit under the pointer inside a band several units high. */
function unitAt(event: DragEvent | React.MouseEvent, first: number, units: number): number {
  const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
  const offset = Math.floor(((event.clientY - box.top) / Math.max(1, box.height)) * units);
  return first + Math.min(units - 1, Math.max(0, offset));
}

export function SchematicElevation({ rack, elevation, typography, medium, armed = false, selection = null, canDrag = false, onDropRow, onTapRow, onSelect }: SchematicElevationProps) {
  const palette = medium === "print" ? PALETTES.print : typeof document !== "undefined" && document.documentElement.getAttribute("data-theme") === "light" ? PALETTES.light : PALETTES.dark;
  const unitRole = typography.unitNumber;
  const labelRole = typography.deviceLabel;
  const contentRole = typography.containerContents;
  const unitStyle = { fontSize: unitRole?.size, color: unitRole?.color ?? undefined };
  const interactive = medium === "screen" && onDropRow !== undefined;

  const target = (unit: number, units: number) =>
    interactive
      ? {
          onDragOver: (event: DragEvent) => {
            if (accepts(event)) event.preventDefault();
          },
          onDrop: (event: DragEvent) => onDropRow(event, units > 1 ? unitAt(event, unit, units) : unit),
          onClick: (event: React.MouseEvent) => {
            if (armed) onTapRow?.(units > 1 ? unitAt(event, unit, units) : unit);
          },
        }
      : {};

  const block = (item: ElevationItem, units: number) => {
    const colours = blockColors(item.color, palette);
    const selected = selection?.kind === item.kind && selection.id === item.id;
    return (
      <div
        key={`${item.kind}:${item.id}`}
        className={`rack-block rack-block-${item.kind}${selected ? " selected" : ""}`}
        data-role={item.kind === "device" ? "rack-device-block" : "rack-accessory-block"}
        data-id={item.id}
        data-units={`${item.position}-${item.position + item.ru - 1}`}
        title={item.title}
        draggable={interactive && canDrag}
        style={{
          background: item.kind === "device" ? colours.fill : "transparent",
          borderColor: colours.outline ?? item.color,
          color: item.kind === "device" ? colours.text : palette.ink,
          minHeight: units * SCHEMATIC_UNIT_PX,
        }}
        onDragStart={(event) => {
          event.dataTransfer.setData(item.kind === "device" ? RACK_DRAG_TYPES.device : RACK_DRAG_TYPES.accessoryId, item.id);
          event.dataTransfer.effectAllowed = "move";
        }}
        onClick={(event) => {
          if (armed) return;
          event.stopPropagation();
          onSelect?.({ kind: item.kind, id: item.id }, event.shiftKey || event.ctrlKey || event.metaKey);
        }}
        {...(interactive ? { onDragOver: target(item.position, 1).onDragOver, onDrop: (event: DragEvent) => onDropRow(event, unitAt(event, item.position, units)) } : {})}
      >
        <span className="rack-unit-number" style={unitStyle}>
          {item.position}
        </span>
        <span className="rack-block-label" style={{ fontSize: labelRole?.size, color: labelRole?.color ?? undefined }}>
          {item.label}
          {item.contentLines.map((line, index) => (
            <span key={index} className="rack-block-content" style={{ fontSize: contentRole?.size, color: contentRole?.color ?? undefined }}>
              {line}
            </span>
          ))}
        </span>
      </div>
    );
  };

  const half = (item: ElevationItem | null, unit: number, units: number, side: "left" | "right") =>
    item ? (
      block(item, units)
    ) : (
      <div key={side} className={`rack-half-free${armed ? " armed" : ""}`} data-role="rack-free-half" data-unit={unit} data-side={side} {...target(unit, units)}>
        +
      </div>
    );

  return (
    <div className="rack-schematic" data-role="rack-schematic" data-rack-id={rack.id} style={{ width: elevation.width }}>
      <div className="rack-cap" style={{ height: SCHEMATIC_CAP_PX }} />
      {elevation.rows.map((row) =>
        row.kind === "free" ? (
          <div key={`u${row.unit}`} className={`rack-row rack-row-free${armed ? " armed" : ""}`} data-role="rack-free-row" data-unit={row.unit} style={{ height: SCHEMATIC_UNIT_PX }} {...target(row.unit, 1)}>
            <span className="rack-unit-number" style={unitStyle}>
              {row.unit}
            </span>
          </div>
        ) : (
          <div key={`u${row.unit}`} className="rack-row rack-row-band" data-unit={row.unit} style={{ minHeight: row.units * SCHEMATIC_UNIT_PX }}>
            {row.full ? block(row.full, row.units) : [half(row.left, row.unit, row.units, "left"), half(row.right, row.unit, row.units, "right")]}
          </div>
        ),
      )}
      <div className="rack-cap" style={{ height: SCHEMATIC_CAP_PX }} />
    </div>
  );
}
