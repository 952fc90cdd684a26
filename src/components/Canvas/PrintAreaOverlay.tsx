// Print areas drawn over the schematic while their panel is open: dashed rectangles with their
// caption, the selected one with eight handles. Stroke, dashes and text keep their screen size.
// Only the outline and caption take presses, so the blocks inside stay workable.
import type { PrintArea } from "../../model/records";
import { AREA_HANDLES, handlePoint, type AreaRect } from "../../schematic/printAreas";
import { areaCaption } from "./PrintAreaDevicesPanel";

export interface PrintAreaOverlayProps {
  areas: readonly PrintArea[];
  selectedId: string | null;
  /** The area being moved or resized, where the pointer has it now. */
  editing: { id: string; rect: AreaRect } | null;
  scale: number;
}

export function PrintAreaOverlay({ areas, selectedId, editing, scale }: PrintAreaOverlayProps) {
  const unit = 1 / scale;
  return (
    <g data-layer="print-areas">
      {areas.map((area) => {
        const rect = editing?.id === area.id ? editing.rect : area;
        const selected = area.id === selectedId;
        const colour = selected ? "#3b82f6" : "#38bdf8";
        return (
          <g key={area.id} data-area-id={area.id}>
            <rect x={rect.x} y={rect.y} width={rect.width} height={rect.height} fill={colour} fillOpacity={selected ? 0.1 : 0.05} stroke="none" pointerEvents="none" />
            <rect
              data-role="print-area"
              data-area-id={area.id}
              x={rect.x}
              y={rect.y}
              width={rect.width}
              height={rect.height}
              fill="none"
              stroke={colour}
              strokeWidth={1.5 * unit}
              strokeDasharray={`${8 * unit} ${5 * unit}`}
              pointerEvents="none"
            />
            <rect data-role="print-area" data-area-id={area.id} x={rect.x} y={rect.y} width={rect.width} height={rect.height} fill="none" stroke="transparent" strokeWidth={10 * unit} pointerEvents="stroke" style={{ cursor: "move" }} />
            <text data-role="print-area" data-area-id={area.id} x={rect.x + 4 * unit} y={rect.y - 4 * unit} fontSize={12 * unit} fill={colour} style={{ cursor: "move" }}>
              {areaCaption(area)}
            </text>
            {selected &&
              AREA_HANDLES.map((handle) => {
                const at = handlePoint(rect, handle);
                return (
                  <rect
                    key={handle}
                    data-role="print-area-handle"
                    data-area-id={area.id}
                    data-handle={handle}
                    x={at.x - 4 * unit}
                    y={at.y - 4 * unit}
                    width={8 * unit}
                    height={8 * unit}
                    fill="#ffffff"
                    stroke={colour}
                    strokeWidth={1.5 * unit}
                  />
                );
              })}
          </g>
        );
      })}
    </g>
  );
}
