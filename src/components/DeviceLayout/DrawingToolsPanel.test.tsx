import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { createDrawingRecord } from "../../drawing/drawingRecord";
import { EMPTY_CALIBRATION_DRAFT } from "../../drawing/calibrationDraft";
import type { Drawing } from "../../drawing/types";
import { layerStatistics } from "../../planModel/layerStats";
import { DrawingToolsPanel, type DrawingToolsPanelProps, type ToolsPanelActions } from "./DrawingToolsPanel";
import type { PlanTool } from "./planView";
import { ToolRail } from "./ToolRail";

const drawing: Drawing = {
  ...createDrawingRecord({ sourceType: "dxf", width: 1000, height: 600, name: "Pianta.dxf" }),
  id: "d1",
  layers: [
    { name: "MURI", visible: true, color: "#38bdf8" },
    { name: "VUOTO", visible: true, color: "#f472b6" },
  ],
  scale: 0.02,
  units: "m",
};
const entities = [
  { kind: "line" as const, layer: "MURI", x1: 0, y1: 0, x2: 100, y2: 100 },
  { kind: "line" as const, layer: "LONTANO", x1: 9000, y1: 9000, x2: 9001, y2: 9001 },
];
const actions = new Proxy({}, { get: () => () => {} }) as ToolsPanelActions;
const NO_SELECTION = { deviceId: null, cableId: null, routeId: null, zoneId: null, floorId: null, junctionId: null, rackId: null, editingZoneId: null, editingFloorId: null };

function props(patch: Partial<DrawingToolsPanelProps> = {}): DrawingToolsPanelProps {
  return {
    drawing,
    drawingCount: 2,
    canEdit: true,
    tool: "pan",
    toggles: { local: true, betweenZones: true },
    stats: layerStatistics(drawing.layers, entities),
    selectedLayer: null,
    notice: null,
    drafts: { crop: null, calibration: EMPTY_CALIBRATION_DRAFT, measure: null, zone: null, floor: null, sharedRoute: null },
    selection: NO_SELECTION,
    selectedEntityCount: 0,
    cadHistory: { canUndo: true, canRedo: false },
    pendingJunction: null,
    pendingRack: null,
    device: { id: "cam", label: "TV-01", rotation: 90, widthMm: 400, heightMm: 300 },
    cable: { id: "c1", code: "C-1", estimate: "≈ 12 m", hasRoute: true },
    routes: [{ id: "r1", drawingId: "d1", name: "Canalina", points: [], fromZone: "Sala Regia", toZone: "Ufficio" }],
    zones: [{ id: "lz1", drawingId: "d1", name: "Sala Regia", points: [], color: "#38bdf8", zone: "Sala Regia" }],
    floors: [{ id: "lf1", drawingId: "d1", name: "P1", points: [], color: "#facc15", floorRefId: null }],
    zoneFloor: () => "lf1",
    junctions: [],
    racks: [],
    zoneGroups: [],
    projectFloors: [],
    signalTypes: [],
    actions,
    ...patch,
  };
}

const html = (patch: Partial<DrawingToolsPanelProps> = {}) => renderToString(<DrawingToolsPanel {...props(patch)} />);
const sections = (markup: string) => [...markup.matchAll(/<section[^>]*data-testid="([^"]+)"/g)].map((match) => match[1]);
const writingControls = (markup: string) =>
  [...markup.matchAll(/<(button|input|select)\b[^>]*>/g)].map((match) => match[0]).filter((tag) => !/\sdisabled=""/.test(tag) && !/readOnly=""|readonly=""/.test(tag) && !/data-testid="(toggle-local|toggle-between|layer-zoom|crop-cancel)"/.test(tag) && !/tools-list-row/.test(tag));

describe("the tools panel", () => {
  it("asks for a drawing when none is active", () => {
    const markup = html({ drawing: null });
    expect(markup).toContain("Seleziona un disegno per vederne gli strumenti.");
    expect(sections(markup)).toEqual([]);
  });

  it.each<[PlanTool, string | null]>([
    ["pan", null],
    ["select", "tool-select"],
    ["crop", "tool-crop"],
    ["calibrate", "calibration-panel"],
    ["measure", "tool-measure"],
    ["route", "tool-route"],
    ["shared-route", "tool-shared-route"],
    ["zone-trace", "tool-zone-trace"],
    ["floor-trace", "tool-floor-trace"],
    ["junction", "tools-junctions"],
    ["rack", "tool-rack"],
  ])("shows the fixed sections, then the one of tool %s", (tool, last) => {
    const shown = sections(html({ tool }));
    const fixed = ["tools-drawing", "tools-view", "tools-layers", "tools-device", "tools-cable", "tools-routes", "tools-zones", "tools-floors", "tools-toggles"];
    expect(shown).toEqual(last ? [...fixed, last] : fixed);
  });

  it("shows the selected route, zone and floor sections with their selection, and no device or cable without one", () => {
    const shown = sections(html({ selection: { ...NO_SELECTION, routeId: "r1", zoneId: "lz1", floorId: "lf1" }, device: null, cable: null }));
    expect(shown).toEqual(["tools-drawing", "tools-view", "tools-layers", "tools-routes", "tools-selected-route", "tools-zones", "tools-selected-zone", "tools-floors", "tools-selected-floor", "tools-toggles"]);
  });

  it("badges the empty and far-away layers, lists an entity-only layer and offers the clean-up", () => {
    const markup = html();
    expect([...markup.matchAll(/data-layer="([^"]+)"/g)].map((match) => match[1])).toEqual(["MURI", "VUOTO", "LONTANO"]);
    expect([...markup.matchAll(/data-testid="layer-badge">([^<]+)</g)].map((match) => match[1])).toEqual(["Vuoto", "⚠ Outlier"]);
    expect(markup).toContain('data-testid="layers-cleanup"');
    const tidy = html({ stats: layerStatistics(drawing.layers.slice(0, 1), entities.slice(0, 1)) });
    expect(tidy).not.toContain("layer-badge");
    expect(tidy).not.toContain("layers-cleanup");
  });

  it("shows the scale, and the alignment only with more than one drawing", () => {
    expect(html()).toContain("1000 × 600 px · scala 0,02 m/px");
    expect(html()).toContain('data-testid="tools-align"');
    expect(html({ drawingCount: 1 })).not.toContain('data-testid="tools-align"');
  });

  it("shows the measured distance in the drawing's unit", () => {
    expect(html({ tool: "measure", drafts: { ...props().drafts, measure: { pointA: { x: 0, y: 0 }, pointB: { x: 100, y: 0 } } } })).toMatch(/data-testid="measure-value">2 m</);
    expect(html({ tool: "measure", drawing: { ...drawing, scale: null } })).toContain("Calibra questo disegno per poter misurare le distanze.");
  });

  it("counts the trace draft's points", () => {
    expect(html({ tool: "zone-trace", drafts: { ...props().drafts, zone: [{ x: 0, y: 0 }] } })).toContain("1 punto — clicca sul disegno per continuare il contorno (minimo 3 punti).");
    const three = html({ tool: "floor-trace", drafts: { ...props().drafts, floor: [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 1, y: 1 }] } });
    expect(three).toContain("3 punti tracciati — continua a cliccare o chiudi il piano qui sotto.");
    expect(three).toContain('data-testid="trace-save"');
  });

  it.each<PlanTool>(["pan", "select", "crop", "calibrate", "shared-route", "zone-trace", "floor-trace", "junction", "rack"])("offers no writing control read-only (tool %s)", (tool) => {
    const markup = html({ canEdit: false, tool, selection: { ...NO_SELECTION, routeId: "r1", zoneId: "lz1", floorId: "lf1" }, selectedEntityCount: 2, drafts: { ...props().drafts, crop: { x1: 0, y1: 0, x2: 1, y2: 1 } } });
    expect(writingControls(markup)).toEqual([]);
  });
});

describe("the tool rail", () => {
  it("highlights the active tool and hides the route tools with both toggles off", () => {
    const rail = renderToString(<ToolRail tool="measure" toggles={{ local: false, betweenZones: false }} onTool={() => {}} />);
    expect([...rail.matchAll(/data-tool="([^"]+)"/g)].map((match) => match[1])).toEqual(["pan", "select", "crop", "calibrate", "measure", "dimension", "zone-trace", "floor-trace", "junction", "rack"]);
    expect(rail).toMatch(/class="active" aria-pressed="true" title="Misura — misura una distanza reale"/);
  });
});
