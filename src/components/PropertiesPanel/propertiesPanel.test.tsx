import { renderToString } from "react-dom/server";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Connection, Device } from "../../model/records";
import { ProjectProvider } from "../../provider/ProjectProvider";
import { ConfirmProvider } from "../ConfirmProvider";
import { hasOwnDrawing, refreshDrawingQuestion } from "./ownDrawing";
import {
  DEFAULT_PROPERTIES_WIDTH,
  draggedPropertiesWidth,
  PROPERTIES_WIDTH_KEY,
  readPropertiesWidth,
  storePropertiesWidth,
} from "./panelWidth";
import { PropertiesPanel } from "./PropertiesPanel";
import { chooseSection, rearImageToggle } from "./sectionChoice";

const storageWith = (value: string | null) => {
  const values = new Map<string, string>(value === null ? [] : [[PROPERTIES_WIDTH_KEY, value]]);
  return {
    values,
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, next: string) => void values.set(key, next),
  };
};

const device = (id: string, extra: Partial<Device> = {}): Device => ({ id, typeId: "switch-24p", label: id, x: 0, y: 0, ...extra });
const cable = (id: string) => ({ id, fromDeviceId: "d1", fromPortId: "p1", toDeviceId: "d2", toPortId: "p1" }) as Connection;

describe("the properties panel's width", () => {
  it.each([
    [null, 320],
    ["300", 300],
    ["280", 280],
    ["560", 560],
    ["279", 320],
    ["900", 320],
    ["abc", 320],
    ["", 320],
    ["Infinity", 320],
  ])("opens at the stored %j as %d pixels", (stored, width) => {
    expect(readPropertiesWidth(storageWith(stored))).toBe(width);
  });

  it("opens at 320 when storage cannot be read or is missing", () => {
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {},
    };
    expect(readPropertiesWidth(broken)).toBe(DEFAULT_PROPERTIES_WIDTH);
    expect(readPropertiesWidth(null)).toBe(DEFAULT_PROPERTIES_WIDTH);
  });

  it("follows the handle within 280 to 560 and keeps what it was left at", () => {
    // The handle is on the inner (left) edge: moving left widens the panel.
    expect(draggedPropertiesWidth(320, 1000, 900)).toBe(420);
    expect(draggedPropertiesWidth(320, 1000, 1030)).toBe(290);
    expect(draggedPropertiesWidth(320, 1000, 1200)).toBe(280);
    expect(draggedPropertiesWidth(320, 1000, 100)).toBe(560);
    const storage = storageWith(null);
    storePropertiesWidth(draggedPropertiesWidth(320, 1000, 900), storage);
    expect(readPropertiesWidth(storage)).toBe(420);
    storePropertiesWidth(9000, storage);
    expect(storage.values.get(PROPERTIES_WIDTH_KEY)).toBe("560");
  });
});

describe("the properties panel's section", () => {
  const devices = [device("d1"), device("d2"), device("d3")];
  const connections = [cable("c1")];
  const facts = (selection: { kind: "device" | "connection" | "libraryType"; id: string } | null, selectedDeviceIds: string[] = []) =>
    chooseSection({ selection, selectedDeviceIds, devices, connections });

  it.each([
    ["two selected devices, over a single selection", { kind: "connection", id: "c1" }, ["d1", "d2"], "multi"],
    ["one selected device in the list", { kind: "device", id: "d1" }, ["d1"], "device"],
    ["a device", { kind: "device", id: "d2" }, [], "device"],
    ["a device deleted elsewhere", { kind: "device", id: "gone" }, [], "hint"],
    ["a cable", { kind: "connection", id: "c1" }, [], "connection"],
    ["a cable deleted elsewhere", { kind: "connection", id: "gone" }, [], "hint"],
    ["a library type", { kind: "libraryType", id: "custom-amp" }, [], "libraryType"],
    ["nothing", null, [], "hint"],
  ] as const)("for %s is %s", (_, selection, selected, kind) => {
    expect(facts(selection, [...selected]).kind).toBe(kind);
  });

  it("carries the chosen record", () => {
    expect(facts({ kind: "device", id: "d2" })).toEqual({ kind: "device", device: devices[1] });
    expect(facts({ kind: "libraryType", id: "custom-amp" })).toEqual({ kind: "libraryType", typeId: "custom-amp" });
  });

  it("offers the rear image only for the selected devices that have one", () => {
    const withImage = new Set(["d2"]);
    const available = (entry: Device) => withImage.has(entry.id);
    expect(rearImageToggle(["d1", "d2", "d3"], devices, available)).toEqual({ deviceIds: ["d2"], show: true });
    const shown = [device("d1"), device("d2", { showRearImage: true }), device("d3", { showRearImage: true })];
    withImage.add("d3");
    expect(rearImageToggle(["d1", "d2", "d3"], shown, available)).toEqual({ deviceIds: ["d2", "d3"], show: false });
    expect(rearImageToggle(["d1", "d3"], [device("d1"), device("d3")], () => false)).toBeNull();
  });
});

describe("the properties panel", () => {
  afterEach(() => vi.unstubAllGlobals());

  const render = (project: unknown) =>
    renderToString(
      <ConfirmProvider>
        <ProjectProvider initialProject={project}>
          <PropertiesPanel />
        </ProjectProvider>
      </ConfirmProvider>,
    );

  it("opens at the kept width with its title, handle and the hint when nothing is selected", () => {
    vi.stubGlobal("localStorage", storageWith("410"));
    const html = render({ devices: [device("d1")] });
    expect(html).toContain("width:410px");
    expect(html).toContain("Proprietà");
    expect(html).toContain('title="Trascina per ridimensionare"');
    expect(html).toContain("Seleziona un dispositivo o un cavo sul canvas per vederne e modificarne le proprietà.");
    vi.stubGlobal("localStorage", storageWith("900"));
    expect(render({})).toContain("width:320px");
  });
});

describe("a device's own drawing", () => {
  it("shows for the face that has one", () => {
    const own = device("d1", { customDrawing: { shapes: [] }, customDrawingTop: null });
    expect(hasOwnDrawing(own, "front")).toBe(true);
    expect(hasOwnDrawing(own, "top")).toBe(false);
  });

  it("warns that the type has no drawing when that is what replaces it", () => {
    expect(refreshDrawingQuestion("frontale", "Switch 24", true)).toBe(
      'Il disegno frontale personalizzato di questo dispositivo verrà sostituito con quello attuale del tipo "Switch 24" in libreria. Le modifiche fatte al disegno solo su questo dispositivo andranno perse. Posizione nel rack, collegamenti, codici e altri dati non cambiano.',
    );
    expect(refreshDrawingQuestion("frontale", "Switch 24", false)).toContain(
      'in libreria (che non ha un disegno: verrà mostrato il blocco semplice). Le modifiche',
    );
  });
});
