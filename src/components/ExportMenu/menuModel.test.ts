import { describe, expect, it } from "vitest";
import type { ScopeKind } from "../../exports/pageBuilders";
import { exportMenuEntries, exportMenuShown, type MenuContext, type MenuEntry } from "./menuModel";

const base: MenuContext = {
  view: "rack",
  projectName: "Impianto A/V",
  racks: [
    { id: "r1", name: "Rack A", totalU: 42, zone: "Regia" },
    { id: "r2", name: "Rack B", totalU: 42, zone: "Sala" },
    { id: "r3", name: "Rack C", totalU: 12, zone: "Regia" },
  ],
  dinPanels: [],
  switches: [],
  selectedSwitchId: null,
  printAreas: [],
  zoneFilterLabel: null,
  cableCount: 0,
  actions: [],
  canPrint: () => true,
  canPlan: (variant) => variant === "schematic",
};

const summary = (entries: MenuEntry[]) =>
  entries.map((entry) => {
    switch (entry.type) {
      case "printPdf":
        return `${entry.label} → ${entry.filename}`;
      case "file":
        return `${entry.label}${entry.disabled ? " (off)" : ""} → ${entry.filename}`;
      case "action":
        return `[${entry.action.key}]`;
      case "settings":
        return "settings";
      case "zonePicker":
        return entry.label;
      case "multiSheet":
        return `${entry.label}${entry.available ? "" : " (off)"}`;
      case "section":
        return `— ${entry.label}`;
    }
  });

describe("the export menu", () => {
  it("lists in the rack view all racks, one row per zone and one per rack, then the CSV, DXF and the whole project", () => {
    expect(summary(exportMenuEntries(base))).toEqual([
      "settings",
      "Tutti i rack → Impianto A-V_tutti-i-rack.pdf",
      "Zona: Regia → Impianto A-V_zona-Regia.pdf",
      "Zona: Sala → Impianto A-V_zona-Sala.pdf",
      "Rack: Rack A → Impianto A-V_Rack-A.pdf",
      "Rack: Rack B → Impianto A-V_Rack-B.pdf",
      "Rack: Rack C → Impianto A-V_Rack-C.pdf",
      "📐 PDF multi-foglio… (off)",
      "⬇ Esporta CSV distinta rack → Impianto A-V_distinta-materiali.csv",
      "⬇ Esporta DXF → Impianto A-V.dxf",
      "— Progetto completo",
      "Tutto il progetto → Impianto A-V_completo.pdf",
      "⬇ Esporta DXF tutto il progetto → Impianto A-V_completo.dxf",
      "⬇ Backup completo (.zunta) → Impianto A-V.zunta",
      "⬇ Esporta progetto (.json) → Impianto A-V.json",
    ]);
  });

  it("offers no print or PDF row without a page builder, and disables exports with nothing to export", () => {
    const entries = exportMenuEntries({ ...base, racks: [], canPrint: () => false });
    expect(summary(entries)).toEqual([
      "settings",
      "📐 PDF multi-foglio… (off)",
      "⬇ Esporta CSV distinta rack (off) → Impianto A-V_distinta-materiali.csv",
      "⬇ Esporta DXF (off) → Impianto A-V.dxf",
      "— Progetto completo",
      "⬇ Esporta DXF tutto il progetto → Impianto A-V_completo.dxf",
      "⬇ Backup completo (.zunta) → Impianto A-V.zunta",
      "⬇ Esporta progetto (.json) → Impianto A-V.json",
    ]);
  });

  it("lists in the schematic the view's entries, the current view, zones, print areas, the CSV of the filter and the DXF", () => {
    const only = (kinds: ScopeKind[]) => (kind: ScopeKind) => kinds.includes(kind);
    const entries = exportMenuEntries({
      ...base,
      view: "schematic",
      projectName: "",
      zoneFilterLabel: "Sala riunioni",
      cableCount: 3,
      printAreas: [{ id: "a1", name: "Palco" }],
      canPrint: only(["schematicCurrent", "schematicAllZones", "schematicCaptureWindow", "fullProject"]),
      actions: [
        { key: "s:tool", label: "Strumento", group: "view", run: () => {} },
        { key: "s:data", label: "Dati", group: "data", run: () => {} },
      ],
    });
    expect(summary(entries)).toEqual([
      "settings",
      "[s:tool]",
      "Vista corrente → schema.pdf",
      "Tutte le zone → schema_tutte-le-zone.pdf",
      "Seleziona zone…",
      "📐 Palco → schema_Palco.pdf",
      "📐 PDF multi-foglio…",
      "⬇ Esporta CSV cavi → schema_cavi_Sala-riunioni.csv",
      "[s:data]",
      "⬇ Esporta DXF → schema_Sala riunioni.dxf",
      "— Progetto completo",
      "Tutto il progetto → progetto_completo.pdf",
      "⬇ Esporta DXF tutto il progetto → progetto_completo.dxf",
      "⬇ Backup completo (.zunta) → progetto.zunta",
      "⬇ Esporta progetto (.json) → progetto.json",
    ]);
    const area = entries.find((entry) => entry.type === "printPdf" && entry.id === "area:a1");
    expect(area).toMatchObject({ name: "area di stampa “Palco”", scope: { kind: "schematicCaptureWindow", window: "a1" } });
  });

  it("offers the multi-sheet dialog where its planner exists, and says it is not available yet elsewhere", () => {
    const multiSheet = (view: string) => exportMenuEntries({ ...base, view }).find((entry) => entry.type === "multiSheet");
    expect(multiSheet("schematic")).toMatchObject({ variant: "schematic", available: true, title: expect.stringContaining("Scegli formato") });
    expect(multiSheet("deviceLayout")).toMatchObject({ variant: "deviceLayout", available: false, title: "Non ancora disponibile: il PDF multi-foglio di questa vista." });
    expect([multiSheet("frontPanel"), multiSheet("dinPanels")]).toEqual([undefined, undefined]);
  });

  it("lists in the I/O mapping all switches, the current one, their zones and each switch", () => {
    const entries = exportMenuEntries({
      ...base,
      view: "frontPanel",
      selectedSwitchId: "s2",
      switches: [
        { id: "s1", label: "Core", zoneKey: "z1", zoneLabel: "Regia" },
        { id: "s2", label: "Accesso", zoneKey: null, zoneLabel: null },
      ],
    });
    expect(summary(entries).slice(0, 7)).toEqual([
      "settings",
      "Tutti gli switch → Impianto A-V_tutti-gli-switch.pdf",
      "Switch corrente → Impianto A-V.pdf",
      "Zona: Regia → Impianto A-V_zona-Regia.pdf",
      "Switch: Core → Impianto A-V_Core.pdf",
      "Switch: Accesso → Impianto A-V_Accesso.pdf",
      "⬇ Esporta DXF → Impianto A-V.dxf",
    ]);
  });

  it.each([
    ["field", false, false],
    ["schematic", true, false],
    ["schematic", false, true],
  ])("in the %s view on a phone %s is shown: %s", (view, phone, shown) => expect(exportMenuShown(view, phone)).toBe(shown));
});
