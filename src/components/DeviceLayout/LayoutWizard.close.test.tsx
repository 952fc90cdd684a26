// @vitest-environment jsdom
// Closing the guided setup, by "✕ Chiudi" or "✓ Fine", sets the tool back to pan and keeps every
// floor, zone, junction and placement made in it: nothing is written or taken back.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { getPortTypes } from "../../library/signalTypes";
import { openPlan } from "../../planModel/plan.fixture";
import { getDrawings } from "../../stores/drawingsStore";
import { getJunctions, getLayoutFloors, getLayoutZones } from "../../stores/layoutStores";
import { resolveViewTypography } from "../../utils/viewTypography";
import type { PlanCanvasActions } from "./DrawingCanvas";
import type { ToolsPanelActions } from "./DrawingToolsPanel";
import { LayoutWizard } from "./LayoutWizard";
import type { PlanTool } from "./planView";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;

const plan = openPlan();
vi.mock("../../provider/ProjectProvider", () => ({ useProject: () => plan.api }));

const SELECTION = { deviceId: null, cableId: null, routeId: null, zoneId: null, floorId: null, junctionId: null, rackId: null, editingZoneId: null, editingFloorId: null };
// Every action the wizard could call is recorded; closing must call none of them.
const calls: string[] = [];
const actions = new Proxy({}, { get: (_, name) => () => void calls.push(String(name)) }) as PlanCanvasActions & ToolsPanelActions;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = "";
});

function mount(setTool: (tool: PlanTool) => void, onClose: () => void) {
  const host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() =>
    root!.render(
      <LayoutWizard
        drawing={plan.drawing("d1")}
        canEdit
        page={{ tool: "floor-trace", zoneDraft: null, floorDraft: null, pendingJunction: null, selection: { ...SELECTION, floorId: "fl-a" } }}
        floors={getLayoutFloors().filter((floor) => floor.drawingId === "d1")}
        zones={getLayoutZones()}
        junctions={getJunctions()}
        projectFloors={[]}
        projectZones={[]}
        device={null}
        actions={actions}
        panel={actions}
        setTool={setTool}
        cableEnds={new Map()}
        sameFloor={() => true}
        typography={resolveViewTypography(null, "deviceLayout")}
        signalTypes={getPortTypes()}
        colors={{ medium: "screen", theme: "light" }}
        onClose={onClose}
      />,
    ),
  );
  return host;
}

describe("closing the guided setup", () => {
  it("sets the tool to pan and keeps what was traced and placed", () => {
    const before = { floors: getLayoutFloors(), zones: getLayoutZones(), junctions: getJunctions(), drawings: getDrawings(), devices: plan.store.getState().devices };
    const setTool = vi.fn();
    const onClose = vi.fn();
    const host = mount(setTool, onClose);
    calls.length = 0;
    act(() => (host.querySelector('[data-testid="wizard-close"]') as HTMLButtonElement).click());
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(setTool).toHaveBeenLastCalledWith("pan");
    expect(calls).toEqual([]);
    expect({ floors: getLayoutFloors(), zones: getLayoutZones(), junctions: getJunctions(), drawings: getDrawings(), devices: plan.store.getState().devices }).toEqual(before);
    expect(plan.undoSteps()).toBe(0);
  });
});
