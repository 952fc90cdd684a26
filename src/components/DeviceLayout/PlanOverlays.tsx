// The layout drawn over a drawing: shared routes, floors, junctions, zones, racks, the grid,
// devices, dimensions, cables, labels, selection marks, handles and drafts, in that order. Each
// record is its own memoised component fed by its plan item (items of unchanged records keep their
// identity), so a drag redraws what it moves. Sizes are screen pixels: `u` is one pixel in drawing
// units.
import { memo, useMemo, type ReactNode } from "react";
import type { Drawing } from "../../drawing/types";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import type { PortTypeTable } from "../../library/signalTypes";
import type { CableRoute, Junction, LayoutFloor, LayoutZone } from "../../model/catalogRecords";
import type { Connection, Device, Point } from "../../model/records";
import type { CadController } from "../../planModel/controller";
import { isRect, rectCenter, type PlanRect } from "../../planModel/geometry";
import { gridLines } from "../../planModel/grid";
import type { PlanItem } from "../../planModel/items";
import type { SnapGuide } from "../../planModel/snapping";
import { dimensionGeometry, dimensionText, normalizeDimension } from "../../stores/dimensions";
import { placeBlockLabel } from "../../symbols/blockLabel";
import type { ColorContext } from "../../symbols/colors";
import { renderDeviceBlock } from "../../symbols/deviceBlock";
import { cablePolyline, pinPosition, turnPoint } from "../../utils/deviceLayoutCable";
import type { ResolvedTypography } from "../../utils/viewTypography";
import { translate } from "../../i18n";
import type { ContentRect } from "../CanvasKit/navigation";
import { pageTextMeasure } from "../Canvas/textMeasure";
import { svgToReact } from "../svgToReact";
import { dimensionFromClicks, type Rect } from "./planGestures";
import { byLayoutZ, mirroredPose, placeCodeLabels, placeFloorLabel, pointsRect, type FloorLabel } from "./planLabels";
import { meets, type PlanTool } from "./planView";

const HALO = "var(--color-canvas-text-halo)";
const NO_DETAIL = { portDots: false, portLabels: false, portGroupCaptions: false };
const pointsText = (points: readonly Point[]) => points.map((p) => `${p.x},${p.y}`).join(" ");
const haloProps = (u: number) => ({ stroke: HALO, strokeWidth: 3 * u, paintOrder: "stroke" as const, strokeLinejoin: "round" as const });

export interface VertexDrag {
  target: "cable" | "route" | "zone" | "floor";
  id: string;
  points: Point[];
}

export interface PlanDrafts {
  crop: Rect | null;
  area: { rect: Rect; mode: "window" | "crossing" } | null;
  calibration: { pointA?: Point | null; pointB?: Point | null } | null;
  measure: { pointA?: Point | null; pointB?: Point | null } | null;
  /** Follows the pointer while a two-point draft has one point. */
  preview: Point | null;
  sharedRoute: Point[] | null;
  zone: Point[] | null;
  floor: Point[] | null;
  dimension: { a: Point; b: Point | null; cursor: Point | null } | null;
}

export interface AlignmentGhosts {
  zones?: Point[][];
  floors?: Point[][];
  routes?: Point[][];
  junctions?: Point[];
  devices?: Point[];
}

export interface PickMarker {
  x: number;
  y: number;
  color: string;
  label: string;
}

export interface PlanSelection {
  deviceId: string | null;
  cableId: string | null;
  routeId: string | null;
  zoneId: string | null;
  floorId: string | null;
  junctionId: string | null;
  rackId: string | null;
  editingZoneId: string | null;
  editingFloorId: string | null;
}

export interface PlanOverlaysProps {
  drawing: Drawing;
  controller: CadController;
  tool: PlanTool;
  u: number;
  printing: boolean;
  selection: PlanSelection;
  cables: readonly Connection[];
  /** Devices by id, for the cables' ends (devices in racks included). */
  cableEnds: ReadonlyMap<string, Device>;
  /** Whether two devices are on the same floor. */
  sameFloor(a: Device, b: Device): boolean;
  shownRoutes: ReadonlySet<string>;
  typography: ResolvedTypography;
  signalTypes: PortTypeTable;
  colors: ColorContext;
  deviceDrawingTextScale: number;
  printStrokeColor: string | null;
  /** The drawing rectangle shown (the grid covers it when the drawing is turned). */
  visible: ContentRect;
  /** Devices, code labels and cables outside it are not mounted; null: all. */
  cull: ContentRect | null;
  vertexDrag: VertexDrag | null;
  guides: readonly SnapGuide[];
  rotatingAngle: number | null;
  drafts: PlanDrafts;
  ghosts: AlignmentGhosts | null;
  pickMarkers: readonly PickMarker[];
}

// ---- One record each -----------------------------------------------------------------------

const RouteOverlay = memo(function RouteOverlay({ route, points, selected, handles, u }: { route: CableRoute; points: readonly Point[]; selected: boolean; handles: boolean; u: number }) {
  const text = pointsText(points);
  return (
    <g>
      <polyline points={text} fill="none" stroke="transparent" strokeWidth={14 * u} data-role="shared-route-line" data-route-id={route.id} />
      <polyline
        points={text}
        fill="none"
        stroke={selected ? "#94a3b8" : "#475569"}
        strokeWidth={(selected ? 3 : 2) * u}
        strokeDasharray={`${6 * u} ${4 * u}`}
        strokeLinecap="round"
        strokeLinejoin="round"
        pointerEvents="none"
      />
      {handles &&
        points.slice(1, -1).map((p, i) => (
          <circle key={i} cx={p.x} cy={p.y} r={5 * u} fill="#94a3b8" stroke="#1e293b" strokeWidth={1.5 * u} data-role="shared-route-vertex-handle" data-route-id={route.id} data-index={i + 1} />
        ))}
    </g>
  );
});

const VertexHandles = ({ points, role, data, u }: { points: readonly Point[]; role: string; data: Record<string, string>; u: number }) => (
  <>
    {points.map((p, i) => (
      <circle key={i} cx={p.x} cy={p.y} r={5 * u} fill="#facc15" stroke="#78350f" strokeWidth={1.5 * u} data-role={role} {...data} data-index={i} />
    ))}
  </>
);

const FloorOverlay = memo(function FloorOverlay(props: { floor: LayoutFloor; points: readonly Point[]; selected: boolean; editing: boolean; label: FloorLabel; size: number; color: string | null; u: number }) {
  const { floor, points, u } = props;
  return (
    <g>
      <polygon
        points={pointsText(points)}
        fill="none"
        stroke={floor.color}
        strokeWidth={(props.selected ? 3 : 2) * u}
        strokeDasharray={`${8 * u} ${4 * u}`}
        data-role="layout-floor-outline"
        data-floor-id={floor.id}
      />
      <text x={props.label.x} y={props.label.y} textAnchor={props.label.anchor} dominantBaseline="central" fontSize={props.size * u} fontWeight={700} fill={props.color ?? floor.color} pointerEvents="none" {...haloProps(u)}>
        {floor.name}
      </text>
      {props.editing && <VertexHandles points={points} role="layout-floor-vertex-handle" data={{ "data-floor-id": floor.id }} u={u} />}
    </g>
  );
});

const JunctionOverlay = memo(function JunctionOverlay(props: { junction: Junction; at: Point; floorId: string; selected: boolean; size: number; color: string | null; u: number }) {
  const { junction, at, u, selected } = props;
  return (
    <g>
      <circle
        cx={at.x}
        cy={at.y}
        r={(selected ? 8 : 6) * u}
        fill={junction.color}
        fillOpacity={0.85}
        stroke={selected ? "#ffffff" : "#020617"}
        strokeWidth={(selected ? 2 : 1.5) * u}
        data-role="layout-junction-marker"
        data-junction-id={junction.id}
        data-floor-id={props.floorId}
      />
      <text x={at.x} y={at.y - 16 * u} textAnchor="middle" fontSize={props.size * u} fontWeight={600} fill={props.color ?? junction.color} pointerEvents="none" {...haloProps(u)}>
        {junction.name}
      </text>
    </g>
  );
});

const ZoneOverlay = memo(function ZoneOverlay(props: { zone: LayoutZone; points: readonly Point[]; selected: boolean; editing: boolean; size: number; color: string | null; u: number }) {
  const { zone, points, selected, u } = props;
  const cx = points.reduce((sum, p) => sum + p.x, 0) / points.length;
  const cy = points.reduce((sum, p) => sum + p.y, 0) / points.length;
  return (
    <g>
      <polygon
        points={pointsText(points)}
        fill={zone.color}
        fillOpacity={selected ? 0.28 : 0.16}
        stroke={zone.color}
        strokeWidth={(selected ? 2.5 : 1.5) * u}
        strokeDasharray={selected ? undefined : `${5 * u} ${3 * u}`}
        data-role="layout-zone-fill"
        data-zone-id={zone.id}
      />
      <text x={cx} y={cy} textAnchor="middle" dominantBaseline="central" fontSize={props.size * u} fontWeight={600} fill={props.color ?? zone.color} pointerEvents="none" {...haloProps(u)}>
        {zone.name}
      </text>
      {props.editing && <VertexHandles points={points} role="layout-zone-vertex-handle" data={{ "data-zone-id": zone.id }} u={u} />}
    </g>
  );
});

const RackOverlay = memo(function RackOverlay(props: { id: string; name: string; rect: PlanRect; selected: boolean; size: number; color: string | null; u: number }) {
  const { rect, u } = props;
  const c = rectCenter(rect);
  return (
    <g>
      <rect
        x={rect.x}
        y={rect.y}
        width={rect.width}
        height={rect.height}
        rx={4 * u}
        fill="#1e293b"
        fillOpacity={0.9}
        stroke={props.selected ? "#facc15" : "#94a3b8"}
        strokeWidth={(props.selected ? 3 : 2) * u}
        data-role="rack-body"
        data-rack-id={props.id}
      />
      <text x={c.x} y={c.y} textAnchor="middle" dominantBaseline="central" fontSize={props.size * u} fontWeight={600} fill={props.color ?? "#e2e8f0"} pointerEvents="none">
        {props.name}
      </text>
    </g>
  );
});

interface DeviceOverlayProps {
  device: Device;
  rect: PlanRect;
  selection: "selected" | "multi" | null;
  signalTypes: PortTypeTable;
  colors: ColorContext;
  textScale: number;
}

const DeviceOverlay = memo(function DeviceOverlay({ device, rect, selection, signalTypes, colors, textScale }: DeviceOverlayProps) {
  const drawn = useMemo(() => {
    const type = getEffectiveDeviceTypeCached(device);
    const pose = mirroredPose(rect.rotation, rect.mirrorX, rect.mirrorY);
    const sized = { ...type, width: rect.width, height: rect.height, ports: type.ports };
    const label = placeBlockLabel({ width: rect.width, height: rect.height, rotation: pose.rotation, ports: [], name: device.label ?? "", code: "" }, 1, pageTextMeasure);
    // Drawn at the origin without the block's own roles: the whole symbol is the device's body.
    return svgToReact(
      renderDeviceBlock({
        id: device.id,
        x: 0,
        y: 0,
        atOrigin: true,
        rotation: pose.rotation,
        type: sized,
        label,
        selection,
        labelScale: 1,
        detail: NO_DETAIL,
        signalTypes,
        colors,
        interactive: false,
        topView: true,
        drawingTextScale: textScale,
      }),
    );
  }, [device, rect, selection, signalTypes, colors, textScale]);
  const pose = mirroredPose(rect.rotation, rect.mirrorX, rect.mirrorY);
  // A flip about the rectangle's centre, in the block's own frame (its corner at the origin).
  const flip = pose.flip === "horizontal" ? ` translate(${rect.width} 0) scale(-1 1)` : pose.flip === "vertical" ? ` translate(0 ${rect.height}) scale(1 -1)` : "";
  const transform = `translate(${rect.x} ${rect.y})${flip}`;
  return (
    <g transform={transform} data-role="device-body" data-device-id={device.id}>
      {drawn}
    </g>
  );
});

const CableOverlay = memo(function CableOverlay(props: { id: string; points: readonly Point[]; color: string; selected: boolean; handles: boolean; u: number }) {
  const { points, u, selected } = props;
  const text = pointsText(points);
  return (
    <g>
      <polyline points={text} fill="none" stroke="transparent" strokeWidth={14 * u} data-role="layout-cable" data-cable-id={props.id} />
      <polyline
        points={text}
        fill="none"
        stroke={props.color}
        strokeWidth={(selected ? 3 : 2) * u}
        strokeOpacity={selected ? 1 : 0.85}
        strokeLinecap="round"
        strokeLinejoin="round"
        pointerEvents="none"
        data-testid={`plan-cable-${props.id}`}
      />
      {props.handles &&
        points.slice(1, -1).map((p, i) => (
          <circle key={i} cx={p.x} cy={p.y} r={5 * u} fill="#facc15" stroke="#78350f" strokeWidth={1.5 * u} data-role="layout-route-vertex-handle" data-cable-id={props.id} data-index={i + 1} />
        ))}
    </g>
  );
});

/** A stored dimension, or (no key, dashed, not hit) the one being placed. */
const DimensionOverlay = memo(function DimensionOverlay(props: { itemKey: string | null; record: unknown; selected: boolean; color: string; mmPerUnit: number | null; u: number; dashed?: boolean }) {
  const { u } = props;
  const dimension = normalizeDimension(props.record);
  if (!dimension) return null;
  const g = dimensionGeometry(dimension);
  const line = 1.2 * u;
  const dash = props.dashed ? `${4 * u} ${3 * u}` : undefined;
  const tick = (p: Point) => <line x1={p.x - 4.2 * u} y1={p.y + 4.2 * u} x2={p.x + 4.2 * u} y2={p.y - 4.2 * u} stroke={props.color} strokeWidth={1.6 * line} />;
  const label = dimensionText(dimension, props.mmPerUnit);
  const radians = (g.textAngle * Math.PI) / 180;
  // 4 px above the line, whatever its direction.
  const at = { x: g.textAt.x + Math.sin(radians) * 4 * u, y: g.textAt.y - Math.cos(radians) * 4 * u };
  return (
    <g data-cad-key={props.itemKey ?? undefined} data-testid={props.itemKey ? undefined : "plan-dimension-preview"} pointerEvents={props.itemKey ? undefined : "none"}>
      {g.extensions.map(([from, to], i) => (
        <line key={i} x1={from.x} y1={from.y} x2={to.x} y2={to.y} stroke={props.color} strokeWidth={line} strokeDasharray={dash} opacity={0.7} pointerEvents="none" />
      ))}
      <line x1={g.start.x} y1={g.start.y} x2={g.end.x} y2={g.end.y} stroke={props.color} strokeWidth={line} strokeDasharray={dash} pointerEvents="none" />
      {tick(g.start)}
      {tick(g.end)}
      <text x={at.x} y={at.y} transform={`rotate(${g.textAngle} ${at.x} ${at.y})`} textAnchor="middle" fontSize={11 * u} fontWeight={600} fill={props.color} pointerEvents="none" {...haloProps(u)}>
        {label}
      </text>
      {props.itemKey && <line x1={g.start.x} y1={g.start.y} x2={g.end.x} y2={g.end.y} stroke="transparent" strokeWidth={12 * u} data-cad-key={props.itemKey} />}
    </g>
  );
});

// ---- The whole layer -----------------------------------------------------------------------

const roleSize = (typography: ResolvedTypography, key: string, fallback: number) => typography[key]?.size ?? fallback;
const roleColor = (typography: ResolvedTypography, key: string) => typography[key]?.color ?? null;

/** Which device pins the selected device shows: one per signal type among its shown cables. */
function pinTypes(deviceId: string, cables: readonly Connection[]): string[] {
  const types = new Set<string>();
  for (const cable of cables) if (cable.fromDeviceId === deviceId || cable.toDeviceId === deviceId) types.add(typeof cable.type === "string" ? cable.type : "");
  return [...types];
}

/** A plan rectangle's extent whatever its rotation: its centre and half diagonal. */
function rectReach(rect: PlanRect): ContentRect {
  const c = rectCenter(rect);
  const r = Math.hypot(rect.width, rect.height) / 2;
  return { x1: c.x - r, y1: c.y - r, x2: c.x + r, y2: c.y + r };
}

function localToDrawing(rect: PlanRect, x: number, y: number): Point {
  return turnPoint({ x: rect.x + x, y: rect.y + y }, rectCenter(rect), rect.rotation);
}

export const PlanOverlays = memo(function PlanOverlays(props: PlanOverlaysProps) {
  const { drawing, controller, tool, u, printing, selection, typography, drafts } = props;
  const items = controller.items;
  const byKind = useMemo(() => {
    const kinds: Record<string, PlanItem[]> = { device: [], rack: [], zone: [], floor: [], route: [], junction: [], dimension: [] };
    for (const item of items) kinds[item.kind]!.push(item);
    return kinds;
  }, [items]);
  const cadSelected = useMemo(() => new Set(controller.selection), [controller.selection]);
  const mmPerUnit = controller.mmPerUnit;
  const dragPoints = (target: VertexDrag["target"], id: string, points: readonly Point[]) =>
    props.vertexDrag && props.vertexDrag.target === target && props.vertexDrag.id === id ? props.vertexDrag.points : points;

  // Floor labels and code labels move only when the layout (or the zoom, for floors) changes.
  const floorScale = roleSize(typography, "floorName", 12) / 9 / (1 / u);
  const floorLabels = useMemo(() => {
    const floors = byKind.floor!.filter((item) => !isRect(item.geometry) && item.geometry.points.length >= 3);
    const bounds = new Map(floors.map((item) => [item.id, pointsRect((item.geometry as { points: Point[] }).points)]));
    const crop = drawing.crop;
    const allowed = crop ? { x1: crop.minX, y1: crop.minY, x2: crop.maxX, y2: crop.maxY } : { x1: 0, y1: 0, x2: drawing.width, y2: drawing.height };
    const zonesOf = (floorId: string) =>
      byKind.zone!.filter((zone) => (zone.ref as LayoutZone).floorId === floorId && !isRect(zone.geometry) && zone.geometry.points.length >= 3).map((zone) => pointsRect((zone.geometry as { points: Point[] }).points));
    return new Map(
      floors.map((item) => [
        item.id,
        placeFloorLabel({
          name: String((item.ref as LayoutFloor).name ?? ""),
          bounds: bounds.get(item.id)!,
          otherFloors: floors.filter((other) => other !== item).map((other) => bounds.get(other.id)!),
          zones: zonesOf(item.id),
          allowed,
          s: floorScale,
        }),
      ]),
    );
  }, [byKind, drawing.crop, drawing.width, drawing.height, floorScale]);
  const codeLabels = useMemo(
    () =>
      placeCodeLabels(
        byKind.device!.map((item) => ({ id: item.id, code: typeof (item.ref as Device).uniqueCode === "string" ? ((item.ref as Device).uniqueCode as string) : "", rect: item.geometry as PlanRect })),
        typography.deviceLabel?.scale ?? 1,
      ),
    [byKind, typography.deviceLabel?.scale],
  );

  // The cables' polylines change only with the cables, their ends or the drawing (kept, so each cable's overlay skips re-rendering).
  const { cables, cableEnds, sameFloor } = props;
  const cableLines = useMemo(
    () =>
      cables.flatMap((cable) => {
        const from = cableEnds.get(cable.fromDeviceId ?? "");
        const to = cableEnds.get(cable.toDeviceId ?? "");
        if (!from || !to || !sameFloor(from, to)) return [];
        const points = cablePolyline(cable, from, to, drawing);
        return [{ cable, points, reach: pointsRect(points) }];
      }),
    [cables, cableEnds, sameFloor, drawing],
  );

  const layers: ReactNode[] = [];
  // 1-2. Shared routes and the new route's draft.
  for (const item of byKind.route!) {
    const route = item.ref as CableRoute;
    if (!props.shownRoutes.has(route.id) || route.points.length < 2) continue;
    const selected = selection.routeId === route.id;
    layers.push(<RouteOverlay key={item.key} route={route} points={dragPoints("route", route.id, route.points)} selected={selected} handles={tool === "shared-route" && selected && !printing} u={u} />);
  }
  if (drafts.sharedRoute && drafts.sharedRoute.length > 0 && !printing) {
    layers.push(
      <g key="route-draft" pointerEvents="none">
        <polyline points={pointsText(drafts.sharedRoute)} fill="none" stroke="#3b82f6" strokeWidth={2 * u} strokeDasharray={`${4 * u} ${3 * u}`} />
        {drafts.sharedRoute.map((p, i) => (
          <circle key={i} cx={p.x} cy={p.y} r={4 * u} fill="#3b82f6" />
        ))}
      </g>,
    );
  }
  // 3. Floors.
  const shownFloors = new Set<string>();
  for (const item of byKind.floor!) {
    const floor = item.ref as LayoutFloor;
    if (floor.points.length < 3) continue;
    shownFloors.add(floor.id);
    const editing = tool === "floor-trace" && selection.editingFloorId === floor.id && !printing;
    layers.push(
      <FloorOverlay
        key={item.key}
        floor={floor}
        points={dragPoints("floor", floor.id, floor.points)}
        selected={selection.floorId === floor.id}
        editing={editing}
        label={floorLabels.get(floor.id) ?? { x: 0, y: 0, anchor: "middle" }}
        size={roleSize(typography, "floorName", 12)}
        color={roleColor(typography, "floorName")}
        u={u}
      />,
    );
  }
  // 4. Junctions on the shown floors.
  for (const item of byKind.junction!) {
    if (!item.floorId || !shownFloors.has(item.floorId) || isRect(item.geometry)) continue;
    layers.push(
      <JunctionOverlay
        key={item.key}
        junction={item.ref as Junction}
        at={item.geometry.points[0]!}
        floorId={item.floorId}
        selected={selection.junctionId === item.id}
        size={roleSize(typography, "junctionName", 10)}
        color={roleColor(typography, "junctionName")}
        u={u}
      />,
    );
  }
  // 5. The new floor's draft.
  const traceDraft = (points: Point[] | null, key: string, stroke: string, fill: string | null) =>
    points && points.length > 0 && !printing ? (
      <g key={key} pointerEvents="none">
        {points.length >= 3 ? (
          <polygon points={pointsText(points)} fill={fill ?? "none"} fillOpacity={fill ? 0.15 : undefined} stroke={stroke} strokeWidth={2 * u} strokeDasharray={`${4 * u} ${3 * u}`} />
        ) : (
          <polyline points={pointsText(points)} fill="none" stroke={stroke} strokeWidth={2 * u} strokeDasharray={`${4 * u} ${3 * u}`} />
        )}
        {points.map((p, i) => (
          <circle key={i} cx={p.x} cy={p.y} r={4 * u} fill={stroke} />
        ))}
      </g>
    ) : null;
  layers.push(traceDraft(drafts.floor, "floor-draft", "#facc15", null));
  // 6-7. Zones and the new zone's draft.
  for (const item of byKind.zone!) {
    const zone = item.ref as LayoutZone;
    if (zone.points.length < 3) continue;
    const editing = tool === "zone-trace" && selection.editingZoneId === zone.id && !printing;
    layers.push(
      <ZoneOverlay
        key={item.key}
        zone={zone}
        points={dragPoints("zone", zone.id, zone.points)}
        selected={selection.zoneId === zone.id}
        editing={editing}
        size={roleSize(typography, "zoneName", 13)}
        color={roleColor(typography, "zoneName")}
        u={u}
      />,
    );
  }
  layers.push(traceDraft(drafts.zone, "zone-draft", "#3b82f6", "#3b82f6"));
  // 8. Racks.
  for (const item of byKind.rack!) {
    layers.push(
      <RackOverlay
        key={item.key}
        id={item.id}
        name={item.label}
        rect={item.geometry as PlanRect}
        selected={selection.rackId === item.id || cadSelected.has(item.key)}
        size={roleSize(typography, "rackName", 12)}
        color={roleColor(typography, "rackName")}
        u={u}
      />,
    );
  }
  // 9. The grid.
  if (controller.settings.gridVisible && !printing) {
    const area = drawing.rotation ? { minX: 0, minY: 0, maxX: drawing.width, maxY: drawing.height } : { minX: props.visible.x1, minY: props.visible.y1, maxX: props.visible.x2, maxY: props.visible.y2 };
    const grid = gridLines(area, controller.step);
    if (grid) {
      layers.push(
        <g key="grid" pointerEvents="none" data-testid="plan-grid">
          {grid.xs.map((line) => (
            <line key={`x${line.value}`} x1={line.value} y1={area.minY} x2={line.value} y2={area.maxY} stroke="#64748b" strokeWidth={u} opacity={line.major ? 0.45 : 0.18} />
          ))}
          {grid.ys.map((line) => (
            <line key={`y${line.value}`} x1={area.minX} y1={line.value} x2={area.maxX} y2={line.value} stroke="#64748b" strokeWidth={u} opacity={line.major ? 0.45 : 0.18} />
          ))}
        </g>,
      );
    }
  }
  // 10. Devices by depth.
  const cull = props.cull;
  for (const item of byLayoutZ(byKind.device!.map((entry) => ({ entry, layoutZ: entry.z })))) {
    if (cull && !meets(rectReach(item.entry.geometry as PlanRect), cull)) continue;
    const device = item.entry.ref as Device;
    const sel = selection.deviceId === device.id ? "selected" : cadSelected.has(item.entry.key) ? "multi" : null;
    layers.push(<DeviceOverlay key={item.entry.key} device={device} rect={item.entry.geometry as PlanRect} selection={sel} signalTypes={props.signalTypes} colors={props.colors} textScale={props.deviceDrawingTextScale} />);
  }
  // 11. Dimensions and the one being placed.
  for (const item of byKind.dimension!) {
    const selected = cadSelected.has(item.key);
    const color = selected ? "#facc15" : printing && props.printStrokeColor ? props.printStrokeColor : "#f59e0b";
    layers.push(<DimensionOverlay key={item.key} itemKey={item.key} record={item.ref} selected={selected} color={color} mmPerUnit={mmPerUnit} u={u} />);
  }
  if (drafts.dimension && !printing) {
    // Two points and the pointer: the dimension the next press places; before that, the measured segment.
    const d = drafts.dimension;
    const end = d.b ?? d.cursor;
    if (d.b && d.cursor) {
      const record = { id: "preview", drawingId: drawing.id, text: null, ...dimensionFromClicks(d.a, d.b, d.cursor, controller.settings) };
      layers.push(<DimensionOverlay key="dimension-preview" itemKey={null} record={record} selected={false} color="#f59e0b" mmPerUnit={mmPerUnit} u={u} dashed />);
    } else if (end) {
      layers.push(<line key="dimension-preview" data-testid="plan-dimension-preview" x1={d.a.x} y1={d.a.y} x2={end.x} y2={end.y} stroke="#f59e0b" strokeWidth={1.2 * u} strokeDasharray={`${4 * u} ${3 * u}`} pointerEvents="none" />);
    }
  }
  if (!printing) {
    // 12. Selection boxes.
    for (const key of controller.selection) {
      const item = controller.byKey.get(key);
      if (!item || item.kind === "device" || item.kind === "dimension") continue;
      const g = item.geometry;
      const r = isRect(g) ? { x1: g.x, y1: g.y, x2: g.x + g.width, y2: g.y + g.height } : pointsRect(g.points);
      layers.push(
        <rect key={`sel-${key}`} x={r.x1 - 4 * u} y={r.y1 - 4 * u} width={r.x2 - r.x1 + 8 * u} height={r.y2 - r.y1 + 8 * u} fill="none" stroke="#22d3ee" strokeWidth={1.5 * u} strokeDasharray={`${4 * u} ${3 * u}`} pointerEvents="none" />,
      );
    }
    // 13. The rotation handle.
    const single = controller.selectedItems.length === 1 ? controller.selectedItems[0]! : null;
    if (single && single.caps.has("rotate") && isRect(single.geometry)) {
      const g = single.geometry;
      const top = localToDrawing(g, g.width / 2, 0);
      const end = localToDrawing(g, g.width / 2, -22 * u);
      layers.push(
        <g key="rotate-handle">
          <line x1={top.x} y1={top.y} x2={end.x} y2={end.y} stroke="#facc15" strokeWidth={1.5 * u} pointerEvents="none" />
          <circle cx={end.x} cy={end.y} r={6 * u} fill="#facc15" data-role="cad-rotate-handle" />
          {props.rotatingAngle !== null && (
            <text x={end.x} y={end.y - 10 * u} textAnchor="middle" fontSize={11 * u} fill="#facc15" pointerEvents="none" {...haloProps(u)}>
              {`${Math.round(props.rotatingAngle * 10) / 10}°`}
            </text>
          )}
        </g>,
      );
    }
    // 14. Snap guides.
    for (const [i, guide] of props.guides.entries()) {
      const far = 1e7;
      layers.push(
        guide.axis === "x" ? (
          <line key={`guide-${i}`} x1={guide.value} y1={-far} x2={guide.value} y2={far} stroke="#f472b6" strokeWidth={u} strokeDasharray={`${4 * u} ${3 * u}`} pointerEvents="none" />
        ) : (
          <line key={`guide-${i}`} x1={-far} y1={guide.value} x2={far} y2={guide.value} stroke="#f472b6" strokeWidth={u} strokeDasharray={`${4 * u} ${3 * u}`} pointerEvents="none" />
        ),
      );
    }
  }
  // 15. Device code labels.
  const labelSize = roleSize(typography, "deviceLabel", 9);
  layers.push(
    <g key="code-labels" pointerEvents="none">
      {(cull ? codeLabels.filter((label) => meets(label.box, cull)) : codeLabels).map((label) => (
        <g key={label.id} data-code-label={label.id}>
          <rect x={label.box.x1} y={label.box.y1} width={label.box.x2 - label.box.x1} height={label.box.y2 - label.box.y1} rx={2} fill="rgba(2,6,23,0.85)" stroke="#334155" strokeWidth={0.75} />
          <text x={(label.box.x1 + label.box.x2) / 2} y={(label.box.y1 + label.box.y2) / 2} textAnchor="middle" dominantBaseline="central" fontSize={labelSize} fill={roleColor(typography, "deviceLabel") ?? "#e2e8f0"}>
            {label.code}
          </text>
        </g>
      ))}
    </g>,
  );
  // 16-17. Resize handles and pins of the selected device.
  const selectedItem = selection.deviceId ? controller.byKey.get(`device:${selection.deviceId}`) : undefined;
  if (tool === "pan" && !printing && selectedItem && isRect(selectedItem.geometry)) {
    const g = selectedItem.geometry;
    const handle = (x: number, y: number, axis: string, cursor: string) => {
      const at = localToDrawing(g, x, y);
      return (
        <rect
          key={`resize-${axis}`}
          x={at.x - 4 * u}
          y={at.y - 4 * u}
          width={8 * u}
          height={8 * u}
          transform={`rotate(${g.rotation} ${at.x} ${at.y})`}
          fill="#facc15"
          stroke="#78350f"
          strokeWidth={u}
          style={{ cursor }}
          data-role="resize-handle"
          data-device-id={selectedItem.id}
          data-axis={axis}
        />
      );
    };
    const six = 6 * u;
    layers.push(
      <g key="resize">
        {handle(g.width + six, g.height / 2, "width", "ew-resize")}
        {handle(g.width / 2, g.height + six, "height", "ns-resize")}
        {handle(g.width + six, g.height + six, "both", "nwse-resize")}
      </g>,
    );
    const device = selectedItem.ref as Device;
    layers.push(
      <g key="pins">
        {pinTypes(device.id, props.cables).map((type) => {
          const at = pinPosition(device, type, drawing);
          const signal = props.signalTypes.has(type) ? props.signalTypes.get(type) : null;
          return (
            <circle key={type} cx={at.x} cy={at.y} r={5 * u} fill={signal?.color ?? "#e2e8f0"} stroke="#0f172a" strokeWidth={u} data-role="layout-port-pin" data-device-id={device.id} data-signal-type={type}>
              <title>{translate("Pin cavi {0} — trascina lungo il perimetro del dispositivo", [signal?.label ?? type])}</title>
            </circle>
          );
        })}
      </g>,
    );
  }
  // 18. Cables.
  for (const { cable, points: shown, reach } of cableLines) {
    const dragged = props.vertexDrag?.target === "cable" && props.vertexDrag.id === cable.id;
    if (cull && !dragged && !meets(reach, cull)) continue;
    const points = dragged ? props.vertexDrag!.points : shown;
    const type = typeof cable.type === "string" ? cable.type : "";
    const selected = selection.cableId === cable.id;
    layers.push(
      <CableOverlay key={`cable-${cable.id}`} id={cable.id} points={points} color={props.signalTypes.has(type) ? props.signalTypes.get(type).color : "#64748b"} selected={selected} handles={tool === "route" && selected && !printing} u={u} />,
    );
  }
  // 19. Crop, area, calibration and measure drafts.
  if (!printing) {
    if (tool === "crop" && drafts.crop) {
      const c = drafts.crop;
      layers.push(<rect key="crop" x={c.x1} y={c.y1} width={c.x2 - c.x1} height={c.y2 - c.y1} fill="rgba(59,130,246,0.15)" stroke="#3b82f6" strokeWidth={1.5 * u} strokeDasharray={`${4 * u} ${3 * u}`} pointerEvents="none" />);
    }
    if (drafts.area) {
      const { rect: a, mode } = drafts.area;
      layers.push(
        <rect
          key="area"
          data-testid="plan-area"
          x={a.x1}
          y={a.y1}
          width={a.x2 - a.x1}
          height={a.y2 - a.y1}
          fill={mode === "window" ? "rgba(59,130,246,0.12)" : "rgba(34,197,94,0.12)"}
          stroke={mode === "window" ? "#3b82f6" : "#22c55e"}
          strokeWidth={u}
          strokeDasharray={mode === "window" ? undefined : `${4 * u} ${3 * u}`}
          pointerEvents="none"
        />,
      );
    }
    const twoPoint = (draft: PlanDrafts["calibration"], color: string, key: string) => {
      if (!draft?.pointA) return null;
      const end = draft.pointB ?? props.drafts.preview;
      return (
        <g key={key} pointerEvents="none">
          <circle cx={draft.pointA.x} cy={draft.pointA.y} r={5 * u} fill={color} />
          {end && <line x1={draft.pointA.x} y1={draft.pointA.y} x2={end.x} y2={end.y} stroke={color} strokeWidth={1.5 * u} />}
          {draft.pointB && <circle cx={draft.pointB.x} cy={draft.pointB.y} r={5 * u} fill={color} />}
        </g>
      );
    };
    if (tool === "calibrate") layers.push(twoPoint(drafts.calibration, "#f59e0b", "calibration"));
    if (tool === "measure") layers.push(twoPoint(drafts.measure, "#22c55e", "measure"));
  }
  // 20. Alignment ghosts.
  const ghosts = props.ghosts;
  if (ghosts) {
    layers.push(
      <g key="ghosts" opacity={0.85} pointerEvents="none">
        {ghosts.zones?.map((points, i) => <polygon key={`z${i}`} points={pointsText(points)} fill="rgba(52,211,153,0.12)" stroke="#34d399" strokeWidth={1.5 * u} strokeDasharray={`${4 * u} ${3 * u}`} />)}
        {ghosts.floors?.map((points, i) => <polygon key={`f${i}`} points={pointsText(points)} fill="none" stroke="#facc15" strokeWidth={1.5 * u} strokeDasharray={`${4 * u} ${3 * u}`} />)}
        {ghosts.routes?.map((points, i) => <polyline key={`r${i}`} points={pointsText(points)} fill="none" stroke="#38bdf8" strokeWidth={2 * u} strokeDasharray={`${4 * u} ${3 * u}`} />)}
        {ghosts.junctions?.map((p, i) => <circle key={`j${i}`} cx={p.x} cy={p.y} r={6 * u} fill="#f97316" />)}
        {ghosts.devices?.map((p, i) => <rect key={`d${i}`} x={p.x - 10 * u} y={p.y - 10 * u} width={20 * u} height={20 * u} fill="rgba(129,140,248,0.25)" stroke="#818cf8" strokeWidth={u} />)}
      </g>,
    );
  }
  // 21. Pick markers.
  for (const [i, marker] of props.pickMarkers.entries()) {
    layers.push(
      <g key={`marker-${i}`} pointerEvents="none">
        <circle cx={marker.x} cy={marker.y} r={7 * u} fill="none" stroke={marker.color} strokeWidth={2 * u} />
        <circle cx={marker.x} cy={marker.y} r={2.5 * u} fill={marker.color} />
        <text x={marker.x + 10 * u} y={marker.y - 10 * u} fontSize={13 * u} fontWeight={700} fill={marker.color} {...haloProps(u)}>
          {marker.label}
        </text>
      </g>,
    );
  }
  return <g data-plan-overlays="">{layers}</g>;
});
