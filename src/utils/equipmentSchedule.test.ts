import { describe, expect, it } from "vitest";
import type { Device, DeviceType, KitInstance } from "../model/records";
import {
  buildEquipmentScheduleRows,
  cellText,
  columnValues,
  filterScheduleRows,
  moveColumn,
  schedulePages,
  sortScheduleRows,
  toggleFilterValue,
  type ScheduleInput,
  type ScheduleRow,
} from "./equipmentSchedule";

const TYPES: Record<string, DeviceType> = {
  amp: { id: "amp", name: "Finale", category: "audio", manufacturer: "ACME", partNumber: "A-1", wattsMax: 300, ports: [] },
  spk: { id: "spk", name: "Diffusore", ports: [] },
  pair: { id: "pair", name: "Coppia diffusori", manufacturer: "ACME", ports: [] },
};
const device = (id: string, typeId: string, fields: Partial<Device> = {}): Device => ({ id, typeId, label: id, x: 0, y: 0, ...fields });
const kit = (id: string, components: [string, string | null][], productTypeId = "pair"): KitInstance => ({ id, productTypeId, code: null, components: components.map(([role, deviceId]) => ({ role, deviceId })) });

const input = (devices: Device[], kitInstances: KitInstance[] = []): ScheduleInput => ({
  devices,
  kitInstances,
  racks: [{ id: "r1", name: "Rack A", totalU: 42 }],
  zonesCatalog: [],
  floorsCatalog: [],
  getEffectiveDeviceType: (entry) => TYPES[entry.typeId] ?? null,
  getDeviceType: (typeId) => TYPES[typeId] ?? null,
  zoneLabelWithFloorCode: (entry) => (typeof entry.zone === "string" && entry.zone !== "" ? entry.zone : "Senza zona"),
  unavailableKitLabel: (id) => `Kit non disponibile (${id})`,
});

describe("schedule rows", () => {
  it("counts two instances of a kit product in one row, one of them missing a component", () => {
    const devices = [device("a1", "spk", { kitInstanceId: "k1", kitRole: "L" }), device("a2", "spk", { kitInstanceId: "k1", kitRole: "R" }), device("b1", "spk", { kitInstanceId: "k2", kitRole: "L" })];
    const kits = [
      kit("k1", [
        ["L", "a1"],
        ["R", "a2"],
      ]),
      kit("k2", [
        ["L", "b1"],
        ["R", null],
      ]),
    ];
    const rows = buildEquipmentScheduleRows(input(devices, kits));
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({
      id: "kit-product:pair",
      kind: "kit",
      label: "Coppia diffusori",
      quantity: 2,
      status: "incomplete",
      completeCount: 1,
      incompleteCount: 1,
      roleSummary: [
        { role: "L", expected: 2, present: 2 },
        { role: "R", expected: 2, present: 1 },
      ],
      firstDeviceId: "a1",
      kitInstanceIds: ["k1", "k2"],
    });
  });

  it("marks a device naming a kit that does not list it as corrupt, and a missing product as unavailable", () => {
    const rows = buildEquipmentScheduleRows(input([device("x", "amp", { kitInstanceId: "k1", rackId: "r1", zone: "Sala" })], [kit("k1", [["L", null]], "gone")]));
    expect(rows[0]).toMatchObject({ id: "x", kind: "device", status: "corrupt", rackName: "Rack A", zone: "Sala", heatWattsLabel: "300 W", btuPerHourLabel: "1024 BTU/h" });
    // The kit is corrupt too: the check names its instance.
    expect(rows[1]).toMatchObject({ label: "Kit non disponibile (gone)", status: "corrupt", firstDeviceId: null });
  });
});

const row = (id: string, fields: Partial<ScheduleRow> = {}): ScheduleRow => ({
  id,
  kind: "device",
  label: id,
  description: "",
  category: "",
  manufacturer: "",
  partNumber: "",
  zone: "",
  rackName: "",
  quantity: 1,
  status: "ok",
  heatWatts: null,
  btuPerHour: null,
  heatWattsLabel: "",
  btuPerHourLabel: "",
  ...fields,
});

describe("the table", () => {
  const rows = [row("Cam 10", { quantity: 10, zone: "Sala" }), row("Cam 2", { quantity: 2 }), row("Kit", { kind: "kit", roleSummary: [{ role: "Subwoofer", expected: 1, present: 1 }] })];

  it("filters by search (kit roles included) and by column values; Nessuno hides all, all ticked clears", () => {
    expect(filterScheduleRows(rows, "  SUBWOOF ", {}).map((entry) => entry.id)).toEqual(["Kit"]);
    const values = columnValues(rows, "zone");
    expect(values).toEqual(["—", "Sala"]);
    expect(filterScheduleRows(rows, "", { zone: new Set() })).toEqual([]);
    let filters = toggleFilterValue({ zone: new Set() }, "zone", "—", values);
    expect(filterScheduleRows(rows, "", filters).map((entry) => entry.id)).toEqual(["Cam 2", "Kit"]);
    filters = toggleFilterValue(filters, "zone", "Sala", values);
    expect(filters).toEqual({});
    expect(cellText(rows[1]!, "zone")).toBe("—");
  });

  it("sorts numbers numerically and labels in natural order", () => {
    expect(sortScheduleRows(rows, "quantity", "asc").map((entry) => entry.quantity)).toEqual([1, 2, 10]);
    expect(sortScheduleRows(rows, "label", "asc").map((entry) => entry.id)).toEqual(["Cam 2", "Cam 10", "Kit"]);
    expect(sortScheduleRows(rows, "label", "desc").map((entry) => entry.id)).toEqual(["Kit", "Cam 10", "Cam 2"]);
  });

  it("moves a dropped heading just before the target", () => {
    expect(moveColumn(["label", "description", "category", "zone"], "zone", "description")).toEqual(["label", "zone", "description", "category"]);
    expect(moveColumn(["label", "description"], "label", "label")).toEqual(["label", "description"]);
  });

  it("prints 41 rows on two pages, the second with one row", () => {
    const many = Array.from({ length: 41 }, (_, index) => row(`d${index}`));
    expect(schedulePages(many).map((page) => page.length)).toEqual([40, 1]);
    expect(schedulePages([])).toEqual([]);
  });
});
