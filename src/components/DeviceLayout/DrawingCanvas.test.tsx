// The canvas's markup, rendered on the server: what printing leaves out, the PDF capture's marks,
// which texts are drawn, the DWG and offline states; and the raster half of print readiness.
import { renderToString } from "react-dom/server";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Drawing } from "../../drawing/types";
import { getPortTypes } from "../../library/signalTypes";
import { openPlan, planView } from "../../planModel/plan.fixture";
import { resolveViewTypography } from "../../utils/viewTypography";
import { NO_CONVERSION, type DwgConversionState } from "../../drawingCloud/dwgConversion";
import { DrawingCanvas, PlanStates, type DrawingCanvasProps, type PlanCanvasActions } from "./DrawingCanvas";
import { RasterReadiness } from "./planRaster";

const NOOP = () => {};
const ACTIONS: PlanCanvasActions = {
  selectDevice: NOOP,
  selectCable: NOOP,
  selectRecord: NOOP,
  placeDevice: NOOP,
  moveDevice: NOOP,
  moveRack: NOOP,
  resizeDevice: NOOP,
  movePin: NOOP,
  setCableRoute: NOOP,
  setShapePoints: NOOP,
};

const SELECTION = { deviceId: null, cableId: null, routeId: null, zoneId: null, floorId: null, junctionId: null, rackId: null, editingZoneId: null, editingFloorId: null };

function render(fields: Partial<DrawingCanvasProps> & { drawing?: Drawing | null } = {}, select: string[] = []): string {
  const plan = openPlan();
  const view = planView(plan, "d1");
  view.select(...select);
  const drawing = fields.drawing === undefined ? plan.drawing("d1") : fields.drawing;
  const devices = new Map(plan.store.getState().devices.map((device) => [device.id, device]));
  return renderToString(
    <DrawingCanvas
      drawing={drawing}
      tool="pan"
      controller={view.cad}
      actions={ACTIONS}
      canEdit
      selection={{ ...SELECTION, deviceId: plan.store.getState().selection?.id ?? null }}
      cables={plan.store.getState().connections}
      cableEnds={devices}
      sameFloor={() => true}
      shownRoutes={new Set(["route-1"])}
      typography={resolveViewTypography(null, "deviceLayout")}
      signalTypes={getPortTypes()}
      colors={{ medium: "screen", theme: "dark" }}
      {...fields}
    />,
  );
}

describe("the floor-plan canvas's markup", () => {
  it("asks for a drawing when there is none", () => {
    expect(render({ drawing: null })).toContain("Seleziona o importa un disegno dalla colonna a sinistra.");
  });

  it("leaves the status line, grid, selection boxes, handles and previews out of print", () => {
    const drafts = { dimension: null, crop: { x1: 0, y1: 0, x2: 10, y2: 10 }, sharedRoute: [{ x: 1, y: 1 }] };
    const screen = render({ drafts, tool: "pan" }, ["device:cam", "zone:lz-1"]);
    const print = render({ drafts, tool: "pan", printing: true }, ["device:cam", "zone:lz-1"]);
    for (const mark of ['data-testid="plan-status"', 'data-testid="plan-grid"', 'stroke="#22d3ee"', 'data-role="resize-handle"', "Riduci zoom"]) {
      expect(screen, mark).toContain(mark);
      expect(print, mark).not.toContain(mark);
    }
    // What is printed stays: devices, the dimension, the zone.
    for (const mark of ['data-device-id="cam"', 'data-cad-key="dimension:dim-1"', 'data-zone-id="lz-1"']) expect(print).toContain(mark);
  });

  it("marks the raster for the PDF capture with its crop relative to the drawing", () => {
    const plan = openPlan();
    const drawing: Drawing = { ...plan.drawing("d1"), rotation: 90, rasterBackground: { dataUrl: "data:image/png;base64,AAAA", mimeType: "image/png", fileName: "p.png" } };
    const html = render({ drawing });
    expect(html).toContain('data-pdf-raster-rotation="90"');
    const clip = /data-pdf-raster-clip="([^"]+)"/.exec(html)![1]!.replace(/&quot;/g, '"');
    expect(JSON.parse(clip)).toEqual({ x: 10, y: 20, w: 890, h: 460, regionW: 1000, regionH: 500 });
    // The whole image faint under the cropped one.
    expect(html.match(/<image /g)).toHaveLength(2);
  });

  it("draws visible texts only, not deleted ones, a selected one boxed", () => {
    const plan = openPlan();
    const base = plan.drawing("d1");
    const text = (value: string, layer: string) => ({ kind: "text" as const, x: 10, y: 10, value, height: 5, rotation: 0, layer });
    const drawing: Drawing = {
      ...base,
      layers: [
        { name: "A", visible: true, color: "#38bdf8" },
        { name: "B", visible: false, color: "#f472b6" },
      ],
      vectorEntities: [text("Shown", "A"), text("Hidden", "B"), text("Deleted", "A"), text("Picked", "A")],
      cadEdits: { geometryFileId: null, deletedEntityRanges: [[2]] },
    };
    const html = render({ drawing, selectedEntities: new Set([3]) });
    expect(html).toContain(">Shown<");
    expect(html).toContain(">Picked<");
    expect(html).not.toContain(">Hidden<");
    expect(html).not.toContain(">Deleted<");
    expect(html).toContain('stroke="#fbbf24"');
  });

  it("shows the DWG state with the cloud button only when asked for", () => {
    const plan = openPlan();
    const dwg: Drawing = { ...plan.drawing("d1"), sourceType: "dwg", sourceFileId: null, vectorEntities: [] };
    expect(render({ drawing: dwg })).toContain("Per convertire un file DWG, salva prima il progetto nel cloud.");
    expect(render({ drawing: dwg })).not.toContain("☁ Salva nel cloud");
    expect(render({ drawing: dwg, onRequestCloudSave: NOOP })).toContain("☁ Salva nel cloud");
    expect(render({ drawing: { ...dwg, sourceFileId: "f-1" } })).not.toContain("Per convertire");
  });
});

describe("the canvas's states over the drawing", () => {
  const plan = () => openPlan().drawing("d1");
  const states = (drawing: Drawing, fields: { conversion?: DwgConversionState; geometry?: "none" | "loading" | "ready" | "unavailable"; failure?: string | null; raster?: string } = {}) =>
    renderToString(<PlanStates drawing={drawing} raster={fields.raster ?? "none"} geometry={fields.geometry ?? "none"} failure={fields.failure ?? null} conversion={fields.conversion ?? NO_CONVERSION} />);

  it.each([
    [{ status: "pending", error: null, category: null }, "File DWG in conversione — anteprima a breve", "#64748b"],
    [{ status: "converting", error: null, category: "stalled" }, "La conversione sta impiegando più del previsto. Il tentativo continua automaticamente.", "#f59e0b"],
    [{ status: "failed", error: "x", category: null }, "Conversione DWG non riuscita", "#f59e0b"],
    [{ status: "finalize_failed", error: "x", category: null }, "Conversione DWG non riuscita", "#64748b"],
    [{ status: "unsupported", error: null, category: null }, "Conversione DWG non supportata per questo file", "#f59e0b"],
  ] as const)("shows a converting DWG's state %j", (conversion, text, color) => {
    const html = states({ ...plan(), sourceType: "dwg", sourceFileId: "src-1", vectorEntities: [] }, { conversion });
    expect(html).toContain(text);
    expect(html).toContain(`color:${color}`);
  });

  it("says which file is not available offline, and the worker's failure", () => {
    const html = states(plan(), { raster: "unavailable", geometry: "unavailable", failure: 'Elaborazione geometrica non riuscita per il disegno "Piano": boom' });
    expect(html).toContain("Immagine non disponibile offline");
    expect(html).toContain("Geometria non disponibile offline");
    expect(html).toContain("Elaborazione geometrica non riuscita per il disegno &quot;Piano&quot;: boom");
    const quiet = states(plan(), { geometry: "loading", conversion: { status: "pending", error: null, category: null } });
    expect(quiet).not.toContain("offline");
    // Only a DWG with an uploaded source has a conversion to show.
    expect(quiet).not.toContain("DWG");
  });
});

describe("the raster half of print readiness", () => {
  afterEach(() => vi.useRealTimers());
  const drawing = (fields: Partial<Drawing>) => ({ id: "d", name: "Pianta", rasterBackground: null, rasterFileId: null, ...fields }) as Drawing;

  it("resolves at once without a raster file, or with an inline raster", async () => {
    const readiness = new RasterReadiness();
    readiness.update(drawing({}), { status: "none" });
    await expect(readiness.wait()).resolves.toBeUndefined();
    readiness.update(drawing({ rasterFileId: "f", rasterBackground: { dataUrl: "data:,", mimeType: "image/png", fileName: "x" } }), { status: "ready", href: "data:," });
    await expect(readiness.wait()).resolves.toBeUndefined();
  });

  it("rejects for a missing file, waits for one loading, and times out after 30 s untranslated", async () => {
    vi.useFakeTimers();
    const readiness = new RasterReadiness();
    readiness.update(drawing({ rasterFileId: "f" }), { status: "unavailable" });
    await expect(readiness.wait()).rejects.toThrow('Impossibile caricare lo sfondo raster del disegno "Pianta" necessario all\'esportazione PDF');
    readiness.update(drawing({ rasterFileId: "f" }), { status: "loading" });
    const arriving = readiness.wait();
    readiness.update(drawing({ rasterFileId: "f" }), { status: "ready", href: "blob:x" });
    await expect(arriving).resolves.toBeUndefined();
    readiness.update(drawing({ rasterFileId: "f" }), { status: "loading" });
    const late = readiness.wait();
    const outcome = expect(late).rejects.toThrow('Timeout in attesa dello sfondo raster del disegno "Pianta"');
    vi.advanceTimersByTime(29_999);
    readiness.update(drawing({ rasterFileId: "f" }), { status: "loading" });
    vi.advanceTimersByTime(1);
    await outcome;
  });
});
