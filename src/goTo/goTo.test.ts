import { describe, expect, it } from "vitest";
import type { Connection, Device } from "../model/records";
import { NO_ZONE_KEY } from "../utils/zones";
import { fieldRouteOf, HOME_ROUTE, HOME_STACK, navigateStack, routeKey, type FieldRoute, type FieldStack, type NavigateKind } from "./fieldRoutes";
import { historyDestination } from "./historyTargets";
import { nextSeq, planReveal, widenedZoneFilter } from "./reveal";
import { createGoToLookup, goToActions, goToViewLabel, GO_TO_VIEWS, type GoToDocument, type GoToTarget } from "./targets";

const device = (id: string, extra: Partial<Device> = {}): Device => ({ id, typeId: "t", label: id, x: 0, y: 0, ...extra });
const cable = (id: string, from: string, to: string, extra: Partial<Connection> = {}): Connection => ({
  id,
  fromDeviceId: from,
  fromPortId: "p1",
  toDeviceId: to,
  toPortId: "p1",
  type: "ethernet",
  code: id,
  ...extra,
});

describe("field routes", () => {
  it.each([
    [{ screen: "device", id: "d1" }, { screen: "device", id: "d1" }],
    [{ screen: "zone", id: NO_ZONE_KEY }, { screen: "zone", id: NO_ZONE_KEY }],
    [{ screen: "search" }, { screen: "search" }],
    // A list screen keeps no id.
    [{ screen: "devices", id: "x" }, { screen: "devices" }],
    [{ screen: "device", id: "" }, null],
    [{ screen: "device" }, null],
    [{ screen: "issue", id: 12 }, null],
    [{ screen: "commissioning" }, null],
    [null, null],
    ["device", null],
  ])("%j is kept as %j", (value, route) => {
    expect(fieldRouteOf(value)).toEqual(route);
  });

  it("keys object screens by type and id, list screens by name", () => {
    expect(routeKey({ screen: "connection", id: "c1" })).toBe("connection:c1");
    expect(routeKey({ screen: "history" })).toBe("history");
  });
});

describe("the field route stack", () => {
  const device1: FieldRoute = { screen: "device", id: "d1" };
  const cable1: FieldRoute = { screen: "connection", id: "c1" };
  const deep: FieldStack = [HOME_ROUTE, { screen: "devices" }, device1];

  it.each<[string, FieldStack, NavigateKind, unknown, FieldStack]>([
    ["push adds a route", HOME_STACK, "push", device1, [HOME_ROUTE, device1]],
    ["push of another id adds it", [HOME_ROUTE, device1], "push", { screen: "device", id: "d2" }, [HOME_ROUTE, device1, { screen: "device", id: "d2" }]],
    ["replace swaps the top", deep, "replace", cable1, [HOME_ROUTE, { screen: "devices" }, cable1]],
    ["replace on home keeps home below", HOME_STACK, "replace", cable1, [HOME_ROUTE, cable1]],
    ["back pops one", deep, "back", undefined, [HOME_ROUTE, { screen: "devices" }]],
    ["home resets", deep, "home", undefined, [HOME_ROUTE]],
    ["open puts the route over home", deep, "open", cable1, [HOME_ROUTE, cable1]],
    ["open of home is home alone", deep, "open", { screen: "home" }, [HOME_ROUTE]],
  ])("%s", (_, stack, kind, route, expected) => {
    expect(navigateStack(stack, kind, route)).toEqual(expected);
  });

  it.each<[string, FieldStack, NavigateKind, unknown]>([
    ["a push of the top", [HOME_ROUTE, device1], "push", { screen: "device", id: "d1" }],
    ["a push of a list screen already on top, whatever its id", [HOME_ROUTE, { screen: "devices" }], "push", { screen: "devices", id: "x" }],
    ["back on home", HOME_STACK, "back", undefined],
    ["home on home", HOME_STACK, "home", undefined],
    ["replace with home on home", HOME_STACK, "replace", HOME_ROUTE],
    ["an invalid push", deep, "push", { screen: "device", id: "" }],
    ["an invalid replace", deep, "replace", { screen: "nowhere" }],
    ["an invalid open", deep, "open", null],
  ])("changes nothing for %s", (_, stack, kind, route) => {
    expect(navigateStack(stack, kind, route)).toBe(stack);
  });

  it("is never empty", () => {
    let stack: FieldStack = deep;
    for (let i = 0; i < 5; i += 1) stack = navigateStack(stack, "back");
    expect(stack).toEqual([HOME_ROUTE]);
  });
});

describe("go-to availability", () => {
  const doc = (extra: Partial<GoToDocument> = {}): GoToDocument => ({
    devices: [],
    connections: [],
    networkInterfaces: [],
    issues: [],
    subnets: [],
    revisions: [],
    racks: [],
    zones: [],
    vlans: [],
    ...extra,
  });
  const racks = [{ id: "r1", name: "Rack 1", totalU: 42 }];
  const lookup = createGoToLookup(
    doc({
      devices: [
        device("plain"),
        device("loose", { onSchematic: false }),
        device("racked", { rackId: "r1" }),
        device("rack-gone", { rackId: "r9" }),
        device("inside", { containerId: "racked", onSchematic: false }),
        device("everywhere", { rackId: "r1", layoutDrawingId: "dr1", zone: "Sala", zoneId: "z1" }),
        device("loose-on-plan", { onSchematic: false, layoutDrawingId: "dr1" }),
      ],
      connections: [cable("c1", "plain", "racked")],
      networkInterfaces: [{ id: "i1", deviceId: "everywhere" }, { id: "i2", deviceId: "loose-on-plan" }],
      issues: [{ id: "iss1", number: 1 }],
      subnets: [{ id: "s1", cidr: "10.0.0.0/24" }],
      revisions: [{ id: "rev1", number: 1 }],
      racks,
      zones: [{ id: "z1", name: "Sala" }],
      vlans: [{ id: "v1", number: 10, name: "", color: "#000" }],
    }),
  );

  it.each<[string, GoToTarget, string[]]>([
    ["a device on the schematic only", { type: "device", id: "plain" }, ["schematic", "field"]],
    ["a device off the schematic and out of racks", { type: "device", id: "loose" }, ["field"]],
    ["a device off the schematic, on a plan, with an interface", { type: "device", id: "loose-on-plan" }, ["deviceLayout", "network", "field"]],
    ["a racked device", { type: "device", id: "racked" }, ["schematic", "rack", "field"]],
    ["a device naming a rack that is gone", { type: "device", id: "rack-gone" }, ["schematic", "field"]],
    ["a device inside a racked container", { type: "device", id: "inside" }, ["rack", "field"]],
    ["a device everywhere", { type: "device", id: "everywhere" }, ["schematic", "rack", "deviceLayout", "network", "field"]],
    ["a cable", { type: "connection", id: "c1" }, ["cableList", "schematic", "field"]],
    ["a rack", { type: "rack", id: "r1" }, ["rack", "field"]],
    ["a catalog zone", { type: "zone", id: "z1" }, ["schematic", "field"]],
    ["the row of devices without a zone", { type: "zone", id: NO_ZONE_KEY }, ["schematic", "field"]],
    ["an issue", { type: "issue", id: "iss1" }, ["field"]],
    ["a subnet", { type: "subnet", id: "s1" }, ["network", "field"]],
    ["a VLAN", { type: "vlan", id: "v1" }, ["network", "field"]],
    ["a revision", { type: "revision", id: "rev1" }, ["history"]],
    ["the lifecycle", { type: "lifecycle", id: "lifecycle" }, ["history"]],
  ])("shows %s in its views", (_, target, views) => {
    expect(lookup.viewsOf(target)).toEqual(views);
  });

  it.each<GoToTarget>([
    { type: "device", id: "gone" },
    { type: "connection", id: "gone" },
    { type: "rack", id: "r9" },
    { type: "zone", id: "Cucina" },
    { type: "issue", id: "gone" },
    { type: "subnet", id: "gone" },
    { type: "vlan", id: "gone" },
    { type: "revision", id: "gone" },
  ])("offers nothing for a %j that no longer exists", (target) => {
    expect(goToActions(target, null, lookup)).toEqual([]);
  });

  it("leaves out the view the row is shown in", () => {
    expect(goToActions({ type: "device", id: "everywhere" }, "schematic", lookup)).toEqual(["rack", "deviceLayout", "network", "field"]);
    expect(goToActions({ type: "issue", id: "iss1" }, "field", lookup)).toEqual([]);
  });

  it("labels the products as written and the field screen as a card", () => {
    expect(GO_TO_VIEWS.map(goToViewLabel)).toEqual([
      "System Schematic",
      "Rack Layout",
      "Device Layout",
      "Cable Schedule",
      "Network / IP Plan",
      "Scheda",
      "Cronologia",
    ]);
  });
});

describe("revealing an object", () => {
  const devices = [
    device("a1", { zone: "A", zoneId: "za" }),
    device("b1", { zone: "B", zoneId: "zb" }),
    device("c1", { zone: "C", zoneId: "zc" }),
    device("legacy", { zone: "Cantina" }),
    device("nowhere"),
    device("guest", { zone: "C", zoneId: "zc", extraZones: ["za"] }),
  ];
  const connections = [
    cable("k1", "a1", "b1", { toEndpoints: [{ id: "br1", deviceId: "c1", portId: "p1" }] }),
    cable("k2", "a1", "guest"),
  ];

  it.each<[string, readonly string[] | null, string[], readonly string[] | null]>([
    ["no filter hides nothing", null, ["b1"], null],
    ["a device already shown", ["zb"], ["b1"], ["zb"]],
    ["a device of a hidden zone", ["za"], ["b1"], ["za", "zb"]],
    ["a device named by its zone's text only", ["za"], ["legacy"], ["za", "Cantina"]],
    ["a device without a zone", ["za"], ["nowhere"], ["za", NO_ZONE_KEY]],
    ["an empty filter", [], ["a1", "b1"], ["za", "zb"]],
    ["a guest of a shown zone", ["za"], ["guest"], ["za"]],
    ["a device that is gone", ["za"], ["gone"], ["za"]],
  ])("widens the zone filter for %s", (_, filter, ids, expected) => {
    const widened = widenedZoneFilter(filter, ids, devices);
    expect(widened).toEqual(expected);
    if (JSON.stringify(expected) === JSON.stringify(filter)) expect(widened).toBe(filter);
  });

  const doc = (zoneFilter: readonly string[] | null) => ({ devices, connections, zoneFilter });

  it("on the schematic selects a device, brings it into view and widens the filter only as needed", () => {
    expect(planReveal({ type: "device", id: "b1" }, "schematic", doc(["za"]))).toEqual({
      kind: "schematic",
      zoneFilter: ["za", "zb"],
      selection: { kind: "device", id: "b1" },
      focus: true,
    });
    expect(planReveal({ type: "device", id: "b1" }, "schematic", doc(null))).toEqual({ kind: "schematic", selection: { kind: "device", id: "b1" }, focus: true });
  });

  it("on the schematic shows every end of a cable, branch ends included", () => {
    expect(planReveal({ type: "connection", id: "k1" }, "schematic", doc(["zb"]))).toMatchObject({ zoneFilter: ["zb", "za", "zc"], selection: { kind: "connection", id: "k1" } });
  });

  it("on the schematic shows a zone alone", () => {
    expect(planReveal({ type: "zone", id: "zc" }, "schematic", doc(["za", "zb"]))).toEqual({ kind: "schematic", zoneFilter: ["zc"], focus: false });
  });

  it.each<[string, GoToTarget, Parameters<typeof planReveal>[1], unknown]>([
    ["a cable in the cable schedule", { type: "connection", id: "k1" }, "cableList", { kind: "cableList", selection: { kind: "connection", id: "k1" } }],
    ["a device in the field view", { type: "device", id: "a1" }, "field", { kind: "field", route: { screen: "device", id: "a1" } }],
    ["a zone in the field view", { type: "zone", id: NO_ZONE_KEY }, "field", { kind: "field", route: { screen: "zone", id: NO_ZONE_KEY } }],
    ["a revision in the field view", { type: "revision", id: "rev1" }, "field", { kind: "field", route: { screen: "history" } }],
    ["the lifecycle in the field view", { type: "lifecycle", id: "lifecycle" }, "field", { kind: "field", route: { screen: "history" } }],
    ["an object without id in the field view", { type: "device", id: "" }, "field", { kind: "none" }],
    ["a revision in the history view", { type: "revision", id: "rev1" }, "history", { kind: "view", view: "history" }],
    ["a device in the rack view", { type: "device", id: "a1" }, "rack", { kind: "intent", view: "rack" }],
    ["a subnet in the network view", { type: "subnet", id: "s1" }, "network", { kind: "intent", view: "network" }],
    ["a device in the device layout", { type: "device", id: "a1" }, "deviceLayout", { kind: "intent", view: "deviceLayout" }],
  ])("of %s", (_, target, view, plan) => {
    expect(planReveal(target, view, doc(null))).toEqual(plan);
  });

  it("numbers requests in order even within one millisecond", () => {
    expect(nextSeq(null, 1000)).toBe(1000);
    expect(nextSeq(1000, 1000)).toBe(1001);
    expect(nextSeq(1001, 1000)).toBe(1002);
    expect(nextSeq(1002, 5000)).toBe(5000);
  });
});

describe("a comparison item's destination", () => {
  const doc = { devices: [device("d1")], connections: [cable("k1", "d1", "d1")] };
  it.each<[string, string, string, ReturnType<typeof historyDestination>]>([
    ["a device that exists", "device", "d1", { view: "schematic", target: { type: "device", id: "d1" } }],
    ["a device deleted since", "device", "gone", null],
    ["a cable that exists", "connection", "k1", { view: "schematic", target: { type: "connection", id: "k1" } }],
    ["a cable deleted since", "connection", "gone", null],
    ["an issue, even one deleted", "issue", "i9", { view: "commissioning", target: { type: "issue", id: "i9" } }],
    ["a subnet", "subnet", "s1", { view: "network", target: { type: "subnet", id: "s1" } }],
    ["a switch port", "switch_port", "sw:1", { view: "network", target: null }],
    ["a network interface", "network_interface", "n1", { view: "network", target: null }],
    ["the project block", "project", "project", null],
    ["a layout record", "drawings", "x", null],
  ])("%s", (_, targetType, id, expected) => {
    expect(historyDestination({ targetType, id }, doc)).toEqual(expected);
  });
});
