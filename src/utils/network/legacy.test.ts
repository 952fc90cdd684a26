import { describe, expect, it } from "vitest";
import { normalizeProjectBundle } from "../../model/normalize";
import type { Device } from "../../model/records";
import { loadProjectState } from "../../project/state";
import { migrateLegacyNetwork } from "./legacy";

const device = (id: string, fields: Partial<Device>): Device => ({ id, typeId: "ptz-camera", label: id, x: 0, y: 0, ...fields });

const legacyProject = () => ({
  devices: [
    device("cam", { fieldData: { serialNumber: "S1", macAddresses: [" aa:bb:cc:dd:ee:ff "], ipAddresses: ["10.0.0.5/24"], hostname: " cam-1 " } }),
    device("nvr", { fieldData: { macAddresses: ["00:00:00:00:00:01", "00:00:00:00:00:02"], ipAddresses: ["10.0.0.9"], hostname: "nvr" } }),
    device("quiet", { fieldData: { macAddresses: [], ipAddresses: [""], hostname: "" } }),
    device("pp", { customPorts: [{ id: "p1", label: "1", type: "lan", side: "top", offset: 0.5, vlan: "vlan-7" }, { id: "p2", label: "2", type: "lan", side: "top", offset: 0.6 }] }),
  ],
  networkInterfaces: [{ id: "nif-m-nvr-1", deviceId: "nvr", name: "Già presente" }],
});

describe("legacy network data on load", () => {
  it("moves field data and port VLANs into network records when a project is opened", () => {
    const state = loadProjectState(legacyProject());
    const byId = new Map(state.networkInterfaces.map((iface) => [iface.id, iface]));
    expect(byId.get("nif-m-cam-1")).toMatchObject({
      deviceId: "cam",
      name: "Rete",
      mac: "aa:bb:cc:dd:ee:ff",
      hostname: "cam-1",
      observedIp: "10.0.0.5",
      notes: "Valore di campo originale: 10.0.0.5/24",
      mode: "unassigned",
      role: "other",
      portId: null,
      legacy: { source: "field-data", ambiguous: false },
    });
    // Several MACs: one interface per value, numbered, ids skipping the one already taken.
    const nvr = state.networkInterfaces.filter((iface) => iface.deviceId === "nvr" && iface.legacy);
    expect(nvr.map((iface) => [iface.id, iface.name, iface.mac, iface.observedIp, iface.hostname])).toEqual([
      ["nif-m-nvr-2", "Importata 1", "00:00:00:00:00:01", "", "nvr"],
      ["nif-m-nvr-3", "Importata 2", "00:00:00:00:00:02", "", ""],
      ["nif-m-nvr-4", "Importata 3", "", "10.0.0.9", ""],
    ]);
    expect(nvr.every((iface) => (iface.legacy as { ambiguous: boolean }).ambiguous)).toBe(true);
    expect(state.networkInterfaces.some((iface) => iface.deviceId === "quiet")).toBe(false);
    expect(state.devices.map((entry) => entry.fieldData)).toEqual([{ serialNumber: "S1" }, {}, {}, undefined]);
    expect(state.switchPorts).toEqual([{ id: "swp:pp:p1", deviceId: "pp", portId: "p1", mode: "access", untaggedVlanId: "vlan-7", taggedVlanIds: [], notes: "" }]);
    expect(state.devices[3]!.customPorts!.some((port) => "vlan" in port)).toBe(false);
  });

  it("leaves a migrated project as it is, down to its identity", () => {
    const once = normalizeProjectBundle(legacyProject(), { migrateLegacyNetwork });
    expect(migrateLegacyNetwork(once)).toBe(once);
    expect(normalizeProjectBundle(once, { migrateLegacyNetwork })).toEqual(once);
  });

  it("does not document a port twice", () => {
    const doc = legacyProject();
    const existing = { id: "swp:pp:p1", deviceId: "pp", portId: "p1", mode: "trunk", untaggedVlanId: null, taggedVlanIds: ["vlan-2"], notes: "" };
    expect(normalizeProjectBundle({ ...doc, switchPorts: [existing] }, { migrateLegacyNetwork }).switchPorts).toEqual([existing]);
  });
});
