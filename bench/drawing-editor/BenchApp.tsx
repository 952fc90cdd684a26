// The page of the drawing editor benchmark (drawingEditor.measure.ts builds the real page with this
// as its App). It mounts the drawing editor on a custom type with 96 ports and 400 more elements
// and, on request, the port shape editor over it with 5,000 custom types in the library; each step
// dispatches pointer events on the canvases and answers the milliseconds until the next paint.
// Baselines in the same page: the drawing drawn once by the renderer, and the same override write
// plus the port face drawn alone.
import { useEffect, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { flushSync } from "react-dom";
import { ConfirmProvider } from "../../src/components/ConfirmProvider";
import { svgToReact } from "../../src/components/svgToReact";
import { renderDrawing } from "../../src/deviceRenderer/drawingSvg";
import { renderPortFace } from "../../src/deviceRenderer/portFaceSvg";
import { createElement, newElementId, type DrawingElement } from "../../src/library/deviceDrawing";
import { saveCustomDeviceType } from "../../src/library/deviceLibrary";
import { getPortTypes, savePortTypeOverride } from "../../src/library/signalTypes";
import { userLibrary } from "../../src/librarySync/userLibrary";
import type { DeviceType, Port } from "../../src/model/records";
import { DrawingEditor } from "../../src/views/drawing-editor/DrawingEditor";
import { PortShapeEditor } from "../../src/views/port-shape-editor/PortShapeEditor";
import { startLayers } from "../../src/views/port-shape-editor/portShapeModel";

export interface EditorBench {
  /** Mean ms per move until painted, over `moves` moves. */
  dragPort(moves: number): Promise<number>;
  drawOnce(rounds: number): Promise<number>;
  dragLayer(moves: number): Promise<number>;
  writeAndDrawFace(rounds: number): Promise<number>;
}

declare global {
  interface Window {
    __editorBench?: EditorBench;
  }
}

const TYPE_ID = "bench-type";
const KINDS = ["rect", "circle", "led", "text", "line", "triangle", "vent-grille", "vent-slots"] as const;

function benchType(): DeviceType {
  const ports: Port[] = Array.from({ length: 96 }, (_, i) => ({ id: `p${i}`, label: String(i + 1), type: i % 3 === 0 ? "audio" : "lan", side: "bottom", offset: (i + 0.5) / 96 }));
  const elements: DrawingElement[] = ports.map((port, i) => ({ id: `e-${port.id}`, kind: "port", portId: port.id, x: 0.04 + (i % 24) * 0.04, y: 0.2 + Math.floor(i / 24) * 0.18 }));
  for (let i = 0; i < 400; i += 1) {
    const kind = KINDS[i % KINDS.length]!;
    const x = 0.02 + ((i * 37) % 90) / 100;
    const y = 0.02 + ((i * 53) % 90) / 100;
    elements.push(kind === "line" ? createElement("line", { x1: x, y1: y, x2: x + 0.05, y2: y }) : ({ ...createElement(kind), x, y, ...(kind === "text" ? { text: `T${i}` } : {}), id: newElementId() }));
  }
  return { id: TYPE_ID, name: "Banco", category: "Rete", ru: 2, ports, drawing: { elements } };
}

const painted = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

function pointer(target: Element, type: string, x: number, y: number) {
  target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, pointerId: 1, pointerType: "mouse", button: 0, buttons: 1, isPrimary: true }));
}

async function timedMoves(svg: Element, start: { x: number; y: number }, press: Element, moves: number): Promise<number> {
  pointer(press, "pointerdown", start.x, start.y);
  await painted();
  let total = 0;
  for (let i = 1; i <= moves; i += 1) {
    const begun = performance.now();
    pointer(svg, "pointermove", start.x + 5 + (i % 40), start.y + (i % 7));
    await painted();
    total += performance.now() - begun;
  }
  pointer(svg, "pointerup", start.x, start.y);
  await painted();
  return total / moves;
}

let scratch: Root | null = null;
function scratchRoot(): Root {
  if (!scratch) {
    const host = document.createElement("div");
    document.body.append(host);
    scratch = createRoot(host);
  }
  return scratch;
}

const bench: EditorBench = {
  async dragPort(moves) {
    const editor = document.querySelector('[data-role="drawing-editor-canvas"]')!;
    const pick = editor.querySelector('[data-pick="element"][data-port-id="p30"]')!;
    const box = pick.getBoundingClientRect();
    return timedMoves(editor, { x: box.x + box.width / 2, y: box.y + box.height / 2 }, pick, moves);
  },
  async drawOnce(rounds) {
    const type = benchType();
    const body = { x: 0, y: 0, w: 202.5, h: 40 };
    let total = 0;
    for (let i = 0; i < rounds; i += 1) {
      const begun = performance.now();
      const tree = renderDrawing({ elements: (type.drawing as { elements: DrawingElement[] }).elements, ports: type.ports, signalTypes: getPortTypes(), box: body, background: "#334155" });
      flushSync(() => scratchRoot().render(<svg key={i} width={640} height={280} viewBox="0 0 202.5 40">{svgToReact(tree)}</svg>));
      await painted();
      total += performance.now() - begun;
    }
    return total / rounds;
  },
  async dragLayer(moves) {
    window.dispatchEvent(new CustomEvent("bench-open-shape"));
    await painted();
    await painted();
    const canvas = document.querySelector('[data-role="port-shape-canvas"]')!;
    const layer = canvas.querySelector("[data-layer-id]")!;
    const box = layer.getBoundingClientRect();
    return timedMoves(canvas, { x: box.x + box.width / 2, y: box.y + box.height / 2 }, layer, moves);
  },
  async writeAndDrawFace(rounds) {
    const layers = startLayers(getPortTypes().get("lan"));
    let total = 0;
    for (let i = 0; i < rounds; i += 1) {
      const begun = performance.now();
      const moved = layers.map((layer, j) => (j === 0 ? { ...layer, xMm: (i % 40) / 10 } : layer));
      savePortTypeOverride("lan", { shape: { kind: "composite", layers: moved } });
      const tree = renderPortFace(moved, { x: 160, y: 160, unitsPerMm: 2.4, minimumSizes: false });
      flushSync(() => scratchRoot().render(<svg key={i} width={320} height={320}>{svgToReact(tree)}</svg>));
      await painted();
      total += performance.now() - begun;
    }
    return total / rounds;
  },
};

function Bench() {
  const [shape, setShape] = useState(false);
  useEffect(() => {
    // The page's start installs its own library store: the type goes in once the page is up, and
    // the editor, which resolves its target live, opens on it then.
    saveCustomDeviceType(benchType());
    const open = () => {
      // Seeded into the synchronised store the page reads, in one write, as a large library arrives.
      const seeded = Array.from({ length: 5000 }, (_, i) => ({ kind: "custom_device" as const, id: `bench-custom-${i}`, data: { id: `bench-custom-${i}`, name: `Tipo ${i}`, category: "Rete", ports: [] } }));
      if (userLibrary.putMany(seeded) !== seeded.length) throw new Error("bench: the library took fewer than 5,000 types");
      setShape(true);
    };
    window.addEventListener("bench-open-shape", open);
    window.__editorBench = bench;
    return () => window.removeEventListener("bench-open-shape", open);
  }, []);
  return (
    <ConfirmProvider>
      <p data-testid="editor-bench">editor bench</p>
      <DrawingEditor target={{ kind: "libraryType", id: TYPE_ID }} close={() => undefined} project={null} />
      {shape && (
        <div style={{ position: "fixed", inset: 0, background: "#fff" }}>
          <PortShapeEditor signalTypeId="lan" close={() => undefined} />
        </div>
      )}
    </ConfirmProvider>
  );
}

export function App() {
  return <Bench />;
}
