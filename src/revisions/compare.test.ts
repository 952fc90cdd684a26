import { describe, expect, it } from "vitest";
import { compareSnapshots, compareValue } from "./compare";

const snapshot = () => ({
  lifecycle: { state: "draft" },
  titleBlock: { projectName: "Villa" },
  devices: [
    { id: "sw", label: "Switch", typeId: "sw-24", x: 0, y: 0 },
    { id: "cam", label: "Camera", typeId: "cam", x: 10, y: 0, customPorts: [{ id: "lan", label: "LAN", poe: true }] },
  ],
  connections: [{ id: "c1", code: "C1", type: "ethernet", fromDeviceId: "sw", fromPortId: "p1", toDeviceId: "cam", toPortId: "lan" }],
  switchPorts: [{ deviceId: "sw", portId: "p1", mode: "access", untaggedVlanId: "v1" }],
  issues: [],
});

describe("comparing snapshots", () => {
  it("finds nothing between identical snapshots, whatever the key order", () => {
    const a = snapshot();
    const b = JSON.parse(JSON.stringify(a, Object.keys(a).reverse())) as unknown;
    const result = compareSnapshots(a, { ...(b as object), ...a });
    expect(result.totals).toEqual({ added: 0, removed: 0, changed: 0 });
    expect(result.groups.map((group) => group.key)).toEqual(["project", "devices", "connections", "layout", "commissioning", "network", "issues"]);
  });

  it("groups additions, removals and field changes with their labels", () => {
    const a = snapshot();
    const b = snapshot();
    b.lifecycle.state = "installation";
    b.devices[0]!.label = "Switch core";
    b.devices[1]!.x = 99;
    b.devices[1]!.customPorts = [{ id: "lan", label: "LAN", poe: false }];
    b.connections = [{ id: "c2", code: "C2", type: "hdmi", fromDeviceId: "sw", fromPortId: "p2", toDeviceId: "cam", toPortId: "hdmi", toEndpoints: [{ id: "b1", deviceId: "sw", portId: "p3" }, { id: "b2", deviceId: "sw", portId: "p4" }] } as never];
    b.switchPorts[0]!.untaggedVlanId = "v2";
    const result = compareSnapshots(a, b);
    const group = (key: string) => result.groups.find((entry) => entry.key === key)!;

    expect(group("project").changed[0]).toMatchObject({ label: "Villa", changes: [{ label: "Ciclo di vita", before: "Bozza", after: "Installazione" }] });
    expect(group("devices").changed.map((item) => [item.label, item.changes!.map((change) => `${change.label}: ${change.before} → ${change.after}`)])).toEqual([
      ["Switch core", ["Nome: Switch → Switch core"]],
      ["Camera", ["Porte (istanza): LAN: poe=true → LAN: poe=false"]],
    ]);
    expect(group("connections").added).toEqual([{ id: "c2", label: "C2", targetType: "connection", detail: "Switch core / p2 → Camera / hdmi + 2 diramazioni" }]);
    expect(group("connections").removed.map((item) => item.label)).toEqual(["C1"]);
    expect(group("layout").changed.map((item) => [item.label, item.changes![0]!.label])).toEqual([["Camera", "Posizione schema"]]);
    expect(group("network").changed).toEqual([
      { id: "sw:p1", label: "Switch core porta p1", targetType: "switch_port", changes: [{ field: "untaggedVlanId", label: "VLAN untagged", before: "v1", after: "v2" }] },
    ]);
    expect(result.totals).toEqual({ added: 1, removed: 1, changed: 5 });
  });

  it.each([
    [null, "—"],
    ["", "—"],
    [[], "—"],
    [{ b: 1, a: "x" }, '{"a":"x","b":1}'],
    ["y".repeat(100), "y".repeat(80)],
    [{ long: "z".repeat(100) }, `{"long":"${"z".repeat(71)}`],
    [false, "false"],
  ])("shows %j as %j", (value, shown) => {
    expect(compareValue(value)).toBe(shown);
  });
});
