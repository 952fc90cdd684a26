// Generated floor-plan projects for the benchmark, the same on every run (seeded).
import { generateProject } from "../model/generate";
import { createDrawingRecord } from "../../src/drawing/drawingRecord";
import type { Drawing } from "../../src/drawing/types";
import type { CableRoute, Junction, LayoutFloor, LayoutZone, Rack } from "../../src/model/catalogRecords";
import { emptyProjectBundle, type ProjectBundle } from "../../src/model/bundle";
import type { Device, Point } from "../../src/model/records";
import type { DimensionRecord } from "../../src/stores/dimensions";

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 0x1_0000_0000;
  };
}

const square = (x: number, y: number, w: number, h = w): Point[] => [
  { x, y },
  { x: x + w, y },
  { x: x + w, y: y + h },
  { x, y: y + h },
];

function drawing(id: string, fields: Partial<Drawing>): Drawing {
  return { ...createDrawingRecord({ sourceType: "dxf", width: 10_000, height: 10_000, name: id }), id, ...fields };
}

/**
 * bench/model's 5,000 devices and 20,000 cables, placed on two calibrated drawings (millimetres and
 * centimetres) with two traced floors each, plus 500 shared routes between the devices' zones and
 * 500 junctions between the floors.
 */
export function estimateScene() {
  const random = seeded(7);
  const project = generateProject({ devices: 5000, connections: 20_000 });
  const drawings = [drawing("d1", { units: "mm", scale: 10 }), drawing("d2", { units: "cm", scale: 1 })];
  const floors: LayoutFloor[] = drawings.flatMap((entry, d) => [
    { id: `${entry.id}-west`, drawingId: entry.id, name: "Ovest", color: "#facc15", points: square(0, 0, 5000, 10_000), elevationM: d * 7 },
    { id: `${entry.id}-east`, drawingId: entry.id, name: "Est", color: "#38bdf8", points: square(5000, 0, 5000, 10_000), elevationM: d * 7 + 3.5 },
  ]);
  const devices: Device[] = project.devices.map((device) => {
    const drawingId = random() < 0.5 ? "d1" : "d2";
    const x = Math.round(random() * 9900);
    const y = Math.round(random() * 9900);
    return { ...device, layoutDrawingId: drawingId, layoutX: x, layoutY: y, layoutFloorId: `${drawingId}-${x < 5000 ? "west" : "east"}` };
  });
  const zoneNames = [...new Set(devices.map((device) => (typeof device.zone === "string" ? device.zone.trim() : "")))];
  const signals = ["lan", "video", "audio", "dante"];
  const routes: CableRoute[] = Array.from({ length: 500 }, (_, i) => ({
    id: `route-${i}`,
    drawingId: i % 2 === 0 ? "d1" : "d2",
    name: `Dorsale ${i}`,
    points: Array.from({ length: 2 + (i % 4) }, () => ({ x: Math.round(random() * 9900), y: Math.round(random() * 9900) })),
    fromZone: zoneNames[Math.floor(random() * zoneNames.length)]!,
    toZone: zoneNames[Math.floor(random() * zoneNames.length)]!,
    signalTypes: random() < 0.5 ? [] : [signals[i % signals.length]!],
  }));
  const junctions: Junction[] = Array.from({ length: 500 }, (_, i) => {
    const first = floors[i % floors.length]!;
    const second = floors[(i + 1 + (i % 3)) % floors.length]!;
    return {
      id: `junction-${i}`,
      name: `Cavedio ${i}`,
      color: "#f97316",
      points: [first, second].map((floor) => ({ floorId: floor.id, x: Math.round(random() * 9900), y: Math.round(random() * 9900) })),
    };
  });
  return { devices, connections: project.connections, drawings, floors, routes, junctions };
}

/**
 * One calibrated drawing (2 mm per unit) of 10,000 plan items: 5,000 devices, 100 racks, 2,000
 * traced zones, 400 traced floors, 1,500 shared routes and 1,000 dimensions, in the real stores.
 */
export function cadScene(): ProjectBundle {
  const random = seeded(11);
  const types = ["ptz-camera", "switch-24p", "speaker-mono", "router-4g"];
  const at = () => Math.round(random() * 19_000);
  const devices: Device[] = Array.from({ length: 5000 }, (_, i) => ({
    id: `dev-${i}`,
    typeId: types[i % types.length]!,
    label: `Dispositivo ${i}`,
    x: 0,
    y: 0,
    zone: `Zona ${i % 40}`,
    zoneId: null,
    extraZones: [],
    extraRotations: {},
    extraPositions: {},
    layoutDrawingId: "plan",
    layoutX: at(),
    layoutY: at(),
    layoutRotation: 0,
    layoutZ: i % 7 === 0 ? i : null,
  }));
  const racks: Rack[] = Array.from({ length: 100 }, (_, i) => ({ id: `rack-${i}`, name: `Rack ${i}`, totalU: 42, layoutDrawingId: "plan", layoutX: at(), layoutY: at() }));
  const zones: LayoutZone[] = Array.from({ length: 2000 }, (_, i) => ({ id: `lz-${i}`, drawingId: "plan", name: `Zona ${i}`, color: "#38bdf8", points: square(at(), at(), 200 + (i % 5) * 50), zone: "", floorId: null }));
  const floors: LayoutFloor[] = Array.from({ length: 400 }, (_, i) => ({
    id: `lf-${i}`,
    drawingId: "plan",
    name: `Piano ${i}`,
    color: "#facc15",
    points: square((i % 20) * 1000, Math.floor(i / 20) * 1000, 900),
    floorRefId: null,
    elevationM: null,
  }));
  const routes: CableRoute[] = Array.from({ length: 1500 }, (_, i) => ({
    id: `route-${i}`,
    drawingId: "plan",
    name: `Dorsale ${i}`,
    points: Array.from({ length: 2 + (i % 3) }, () => ({ x: at(), y: at() })),
    fromZone: "",
    toZone: "",
    signalTypes: [],
  }));
  const dimensions: DimensionRecord[] = Array.from({ length: 1000 }, (_, i) => {
    const a = { x: at(), y: at() };
    return { id: `dim-${i}`, drawingId: "plan", kind: "aligned", a, b: { x: a.x + 300, y: a.y + 100 }, offset: 20, unit: "mm", precision: 0, text: null };
  });
  const plan = {
    ...createDrawingRecord({ sourceType: "dxf", width: 20_000, height: 20_000, name: "Piano" }),
    id: "plan",
    units: "mm" as const,
    scale: 2,
  };
  return {
    ...emptyProjectBundle(),
    devices,
    racks,
    drawings: [plan],
    deviceLayoutZones: zones,
    deviceLayoutFloors: floors,
    deviceLayoutRoutes: routes,
    deviceLayoutDimensions: dimensions,
  };
}
