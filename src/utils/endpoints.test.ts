import { beforeEach, describe, expect, it } from "vitest";
import { saveCustomDeviceType } from "../library/deviceLibrary";
import { createMemoryLibraryStore, installLibraryStore } from "../library/libraryStore";
import type { Connection, Device, Port } from "../model/records";
import {
  classifyMissingPorts,
  findMissingDevices,
  findPortConflicts,
  physicalCableTypeUsage,
  portRemovalImpact,
  remapPortEndpoints,
  typePortChangeImpact,
  usedPortKeys,
  usedPortKeysOnce,
  portKey,
  typeUsage,
} from "./endpoints";

const port = (id: string, label: string, type = "audio"): Port => ({ id, label, type, side: "left", offset: 0.5 });
const device = (id: string, typeId: string, fields: Partial<Device> = {}): Device => ({ id, typeId, label: id.toUpperCase(), x: 0, y: 0, ...fields });
const cable = (id: string, from: [string | null, string | null], to: [string | null, string | null], fields: Partial<Connection> = {}): Connection => ({
  id,
  fromDeviceId: from[0],
  fromPortId: from[1],
  toDeviceId: to[0],
  toPortId: to[1],
  type: "audio",
  code: id.toUpperCase(),
  ...fields,
});

beforeEach(() => {
  installLibraryStore(createMemoryLibraryStore());
  saveCustomDeviceType({ id: "mixer", name: "Mixer", ports: [port("p9", "In"), port("p2", "Out"), port("p3", "In", "dante")] });
});

describe("integrity findings", () => {
  it("a port renamed in the library from p1 to p9: historical, with p9 suggested while it is free", () => {
    const devices = [device("m", "mixer"), device("src", "mixer")];
    const connections = [cable("c1", ["src", "p2"], ["m", "p1"])];
    const snapshot = { id: "mixer", ports: [port("p2", "Out")], retiredPorts: [port("p1", "In")] };
    const [finding] = classifyMissingPorts(devices, connections, [snapshot]);
    expect(finding).toMatchObject({ connectionId: "c1", field: "toPortId", deviceId: "m", deviceName: "M", missingPortId: "p1", status: "historical", historical: { label: "In", type: "audio" } });
    expect(finding!.candidates).toEqual([
      { id: "p9", label: "In", type: "audio", suggested: true },
      { id: "p2", label: "Out", type: "audio", suggested: false },
      { id: "p3", label: "In", type: "dante", suggested: false },
    ]);
  });

  it.each<[string, Device, string]>([
    ["an unknown type", device("m", "nowhere"), "type-unavailable"],
    ["a port the snapshot does not know", device("m", "mixer"), "unknown"],
    ["custom ports, whose history is not kept", device("m", "mixer", { customPorts: [port("x", "In")] }), "unknown"],
  ])("%s", (_name, placed, status) => {
    const snapshot = { id: "mixer", ports: [port("p1", "In")] };
    const [finding] = classifyMissingPorts([placed, device("src", "mixer")], [cable("c1", ["src", "p2"], ["m", placed.customPorts ? "p1" : "p7"])], [snapshot]);
    expect(finding?.status).toBe(status);
  });

  it("a spare cable has no missing device; a cable whose destination was deleted has one", () => {
    const devices = [device("src", "mixer")];
    const connections = [cable("spare", [null, null], [null, null], { spare: true }), cable("c1", ["src", "p2"], ["gone", "p1"])];
    expect(findMissingDevices(devices, connections)).toEqual([{ connectionId: "c1", code: "C1", field: "toPortId", missingDeviceId: "gone" }]);
  });

  it("a port used twice is one conflict, a branch reusing its own source included", () => {
    const connections = [
      cable("c1", ["a", "p1"], ["b", "p1"], { toEndpoints: [{ deviceId: "a", portId: "p1" }] }),
      cable("c2", ["c", "p1"], ["b", "p1"]),
    ];
    expect(findPortConflicts(connections)).toEqual([
      { deviceId: "a", portId: "p1", uses: [{ connectionId: "c1", code: "C1", field: "fromPortId" }, { connectionId: "c1", code: "C1", field: "toEndpoints[0]" }] },
      { deviceId: "b", portId: "p1", uses: [{ connectionId: "c1", code: "C1", field: "toPortId" }, { connectionId: "c2", code: "C2", field: "toPortId" }] },
    ]);
  });
});

describe("remapping and impacts", () => {
  const devices = [device("m1", "mixer"), device("m2", "mixer", { customPorts: [port("p1", "X")] }), device("o", "other")];
  const connections = [
    cable("c1", ["m1", "p1"], ["o", "x"]),
    cable("c2", ["o", "y"], ["m2", "p1"], { toEndpoints: [{ deviceId: "m1", portId: "p1" }] }),
    cable("c3", ["o", "z"], ["o", "w"]),
  ];

  it("moves every end on the devices at the old port and keeps untouched cables", () => {
    const next = remapPortEndpoints(connections, ["m1"], "p1", "p9");
    expect([next[0]!.fromPortId, next[1]!.toPortId, next[1]!.toEndpoints![0]!.portId]).toEqual(["p9", "p1", "p9"]);
    expect(next[2]).toBe(connections[2]);
    expect(remapPortEndpoints(connections, ["o"], "nope", "p9")).toBe(connections);
  });

  it("removing a port of a type reaches only devices without their own ports", () => {
    expect(portRemovalImpact(devices, connections, { kind: "type", typeId: "mixer" }, "p1")).toEqual({
      affectedDeviceIds: ["m1"],
      affectedConnections: [
        { connectionId: "c1", code: "C1", fields: ["fromPortId"] },
        { connectionId: "c2", code: "C2", fields: ["toEndpoints[0]"] },
      ],
      connectionCount: 2,
    });
    expect(portRemovalImpact(devices, connections, { kind: "instance", deviceId: "m2" }, "p1").affectedConnections).toEqual([{ connectionId: "c2", code: "C2", fields: ["toPortId"] }]);
    expect(typePortChangeImpact(devices, connections, "mixer", [port("p9", "In")]).connectionCount).toBe(2);
    expect(typeUsage(devices, [{ id: "k", productTypeId: "mixer", code: null, components: [] }], "mixer")).toEqual({ deviceCount: 2, kitInstanceCount: 1 });
  });

  it("counts a physical cable type on cables and on the overrides of runs and branches", () => {
    const typed = [
      cable("a", ["o", "1"], ["o", "2"], { physicalCableTypeId: "pct" }),
      cable("b", ["o", "3"], ["o", "4"], {
        segments: [{ id: "s", startFraction: 0, endFraction: 1, overrides: { physicalCableTypeId: "pct" } }],
        toEndpoints: [{ deviceId: "o", portId: "5", segments: [{ id: "t", startFraction: 0, endFraction: 1, overrides: { physicalCableTypeId: "pct" } }] }],
      }),
      cable("c", ["o", "6"], ["o", "7"]),
    ];
    expect(physicalCableTypeUsage(typed, "pct")).toEqual({ physicalCableTypeId: "pct", baseCount: 1, overrideCount: 2, usageCount: 3, affectedConnectionIds: ["a", "b"], affectedCodes: ["A", "B"] });
  });
});

describe("used ports", () => {
  it("are every end naming a device and a port, branches included, in cable order", () => {
    const connections = [
      { id: "c1", fromDeviceId: "a", fromPortId: "p1", toDeviceId: "b", toPortId: null, toEndpoints: [{ deviceId: "c", portId: "p2" }, null, { deviceId: 7, portId: "p3" }, { deviceId: "d", portId: "p4" }] },
      { id: "c2", fromDeviceId: "b", fromPortId: "p9", toDeviceId: undefined, toPortId: "p1" },
    ] as unknown as Connection[];
    expect([...usedPortKeys(connections)]).toEqual([portKey("a", "p1"), portKey("c", "p2"), portKey("d", "p4"), portKey("b", "p9")]);
    // Once per cable list: another list is read again.
    expect(usedPortKeysOnce(connections)).toBe(usedPortKeysOnce(connections));
    expect(usedPortKeysOnce([...connections])).not.toBe(usedPortKeysOnce(connections));
  });
});
