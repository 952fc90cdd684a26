import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { CadClipboard } from "../../planModel/commands";
import { openPlan, planView } from "../../planModel/plan.fixture";
import { CadInspector } from "./CadInspector";
import { CadToolbar } from "./CadToolbar";

// The opening tag of each element of the markup that matches.
const tags = (html: string, pattern: RegExp) => [...html.matchAll(/<(button|input|select|option)\b[^>]*>/g)].map((match) => match[0]).filter((tag) => pattern.test(tag));
const isDisabled = (tag: string) => /\sdisabled=""/.test(tag);
const button = (html: string, testId: string) => tags(html, new RegExp(`data-testid="${testId}"`))[0]!;
const text = (html: string) => html.replace(/<[^>]+>/g, "|");

function toolbar(drawingId: string, keys: string[], clipboard: CadClipboard | null = null) {
  const view = planView(openPlan(), drawingId, { clipboard });
  view.select(...keys);
  return renderToString(<CadToolbar controller={view.cad} />);
}

function inspector(drawingId: string, keys: string[]) {
  const view = planView(openPlan(), drawingId);
  view.select(...keys);
  return renderToString(<CadInspector controller={view.cad} />);
}

describe("the CAD toolbar", () => {
  it.each([
    [0, [], "Nessuna selezione"],
    [1, ["device:cam"], "1 selezionato"],
    [3, ["device:cam", "device:cam2", "zone:lz-1"], "3 selezionati"],
  ])("counts a selection of %s", (_count, keys, words) => {
    expect(text(toolbar("d1", keys))).toContain(`|${words}|`);
  });

  it.each([
    ["nothing selected", [], { "cad-duplicate": true, "cad-copy": true, "cad-paste": true, "cad-rotate-90": true, "cad-delete": true, "cad-align-left": true, "cad-distribute-x": true, "cad-order-front": true }],
    ["one item", ["device:cam"], { "cad-duplicate": false, "cad-rotate-45": false, "cad-mirror-v": false, "cad-align-left": true, "cad-distribute-y": true, "cad-order-back": false }],
    ["two items", ["device:cam", "zone:lz-1"], { "cad-align-bottom": false, "cad-align-center-x": false, "cad-distribute-x": true }],
    ["three items", ["device:cam", "device:cam2", "zone:lz-1"], { "cad-distribute-x": false, "cad-distribute-y": false }],
  ])("enables its buttons by the selection: %s", (_name, keys, disabled) => {
    const html = toolbar("d1", keys);
    for (const [testId, expected] of Object.entries(disabled)) expect(isDisabled(button(html, testId)), testId).toBe(expected);
  });

  it("enables paste with clipboard items, whatever the selection", () => {
    const clipboard: CadClipboard = { items: [], drawingId: "d1", sources: [planView(openPlan()).cad.items[0]!], copiedAt: 1 };
    expect(isDisabled(button(toolbar("d1", [], clipboard), "cad-paste"))).toBe(false);
    expect(isDisabled(button(toolbar("d1", ["device:cam"]), "cad-paste"))).toBe(true);
  });

  it("offers the grid steps in mm on a calibrated drawing and in units otherwise, each with its title", () => {
    const calibrated = toolbar("d1", []);
    expect(tags(calibrated, /data-testid="cad-grid-step"/)[0]).toContain('title="Passo della griglia (mm)"');
    expect([...calibrated.matchAll(/<option value="(\d+)"[^>]*>([^<]*)</g)].slice(0, 6).map((match) => match[2])).toEqual(["10 mm", "50 mm", "100 mm", "250 mm", "500 mm", "1 m"]);
    const plain = toolbar("d2", []);
    expect(tags(plain, /data-testid="cad-grid-step"/)[0]).toContain('title="Passo della griglia (unità del disegno: il disegno non è calibrato)"');
    expect(plain).toMatch(/<option value="100" selected="">100 u</);
  });

  it("shows the rotation steps and the kinds of new dimensions", () => {
    const html = text(toolbar("d1", []));
    for (const words of ["∠ libero", "∠ 15°", "∠ 45°", "∠ 90°", "Quota auto", "Allineata", "Orizzontale", "Verticale", "Griglia", "Snap griglia", "Intersezioni"]) expect(html).toContain(`|${words}|`);
  });
});

describe("the CAD inspector", () => {
  it("shows nothing without a selection", () => {
    expect(inspector("d1", [])).toBe("");
  });

  it.each([
    ["one device", "d1", ["device:cam"], "cam · dispositivo", "mm"],
    ["one rack", "d1", ["rack:rack-1"], "Rack A · rack", "mm"],
    ["one dimension", "d1", ["dimension:dim-1"], "Quota · quota", "mm"],
    ["several items", "d1", ["device:cam", "zone:lz-1"], "2 oggetti", "mm"],
    ["an item of an uncalibrated drawing", "d2", ["floor:fl-c"], "Piano C · piano", "u"],
  ])("titles %s and shows its unit", (_name, drawingId, keys, title, unit) => {
    const html = inspector(drawingId, keys);
    expect(html).toContain(`data-testid="cad-inspector-title">${title}<`);
    expect(html).toContain(`data-testid="cad-unit">${unit}<`);
    expect(tags(html, /data-testid="cad-width"/)[0]).toContain(`title="Larghezza (${unit})"`);
  });

  it("shows L, A and, for one device only, P", () => {
    const device = text(inspector("d1", ["device:cam"]));
    expect(device).toContain("|L|");
    expect(device).toContain("|A|");
    expect(device).toContain("|P|");
    expect(tags(inspector("d1", ["device:cam"]), /cad-depth/)[0]).toContain('title="Profondità (mm) — dato tecnico, non disegnato in pianta"');
    expect(text(inspector("d1", ["device:cam", "device:cam2"]))).not.toContain("|P|");
    expect(text(inspector("d1", ["zone:lz-1"]))).not.toContain("|P|");
  });

  it("shows the values in mm, disabling what the selection cannot do", () => {
    const html = inspector("d1", ["device:cam"]);
    expect(tags(html, /cad-x"/)[0]).toContain('value="200"');
    expect(tags(html, /cad-width"/)[0]).toContain('value="300"');
    const junction = inspector("d1", ["junction:j-1:fl-a", "rack:rack-1"]);
    expect(isDisabled(tags(junction, /cad-x"/)[0]!)).toBe(false);
    expect(isDisabled(tags(junction, /cad-width"/)[0]!)).toBe(true);
    expect(isDisabled(tags(junction, /cad-rotate-by"/)[0]!)).toBe(true);
  });

  it("shows a single rectangle's rotation, else the field that rotates the selection by an angle", () => {
    const one = inspector("d1", ["device:cam"]);
    expect(tags(one, /cad-rotation"/)[0]).toContain('title="Rotazione (gradi, senso orario)"');
    expect(text(one)).toContain("|°|");
    const many = inspector("d1", ["device:cam", "zone:lz-1"]);
    expect(tags(many, /cad-rotate-by"/)[0]).toContain('title="Ruota la selezione di… (gradi, senso orario)"');
    expect(text(many)).toContain("|° (ruota di)|");
    expect(isDisabled(tags(many, /cad-rotate-by"/)[0]!)).toBe(false);
  });

  it("shows a single dimension's measure, kind, unit, decimals, line distance and text", () => {
    const html = inspector("d1", ["dimension:dim-1"]);
    expect(html).toContain('data-testid="cad-dimension-label">200 mm<');
    expect(text(html)).toContain("|0 dec.|");
    expect(tags(html, /title="Distanza della linea di quota \(mm\)"/)[0]).toContain('value="20"');
    expect(tags(html, /cad-dimension-text/)[0]).toContain('placeholder="Testo (vuoto = misura; &lt;&gt; = misura)"');
    expect(tags(html, /^<select/).map((tag) => /aria-label="([^"]*)"/.exec(tag)?.[1])).toEqual(["Riferimento", "Tipo di quota", "Unità della quota", "Decimali della quota"]);
  });
});
