import { describe, expect, it } from "vitest";
import type { Floor, Zone } from "../model/catalogRecords";
import type { Connection, Device } from "../model/records";
import { nameInitials } from "./nameInitials";
import { compareNatural } from "./naturalOrder";
import {
  candidateZonesOf,
  deviceZoneKeys,
  devicesOfZoneRow,
  fillZoneIds,
  groupRowsByFloor,
  isGuestOnly,
  isInZoneFilter,
  isVisibleInZoneFilter,
  NO_ZONE_KEY,
  positionInZoneFilter,
  resolveZoneKey,
  resolvedDeviceZoneKey,
  rotationInZoneFilter,
  rowsWithConnections,
  sortZonesByFloor,
  visibleConnections,
  visibleSignalTypes,
  zoneFilterLabel,
  zoneLabelWithFloorCode,
  zoneRows,
  zoneRowsWithDevices,
} from "./zones";

let counter = 0;
function device(fields: Partial<Device>): Device {
  counter += 1;
  return { id: `dev-${counter}`, typeId: "t", label: `D${counter}`, x: 10, y: 20, ...fields };
}

function cable(from: Device, to: Device, fields: Partial<Connection> = {}): Connection {
  return { id: `cbl-${from.id}-${to.id}`, fromDeviceId: from.id, fromPortId: "p", toDeviceId: to.id, toPortId: "p", type: "lan", code: "", ...fields };
}

const floors: Floor[] = [
  { id: "floor-1", name: "P1", code: "" },
  { id: "floor-2", name: "P2", code: "2F" },
];
const sala1: Zone = { id: "zone-s1", name: "Sala", floor: "P1" };
const sala2: Zone = { id: "zone-s2", name: "Sala", floor: "P2" };
const regia: Zone = { id: "zone-r", name: "Regia", floor: "P1" };

describe("natural order", () => {
  it("sorts Zona 10, Zona 2 and zona 1 as zona 1, Zona 2, Zona 10", () => {
    expect(["Zona 10", "Zona 2", "zona 1"].sort(compareNatural)).toEqual(["zona 1", "Zona 2", "Zona 10"]);
  });

  it.each([
    ["Città", "citta", 0],
    ["a", "a1", -1],
    ["Zona 02", "Zona 2", 0],
    ["Zona 99999999999999999999", "Zona 100000000000000000000", -1],
    ["Sala B", "Sala a", 1],
  ])("compares %s with %s", (a, b, sign) => {
    expect(Math.sign(compareNatural(a, b))).toBe(sign);
  });
});

describe("name initials", () => {
  it.each([
    ["Sala Regia", "SR"],
    ["Piano 1", "P1"],
    [" magazzino ", "MA"],
    ["Sala del trono reale", "SDT"],
    ["", ""],
  ])("%j gives %j", (name, initials) => {
    expect(nameInitials(name)).toBe(initials);
  });
});

describe("zone rows", () => {
  it("labels two zones named Sala by their floors and lists a legacy device in both, ambiguously", () => {
    const legacy = device({ zone: "Sala" });
    const zones = [sala1, sala2, regia];
    const { rows, byRowKey } = zoneRowsWithDevices([legacy], zones);
    expect(rows.map((row) => row.label)).toEqual(["P1 — Sala", "P2 — Sala", "Regia"]);
    expect(byRowKey.get("zone-s1")).toEqual([{ device: legacy, ambiguous: true }]);
    expect(byRowKey.get("zone-s2")).toEqual([{ device: legacy, ambiguous: true }]);
    expect(devicesOfZoneRow([legacy], zones, "zone-s1")).toEqual([]);
    expect(candidateZonesOf(legacy, zones)).toEqual([sala1, sala2]);
    expect(fillZoneIds([legacy], zones)[0]).toBe(legacy);
    expect(resolvedDeviceZoneKey(legacy, zones)).toBe("Sala");
  });

  it("puts a device with a zone id into that row only", () => {
    const placed = device({ zone: "Sala", zoneId: "zone-s2" });
    const { byRowKey } = zoneRowsWithDevices([placed], [sala1, sala2]);
    expect(byRowKey.get("zone-s1")).toEqual([]);
    expect(devicesOfZoneRow([placed], [sala1, sala2], "zone-s2")).toEqual([placed]);
    expect(candidateZonesOf(placed, [sala1, sala2])).toEqual([]);
  });

  it("adds legacy names in natural order and the no-zone row last", () => {
    const devices = [device({ zone: "Magazzino" }), device({ zone: "  " }), device({ zone: "Zona 10" }), device({ zone: "Regia" })];
    const rows = zoneRows(devices, [regia, { id: "zone-2", name: "Zona 2" }]);
    expect(rows.map((row) => [row.key, row.label])).toEqual([
      ["Magazzino", "Magazzino"],
      ["zone-r", "Regia"],
      ["zone-2", "Zona 2"],
      ["Zona 10", "Zona 10"],
      [NO_ZONE_KEY, "Senza zona"],
    ]);
    expect(rows.at(-1)).toEqual({ key: NO_ZONE_KEY, id: null, name: "", floor: null, label: "Senza zona" });
    const { byRowKey } = zoneRowsWithDevices(devices, [regia]);
    expect(byRowKey.get(NO_ZONE_KEY)!.map((member) => member.device)).toEqual([devices[1]]);
  });

  it("gives a device whose zone id is gone the row of its name", () => {
    const orphan = device({ zoneId: "zone-deleted", zone: "" });
    expect(zoneRows([orphan], [regia]).map((row) => row.key)).toEqual(["zone-r", NO_ZONE_KEY]);
    expect(devicesOfZoneRow([orphan], [regia], NO_ZONE_KEY)).toEqual([orphan]);
  });

  it("keeps no zone row when every device has a zone", () => {
    expect(zoneRows([device({ zoneId: "zone-r" })], [regia]).map((row) => row.key)).toEqual(["zone-r"]);
  });

  it("resolves keys to names and labels, the no-zone key to its translated label", () => {
    const zones = [sala1, sala2];
    expect(resolveZoneKey("zone-s2", zones)).toEqual({ name: "Sala", id: "zone-s2", label: "P2 — Sala" });
    expect(resolveZoneKey("Cantina", zones)).toEqual({ name: "Cantina", id: null, label: "Cantina" });
    expect(resolveZoneKey(NO_ZONE_KEY, zones)).toEqual({ name: "", id: null, label: "Senza zona" });
    expect(resolveZoneKey(null, zones).label).toBe("Senza zona");
  });

  it.each([
    [null, null],
    [[], null],
    [["zone-s1"], "P1 — Sala"],
    [["zone-s1", "zone-s2", "X"], "3 zone"],
  ])("labels the filter %j as %j", (filter, label) => {
    expect(zoneFilterLabel(filter, [sala1, sala2])).toBe(label);
  });

  it("prefixes a zone with its floor's code, else the floor name's initials", () => {
    const zones = [sala1, sala2, { id: "zone-x", name: "Ingresso", floor: "Piano Terra" }, { id: "zone-n", name: "Cortile" }];
    expect(zoneLabelWithFloorCode(device({ zoneId: "zone-s2", zone: "Sala" }), zones, floors)).toBe("2F - Sala");
    expect(zoneLabelWithFloorCode(device({ zoneId: "zone-s1", zone: "Sala" }), zones, floors)).toBe("P1 - Sala");
    expect(zoneLabelWithFloorCode(device({ zone: "Ingresso" }), zones, floors)).toBe("PT - Ingresso");
    expect(zoneLabelWithFloorCode(device({ zone: "Cortile" }), zones, floors)).toBe("Cortile");
    expect(zoneLabelWithFloorCode(device({}), zones, floors)).toBe("Senza zona");
  });
});

describe("floors", () => {
  it("sorts zones by their floor's place in the catalog, zones without floor last", () => {
    const none: Zone = { id: "zone-n", name: "Fuori" };
    const unknown: Zone = { id: "zone-u", name: "Tetto", floor: "P9" };
    const ids = sortZonesByFloor([none, sala2, unknown, sala1, regia], floors).map((zone) => zone.id);
    expect(ids).toEqual(["zone-s1", "zone-r", "zone-s2", "zone-n", "zone-u"]);
  });

  it("groups rows by floor, then the rest, dropping empty groups", () => {
    const rows = zoneRows([device({ zone: "Cantina" })], [sala2, regia]);
    expect(groupRowsByFloor(rows, [...floors, { id: "floor-3", name: "P3" }]).map((group) => [group.label, group.rows.map((row) => row.key)])).toEqual([
      ["P1", ["zone-r"]],
      ["P2", ["zone-s2"]],
      ["Senza piano", ["Cantina"]],
    ]);
    expect(groupRowsByFloor(rows, [])).toEqual([{ label: null, rows }]);
  });
});

describe("zone filter", () => {
  const own = device({ zoneId: "zone-a", zone: "A" });
  const guest = device({ zoneId: "zone-b", zone: "B", extraZones: ["zone-a"], extraPositions: { "zone-a": { x: 1, y: 2 } }, extraRotations: { A: 270 } });
  const hiddenGuest = device({ zoneId: "zone-b", zone: "B", onSchematic: false, extraZones: ["zone-a"], extraPositions: { A: { x: 7, y: 8 } } });
  const zones: Zone[] = [{ id: "zone-a", name: "A" }, { id: "zone-b", name: "B" }];

  it("shows everything without a filter and nothing with an empty one", () => {
    expect(isInZoneFilter(own, null)).toBe(true);
    expect(isInZoneFilter(own, [])).toBe(false);
    expect(isVisibleInZoneFilter(own, [])).toBe(false);
    expect(visibleConnections([own, guest], [cable(own, guest)], [])).toEqual([]);
  });

  it("matches any of a device's keys: id, name or guest zone", () => {
    expect(deviceZoneKeys(guest)).toEqual(["zone-b", "B", "zone-a"]);
    expect(isInZoneFilter(own, ["A"])).toBe(true);
    expect(isInZoneFilter(guest, ["zone-a"])).toBe(true);
    expect(isInZoneFilter(device({}), [NO_ZONE_KEY])).toBe(true);
    expect(isInZoneFilter(own, ["zone-b"])).toBe(false);
  });

  it("shows a device hidden from the schematic as a guest, at its guest position", () => {
    expect(isGuestOnly(hiddenGuest, ["zone-a"])).toBe(true);
    expect(isVisibleInZoneFilter(hiddenGuest, ["zone-a"])).toBe(true);
    expect(positionInZoneFilter(hiddenGuest, ["zone-a"], zones)).toEqual({ x: 7, y: 8 });
    expect(isVisibleInZoneFilter(hiddenGuest, ["zone-b"])).toBe(false);
    expect(isVisibleInZoneFilter(hiddenGuest, null)).toBe(false);
  });

  it("places and turns a guest by what it stores for the zone, looked up by id, key, then name", () => {
    expect(positionInZoneFilter(guest, ["zone-a"], zones)).toEqual({ x: 1, y: 2 });
    expect(rotationInZoneFilter(guest, ["zone-a"], zones)).toBe(270);
    expect(positionInZoneFilter(guest, ["zone-b"], zones)).toEqual({ x: guest.x, y: guest.y });
    expect(positionInZoneFilter(guest, ["zone-a", "zone-b"], zones)).toEqual({ x: guest.x, y: guest.y });
    expect(rotationInZoneFilter(own, ["zone-a"], zones)).toBe(0);
  });

  it("shows a cable to a guest, but not one whose every end is a guest", () => {
    const otherGuest = device({ zoneId: "zone-b", zone: "B", extraZones: ["zone-a"] });
    const toGuest = cable(own, guest, { type: "video" });
    const betweenGuests = cable(guest, otherGuest);
    const branched = cable(guest, otherGuest, { id: "cbl-branched", toEndpoints: [{ deviceId: own.id, portId: "p" }], type: "" });
    const devices = [own, guest, otherGuest];
    const connections = [toGuest, betweenGuests, branched];
    expect(visibleConnections(devices, connections, ["zone-a"])).toEqual([toGuest, branched]);
    expect(visibleConnections(devices, connections, ["zone-b"])).toEqual([betweenGuests, branched]);
    expect(visibleSignalTypes(devices, connections, ["zone-a"])).toEqual(["video"]);
  });

  it("drops cables whose device is missing or hidden", () => {
    const hidden = device({ zoneId: "zone-a", onSchematic: false });
    const spare: Connection = { id: "cbl-s", fromDeviceId: null, fromPortId: null, toDeviceId: null, toPortId: null, type: "lan", code: "", spare: true };
    expect(visibleConnections([own, hidden], [cable(own, hidden), spare], null)).toEqual([]);
  });

  it("keeps the rows whose own filter shows a cable, or all rows when none does", () => {
    const b = device({ zoneId: "zone-b", zone: "B" });
    const b2 = device({ zoneId: "zone-b", zone: "B" });
    const rows = zoneRows([own, b], zones);
    expect(rowsWithConnections(rows, [own, b, b2], [cable(b, b2)]).map((row) => row.key)).toEqual(["zone-b"]);
    expect(rowsWithConnections(rows, [own, b], [cable(own, b)])).toEqual(rows);
  });
});
