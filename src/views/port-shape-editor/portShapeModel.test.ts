import { beforeEach, describe, expect, it } from "vitest";
import { createMemoryLibraryStore, installLibraryStore } from "../../library/libraryStore";
import { portFaceLayers, resolvePortFace } from "../../library/portFaces";
import { getPortTypeOverride, getPortTypes, savePortTypeOverride } from "../../library/signalTypes";
import { emptyHistory, recordChange, undoStep } from "../drawing-editor/undoHistory";
import type { PortShapeLayer } from "../../library/faceGeometry";
import {
  dragLayer,
  linkLayers,
  mirrorSelectedLayers,
  newLayer,
  openingShape,
  removeLayer,
  restoreOpening,
  shapeCaption,
  startLayers,
  writeComposite,
  writeHistoryState,
} from "./portShapeModel";

beforeEach(() => installLibraryStore(createMemoryLibraryStore()));

describe("port shape editor", () => {
  it("starts lan from the RJ45 layers, and one edit gives every lan port the composite face", () => {
    const lan = getPortTypes().get("lan");
    const layers = startLayers(lan);
    expect(layers.map((layer) => layer.id)).toEqual(portFaceLayers(lan, {}).map((layer) => layer.id));
    expect(layers[0]!.id).toMatch(/^rj45-body-0$/);
    const widened = layers.map((layer, i) => (i === 0 ? { ...layer, widthMm: 30 } : layer));
    writeComposite("lan", widened);
    const after = getPortTypes().get("lan");
    expect(portFaceLayers(after, { label: "LAN 1" })[0]!.widthMm).toBe(30);
    expect(portFaceLayers(after, { label: "Uplink" })[0]!.widthMm).toBe(30);
  });

  it("undone to the start, gives an XLR 5 PIN IN its 5-pin face back and leaves no shape member", () => {
    const opening = openingShape("audio");
    const history = recordChange(emptyHistory<PortShapeLayer[]>(), startLayers(getPortTypes().get("audio")), null, 0);
    writeComposite("audio", [newLayer("circle")]);
    expect(resolvePortFace(getPortTypes().get("audio"), { label: "XLR 5 PIN IN" })).toBeTruthy();
    const back = undoStep(history, [])!;
    writeHistoryState("audio", back.state, back.history.undo.length === 0, opening);
    const stored = getPortTypeOverride("audio") ?? {};
    expect(Object.hasOwn(stored, "shape")).toBe(false);
    const pins = portFaceLayers(getPortTypes().get("audio"), { label: "XLR 5 PIN IN" }).filter((layer) => layer.role === "detail");
    expect(pins).toHaveLength(5);
  });

  it("restores a shape the override already had when the editor opened", () => {
    savePortTypeOverride("lan", { shape: { kind: "circle", widthMm: 7 } });
    const opening = openingShape("lan");
    writeComposite("lan", [newLayer("rect")]);
    restoreOpening("lan", opening);
    expect(getPortTypeOverride("lan")!.shape).toEqual({ kind: "circle", widthMm: 7 });
  });

  it("never removes the last layer", () => {
    const only = [newLayer("rect")];
    expect(removeLayer(only, only[0]!.id)).toHaveLength(1);
    const two = [...only, newLayer("circle")];
    expect(removeLayer(two, only[0]!.id)).toHaveLength(1);
  });

  it.each([
    ["x", { xMm: 4, yMm: 2 }, { xMm: -4, yMm: 2 }],
    ["y", { xMm: 4, yMm: 2 }, { xMm: 4, yMm: -2 }],
  ] as const)("mirrors about the port point on %s, and a linked partner follows a drag", (axis, at, mirrored) => {
    const layer = { ...newLayer("circle"), ...at };
    const { layers, copies } = mirrorSelectedLayers([layer], [layer.id], axis);
    expect(layers[1]).toMatchObject(mirrored);
    const linked = linkLayers(layers, layer.id, copies[0]!, axis);
    const dragged = dragLayer(linked, layer.id, { x: 0, y: 0 }, { x: 6.04, y: 3 });
    expect(dragged[0]).toMatchObject({ xMm: 6, yMm: 3 });
    expect(dragged[1]).toMatchObject(axis === "x" ? { xMm: -6, yMm: 3 } : { xMm: 6, yMm: -3 });
  });

  it("captions the extent with the port point and the connector", () => {
    const layer = { ...newLayer("rect"), xMm: 10, widthMm: 12, heightMm: 8 };
    expect(shapeCaption([layer], "RJ45")).toBe("16 × 8 mm (RJ45)");
  });
});
