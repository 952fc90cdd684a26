import { describe, expect, it } from "vitest";
import { getPortTypes } from "../library/signalTypes";
import type { Zone } from "../model/catalogRecords";
import type { Connection, Device } from "../model/records";
import { NO_ZONE_KEY } from "../model/zoneKeys";
import { zoneRows } from "../utils/zones";
import { canStartCable, cableDecision, decisionMessage, hoverValidity } from "./connect";
import { distributeOverlapping, marqueeSelection, pickBoundary } from "./gestures";
import { allZoneKeys, attenuatedDevices, cableAttenuated, cablesInView, devicesInView, dropZone, filterShowingPlaced, NO_ATTENUATION, printAreaViewFilter } from "./view";

const zones: Zone[] = [
  { id: "zone-a", name: "Regia" },
  { id: "zone-b", name: "Sala" },
] as Zone[];

const device = (id: string, fields: Partial<Device> = {}): Device => ({ id, typeId: "switch-24p", label: id, x: 0, y: 0, ...fields });
const cable = (id: string, from: string, to: string, fields: Partial<Connection> = {}): Connection => ({
  id,
  fromDeviceId: from,
  fromPortId: "p1",
  toDeviceId: to,
  toPortId: "p1",
  type: "lan",
  code: id,
  ...fields,
});

describe("devices and cables in view", () => {
  const home = device("home", { zoneId: "zone-a", zone: "Regia", x: 10, y: 10 });
  const guest = device("guest", { zoneId: "zone-b", zone: "Sala", x: 500, y: 500, rotation: 0, extraZones: ["zone-a"], extraPositions: { "zone-a": { x: 40, y: 60 } }, extraRotations: { "zone-a": 90 } });
  const hidden = device("hidden", { zoneId: "zone-a", onSchematic: false });
  const loose = device("loose");
  const devices = [home, guest, hidden, loose];

  it("places a guest of a one-zone view at its zone position and leaves its home view alone", () => {
    const inA = devicesInView(devices, ["zone-a"], zones);
    expect(inA.map((entry) => [entry.device.id, entry.placed.x, entry.placed.y, entry.placed.rotation ?? 0, entry.guest])).toEqual([
      ["home", 10, 10, 0, false],
      ["guest", 40, 60, 90, true],
    ]);
    expect(inA[0]!.placed).toBe(home);
    // The same copy on the next call, so the router's caches hold.
    expect(devicesInView(devices, ["zone-a"], zones)[1]!.placed).toBe(inA[1]!.placed);
    const inB = devicesInView(devices, ["zone-b"], zones);
    expect(inB.map((entry) => entry.placed)).toEqual([guest]);
  });

  it("shows everything without a filter and nothing with an empty one", () => {
    expect(devicesInView(devices, null, zones).map((entry) => entry.device.id)).toEqual(["home", "guest", "loose"]);
    expect(devicesInView(devices, [], zones)).toEqual([]);
    expect(devicesInView(devices, null, zones, new Set(["loose"])).map((entry) => entry.device.id)).toEqual(["loose"]);
  });

  it("draws cables with both ends in view, hides guest-only ones and hidden signal types, and takes the zone route of a guest end", () => {
    const guest2 = device("guest2", { zoneId: "zone-b", extraZones: ["zone-a"] });
    const all = [...devices, guest2];
    const route = [{ x: 1, y: 1 }, { x: 2, y: 2 }];
    const toGuest = cable("c1", "home", "guest", { manualPoints: [{ x: 9, y: 9 }], manualPointsByZone: { "zone-a": route } });
    const guests = cable("c2", "guest", "guest2");
    const toLoose = cable("c3", "home", "loose");
    const audio = cable("c4", "home", "guest", { type: "audio" });
    const connections = [toGuest, guests, toLoose, audio];
    const inA = devicesInView(all, ["zone-a"], zones);
    const shown = cablesInView(inA, connections, ["zone-a"], ["audio"]);
    expect(shown.map((c) => c.id)).toEqual(["c1"]);
    expect(shown[0]!.manualPoints).toEqual(route);
    expect(cablesInView(inA, connections, ["zone-a"], ["audio"])[0]).toBe(shown[0]);
    const noEntry = cable("c5", "home", "guest", { manualPoints: [{ x: 9, y: 9 }] });
    expect(cablesInView(inA, [noEntry], ["zone-a"], [])[0]!.manualPoints).toBeNull();
    // In its home zone view the cable keeps its own points.
    expect(cablesInView(devicesInView(all, null, zones), [toGuest], null, [])[0]).toBe(toGuest);
  });
});

describe("the zone filter", () => {
  it("selects every zone and the group without zone, even in a project with no zones or devices", () => {
    expect(allZoneKeys(zoneRows([], []))).toEqual([NO_ZONE_KEY]);
    expect(allZoneKeys(zoneRows([device("d", { zoneId: "zone-a" })], zones))).toEqual(["zone-a", "zone-b", NO_ZONE_KEY]);
  });

  it("places a dropped type in the only selected zone, otherwise without zone", () => {
    expect(dropZone(["zone-b"], zones)).toEqual({ zone: "Sala", zoneId: "zone-b" });
    expect(dropZone(["Magazzino"], zones)).toEqual({ zone: "Magazzino", zoneId: null });
    expect(dropZone(["zone-a", "zone-b"], zones)).toBeNull();
    expect(dropZone([NO_ZONE_KEY], zones)).toBeNull();
    expect(dropZone(null, zones)).toBeNull();
    expect(dropZone([], zones)).toBeNull();
  });

  it("widens a filter that would hide a device just placed, and leaves one that shows it", () => {
    const placed = device("new");
    expect(filterShowingPlaced(["zone-a", "zone-b"], placed)).toEqual(["zone-a", "zone-b", NO_ZONE_KEY]);
    expect(filterShowingPlaced([], placed)).toEqual([NO_ZONE_KEY]);
    const shown = ["zone-a", NO_ZONE_KEY];
    expect(filterShowingPlaced(shown, placed)).toBe(shown);
    expect(filterShowingPlaced(null, placed)).toBeNull();
    expect(filterShowingPlaced(["zone-b"], device("z", { zoneId: "zone-a", zone: "Regia" }))).toEqual(["zone-b", "zone-a"]);
  });
});

describe("creating a cable", () => {
  const lanA = { deviceId: "a", portId: "p1", type: "lan" };
  const lanB = { deviceId: "b", portId: "p1", type: "lan" };
  const videoB = { deviceId: "b", portId: "p2", type: "video" };
  const danteC = { deviceId: "c", portId: "p1", type: "dante" };
  const existing = cable("c1", "a", "x");

  it.each([
    ["the same port", [], lanA, lanA, "none"],
    ["incompatible signals", [], lanA, videoB, "incompatible"],
    ["an occupied target", [cable("c9", "y", "b")], lanA, lanB, "target-occupied"],
    ["a source carrying a compatible cable", [existing], lanA, danteC, "split"],
    ["a source carrying an incompatible cable", [cable("c1", "a", "x", { type: "video" })], lanA, lanB, "source-occupied"],
    ["a source that is the far end of a cable", [cable("c2", "x", "a")], lanA, lanB, "source-occupied"],
    ["two free compatible ports", [], lanA, lanB, "create"],
  ] as const)("%s", (_, connections, source, target, kind) => {
    expect(cableDecision(connections, source, target).kind).toBe(kind);
  });

  it("words the refusals with the signal labels", () => {
    const types = getPortTypes();
    expect(decisionMessage(cableDecision([], lanA, videoB), types)).toBe("Connessione non valida: LAN / Rete non può collegarsi a Video (HDMI)");
    expect(decisionMessage({ kind: "target-occupied" }, types)).toBe("Porta di destinazione già occupata da un altro cavo");
    expect(decisionMessage({ kind: "create" }, types)).toBeNull();
  });

  it("starts no cable from an occupied port that is not its cable's source", () => {
    expect(canStartCable([cable("c2", "x", "a")], lanA)).toBe(false);
    expect(canStartCable([existing], lanA)).toBe(true);
    expect(canStartCable([], lanA)).toBe(true);
    expect(hoverValidity([], lanA, lanB)).toBe("valid");
    expect(hoverValidity([], lanA, videoB)).toBe("invalid");
    expect(hoverValidity([cable("c9", "y", "b")], lanA, lanB)).toBe("invalid");
  });
});

describe("canvas gestures", () => {
  const route = [{ x: 0, y: 0 }, { x: 1000, y: 0 }];

  it.each([
    ["a click near the route", { x: 300, y: 10 }, [], false, { ok: true, fraction: 0.3 }],
    ["a click within 6 of a bound lands on it", { x: 305, y: 0 }, [0.3], false, { ok: true, fraction: 0.3 }],
    ["7 away does not snap", { x: 307, y: 0 }, [0.3], false, { ok: true, fraction: 0.307 }],
    ["too far from the cable", { x: 300, y: 15 }, [], false, { ok: false, message: "Clic troppo lontano dal cavo selezionato." }],
    ["too far from the branch", { x: 300, y: 15 }, [], true, { ok: false, message: "Clic troppo lontano dalla diramazione selezionata." }],
    ["at the end", { x: 996, y: 0 }, [], false, { ok: false, message: "Punto troppo vicino alla fine del cavo." }],
  ] as const)("picks a boundary: %s", (_, click, bounds, branch, expected) => {
    const pick = pickBoundary(route, click, bounds, branch);
    if (expected.ok && pick.ok) expect(pick.fraction).toBeCloseTo(expected.fraction, 9);
    else expect(pick).toEqual(expected);
  });

  it("distributes overlapping blocks in a grid centred on their mean centre and leaves the others", () => {
    const block = (id: string, x: number, y: number) => ({ id, x, y, width: 100, height: 50 });
    const moves = distributeOverlapping([block("a", 0, 0), block("b", 10, 10), block("c", 20, 0), block("far", 1000, 1000)]);
    // Mean centre (60, 28.33); 2 columns of 124, 2 rows of 74.
    expect(moves.map((move) => move.id)).toEqual(["a", "b", "c"]);
    expect(moves[0]!.x).toBeCloseTo(60 - 62 - 50);
    expect(moves[1]!.x).toBeCloseTo(60 + 62 - 50);
    expect(moves[2]!.y).toBeCloseTo(28.333 + 37 - 25, 2);
    expect(distributeOverlapping([block("a", 0, 0), block("b", 100, 0)])).toEqual([]);
  });

  it("selects wholly inside left to right, touching right to left", () => {
    const blocks = [{ id: "a", x: 0, y: 0, width: 100, height: 50 }, { id: "b", x: 200, y: 0, width: 100, height: 50 }];
    expect(marqueeSelection(blocks, { x: -10, y: -10 }, { x: 250, y: 60 })).toEqual(["a"]);
    expect(marqueeSelection(blocks, { x: 250, y: 60 }, { x: -10, y: -10 })).toEqual(["a", "b"]);
    expect(marqueeSelection(blocks, { x: 0, y: 0 }, { x: 3, y: 4 })).toBeNull();
  });
});

describe("print-area views and attenuation", () => {
  it("shows only an active area's devices, whatever their zone, the guests' home placements included", () => {
    const devices = [device("a", { zoneId: "zone-a", zone: "Regia" }), device("b", { zone: "Magazzino" }), device("c"), device("d", { zoneId: "zone-b", zone: "Sala" })];
    const filter = printAreaViewFilter(zoneRows(devices, zones), zones);
    expect(filter).toEqual(expect.arrayContaining(["zone-a", "zone-b", "Regia", "Sala", "Magazzino", NO_ZONE_KEY]));
    const shown = devicesInView(devices, filter, zones, new Set(["b", "c", "d"]));
    expect(shown.map((entry) => [entry.device.id, entry.guest])).toEqual([
      ["b", false],
      ["c", false],
      ["d", false],
    ]);
  });

  it("fades dimmed categories (no category as custom) and what the filters leave out, never what the user works on", () => {
    const devices = [device("sw"), device("cam"), device("odd"), device("busy")];
    const inView = devicesInView(devices, null, zones);
    const category = (d: Device) => ({ sw: "networking", cam: "security", odd: undefined, busy: "security" })[d.id];
    expect(attenuatedDevices(inView, category, NO_ATTENUATION, new Set()).size).toBe(0);
    const dimmed = attenuatedDevices(inView, category, { dimmedCategories: new Set(["security", "custom"]), highlighted: null }, new Set(["busy"]));
    expect([...dimmed].sort()).toEqual(["cam", "odd"]);
    const filtered = attenuatedDevices(inView, category, { dimmedCategories: new Set(), highlighted: (d) => d.id === "sw" }, new Set());
    expect([...filtered].sort()).toEqual(["busy", "cam", "odd"]);
    // A cable fades only when all of its ends, branches included, are faded.
    expect(cableAttenuated(cable("c1", "cam", "odd"), dimmed)).toBe(true);
    expect(cableAttenuated(cable("c2", "cam", "odd", { toEndpoints: [{ deviceId: "sw", portId: "p2" }] }), dimmed)).toBe(false);
    expect(cableAttenuated(cable("c3", "sw", "cam"), dimmed)).toBe(false);
  });
});
