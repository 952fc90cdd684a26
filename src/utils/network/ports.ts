// Which ports carry the IP network: network signal types and whatever the signal-type table makes
// compatible with `lan`. Switch port documentation and interface bindings only go on these.
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { arePortsCompatible } from "../../library/signalTypes";
import type { Device, Port } from "../../model/records";

const NETWORK_TYPES = new Set(["lan", "dante", "sfp"]);

export function isNetworkPort(signalType: unknown): boolean {
  if (typeof signalType !== "string" || signalType === "" || signalType === "any") return false;
  return NETWORK_TYPES.has(signalType) || arePortsCompatible(signalType, "lan");
}

/** The network ports of the device's effective type (its own port list when it has one). */
export function networkPorts(device: Device): Port[] {
  return getEffectiveDeviceTypeCached(device).ports.filter((port) => isNetworkPort(port.type));
}
