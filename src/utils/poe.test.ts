import { describe, expect, it } from "vitest";
import type { Connection, Device, DeviceType, Port } from "../model/records";
import { cable } from "../project/project.fixture";
import { analyzePoe } from "./poe";

const port = (id: string, type = "lan", fields: Partial<Port> = {}): Port => ({ id, label: id, type, side: "top", offset: 0.5, ...fields });
const TYPES: Record<string, DeviceType> = {
  switch: { id: "switch", name: "Switch", poeSupplyWatts: 100, ports: [1, 2, 3, 4, 5].map((n) => port(`lan-${n}`)) },
  camera: { id: "camera", name: "Cam", ports: [port("lan", "lan", { poeClass: "PoE+" }), port("power", "power"), port("power-2", "power")] },
  sink: { id: "sink", name: "AP", poeDrawWatts: 12, ports: [port("lan"), port("aux", "lan", { poeDirection: "out" })] },
  extender: { id: "extender", name: "Extender", poeSupplyWatts: 30, poeDrawWatts: 40, ports: [port("in"), port("out")] },
  psu: { id: "psu", name: "PSU", ports: [port("out", "power")] },
};
const device = (id: string, typeId: string): Device => ({ id, typeId, label: id, x: 0, y: 0 });
const analyze = (devices: Device[], connections: Connection[]) => analyzePoe({ devices, connections, getDeviceType: (entry) => TYPES[entry.typeId] ?? null });

describe("PoE budget", () => {
  it("draws class watts of four cameras from a 100 W switch: 102 W, over budget", () => {
    const cameras = [1, 2, 3, 4].map((n) => device(`cam${n}`, "camera"));
    const result = analyze([device("sw", "switch"), ...cameras], cameras.map((camera, i) => cable(`c${i}`, ["sw", `lan-${i + 1}`], [camera.id, "lan"])));
    expect(result.sources).toEqual([
      { deviceId: "sw", budgetWatts: 100, allocatedWatts: 102, remainingWatts: -2, overBudget: true, consumers: cameras.map((camera) => ({ deviceId: camera.id, watts: 25.5 })) },
    ]);
    expect(result.warnings).toEqual([{ type: "POE_BUDGET_EXCEEDED", deviceId: "sw", budgetWatts: 100, allocatedWatts: 102 }]);
    expect(result.devices.get("cam1")).toMatchObject({ role: "none", poeReceivedWatts: 25.5, poeRequiredWatts: 25.5, poweredByDeviceId: "sw", rootSourceId: "sw" });
  });

  it("feeds nothing to a camera whose first power port is cabled", () => {
    const result = analyze([device("sw", "switch"), device("cam", "camera"), device("psu", "psu")], [cable("c1", ["sw", "lan-1"], ["cam", "lan"]), cable("c2", ["psu", "out"], ["cam", "power"])]);
    expect(result.devices.get("cam")).toMatchObject({ poeReceivedWatts: 0, poweredByDeviceId: null });
    expect(result.sources[0]!.allocatedWatts).toBe(0);
  });

  it("feeds a powered device from the source walked first and through pass-through devices", () => {
    const devices = [device("sw1", "switch"), device("sw2", "switch"), device("ap", "sink"), device("ext", "extender"), device("ap2", "sink")];
    const connections = [cable("c1", ["sw2", "lan-1"], ["ap", "lan"]), cable("c2", ["sw1", "lan-1"], ["ap", "aux"]), cable("c3", ["sw1", "lan-2"], ["ext", "in"]), cable("c4", ["ext", "out"], ["ap2", "lan"])];
    const result = analyze(devices, connections);
    // The AP's second port sends power out, so only sw2 can feed it.
    expect(result.devices.get("ap")).toMatchObject({ poweredByDeviceId: "sw2", rootSourceId: "sw2" });
    expect(result.devices.get("ap2")).toMatchObject({ poweredByDeviceId: "ext", rootSourceId: "sw1", poeReceivedWatts: 12 });
    expect(result.sources.find((source) => source.deviceId === "sw1")).toMatchObject({ allocatedWatts: 40, consumers: [{ deviceId: "ext", watts: 40 }, { deviceId: "ap2", watts: 12 }] });
  });

  it("carries no power over a branched cable and warns about what stays unfed or unknown", () => {
    const devices = [device("sw", "switch"), device("ap", "sink"), device("x", "mystery")];
    const connections = [cable("c1", ["sw", "lan-1"], ["ap", "lan"], { toEndpoints: [{ deviceId: "x", portId: "p" }] }), cable("c2", ["sw", "lan-2"], ["x", "p"])];
    const result = analyze(devices, connections);
    expect(result.devices.get("ap")!.poweredByDeviceId).toBeNull();
    expect(result.warnings).toEqual([
      { type: "POE_NO_SOURCE", deviceId: "ap" },
      { type: "POE_UNRESOLVED_DEVICE", deviceId: "x" },
    ]);
  });

  it("warns about a loop between pass-through devices", () => {
    const result = analyze([device("e1", "extender"), device("e2", "extender")], [cable("c1", ["e1", "out"], ["e2", "in"]), cable("c2", ["e2", "out"], ["e1", "in"])]);
    expect(result.warnings.some((warning) => warning.type === "POE_CYCLE")).toBe(true);
  });
});
