// The go-to availability over the open project, made again only when one of the lists it reads
// changes.
import { useMemo } from "react";
import { createGoToLookup, type GoToLookup } from "../../goTo/targets";
import { useProject } from "../../provider/ProjectProvider";
import { useRacks, useVlanList, useZones } from "../../stores/hooks";

export function useGoToLookup(): GoToLookup {
  const { devices, connections, networkInterfaces, issues, subnets, revisions } = useProject();
  const racks = useRacks();
  const zones = useZones();
  const vlans = useVlanList();
  return useMemo(
    () => createGoToLookup({ devices, connections, networkInterfaces, issues, subnets, revisions, racks, zones, vlans }),
    [devices, connections, networkInterfaces, issues, subnets, revisions, racks, zones, vlans],
  );
}
