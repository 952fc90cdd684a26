// The guided setup's first step, rendered on the server: the way on waits for a traced floor, and
// a read-only opening offers no control that writes.
import { renderToString } from "react-dom/server";
import { describe, expect, it, vi } from "vitest";
import { getPortTypes } from "../../library/signalTypes";
import type { LayoutFloor } from "../../model/catalogRecords";
import { openPlan } from "../../planModel/plan.fixture";
import { resolveViewTypography } from "../../utils/viewTypography";
import type { PlanCanvasActions } from "./DrawingCanvas";
import type { ToolsPanelActions } from "./DrawingToolsPanel";
import { LayoutWizard } from "./LayoutWizard";

const plan = openPlan();
vi.mock("../../provider/ProjectProvider", () => ({ useProject: () => plan.api }));

const SELECTION = { deviceId: null, cableId: null, routeId: null, zoneId: null, floorId: null, junctionId: null, rackId: null, editingZoneId: null, editingFloorId: null };
const actions = new Proxy({}, { get: () => () => undefined }) as PlanCanvasActions & ToolsPanelActions;
const FLOOR: LayoutFloor = { id: "lf-1", drawingId: "d1", name: "Terra", color: "#f00", points: [{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 100, y: 100 }] };

function render(canEdit: boolean, floors: LayoutFloor[], floorDraft: { x: number; y: number }[] | null = null): string {
  return renderToString(
    <LayoutWizard
      drawing={plan.drawing("d1")}
      canEdit={canEdit}
      page={{ tool: "pan", zoneDraft: null, floorDraft, pendingJunction: null, selection: { ...SELECTION, floorId: floors[0]?.id ?? null } }}
      floors={floors}
      zones={[]}
      junctions={[]}
      projectFloors={[]}
      projectZones={[]}
      device={null}
      actions={actions}
      panel={actions}
      setTool={() => undefined}
      cableEnds={new Map()}
      sameFloor={() => true}
      typography={resolveViewTypography(null, "deviceLayout")}
      signalTypes={getPortTypes()}
      colors={{ medium: "screen", theme: "light" }}
      onClose={() => undefined}
    />,
  );
}

const nextButton = (html: string) => /<button[^>]*data-testid="wizard-next"[^>]*>/.exec(html)![0];

describe("the guided setup's floors step", () => {
  it("keeps “Avanti →” disabled until the drawing has a traced floor", () => {
    expect(nextButton(render(true, []))).toContain("disabled");
    expect(nextButton(render(true, [FLOOR]))).not.toContain("disabled");
  });

  it("counts a draft's points and offers no writing control read-only", () => {
    const draft = [{ x: 1, y: 1 }, { x: 2, y: 2 }];
    expect(render(true, [], draft)).toContain("2 punti — clicca sul disegno per continuare il contorno (minimo 3).");
    const editor = render(true, [FLOOR]);
    const viewer = render(false, [FLOOR]);
    for (const mark of ["wizard-new-floor", "🗑 Elimina piano tracciato", "✎ Modifica forma"]) {
      expect(editor, mark).toContain(mark);
      expect(viewer, mark).not.toContain(mark);
    }
    expect(viewer).toContain("Piani tracciati (1)");
  });
});
