import { describe, expect, it } from "vitest";
import type { Device, DeviceType, Port, TypeSnapshot } from "../model/records";
import { cable, sampleState, testEnvironment } from "../project/project.fixture";
import { projectReducer } from "../project/reducer";
import { adoptLivePorts, buildTypeSnapshots, stringHash33, typeFingerprint } from "./typeSnapshots";

const port = (id: string, fields: Partial<Port> = {}): Port => ({ id, label: id, type: "lan", side: "top", offset: 0.5, ...fields });
const device = (id: string, typeId: string, fields: Partial<Device> = {}): Device => ({ id, typeId, label: id, x: 0, y: 0, ...fields });

describe("type snapshots", () => {
  const previous: TypeSnapshot[] = [
    { id: "amp", name: "Amp", ports: [port("p1"), port("p2", { label: "Vecchia" }), port("p3")] },
    { id: "gone-from-library", name: "Old", ports: [] },
    { id: "unused", name: "Unused", ports: [] },
  ];
  const live: Record<string, DeviceType> = {
    amp: { id: "amp", name: "Amp 2", ru: 1, images: { x: 1 }, ports: [port("p1"), port("p2", { label: "Nuova" })] },
    kit: { id: "kit", name: "Kit", ports: [], compositeComponents: [{ role: "A", deviceTypeId: "amp" }] },
  };

  it("copies the live types in use and remembers retired and changed ports that cables use", () => {
    const snapshots = buildTypeSnapshots({
      devices: [device("a", "amp"), device("b", "gone-from-library"), device("c", "amp", { customPorts: [port("p9")] })],
      connections: [cable("c1", ["a", "p3"], ["a", "p2"]), cable("c2", ["a", "p1"], ["c", "p9"])],
      kitInstances: [{ id: "k", productTypeId: "kit", code: null, components: [] }],
      currentFallbacks: previous,
      resolveLiveType: (id) => live[id] ?? null,
    });
    expect(snapshots).toEqual([
      { id: "amp", name: "Amp 2", ru: 1, ports: live.amp!.ports, retiredPorts: [port("p3")], divergedPorts: [port("p2", { label: "Vecchia" })] },
      previous[1],
      { id: "kit", name: "Kit", ports: [], compositeComponents: [{ role: "A", deviceTypeId: "amp" }] },
    ]);
  });

  it("adopts live definitions, leaving the port neither retired nor diverged", () => {
    const snapshot: TypeSnapshot = { id: "amp", ports: [port("p1"), port("p2", { label: "Vecchia" })], retiredPorts: [port("p3")], divergedPorts: [port("p2", { label: "Vecchia" })] };
    const adopted = adoptLivePorts(snapshot, [port("p2", { label: "Nuova" }), port("p3", { label: "Tre" }), port("p4")], ["p2", "p3"]);
    expect(adopted).toEqual({ id: "amp", ports: [port("p1"), port("p2", { label: "Nuova" }), port("p3", { label: "Tre" })] });
    expect(adoptLivePorts(adopted, [port("p2", { label: "Nuova" })], ["p2"])).toBe(adopted);
  });

  it("accepts live ports only into a snapshot the project has", () => {
    const env = testEnvironment();
    const state = { ...sampleState(), deviceTypeFallbacks: [{ id: "amp", ports: [port("p1")], retiredPorts: [port("p2")] }] };
    const next = projectReducer(state, { type: "ACCEPT_LIVE_PORT_DEFINITIONS", typeId: "amp", portIds: ["p2"], livePorts: [port("p2")] }, env);
    expect(next.deviceTypeFallbacks).toEqual([{ id: "amp", ports: [port("p1"), port("p2")] }]);
    expect(projectReducer(state, { type: "ACCEPT_LIVE_PORT_DEFINITIONS", typeId: "nope", portIds: ["p2"], livePorts: [port("p2")] }, env)).toBe(state);
  });
});

describe("fingerprints", () => {
  it("hashes with the multiply-by-33 hash from 5381", () => {
    expect(stringHash33("")).toBe((5381).toString(36));
    expect(stringHash33("a")).toBe((5381 * 33 + 97).toString(36));
  });

  it("changes with the ports and the size, not with names", () => {
    const a: DeviceType = { id: "a", name: "A", ru: 1, ports: [port("p1")] };
    const b: DeviceType = { id: "b", name: "B", ports: [port("p1")] };
    const base = typeFingerprint(a, b);
    expect(typeFingerprint({ ...a, name: "Renamed" }, b)).toBe(base);
    expect(typeFingerprint(a, { ...b, ports: [port("p1", { poeClass: "PoE" })] })).not.toBe(base);
    expect(typeFingerprint({ ...a, ru: 2 }, b)).not.toBe(base);
  });
});
