// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { emptyProjectBundle } from "../../model/bundle";
import { planRackSheets, rackPlanPreviewer, rackSheetDescriptors, waitForPanelLogos } from "./PrintRackSheets";

const snapshot = (racks: { id: string; name: string; totalU: number; zone?: string }[]) => ({
  ...emptyProjectBundle(),
  racks,
  devices: [{ id: "d1", typeId: "audio-mixer", label: "Mixer", x: 0, y: 0, rackId: "r1", rackPosition: 1 }],
});

describe("rack sheets", () => {
  it("puts a cover and an index before several racks, and nothing before one", () => {
    const two = snapshot([
      { id: "r1", name: "Rack A", totalU: 42, zone: "Regia" },
      { id: "r2", name: "Rack B", totalU: 12 },
    ]);
    expect(rackSheetDescriptors({ snapshot: two, scope: null }).map((page) => [page.id, page.kind])).toEqual([
      ["rack-cover", "cover"],
      ["rack-index-1", "index"],
      ["rack-r1", "rack"],
      ["rack-r2", "rack"],
    ]);
    expect(rackSheetDescriptors({ snapshot: two, scope: { kind: "zone", zone: "Regia" } }).map((page) => page.id)).toEqual(["rack-r1"]);
    expect(rackSheetDescriptors({ snapshot: snapshot([]), scope: null })).toEqual([]);
    expect(planRackSheets(two, { kind: "rack", id: "r2" }, { paper: "A4", orientation: "portrait" })).toEqual([
      { rackId: "r2", sheetId: "R-001", paper: "A4", orientation: "portrait", reserve: expect.any(String), scaleLabel: expect.stringMatching(/^1:\d+$/) },
    ]);
  });

  it("previews in the multi-sheet dialog the sheets the export prints", () => {
    const two = snapshot([
      { id: "r1", name: "Rack A", totalU: 42 },
      { id: "r2", name: "Rack B", totalU: 12 },
    ]);
    const preview = rackPlanPreviewer({ project: two, zoneFilter: [] })({ variant: "rack", paper: "A4", orientation: "auto" });
    const planned = planRackSheets(two, null, { paper: "A4", orientation: "auto" });
    expect(preview.racks).toBe(2);
    expect(preview.sheets.map((sheet) => [sheet.id, sheet.title, sheet.paper, sheet.orientation, sheet.scaleLabel])).toEqual(
      planned.map((sheet, i) => [sheet.sheetId, ["Rack A", "Rack B"][i], "A4", sheet.orientation, sheet.scaleLabel]),
    );
    // The drawing sits inside the sheet's drawing area.
    for (const sheet of preview.sheets) {
      const area = sheet.geometry.drawingArea;
      expect(sheet.viewport.x).toBeGreaterThanOrEqual(area.x);
      expect(sheet.viewport.y + sheet.viewport.h).toBeLessThanOrEqual(area.y + area.h);
    }
  });

  it("fails the export when a panel logo does not arrive in time", async () => {
    const element = document.createElement("div");
    element.innerHTML = '<svg><image data-role="panel-logo" href="data:image/png;base64,AAAA"></image></svg>';
    await expect(waitForPanelLogos(element, 10)).rejects.toThrow("Timeout in attesa del logo di un pannello cieco personalizzato");
    await expect(waitForPanelLogos(document.createElement("div"), 10)).resolves.toBeUndefined();
  });

  it("waits for a panel logo file still loading, and fails the export when it is unavailable", async () => {
    const face = (state: string) => {
      const element = document.createElement("div");
      element.innerHTML = `<svg><g data-role="custom-panel-face" data-logo-state="${state}"></g></svg>`;
      return element;
    };
    await expect(waitForPanelLogos(face("loading"), 30)).rejects.toThrow("Timeout in attesa del logo di un pannello cieco personalizzato");
    await expect(waitForPanelLogos(face("unavailable"), 30)).rejects.toThrow("Impossibile caricare il logo di un pannello cieco personalizzato necessario all'esportazione PDF");
    const arriving = face("loading");
    setTimeout(() => arriving.querySelector("g")!.setAttribute("data-logo-state", "none"), 20);
    await expect(waitForPanelLogos(arriving, 1000)).resolves.toBeUndefined();
  });
});
