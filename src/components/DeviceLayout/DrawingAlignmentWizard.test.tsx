// @vitest-environment jsdom
// The alignment wizard in a page, over the real project and stores, with the canvas stood in for
// by buttons that pick points (the canvas's own gestures are its browser test's): target choice,
// picks and their undo, solving, the figures and categories, the preview's counts and ghosts, and
// applying with the presence confirmation, a refusal and a drawing gone.
import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CALIBRATED, planBundle, planDrawing } from "../../planModel/plan.fixture";
import { ProjectProvider, useProject } from "../../provider/ProjectProvider";
import { ThemeProvider } from "../../providers/ThemeProvider";
import { hydrateCatalogStores } from "../../stores/catalogDocument";
import { getDrawings, removeDrawing } from "../../stores/drawingsStore";
import { getCableRoutes, getJunctions, getLayoutFloors, getLayoutZones } from "../../stores/layoutStores";
import { beginProjectHydration } from "../../stores/projectHydration";
import { ConfirmProvider } from "../ConfirmProvider";
import type { DrawingCanvasProps } from "./DrawingCanvas";
import { DrawingAlignmentWizard } from "./DrawingAlignmentWizard";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const remote = vi.hoisted(() => ({ editing: new Set<string>() }));
vi.mock("../../provider/editIntents", async (original) => ({
  ...(await original<typeof import("../../provider/editIntents")>()),
  isBeingEditedRemotely: (target: { type: string; id: string }) => remote.editing.has(`${target.type}:${target.id}`),
}));

// The canvas: what it was given, and a button per point to pick.
vi.mock("./DrawingCanvas", () => ({
  DrawingCanvas: (props: DrawingCanvasProps) => (
    <div data-testid="canvas" data-drawing={props.drawing?.name} data-tool={props.tool}>
      <span data-testid="markers">{(props.pickMarkers ?? []).map((marker) => `${marker.label}(${marker.x},${marker.y})`).join(" ")}</span>
      <span data-testid="ghosts">{props.ghosts ? JSON.stringify(props.ghosts) : ""}</span>
      <button type="button" data-testid="pick" onClick={(event) => props.actions.alignPick?.(JSON.parse((event.currentTarget as HTMLElement).dataset.point!) as { x: number; y: number })} />
    </div>
  ),
}));
vi.mock("./useGeometryLayer", () => ({
  useGeometryLayer: () => ({ element: null, entities: [], geometry: "none", waitForGeometry: () => Promise.resolve() }),
}));

let root: Root | null = null;
let container: HTMLDivElement | null = null;
beforeEach(() => remote.editing.clear());
afterEach(() => {
  act(() => root?.unmount());
  container?.remove();
});

/** d1 (calibrated) onto "Rev 10" and "Rev 9" (natural order puts 9 first). */
function open(options: { canEdit?: boolean } = {}) {
  const bundle = planBundle();
  bundle.drawings = [planDrawing("d1", { ...CALIBRATED, name: "Piano terra" }), planDrawing("d2", { name: "Rev 10", ...CALIBRATED }), planDrawing("d3", { name: "Rev 9" })];
  beginProjectHydration("wizard-test");
  hydrateCatalogStores(bundle);
  const applied: string[] = [];
  const closed: number[] = [];
  const project: { current: ReturnType<typeof useProject> | null } = { current: null };
  function Host() {
    const api = useProject();
    project.current = api;
    const drawings = getDrawings();
    return (
      <DrawingAlignmentWizard
        sourceDrawing={drawings.find((drawing) => drawing.id === "d1")!}
        drawings={drawings}
        devices={api.devices}
        connections={api.connections}
        zones={getLayoutZones()}
        floors={getLayoutFloors()}
        junctions={getJunctions()}
        routes={getCableRoutes()}
        onClose={() => closed.push(1)}
        onApplied={(id) => applied.push(id)}
      />
    );
  }
  const wrap = (children: ReactNode) => (
    <ThemeProvider>
      <ConfirmProvider>
        <ProjectProvider initialProject={bundle} initialCanEdit={options.canEdit ?? true}>
          {children}
        </ProjectProvider>
      </ConfirmProvider>
    </ThemeProvider>
  );
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() => root!.render(wrap(<Host />)));
  return { applied, closed, project };
}

const $ = (testId: string) => document.querySelector<HTMLElement>(`[data-testid="${testId}"]`);
const text = (testId: string) => $(testId)?.textContent ?? "";
const button = (label: string) => [...document.querySelectorAll("button")].find((element) => element.textContent === label) ?? null;
const press = (label: string) => act(() => button(label)!.click());
const pickAt = (x: number, y: number) =>
  act(() => {
    $("pick")!.dataset.point = JSON.stringify({ x, y });
    $("pick")!.click();
  });
const chooseTarget = (id: string) =>
  act(() => {
    const select = document.querySelector("select")!;
    select.value = id;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });

/** Through the target and four picks (A(0,0) B(10,0) onto A′(100,100) B′(100,120): × 2, 90°). */
function picked() {
  const opened = open();
  chooseTarget("d2");
  press("Avanti — scegli i punti di riferimento");
  for (const [x, y] of [[0, 0], [10, 0], [100, 100], [100, 120]] as const) pickAt(x, y);
  return opened;
}

describe("the revision alignment wizard", () => {
  it("lists the other drawings in natural order and goes on only once one is chosen", () => {
    open();
    expect([...document.querySelectorAll("option")].map((option) => option.textContent)).toEqual(["Seleziona un disegno…", "Rev 9", "Rev 10"]);
    expect(button("Avanti — scegli i punti di riferimento")!.hasAttribute("disabled")).toBe(true);
    chooseTarget("d2");
    expect(text("alignment-names")).toBe("Origine: Piano terra · Destinazione: Rev 10");
    press("Avanti — scegli i punti di riferimento");
    expect([$("canvas")!.dataset.drawing, $("canvas")!.dataset.tool]).toEqual(["Piano terra", "align-pick"]);
  });

  it("shows each side's markers, takes back the last point, and reports points too close", () => {
    open();
    chooseTarget("d2");
    press("Avanti — scegli i punti di riferimento");
    pickAt(0, 0);
    expect([text("markers"), text("points-old")]).toEqual(["A(0,0)", "A ✓ B …"]);
    pickAt(0, 0);
    expect([$("canvas")!.dataset.drawing, text("markers")]).toEqual(["Rev 10", ""]);
    press("Ripeti ultimo punto");
    expect([$("canvas")!.dataset.drawing, text("points-old")]).toEqual(["Piano terra", "A ✓ B …"]);
    pickAt(0, 0);
    pickAt(100, 100);
    pickAt(100, 120);
    expect(text("markers")).toBe("A'(100,100) B'(100,120)");
    press("Calcola trasformazione →");
    expect(document.querySelector('[role="alert"]')?.textContent).toBe("I punti A/B sul disegno originale sono troppo vicini tra loro: sceglili più distanti.");
    press("Ricomincia");
    expect([text("points-old"), text("points-new"), $("canvas")!.dataset.drawing]).toEqual(["A … B …", "A' … B' …", "Piano terra"]);
  });

  it("shows the transform, the check error in mm on a calibrated target, the counts, and the preview's ghosts", () => {
    picked();
    act(() => (document.querySelector('input[type="checkbox"]') as HTMLInputElement).click());
    expect($("canvas")!.dataset.drawing).toBe("Piano terra");
    pickAt(5, 5);
    expect(text("alignment-hint")).toBe("Clicca il punto C' corrispondente sul nuovo disegno.");
    // (5, 5) lands on (90, 110); C′ 3.25 units off, at 2 mm per unit.
    pickAt(90, 113.25);
    press("Calcola trasformazione →");
    expect([text("alignment-scale"), text("alignment-rotation"), text("alignment-check")]).toEqual(["2.0000×", "90.00°", "6.5 mm"]);
    const labels = [...document.querySelectorAll("fieldset label")].map((label) => label.textContent?.trim());
    expect(labels).toEqual(["Dispositivi (3)", "Zone (1)", "Percorsi (2)", "Giunzioni (1)", "Tracce piano (2)"]);
    act(() => (document.querySelectorAll("fieldset input")[1] as HTMLInputElement).click());
    press("Anteprima");
    expect([...document.querySelectorAll('[data-testid="alignment-moved"] li')].map((item) => item.textContent)).toEqual([
      "3 dispositivi",
      "0 zone",
      "1 giunzione",
      "2 percorsi",
      "2 tracce piano",
    ]);
    const ghosts = JSON.parse(text("ghosts")) as { zones: unknown[]; devices: { x: number; y: number }[]; junctions: unknown[] };
    expect([ghosts.zones, ghosts.devices[0], ghosts.junctions]).toEqual([[], { x: -100, y: 300 }, [{ x: -600, y: 800 }]]);
    expect([$("canvas")!.dataset.drawing, $("canvas")!.dataset.tool]).toEqual(["Rev 10", "pan"]);
  });

  it("applies after the presence confirmation as one undoable step and hands back the target", async () => {
    const { applied, project } = picked();
    press("Calcola trasformazione →");
    press("Anteprima");
    remote.editing.add("device_layout_zone:lz-1");
    press("Applica allineamento");
    await act(async () => undefined);
    const dialog = document.querySelector('[role="alertdialog"]')!;
    expect(dialog.textContent).toContain("1 oggetto coinvolto in questo allineamento è al momento in modifica da un collaboratore. Applicare comunque l'allineamento?");
    // Refused: nothing moves.
    await act(async () => [...dialog.querySelectorAll("button")].find((element) => element.textContent === "Annulla")!.click());
    expect([applied, getLayoutZones()[0]!.drawingId, project.current!.devices.find((device) => device.id === "cam")!.layoutDrawingId]).toEqual([[], "d1", "d1"]);

    press("Applica allineamento");
    await act(async () => undefined);
    await act(async () => [...document.querySelector('[role="alertdialog"]')!.querySelectorAll("button")].find((element) => element.textContent !== "Annulla")!.click());
    expect(applied).toEqual(["d2"]);
    expect([getLayoutZones()[0]!.drawingId, project.current!.devices.find((device) => device.id === "cam")!.layoutDrawingId]).toEqual(["d2", "d2"]);
    act(() => project.current!.undo());
    expect([getLayoutZones()[0]!.drawingId, project.current!.devices.find((device) => device.id === "cam")!.layoutDrawingId]).toEqual(["d1", "d1"]);
  });

  it.each([
    ["a drawing gone", {}, (): void => removeDrawing("d2"), "Disegno di origine o di destinazione non più disponibile. Operazione annullata."],
    ["a user without the edit right", { canEdit: false }, (): void => undefined, "Non hai i permessi per questa operazione."],
  ])("changes nothing with %s and says why", async (_case, options, before, message) => {
    const { applied } = open(options);
    chooseTarget("d2");
    press("Avanti — scegli i punti di riferimento");
    // Without the edit right the canvas takes no picks; the wizard's state still can (the project refuses the apply).
    for (const [x, y] of [[0, 0], [10, 0], [100, 100], [100, 120]] as const) pickAt(x, y);
    press("Calcola trasformazione →");
    press("Anteprima");
    act(before);
    press("Applica allineamento");
    await act(async () => undefined);
    expect(document.querySelector('[role="alert"]')?.textContent).toBe(message);
    expect([applied, getLayoutZones()[0]!.drawingId]).toEqual([[], "d1"]);
  });
});
