import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { ScheduleRow } from "../../utils/equipmentSchedule";
import { emptyProjectBundle } from "../../model/bundle";
import type { BuildContext } from "../../exports/pageBuilders";
import { RowDetails } from "./EquipmentSchedulePage";
import { printEquipmentSchedulePages } from "./PrintEquipmentSchedule";

const kitRow = (firstDeviceId: string | null): ScheduleRow => ({
  id: "kit-product:pair",
  kind: "kit",
  label: "Coppia",
  description: "",
  category: "",
  manufacturer: "",
  partNumber: "",
  zone: "",
  rackName: "",
  quantity: 2,
  status: "incomplete",
  heatWatts: null,
  btuPerHour: null,
  heatWattsLabel: "",
  btuPerHourLabel: "",
  completeCount: 1,
  incompleteCount: 1,
  roleSummary: [{ role: "Destro", expected: 2, present: 1 }],
  firstDeviceId,
});

const openButton = (html: string) => /<button[^>]*data-role="open-in-schematic"[^>]*>/.exec(html)![0];

describe("the schedule's details", () => {
  it("gives a kit's quantities and roles, and opens it only with a first device", () => {
    const html = renderToString(<RowDetails row={kitRow("a1")} onClose={() => undefined} onOpen={() => undefined} />);
    expect(html.replaceAll("<!-- -->", "")).toContain("2 kit — 1 completo, 1 incompleto");
    expect(html).toContain("Destro: 1 presente / 2 previsti");
    expect(html).toContain("→ Apri primo componente in System Schematic");
    expect(openButton(html)).not.toContain("disabled");
    expect(openButton(renderToString(<RowDetails row={kitRow(null)} onClose={() => undefined} onOpen={() => undefined} />))).toContain('disabled=""');
  });
});

describe("the printed schedule", () => {
  it("prints 41 devices on two vector table pages", async () => {
    const snapshot = { ...emptyProjectBundle(), devices: Array.from({ length: 41 }, (_, index) => ({ id: `d${index}`, typeId: "audio-mixer", label: `D${index}`, x: 0, y: 0 })) };
    const pages = await printEquipmentSchedulePages({ kind: "equipmentSchedule" }, { snapshot } as unknown as BuildContext);
    expect(pages.map((page) => [page.id, page.kind])).toEqual([
      ["equipmentSchedule-page-0", "table"],
      ["equipmentSchedule-page-1", "table"],
    ]);
    expect(await printEquipmentSchedulePages({ kind: "equipmentSchedule" }, { snapshot: emptyProjectBundle() } as unknown as BuildContext)).toEqual([]);
  });
});
