// @vitest-environment jsdom
// The editors as a user meets them: a target that vanishes while open, the unplaced-ports question
// (whose cancel writes nothing), and the port shape editor's writes, undone back to where it opened.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConfirmProvider } from "../../components/ConfirmProvider";
import { getCustomDeviceType, saveCustomDeviceType } from "../../library/deviceLibrary";
import { createMemoryLibraryStore, installLibraryStore, libraryStore } from "../../library/libraryStore";
import { renderPortFace } from "../../deviceRenderer/portFaceSvg";
import { getPortTypeOverride, getPortTypes, savePortTypeOverride } from "../../library/signalTypes";
import type { DeviceType } from "../../model/records";
import { PortShapeEditor } from "../port-shape-editor/PortShapeEditor";
import { startLayers } from "../port-shape-editor/portShapeModel";
import { DrawingEditor } from "./DrawingEditor";

// Every face drawn goes through here: the spy tells which ones a library write redraws.
vi.mock("../../deviceRenderer/portFaceSvg", async (original) => {
  const real = await original<typeof import("../../deviceRenderer/portFaceSvg")>();
  return { ...real, renderPortFace: vi.fn(real.renderPortFace) };
});

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const TYPE = {
  id: "custom-desk",
  name: "Scrivania",
  category: "Audio",
  ports: [
    { id: "in", label: "IN", type: "audio", side: "left", offset: 0.5 },
    { id: "pwr", label: "PWR", type: "power", side: "right", offset: 0.5 },
  ],
} satisfies DeviceType;

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  installLibraryStore(createMemoryLibraryStore());
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

const button = (name: string) => {
  const found = [...container.querySelectorAll("button")].find((candidate) => candidate.textContent === name);
  if (!found) throw new Error(`no button ${name}`);
  return found;
};
const click = async (element: Element) => {
  await act(async () => {
    element.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    await Promise.resolve();
  });
};

describe("the drawing editor", () => {
  it("turns into the not-found notice when its type goes away while open", () => {
    saveCustomDeviceType(TYPE);
    const close = vi.fn();
    act(() => root.render(<ConfirmProvider><DrawingEditor target={{ kind: "libraryType", id: TYPE.id }} close={close} project={null} /></ConfirmProvider>));
    expect(container.querySelectorAll('[data-role="port-face"]')).toHaveLength(1);
    act(() => libraryStore.remove("custom_device", TYPE.id));
    expect(container.textContent).toContain("Dispositivo o accessorio non trovato.");
    button("Torna indietro").click();
    expect(close).toHaveBeenCalledOnce();
  });

  it("asks about the unplaced power port: cancelling writes nothing, confirming saves and says so", async () => {
    saveCustomDeviceType(TYPE);
    act(() => root.render(<ConfirmProvider><DrawingEditor target={{ kind: "libraryType", id: TYPE.id }} close={() => undefined} project={null} /></ConfirmProvider>));
    await click(button("Salva disegno"));
    const dialog = () => container.querySelector('[data-role="confirm-dialog"]');
    expect(dialog()?.textContent).toContain("1 porta non è posizionata sul disegno e non sarà visibile. Salvare comunque?");
    await click(dialog()!.querySelector('[data-choice="cancel"]')!);
    expect(getCustomDeviceType(TYPE.id)!.drawing).toBeUndefined();

    await click(button("Salva disegno"));
    await click(dialog()!.querySelector('[data-choice="confirm"]')!);
    expect((getCustomDeviceType(TYPE.id)!.drawing as { elements: { kind: string }[] }).elements.map((e) => e.kind)).toEqual(["port"]);
    expect(container.textContent).toContain("Salvato");
  });

  it("copies another type's artwork, reports its ports that are not here as ignored, and undoes it in one step", async () => {
    saveCustomDeviceType(TYPE);
    saveCustomDeviceType({
      id: "custom-source",
      name: "Sorgente",
      category: "Audio",
      ports: [{ id: "other", label: "X", type: "audio", side: "left", offset: 0.5 }],
      drawing: { elements: [{ id: "l1", kind: "led", x: 0.2, y: 0.2, size: 0.05 }, { id: "p1", kind: "port", portId: "other", x: 0.5, y: 0.5 }] },
    } satisfies DeviceType);
    act(() => root.render(<ConfirmProvider><DrawingEditor target={{ kind: "libraryType", id: TYPE.id }} close={() => undefined} project={null} /></ConfirmProvider>));
    await click(button("⧉ Copia disegno da un altro tipo…"));
    const dialog = container.querySelector('[data-role="copy-drawing-dialog"]')!;
    expect([...dialog.querySelectorAll("li")].map((item) => item.textContent)).toEqual(["Sorgente"]);
    await click(button("Sorgente"));
    await click(dialog.querySelector('input[type="checkbox"]')!);
    await click(button("Copia disegno"));
    const question = container.querySelector('[data-role="confirm-dialog"]')!;
    expect(question.textContent).toContain('Il disegno attuale verrà sostituito con quello di "Sorgente", comprese le posizioni delle porte.');
    await click(question.querySelector('[data-choice="confirm"]')!);
    expect(container.querySelector('[data-role="copy-message"]')?.textContent).toBe('Copiato 1 elemento da "Sorgente" · 0 porte posizionate, 1 non presente qui ignorata');
    expect(container.querySelectorAll('[data-role="port-face"]')).toHaveLength(0);
    await click(button("↶"));
    expect(container.querySelectorAll('[data-role="port-face"]')).toHaveLength(1);
  });

  it("redraws on a signal type's write only the faces of that type", () => {
    // Both types carry an override, so the table is rebuilt around the untouched one too.
    savePortTypeOverride("audio", { color: "#123456" });
    savePortTypeOverride("lan", { color: "#654321" });
    saveCustomDeviceType({
      id: "custom-rack",
      name: "Rack",
      category: "Rete",
      ports: [
        { id: "n1", label: "N1", type: "lan", side: "bottom", offset: 0.2 },
        { id: "a1", label: "A1", type: "audio", side: "bottom", offset: 0.5 },
        { id: "n2", label: "N2", type: "lan", side: "bottom", offset: 0.8 },
      ],
    } satisfies DeviceType);
    act(() => root.render(<ConfirmProvider><DrawingEditor target={{ kind: "libraryType", id: "custom-rack" }} close={() => undefined} project={null} /></ConfirmProvider>));
    const drawn = vi.mocked(renderPortFace);
    const redrawn = () => drawn.mock.calls.map(([, face]) => face.attrs?.["data-port-id"]).sort();
    drawn.mockClear();

    const layers = startLayers(getPortTypes().get("lan")).map((layer) => ({ ...layer, widthMm: 30 }));
    act(() => void savePortTypeOverride("lan", { shape: { kind: "composite", layers } }));
    expect(redrawn()).toEqual(["n1", "n2"]);
    drawn.mockClear();
    act(() => void savePortTypeOverride("audio", { color: "#abcdef" }));
    expect(redrawn()).toEqual(["a1"]);
  });
});

describe("the port shape editor", () => {
  it("says when the signal type is unknown", () => {
    act(() => root.render(<PortShapeEditor signalTypeId="nessuno" close={() => undefined} />));
    expect(container.textContent).toContain("Tipo di segnale non trovato.");
  });

  it("writes every change at once, and undone to the start leaves no shape member", async () => {
    act(() => root.render(<PortShapeEditor signalTypeId="audio" close={() => undefined} />));
    expect(container.querySelector('[data-role="shape-caption"]')?.textContent).toBe("24 × 24 mm (XLR)");
    await click(container.querySelector('[data-add-kind="circle"]')!);
    expect(getPortTypeOverride("audio")?.shape).toMatchObject({ kind: "composite" });
    // The last layer of a shape cannot be removed; any other can.
    const removes = [...container.querySelectorAll<HTMLButtonElement>('[data-role="shape-layers"] button[title="Rimuovi"]')];
    expect(removes.every((remove) => !remove.disabled)).toBe(true);
    await click(button("↶"));
    expect(Object.hasOwn(getPortTypeOverride("audio") ?? {}, "shape")).toBe(false);
    await click(button("↷"));
    expect(getPortTypeOverride("audio")?.shape).toMatchObject({ kind: "composite" });
  });
});
