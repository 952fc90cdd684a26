import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Connection, Device, DeviceType, Port, TypeSnapshot } from "../model/records";
import { adoptLivePorts } from "../utils/typeSnapshots";
import { acceptLibraryPortDefinition, catalogueRestorePlan, restoreToLibrary, userRestoreLibrary, type RestoreLibrary } from "./catalogueRestore";
import { getLiveDeviceType, isLibraryTypeId } from "./deviceLibrary";
import { flushAllTypeVersions, typeHistory } from "./libraryWrites";
import { createMemoryLibraryStore, installLibraryStore, libraryStore } from "./libraryStore";

const port = (id: string, label: string, type = "lan", extra: Partial<Port> = {}): Port => ({ id, label, type, side: "left", offset: 0.5, ...extra });
const device = (id: string, typeId: string, extra: Partial<Device> = {}): Device => ({ id, typeId, label: id.toUpperCase(), x: 0, y: 0, ...extra });
let cableCount = 0;
const cable = (from: [string, string], to: [string, string] | null, branches: [string, string][] = []): Connection =>
  ({
    id: `c${(cableCount += 1)}`,
    code: `C${cableCount}`,
    type: "lan",
    fromDeviceId: from[0],
    fromPortId: from[1],
    toDeviceId: to?.[0] ?? null,
    toPortId: to?.[1] ?? null,
    ...(branches.length > 0 ? { toEndpoints: branches.map(([deviceId, portId]) => ({ deviceId, portId })) } : {}),
  });

const CUSTOM: DeviceType = { id: "custom-box", name: "Box", category: "custom", width: 100, height: 60, ports: [port("p1", "IN"), port("p2", "OUT")] };

let scope: string | null = "acct:u1";
const restoreLibrary = (): RestoreLibrary => userRestoreLibrary(() => scope);
const planOf = (devices: Device[], connections: Connection[], fallbacks: TypeSnapshot[]) =>
  catalogueRestorePlan({ devices, connections, fallbacks, getLive: getLiveDeviceType, isBuiltIn: isLibraryTypeId });

beforeEach(() => {
  installLibraryStore(createMemoryLibraryStore());
  scope = "acct:u1";
  cableCount = 0;
});
afterEach(() => flushAllTypeVersions());

describe("catalogueRestorePlan", () => {
  it("a custom type only the project knows is missing, with its recorded ports and a retired used port appended", () => {
    const snapshot: TypeSnapshot = { ...CUSTOM, ports: [port("p1", "IN")], divergedPorts: [port("p1", "IN-old")], retiredPorts: [port("p9", "AUX")] };
    const devices = [device("a", "custom-box"), device("b", "switch-24p")];
    const connections = [cable(["a", "p1"], ["b", "lan-1"]), cable(["a", "p9"], ["b", "lan-2"]), cable(["a", "p1"], null)];
    const plan = planOf(devices, connections, [snapshot]);
    expect(plan.missingTypes).toHaveLength(1);
    const [missing] = plan.missingTypes;
    expect(missing).toMatchObject({ typeId: "custom-box", name: "Box", cables: 3 });
    expect(missing!.data.ports).toEqual([port("p1", "IN-old"), port("p9", "AUX")]);
    expect(missing!.data).not.toHaveProperty("retiredPorts");
    expect(missing!.data).not.toHaveProperty("divergedPorts");
  });

  it.each([
    ["a missing built-in id is skipped", [{ id: "switch-24p-gone", name: "x" }], "switch-24p-gone", false],
    ["a type without snapshot gives nothing", [], "custom-box", false],
  ])("%s", (_name, fallbacks, typeId, builtIn) => {
    const plan = catalogueRestorePlan({
      devices: [device("a", typeId)],
      connections: [cable(["a", "p1"], null)],
      fallbacks: fallbacks,
      getLive: () => null,
      isBuiltIn: (id) => id === "switch-24p-gone" || builtIn,
    });
    expect(plan).toEqual({ diverged: [], missingPorts: [], missingTypes: [] });
  });

  it("finds renamed and removed ports of a live type, with label clashes both ways; key order alone is no difference", () => {
    libraryStore.put("custom_device", CUSTOM.id, { ...CUSTOM, ports: [port("p1", "INPUT"), port("p3", "OUT")] });
    const reordered = (p: Port): Port => Object.fromEntries(Object.entries(p).reverse()) as Port;
    const cases: { recorded: Port[]; diverged: string[]; missing: [string, boolean][] }[] = [
      { recorded: [port("p1", "IN"), port("p2", "OUT")], diverged: ["p1"], missing: [["p2", true]] },
      { recorded: [reordered(port("p1", "INPUT")), port("p2", "SPARE")], diverged: [], missing: [["p2", false]] },
    ];
    for (const { recorded, diverged, missing } of cases) {
      const devices = [device("a", CUSTOM.id), device("b", CUSTOM.id)];
      const plan = planOf(devices, [cable(["a", "p1"], ["b", "p2"]), cable(["b", "p1"], null)], [{ ...CUSTOM, ports: recorded }]);
      expect(plan.diverged.map((item) => item.portId)).toEqual(diverged);
      expect(plan.missingPorts.map((item) => [item.portId, item.labelClash])).toEqual(missing);
      expect(plan.missingTypes).toEqual([]);
    }
    const plan = planOf([device("a", CUSTOM.id)], [cable(["a", "p1"], null)], [{ ...CUSTOM, ports: [port("p1", "IN")] }]);
    expect(plan.diverged[0]).toMatchObject({ typeName: "Box", cables: 1, deviceIds: ["a"], reference: { label: "IN", type: "lan" }, current: { label: "INPUT", type: "lan" } });
  });

  it("leaves out devices with their own ports and ends on missing devices; counts a branched cable once", () => {
    libraryStore.put("custom_device", CUSTOM.id, { ...CUSTOM, ports: [] });
    const devices = [device("a", CUSTOM.id), device("b", CUSTOM.id), device("own", CUSTOM.id, { customPorts: [] })];
    const connections = [cable(["own", "p1"], ["ghost", "p1"]), cable(["a", "p1"], ["b", "p1"], [["a", "p1"], ["b", "p1"]])];
    const plan = planOf(devices, connections, [CUSTOM]);
    expect(plan.missingPorts.map((item) => [item.portId, item.cables, item.deviceIds])).toEqual([["p1", 1, ["a", "b"]]]);
  });
});

describe("restoreToLibrary", () => {
  const missingType = () => planOf([device("a", CUSTOM.id)], [cable(["a", "p1"], null)], [CUSTOM]).missingTypes;

  it("restores a type with version 1, then finds it present", () => {
    const items = missingType();
    expect(restoreToLibrary(scope, [], items, restoreLibrary()).map((result) => result.status)).toEqual(["restored"]);
    expect(getLiveDeviceType(CUSTOM.id)?.ports).toEqual(CUSTOM.ports);
    expect(typeHistory(CUSTOM.id).map((entry) => entry.version)).toEqual([1]);
    expect(restoreToLibrary(scope, [], items, restoreLibrary()).map((result) => result.status)).toEqual(["type-exists"]);
  });

  it("restores missing ports: a built-in through its override, a custom type with a new version; present ports are already or conflict", () => {
    libraryStore.put("custom_device", CUSTOM.id, { ...CUSTOM, ports: [port("p1", "IN")] });
    const builtinBefore = getLiveDeviceType("ptz-camera")!;
    const snapshots: TypeSnapshot[] = [
      { ...CUSTOM, ports: [port("p1", "IN"), port("p2", "OUT")] },
      { ...builtinBefore, ports: [...builtinBefore.ports, port("aux", "AUX", "audio")] },
      { id: "gone-type", name: "Gone", ports: [port("p1", "X")] },
    ];
    const devices = [device("a", CUSTOM.id), device("cam", "ptz-camera"), device("g", "gone-type")];
    const plan = planOf(devices, [cable(["a", "p2"], ["cam", "aux"])], snapshots);
    expect(plan.missingPorts.map((item) => item.portId)).toEqual(["p2", "aux"]);
    const results = restoreToLibrary(scope, plan.missingPorts, [], restoreLibrary());
    expect(results.map((result) => [result.item.typeId, result.status])).toEqual(plan.missingPorts.map((item) => [item.typeId, "restored"]));
    expect(getLiveDeviceType("ptz-camera")!.ports.at(-1)).toEqual(port("aux", "AUX", "audio"));
    expect(libraryStore.get("device_type_override", "ptz-camera")).toHaveProperty("ports");
    expect(getLiveDeviceType("ptz-camera")!.name).toBe(builtinBefore.name);
    expect(typeHistory(CUSTOM.id).map((entry) => entry.snapshot.ports?.length)).toEqual([1, 2]);

    const again = restoreToLibrary(scope, [...plan.missingPorts, { ...plan.missingPorts[0]!, definition: port(plan.missingPorts[0]!.portId, "OTHER") }], [], restoreLibrary());
    expect(again.map((result) => result.status)).toEqual(["already", "already", "conflict"]);
    const gone = restoreToLibrary(scope, [{ ...plan.missingPorts[0]!, typeId: "gone-type" }], [], restoreLibrary());
    expect(gone.map((result) => result.status)).toEqual(["type-missing"]);
  });

  it("marks every item from the first one that finds another scope; a throwing write fails with its message", () => {
    const items = [...missingType(), { ...missingType()[0]!, typeId: "custom-two" }];
    const library = restoreLibrary();
    let calls = 0;
    const switching: RestoreLibrary = {
      ...library,
      currentScope: () => (calls++ === 0 ? scope : "org:other"),
    };
    expect(restoreToLibrary(scope, [], items, switching).map((result) => result.status)).toEqual(["restored", "scope-changed"]);
    const throwing: RestoreLibrary = {
      ...library,
      addCustomType: () => {
        throw new Error("quota exceeded");
      },
    };
    const [failed] = restoreToLibrary(scope, [], [{ ...items[0]!, typeId: "custom-three" }], throwing);
    expect(failed).toMatchObject({ status: "failed", error: "quota exceeded" });
  });
});

describe("acceptLibraryPortDefinition", () => {
  it("gives the live port while scope and definition hold; taking it empties the plan", () => {
    libraryStore.put("custom_device", CUSTOM.id, { ...CUSTOM, ports: [port("p1", "INPUT")] });
    const snapshot: TypeSnapshot = { ...CUSTOM, ports: [port("p1", "IN")] };
    const devices = [device("a", CUSTOM.id)];
    const connections = [cable(["a", "p1"], null)];
    const [item] = planOf(devices, connections, [snapshot]).diverged;
    const live = acceptLibraryPortDefinition(scope, item!, restoreLibrary());
    expect(live).toEqual(port("p1", "INPUT"));
    const adopted = adoptLivePorts(snapshot, [live!], ["p1"]);
    expect(planOf(devices, connections, [adopted])).toEqual({ diverged: [], missingPorts: [], missingTypes: [] });

    expect(acceptLibraryPortDefinition("org:elsewhere", item!, restoreLibrary())).toBeNull();
    libraryStore.put("custom_device", CUSTOM.id, { ...CUSTOM, ports: [port("p1", "INPUT 2")] });
    expect(acceptLibraryPortDefinition(scope, item!, restoreLibrary())).toBeNull();
  });
});
