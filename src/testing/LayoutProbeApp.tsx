// Stands in for App in the browser test of the floor plan's CAD tools (e2e/layout.e2e.ts); the
// product never imports it. It signs in a local owner, opens (or first creates) a project with one
// calibrated drawing (a wall on an obstacle layer, three cameras, a cable, a traced zone) over the
// real provider and stores, and shows the CAD toolbar, the inspector and the plan items as plain
// SVG until the floor-plan canvas exists.
import { useEffect, useMemo, useState, type MouseEvent } from "react";
import { createDrawingRecord } from "../drawing/drawingRecord";
import type { Drawing } from "../drawing/types";
import { translate } from "../i18n";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import type { Device, Point } from "../model/records";
import { CadInspector } from "../components/DeviceLayout/CadInspector";
import { CadToolbar } from "../components/DeviceLayout/CadToolbar";
import { useCadClipboard, useCadController } from "../components/DeviceLayout/useCadController";
import type { CadController } from "../planModel/controller";
import { isRect, rectCenter } from "../planModel/geometry";
import type { PlanItem } from "../planModel/items";
import { autoRouteCable } from "../planModel/routing";
import { ProjectProvider, useOpenProjectSaving, useProject } from "../provider/ProjectProvider";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { createProject, listProjects, loadProjectBundle } from "../storage/projectStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { useCableRoutes, useDrawings, useLayoutFloors } from "../stores/hooks";
import { beginProjectHydration } from "../stores/projectHydration";
import { cablePolyline, createLengthIndex, estimateText } from "../utils/deviceLayoutCable";

setLocalDataOwner(new URLSearchParams(location.search).get("owner") ?? "user-layout");

const WALL = { kind: "line" as const, x1: 500, y1: 60, x2: 500, y2: 440, layer: "MURI" };

function camera(id: string, label: string, x: number, y: number, zone: string): Device {
  return {
    id,
    typeId: "ptz-camera",
    label,
    x: 0,
    y: 0,
    zone,
    zoneId: null,
    extraZones: [],
    extraRotations: {},
    extraPositions: {},
    layoutDrawingId: "plan-1",
    layoutX: x,
    layoutY: y,
    layoutRotation: 0,
    customPhysicalWidthMm: 120,
    customPhysicalHeightMm: 80,
  };
}

function fixture(): ProjectBundle {
  const drawing: Drawing = {
    ...createDrawingRecord({ sourceType: "dxf", width: 1000, height: 500, name: "Piano terra", vectorEntities: [WALL] }),
    id: "plan-1",
    units: "mm",
    scale: 2,
    calibration: { pointA: { x: 0, y: 0 }, pointB: { x: 500, y: 0 }, realDistance: 1000, unit: "mm" },
    layers: [{ name: "MURI", visible: true, color: "#94a3b8", obstacle: true }],
  };
  return {
    ...emptyProjectBundle(),
    devices: [camera("cam-a", "Camera A", 360, 250, "Ingresso"), camera("cam-b", "Camera B", 820, 220, "Magazzino"), camera("cam-c", "Camera C", 400, 380, "Ingresso")],
    connections: [{ id: "cbl-1", fromDeviceId: "cam-a", fromPortId: "lan", toDeviceId: "cam-b", toPortId: "lan", type: "lan", code: "C-1", layoutRoute: null }],
    drawings: [drawing],
    deviceLayoutZones: [{ id: "lz-1", drawingId: "plan-1", name: "Ingresso", color: "#38bdf8", points: [{ x: 60, y: 60 }, { x: 420, y: 60 }, { x: 420, y: 440 }, { x: 60, y: 440 }], zone: "Ingresso", floorId: null }],
  };
}

let opening: Promise<{ id: string; bundle: ProjectBundle }> | null = null;
const openFirstProject = () => (opening ??= openProject());

async function openProject(): Promise<{ id: string; bundle: ProjectBundle }> {
  const [first] = await listProjects();
  const id = first?.id ?? (await createProject("Planimetria e2e", fixture()));
  const bundle = (await loadProjectBundle(id)) ?? fixture();
  beginProjectHydration(id);
  hydrateCatalogStores(bundle);
  return { id, bundle };
}

const pointsText = (points: readonly Point[]) => points.map((p) => `${p.x},${p.y}`).join(" ");

function ItemShape({ item, selected, onPick }: { item: PlanItem; selected: boolean; onPick(event: MouseEvent, key: string): void }) {
  const stroke = selected ? "#facc15" : "#94a3b8";
  const common = { "data-key": item.key, onClick: (event: MouseEvent) => onPick(event, item.key), style: { cursor: "pointer" } };
  const g = item.geometry;
  if (isRect(g)) {
    const c = rectCenter(g);
    return (
      <g transform={`rotate(${g.rotation} ${c.x} ${c.y})`}>
        <rect {...common} x={g.x} y={g.y} width={g.width} height={g.height} fill={item.kind === "rack" ? "#1e293b" : "#1d4ed8"} fillOpacity={0.8} stroke={stroke} strokeWidth={3} />
        <text x={c.x} y={c.y + 5} textAnchor="middle" fontSize={14} fill="#e2e8f0" pointerEvents="none">
          {item.label}
        </text>
      </g>
    );
  }
  if (item.kind === "junction") return <circle {...common} cx={g.points[0]!.x} cy={g.points[0]!.y} r={8} fill="#f97316" stroke={stroke} />;
  return g.closed ? (
    <polygon {...common} points={pointsText(g.points)} fill="#38bdf8" fillOpacity={0.12} stroke={stroke} strokeWidth={2} strokeDasharray="6 4" />
  ) : (
    <polyline {...common} points={pointsText(g.points)} fill="none" stroke={stroke} strokeWidth={3} />
  );
}

function PlanView({ controller, drawing }: { controller: CadController; drawing: Drawing }) {
  const project = useProject();
  const routes = useCableRoutes();
  const floors = useLayoutFloors();
  const selected = new Set(controller.selection);
  const cable = project.selection?.kind === "connection" ? project.connections.find((entry) => entry.id === project.selection!.id) : undefined;
  const devicesById = new Map(project.devices.map((device) => [device.id, device]));
  const index = useMemo(() => createLengthIndex({ devices: project.devices, drawings: [drawing], routes, floors, junctions: [] }), [project.devices, drawing, routes, floors]);
  const pick = (event: MouseEvent, key: string) => controller.selectKey(key, event.shiftKey);
  const state = project.devices.map((device) => ({
    id: device.id,
    x: device.layoutX,
    y: device.layoutY,
    rotation: device.layoutRotation,
    widthMm: device.layoutWidthMm ?? null,
    heightMm: device.layoutHeightMm ?? null,
  }));
  return (
    <div style={{ position: "relative" }}>
      <svg data-testid="plan" viewBox={`0 0 ${drawing.width} ${drawing.height}`} width={drawing.width} height={drawing.height} style={{ background: "#0b1220", display: "block" }}>
        <rect x={0} y={0} width={drawing.width} height={drawing.height} fill="none" stroke="#334155" strokeDasharray="3 3" />
        <line x1={WALL.x1} y1={WALL.y1} x2={WALL.x2} y2={WALL.y2} stroke="#e2e8f0" strokeWidth={6} data-testid="wall" />
        {/* Outlines under the symbols, so a press on a symbol reaches it. */}
        {[...controller.items.filter((item) => !isRect(item.geometry)), ...controller.items.filter((item) => isRect(item.geometry))].map((item) => (
          <ItemShape key={item.key} item={item} selected={selected.has(item.key)} onPick={pick} />
        ))}
        {project.connections.map((connection) => {
          const from = devicesById.get(connection.fromDeviceId ?? "");
          const to = devicesById.get(connection.toDeviceId ?? "");
          if (!from || !to) return null;
          return (
            <polyline
              key={connection.id}
              data-testid={`cable-${connection.id}`}
              points={pointsText(cablePolyline(connection, from, to, drawing))}
              fill="none"
              stroke={cable?.id === connection.id ? "#22c55e" : "#64748b"}
              strokeWidth={4}
              style={{ cursor: "pointer" }}
              onClick={() => project.select({ kind: "connection", id: connection.id })}
            />
          );
        })}
      </svg>
      <div style={{ position: "absolute", top: 8, left: 8 }}>
        <CadInspector controller={controller} />
      </div>
      <div data-testid="cable-panel" style={{ padding: 8 }}>
        <span data-testid="cable-selected">{cable?.code ?? ""}</span>{" "}
        <button type="button" data-testid="auto-route" disabled={!cable} onClick={() => cable && autoRouteCable(project, cable, drawing, drawing.vectorEntities)}>
          {translate("🪄 Traccia automaticamente")}
        </button>{" "}
        <span data-testid="cable-estimate">{cable ? estimateText(index.estimate(cable)) : ""}</span>
      </div>
      <pre data-testid="plan-state" style={{ fontSize: 10 }}>
        {JSON.stringify({ devices: state, route: project.connections[0]?.layoutRoute ?? null })}
      </pre>
    </div>
  );
}

function Editor({ projectId }: { projectId: string }) {
  useOpenProjectSaving(projectId, "Planimetria e2e");
  const project = useProject();
  const drawings = useDrawings();
  const drawing = drawings[0] ?? null;
  const [clipboard, setClipboard] = useCadClipboard();
  const controller = useCadController({ drawing, viewScale: 1, clipboard, setClipboard });
  if (!drawing || !controller) return <p data-testid="no-drawing">—</p>;
  return (
    <main style={{ padding: 8, display: "flex", flexDirection: "column", gap: 8 }}>
      <div style={{ display: "flex", gap: 8, alignItems: "center" }}>
        <CadToolbar controller={controller} />
        <button type="button" data-testid="undo" disabled={!project.canUndo} onClick={project.undo}>
          undo
        </button>
      </div>
      <PlanView controller={controller} drawing={drawing} />
    </main>
  );
}

export function App() {
  const [open, setOpen] = useState<{ id: string; bundle: ProjectBundle } | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    openFirstProject().then(setOpen, (error: unknown) => setFailure(String(error)));
  }, []);
  if (failure) return <p data-testid="failure">{failure}</p>;
  if (!open) return <p data-testid="opening">…</p>;
  return (
    <ProjectProvider key={open.id} initialProject={open.bundle}>
      <Editor projectId={open.id} />
    </ProjectProvider>
  );
}
