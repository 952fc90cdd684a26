// The network index and checks of the open project, shared by the network and field views and
// built once per change of the lists they read.
import { useProject } from "../../provider/ProjectProvider";
import { useVlanList } from "../../stores/hooks";
import { checkNetwork, type NetworkFinding } from "../../utils/network/check";
import { buildNetworkIndex, type NetworkIndex } from "../../utils/network/networkIndex";
import { analyzePoe, type PoeAnalysis } from "../../utils/poe";
import { lastByIdentity } from "../Commissioning/lastByIdentity";
import type { Vlan } from "../../model/catalogRecords";
import type { Connection, Device, NetworkInterfaceRecord, SubnetRecord, SwitchPortRecord } from "../../model/records";

export interface NetworkData {
  index: NetworkIndex;
  checks: { errors: NetworkFinding[]; warnings: NetworkFinding[]; info: NetworkFinding[] };
}

const networkDataOf = lastByIdentity(
  (
    devices: readonly Device[],
    connections: readonly Connection[],
    networkInterfaces: readonly NetworkInterfaceRecord[],
    subnets: readonly SubnetRecord[],
    switchPorts: readonly SwitchPortRecord[],
    vlans: readonly Vlan[],
  ): NetworkData => {
    const doc = { devices, connections, networkInterfaces, subnets, switchPorts, vlans };
    const index = buildNetworkIndex(doc);
    return { index, checks: checkNetwork(doc, index) };
  },
);

const poeOf = lastByIdentity((devices: readonly Device[], connections: readonly Connection[]) => analyzePoe({ devices, connections }));

/** The PoE walk over the effective device types, built when a switch view first asks for it. */
export function usePoeAnalysis(): PoeAnalysis {
  const { devices, connections } = useProject();
  return poeOf(devices, connections);
}

export function useNetworkData(): NetworkData {
  const { devices, connections, networkInterfaces, subnets, switchPorts } = useProject();
  return networkDataOf(devices, connections, networkInterfaces, subnets, switchPorts, useVlanList());
}
