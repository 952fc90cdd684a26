import { describe, expect, it } from "vitest";
import type { Rack } from "../model/catalogRecords";
import type { RackAccessory } from "../model/records";
import { csvField, csvText } from "./csv";
import { readCsv } from "./csv.fixture";
import { device, deviceType, typeLookup } from "./dxf/dxf.fixture";
import { exportFileName, type ExportItem } from "./fileNames";
import { frontPanelPagePlan, type FrontPanelScope } from "./frontPanelPages";
import { rackBomCsv } from "./rackBom";

describe("the CSV encoder", () => {
  it.each([
    ["plain", "plain"],
    ["a;b", '"a;b"'],
    ['say "hi"', '"say ""hi"""'],
    ["two\nlines", '"two\nlines"'],
    ["cr\rhere", '"cr\rhere"'],
    ["=1+1", "'=1+1"],
    ["+39 333", "'+39 333"],
    ["-cmd", "'-cmd"],
    ["@SUM(A1)", "'@SUM(A1)"],
    ["\tlead", "'\tlead"],
    ["\rlead", "\"'\rlead\""],
    ["-3.5", "-3.5"],
    ["+12", "+12"],
    ['=HYPERLINK("x";"y")', '"\'=HYPERLINK(""x"";""y"")"'],
    [null, ""],
    [12.5, "12.5"],
  ])("writes %j as %j", (value, field) => expect(csvField(value)).toBe(field));

  it("starts with the mark, ends every line with CR LF, and reads back as the same cells", () => {
    const cells = [
      ["Codice", "Note"],
      ["AV-1", "riga uno\nriga due"],
      ["AV-2", 'con "virgolette"; e punto e virgola'],
      ["-3.5", "=1+1"],
    ];
    const text = csvText(cells);
    expect(text.split("\r\n")).toHaveLength(5);
    const back = readCsv(text);
    expect(back.slice(0, 3)).toEqual(cells.slice(0, 3));
    expect(back[3]).toEqual(["-3.5", "'=1+1"]);
  });
});

describe("the rack bill of materials", () => {
  it("lists per rack its accessories and devices by position, with unit ranges, containers and empty positions last", () => {
    const racks: Rack[] = [
      { id: "r1", name: "Rack 1", totalU: 42 },
      { id: "r2", name: "Rack 2", totalU: 12 },
    ];
    const types = [deviceType("amp", { ru: 2, manufacturer: "Acme", model: "A2", partNumber: "AC-2", wattsMax: 350 }), deviceType("box", {})];
    const accessories: RackAccessory[] = [
      { id: "shelf", typeId: "t-shelf", rackId: "r1", rackPosition: 10, ru: 2, label: "Mensola" },
      { id: "blank", typeId: "t-blank", rackId: "r2", rackPosition: 3, ru: 1, label: "" },
    ];
    const devices = [
      device("d1", "amp", { rackId: "r1", rackPosition: 10, label: "Ampli", uniqueCode: "AMP-1" }),
      device("d2", "box", { rackId: "r1", rackPosition: null, label: "Sciolto" }),
      device("d3", "box", { rackId: "r1", containerId: "shelf", label: "Su mensola" }),
      device("d4", "amp", { rackId: "r1", rackPosition: 2, label: "Primo" }),
    ];
    const rows = readCsv(rackBomCsv(racks, devices, accessories, typeLookup(types)));
    expect(rows).toEqual([
      ["Rack", "U", "Altezza (U)", "Tipo", "Nome", "Marca", "Modello", "Codice prodotto", "Codice univoco", "Watt"],
      ["Rack 1", "2", "2", "Dispositivo", "Primo", "Acme", "A2", "AC-2", "", "350"],
      ["Rack 1", "10-11", "2", "Accessorio", "Mensola", "", "", "", "", ""],
      ["Rack 1", "10", "2", "Dispositivo", "Ampli", "Acme", "A2", "AC-2", "AMP-1", "350"],
      ["Rack 1", "In Mensola", "", "Dispositivo", "Su mensola", "", "", "PN-box", "", ""],
      ["Rack 1", "", "", "Dispositivo", "Sciolto", "", "", "PN-box", "", ""],
      ["Rack 2", "3", "1", "Accessorio", "t-blank", "", "", "", "", ""],
    ]);
  });
});

describe("export file names", () => {
  it.each<[ExportItem, string | null, string]>([
    [{ kind: "fullProjectPdf" }, "Impianto A/V", "Impianto A-V_completo.pdf"],
    [{ kind: "fullProjectDxf" }, "", "progetto_completo.dxf"],
    [{ kind: "current" }, null, "schema.pdf"],
    [{ kind: "allRacks" }, "Villa", "Villa_tutti-i-rack.pdf"],
    [{ kind: "rackZone", zone: "Piano  terra" }, "", "rack_zona-Piano-terra.pdf"],
    [{ kind: "rack", name: "Rack A" }, "Villa", "Villa_Rack-A.pdf"],
    [{ kind: "allPanels" }, "", "quadro_tutti-i-quadri.pdf"],
    [{ kind: "allSwitches" }, "", "front-panel_tutti-gli-switch.pdf"],
    [{ kind: "currentSwitch" }, "", "front-panel.pdf"],
    [{ kind: "switch", label: "Core 1" }, "Villa", "Villa_Core 1.pdf"],
    [{ kind: "allZones" }, "", "schema_tutte-le-zone.pdf"],
    [{ kind: "chosenZones" }, "Villa", "Villa_zone-selezionate.pdf"],
    [{ kind: "printArea", name: "Area: 1" }, "", "schema_Area- 1.pdf"],
    [{ kind: "floorPlans" }, "", "device-layout_piani-e-zone.pdf"],
    [{ kind: "multiSheet", view: "rack" }, "Villa al mare", "Villa-al-mare_multi-foglio.pdf"],
    [{ kind: "cableCsv", zoneFilterLabel: "Sala riunioni" }, "Villa", "Villa_cavi_Sala-riunioni.csv"],
    [{ kind: "cableCsv", zoneFilterLabel: null }, "", "schema_cavi.csv"],
    [{ kind: "rackBom" }, "", "rack_distinta-materiali.csv"],
    [{ kind: "networkSchedule", extension: "csv" }, "  Villa  al mare ", "Villa-al-mare_network-schedule.csv"],
    [{ kind: "networkSchedule", extension: "xlsx" }, "", "progetto_network-schedule.xlsx"],
    [{ kind: "schematicDxf", zoneFilterLabel: "2 zone" }, "A|B", "A-B_2 zone.dxf"],
    [{ kind: "rackDxf" }, "", "rack.dxf"],
    [{ kind: "frontPanelDxf" }, "", "front-panel.dxf"],
  ])("names %j of %j as %j", (item, project, name) => expect(exportFileName(item, project)).toBe(name));
});

describe("the I/O mapping pages", () => {
  const switches = [
    device("s1", "sw", { label: "Core", zoneId: "z1", zone: "Regia" }),
    device("s2", "sw", { label: "Accesso", zone: "" }),
    device("s3", "sw", { label: "Piano", zoneId: "z2", zone: "Sala" }),
  ];
  const zones = [
    { id: "z1", name: "Regia" },
    { id: "z2", name: "Sala" },
  ];

  it.each<[FrontPanelScope, string | null, string[]]>([
    [{ kind: "all" }, "I/O Mapping", ["Core — Regia", "Accesso", "Piano — Sala"]],
    [null, "I/O Mapping", ["Core — Regia", "Accesso", "Piano — Sala"]],
    [{ kind: "switch", id: "s3" }, null, ["Piano — Sala"]],
    [{ kind: "zone", zone: "z1" }, null, ["Core — Regia"]],
    [{ kind: "zone", zone: "nessuna" }, null, []],
  ])("plans %j with section %j and pages %j", (scope, section, titles) => {
    const plan = frontPanelPagePlan(switches, scope, zones);
    expect([plan.sectionTitle, plan.pages.map((page) => page.title)]).toEqual([section, titles]);
  });
});
