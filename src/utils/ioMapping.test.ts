import { describe, expect, it } from "vitest";
import type { Vlan } from "../model/catalogRecords";
import type { Connection, Device, DeviceType, Port } from "../model/records";
import { rememberDetachedCable } from "./detachedCables";
import { portKey, usedPortKeys } from "./endpoints";
import {
  cutPeerText,
  frontPanelPrintArea,
  frontPanelPrintScale,
  legendBandHeight,
  printedPanelLayout,
  referenceSwitchPorts,
  labelPlacement,
  newVlanFields,
  nextVlanColor,
  peerText,
  pickerRows,
  portsWithOverride,
  releaseOutcome,
  rememberUnplugged,
  vlanDeleteQuestion,
  vlanPortPatch,
  type JackRef,
  type ReleaseInput,
} from "./ioMapping";
import { portLinkIndex, portStatus } from "./switchPorts";

const port = (id: string, type = "lan", fields: Partial<Port> = {}): Port => ({ id, label: id.toUpperCase(), type, side: "front" as Port["side"], offset: 0, ...fields });
const device = (id: string, typeId: string, fields: Partial<Device> = {}): Device => ({ id, typeId, label: `Dev ${id}`, x: 0, y: 0, ...fields });
const cable = (id: string, from: [string, string], to: [string, string], fields: Partial<Connection> = {}): Connection => ({
  id,
  fromDeviceId: from[0],
  fromPortId: from[1],
  toDeviceId: to[0],
  toPortId: to[1],
  type: "lan",
  code: id.toUpperCase(),
  ...fields,
});

describe("port status", () => {
  const switchType: Pick<DeviceType, "isSwitch" | "poeSupplyWatts"> = { isSwitch: true, poeSupplyWatts: 370 };
  const plainSwitch: Pick<DeviceType, "isSwitch" | "poeSupplyWatts"> = { isSwitch: true };
  const types: Record<string, Pick<DeviceType, "isSwitch">> = { sw: { isSwitch: true }, cam: {} };
  const typeOf = (id: string) => types[id === "sw2" ? "sw" : "cam"] ?? null;
  const sw = device("sw", "switch");
  const links = portLinkIndex([
    cable("c1", ["sw", "p1"], ["cam", "lan"]),
    cable("c2", ["sw", "p2"], ["sw2", "up"]),
    cable("c3", ["cam2", "lan"], ["ap", "lan"], { toEndpoints: [{ deviceId: "sw", portId: "p3" }] }),
  ]);

  it.each([
    ["a port without a cable is free, whatever its override", port("p9", "lan", { statusOverride: "poe" }), switchType, "free"],
    ["an override wins over the derived status", port("p1", "lan", { statusOverride: "uplink" }), switchType, "uplink"],
    ["an override of poe shows PoE where occupied is derived", port("p1", "lan", { statusOverride: "poe" }), plainSwitch, "poe"],
    ["a LAN port of a supplying switch carries PoE", port("p1"), switchType, "poe"],
    ["direction out carries PoE without supply", port("p1", "lan", { poeDirection: "out" }), plainSwitch, "poe"],
    ["direction in does not, even with supply", port("p1", "lan", { poeDirection: "in" }), switchType, "occupied"],
    ["a non-LAN port is occupied", port("p1", "fiber"), switchType, "occupied"],
    ["two switches make an uplink", port("p2"), switchType, "uplink"],
  ])("%s", (_, shown, type, status) => {
    expect(portStatus(sw, type, shown, links, typeOf)).toBe(status);
  });

  it("takes a branch end's peer from the cable's from end", () => {
    expect(links.get("sw")!.get("p3")).toMatchObject({ end: 0, peerDeviceId: "cam2", peerPortId: "lan" });
  });
});

describe("port labels", () => {
  it.each([
    [0, 1, "above"],
    [0, 2, "above"],
    [1, 2, "below"],
    [1, 3, null],
    [2, 3, "below"],
  ] as const)("row %s of %s puts the label %s", (row, rows, placement) => {
    expect(labelPlacement(row, rows)).toBe(placement);
  });

  it("cuts at 14 characters with the 14th replaced by an ellipsis", () => {
    expect(cutPeerText("Telecamera ingresso")).toBe("Telecamera in…");
    expect(cutPeerText("Telecamera ing")).toBe("Telecamera ing");
  });

  it("shows each mode's text, and nothing for PoE at 0 W", () => {
    const peer = { label: "Telecamera", uniqueCode: "", partNumber: "CAM-4K", cableCode: "C12", watts: 12.95 };
    expect([peerText("name", peer), peerText("code", peer), peerText("cable", peer), peerText("poe", peer)]).toEqual(["Telecamera", "CAM-4K", "C12", "13W"]);
    expect(peerText("poe", { ...peer, watts: 0 })).toBe("");
    expect(peerText("name", null)).toBe("");
  });
});

describe("the switch-port patch of a VLAN choice", () => {
  it.each([
    ["a trunk stays trunk", { mode: "trunk" }, "v10", { mode: "trunk", untaggedVlanId: "v10" }],
    ["a VLAN makes an access port", { mode: "" }, "v10", { mode: "access", untaggedVlanId: "v10" }],
    ["a record-less port becomes access", null, "v10", { mode: "access", untaggedVlanId: "v10" }],
    ["clearing keeps the mode", { mode: "access" }, null, { mode: "access", untaggedVlanId: null }],
    ["clearing a trunk keeps trunk", { mode: "trunk" }, null, { mode: "trunk", untaggedVlanId: null }],
    ["clearing with no mode leaves it empty", null, null, { mode: "", untaggedVlanId: null }],
  ])("%s", (_, record, vlan, patch) => {
    expect(vlanPortPatch(record, vlan)).toEqual(patch);
  });
});

describe("releasing a dragged jack", () => {
  const connections = [cable("c1", ["sw", "p1"], ["cam", "lan"]), cable("c2", ["nvr", "lan"], ["ap", "lan"], { toEndpoints: [{ deviceId: "sw", portId: "p4" }] }), cable("taken", ["x", "1"], ["y", "1"], { code: "OLD" })];
  const links = portLinkIndex(connections);
  const used = usedPortKeys(connections);
  const jack = (deviceId: string, portId: string, type = "lan"): JackRef => ({ deviceId, portId, type });
  const release = (origin: JackRef, target: JackRef | null, extra: Partial<ReleaseInput> = {}) =>
    releaseOutcome({ origin, originLink: links.get(origin.deviceId)?.get(origin.portId) ?? null, target, distancePx: 40, used, connections, detached: [], otherEndType: "lan", ...extra });
  const unplugged = cable("gone", ["sw", "p7"], ["pc", "lan"], { code: "C7" });
  const clashing = cable("gone2", ["sw", "p8"], ["pc2", "lan"], { code: "OLD" });

  it.each([
    ["the same port within 4 px is a click", jack("sw", "p1"), jack("sw", "p1"), { distancePx: 3 }, { kind: "click" }],
    ["the same port further away does nothing", jack("sw", "p1"), jack("sw", "p1"), {}, { kind: "nothing" }],
    ["a connected port onto a free one moves that end", jack("sw", "p1"), jack("sw", "p2"), {}, { kind: "repatch", connectionId: "c1", end: "from", deviceId: "sw", portId: "p2", signalType: "lan" }],
    ["the cable's to end moves as to", jack("cam", "lan"), jack("nas", "lan"), {}, { kind: "repatch", connectionId: "c1", end: "to", deviceId: "nas", portId: "lan" }],
    ["a branch end is refused", jack("sw", "p4"), jack("sw", "p5"), {}, { kind: "branchEnd" }],
    ["an occupied target does nothing", jack("sw", "p2"), jack("cam", "lan"), {}, { kind: "nothing" }],
    ["an incompatible target does nothing", jack("sw", "p2"), jack("tv", "hdmi", "hdmi"), {}, { kind: "nothing" }],
    ["empty space opens the picker", jack("sw", "p2"), null, {}, { kind: "picker" }],
    ["two free ports make a new cable", jack("sw", "p2"), jack("pc", "lan"), {}, { kind: "newCable" }],
    ["a cable unplugged from one of them comes back", jack("sw", "p7"), jack("pc", "lan"), { detached: rememberDetachedCable([], { deviceId: "sw", portId: "p7" }, unplugged) }, { kind: "reattach", connection: unplugged }],
    ["its code taken meanwhile refuses with the code", jack("sw", "p8"), jack("pc2", "lan"), { detached: rememberDetachedCable([], { deviceId: "sw", portId: "p8" }, clashing) }, { kind: "codeClash", code: "OLD" }],
  ])("%s", (_, origin, target, extra, outcome) => {
    expect(release(origin, target, extra)).toMatchObject(outcome);
  });

  it("lists only other devices' free compatible ports in the picker, filtered by device and port", () => {
    const devices = [device("sw", "switch"), device("cam", "camera"), device("pc", "pc", { label: "PC Reception" }), device("tv", "tv")];
    const ports: Record<string, Port[]> = { sw: [port("p1"), port("p2")], cam: [port("lan")], pc: [port("lan"), port("usb", "usb")], tv: [port("hdmi", "hdmi")] };
    const rows = pickerRows(jack("sw", "p2"), devices, (entry) => ports[entry.id] ?? [], used, "");
    expect(rows.map((row) => `${row.deviceId}:${row.portId}`)).toEqual(["pc:lan"]);
    expect(pickerRows(jack("sw", "p2"), devices, (entry) => ports[entry.id] ?? [], new Set([...used, portKey("pc", "lan")]), "")).toEqual([]);
    expect(pickerRows(jack("sw", "p2"), devices, (entry) => ports[entry.id] ?? [], used, "reception LAN")).toHaveLength(1);
    expect(pickerRows(jack("sw", "p2"), devices, (entry) => ports[entry.id] ?? [], used, "cucina")).toEqual([]);
  });
});

describe("the status override", () => {
  it("keeps the device's custom ports and removes only the override with Automatico", () => {
    const custom = [port("p1"), port("extra", "lan", { label: "Custom" })];
    const set = portsWithOverride(custom, "p1", "poe");
    expect(set).toEqual([{ ...custom[0], statusOverride: "poe" }, custom[1]]);
    expect(set[1]).toBe(custom[1]);
    expect(portsWithOverride(set, "p1", null)).toEqual(custom);
  });
});

describe("recently unplugged", () => {
  it("lists a device once, newest first, at most 30", () => {
    let list = rememberUnplugged([], { deviceId: "a", portId: "1" });
    list = rememberUnplugged(list, { deviceId: "b", portId: "1" });
    list = rememberUnplugged(list, { deviceId: "a", portId: "2" });
    expect(list).toEqual([
      { deviceId: "a", portId: "2" },
      { deviceId: "b", portId: "1" },
    ]);
    for (let i = 0; i < 40; i += 1) list = rememberUnplugged(list, { deviceId: `d${i}`, portId: "1" });
    expect(list).toHaveLength(30);
    expect(list[0]!.deviceId).toBe("d39");
  });
});

describe("the VLAN editor", () => {
  const vlans: Vlan[] = [
    { id: "v1", number: 1, name: "Default", color: "#64748b" },
    { id: "v2", number: 20, name: "Voce", color: "#38bdf8" },
  ];
  const nameOf = (n: number) => `VLAN ${n}`;

  it.each([
    ["an empty ID takes the highest number + 1", vlans, "", "Ospiti", { number: 21, name: "Ospiti" }],
    ["with no VLAN it takes 1", [], "", "Ospiti", { number: 1, name: "Ospiti" }],
    ["an empty name is VLAN n", vlans, "30", "", { number: 30, name: "VLAN 30" }],
    ["nothing given adds nothing", vlans, " ", " ", null],
    ["a negative ID is refused", vlans, "-2", "X", null],
  ] as const)("%s", (_, list, id, name, fields) => {
    expect(newVlanFields(list, id, name, nameOf)).toEqual(fields);
  });

  it("cycles the offered colour through eight", () => {
    expect([0, 1, 7, 8, 9].map(nextVlanColor)).toEqual(["#38bdf8", "#f97316", "#ef4444", "#38bdf8", "#f97316"]);
  });

  it("asks before deleting a VLAN in use, with its counts", () => {
    expect(vlanDeleteQuestion(vlans[1]!, { subnets: 1, interfaces: 2, switchPorts: 3 })).toBe("VLAN 20 è usata da 1 subnet, 2 interfacce e 3 porte switch. Eliminarla le scollega tutte.");
    expect(vlanDeleteQuestion(vlans[1]!, { subnets: 0, interfaces: 0, switchPorts: 0 })).toBeNull();
  });
});

describe("the printable page", () => {
  const reference = printedPanelLayout(referenceSwitchPorts((n) => `SFP+ ${n}`));
  const area = frontPanelPrintArea("compact", ["Libera", "Occupata", "PoE attivo", "Link a cascata"]);
  const ports = (count: number, side: Port["side"] = "top") => Array.from({ length: count }, (_, i) => port(`p${i + 1}`, "lan", { label: String(i + 1), side }));

  it("prints a 24-port switch at the 48 + 4 reference's scale", () => {
    const small = printedPanelLayout(ports(24));
    const canonical = Math.min(area.width / reference.width, area.height / reference.height);
    expect(frontPanelPrintScale(small, reference, area)).toEqual({ scale: canonical, canonical: true });
    expect(frontPanelPrintScale(reference, reference, area).scale).toBe(canonical);
  });

  it("fits a switch that does not fit at that scale on its own", () => {
    const large = printedPanelLayout([...ports(96), ...ports(40, "bottom").map((entry) => ({ ...entry, id: `b-${entry.id}` }))]);
    const fitted = frontPanelPrintScale(large, reference, area);
    expect(fitted.canonical).toBe(false);
    expect(large.width * fitted.scale).toBeLessThanOrEqual(area.width + 1e-9);
    expect(large.height * fitted.scale).toBeLessThanOrEqual(area.height + 1e-9);
  });

  it("lays the reference in two rows and the legend in rows of the width", () => {
    expect(new Set(reference.jacks.map((jack) => jack.y)).size).toBe(2);
    expect(legendBandHeight(["Libera"], 1000)).toBe(15 + 16);
    // Items of 16 + 6.5 × 10 = 81 px, 16 apart: three fit in 300 px, the fourth starts a row.
    expect(legendBandHeight(Array.from({ length: 4 }, () => "0123456789"), 300)).toBe(2 * 15 + 4 + 16);
  });
});
