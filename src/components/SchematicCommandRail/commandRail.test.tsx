import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { ALL_LAYERS, layerClasses } from "../../schematic/savedViews";
import { NO_FILTERS } from "../../schematic/visualFilters";
import { FiltersActiveBadge, ViewToolsPanel, type ViewToolsPanelProps } from "../Canvas/ViewToolsPanel";
import { railButtons, type RailInput } from "./railState";
import { CommandRailView } from "./SchematicCommandRail";

const modes = { multiSelectMode: false, panMode: false, clickConnectMode: false, editMode: false, boundaryPickMode: false };
const base: RailInput = { modes, selectedDeviceIds: [], zoneLabel: null };
const byKey = (input: RailInput) => new Map(railButtons(input).map((button) => [button.key, button]));
const railHtml = (input: RailInput) => renderToString(<CommandRailView buttons={railButtons(input)} onPress={() => {}} />);

describe("the command rail", () => {
  it("with nothing selected: the four switches, arrange, rotate and delete disabled", () => {
    const html = railHtml(base);
    expect([...html.matchAll(/data-command="(\w+)"/g)].map((match) => match[1])).toEqual(["multiSelect", "pan", "clickConnect", "editCables", "arrange", "rotate", "delete"]);
    expect(html).toContain('title="Ruota 90° — seleziona un dispositivo"');
    expect(html).toMatch(/data-command="rotate" title="[^"]*" aria-label="[^"]*" disabled=""/);
    expect(html).toMatch(/data-command="delete" title="Elimina dispositivo" aria-label="[^"]*" disabled=""/);
  });

  it.each<[string, Partial<RailInput>, Record<string, string>]>([
    ["a device", { device: { rotation: 450, guest: false } }, { rotate: "Ruota 90° (90°)", delete: "Elimina dispositivo" }],
    ["a guest of the one zone shown", { device: { rotation: 180, guest: true }, zoneLabel: "Sala" }, { rotate: 'Ruota 90° — solo per la vista "Sala" (180°)' }],
    ["three devices", { selectedDeviceIds: ["a", "b", "c"], device: { rotation: 0, guest: false } }, { delete: "Elimina 3 dispositivi", rotate: "Ruota 90° — seleziona un dispositivo" }],
    ["a cable", { cable: { connection: {}, manualInView: false } }, { delete: "Elimina cavo", segmentChange: "Aggiungi cambio tratto — clicca un punto sul cavo selezionato" }],
    ["multiple selection on", { modes: { ...modes, multiSelectMode: true } }, { multiSelect: "Disattiva selezione multipla" }],
  ])("titles with %s", (_, extra, titles) => {
    const buttons = byKey({ ...base, ...extra });
    for (const [key, title] of Object.entries(titles)) expect(buttons.get(key as never)?.title).toBe(title);
  });

  it("offers the segment change only for a cable that is not a spare, orthogonalize only for a manual route", () => {
    expect(byKey({ ...base, cable: { connection: { spare: true }, manualInView: true } }).has("segmentChange")).toBe(false);
    expect(byKey({ ...base, cable: { connection: {}, manualInView: false } }).has("orthogonalize")).toBe(false);
    expect(byKey({ ...base, cable: { connection: {}, manualInView: true } }).get("orthogonalize")?.enabled).toBe(true);
  });

  it("enables arrange from two devices with their count as badge, and shows pressed modes", () => {
    const html = railHtml({ ...base, selectedDeviceIds: ["a", "b"], modes: { ...modes, panMode: true } });
    expect(html).toMatch(/data-command="arrange"[^>]*>⇹<span class="command-rail-badge">2<\/span>/);
    expect(html).toMatch(/data-command="pan"[^>]*aria-pressed="true"/);
    expect(html).toMatch(/data-command="multiSelect"[^>]*aria-pressed="false"/);
  });
});

describe("the view panel", () => {
  const props: ViewToolsPanelProps = {
    quality: "auto",
    onQuality: () => {},
    categories: ["av", "zone", "mystery"],
    dimmedCategories: ["av"],
    onDimmedCategories: () => {},
    options: {
      racks: [
        { value: "r1", label: "Rack A", count: 2 },
        { value: "__none__", label: "Non in rack", count: 1 },
      ],
      manufacturers: [{ value: "Acme", label: "Acme", count: 3 }],
      commissioning: [],
      issues: [],
      vlans: [],
    },
    filters: { ...NO_FILTERS, racks: ["r1"] },
    onFilters: () => {},
    total: 3,
    dimmedByFilters: 1,
    layers: { ...ALL_LAYERS, portNumbers: false },
    onLayers: () => {},
    savedViews: null,
  };

  it("lists categories, facets with two values or a choice, the count line and the layers", () => {
    const html = renderToString(<ViewToolsPanel {...props} />);
    expect(html).toContain("Audio/Video");
    expect(html).toContain("Zone / Segnaposto");
    expect(html).toContain("mystery");
    expect(html).toContain('data-facet="racks"');
    expect(html).not.toContain('data-facet="manufacturers"');
    expect(html).toContain("Filtri (1)");
    expect(html).toContain("2 di 3 in evidenza · 1 attenuato dal filtro (non eliminato)");
    expect(html).toContain("Non disponibili per questo progetto.");
    expect(html).not.toContain("Navigatore (mini-mappa)");
  });

  it("refuses a 51st saved view with the reason", () => {
    const view = { v: 2 as const, id: "x", name: "x", view: "schematic", viewport: { x: 0, y: 0, scale: 1 }, zoneFilter: [], hiddenCableTypes: [], dimmedCategories: [], filters: NO_FILTERS, layers: ALL_LAYERS, savedAt: 0 };
    const list = Array.from({ length: 50 }, (_, i) => ({ ...view, id: `v${i}` }));
    const html = renderToString(<ViewToolsPanel {...props} savedViews={{ list, onOpen: () => {}, onDelete: () => {}, onSave: () => {} }} />);
    expect(html).toMatch(/<button type="button" disabled="" title="Ci sono già 50 viste salvate: eliminane una per salvarne un&#x27;altra.">\+ Salva vista corrente<\/button>/);
  });

  it("marks hidden layers with their class and offers to show everything", () => {
    expect(layerClasses(ALL_LAYERS)).toBe("");
    expect(layerClasses({ ...ALL_LAYERS, portNumbers: false, cables: false })).toBe("layer-off-cables layer-off-portNumbers");
    const badge = renderToString(<FiltersActiveBadge onShowAll={() => {}} />);
    expect(badge).toContain("Filtri attivi");
    expect(badge).toContain("Mostra tutto");
  });
});
