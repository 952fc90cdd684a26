import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Network / IP Plan",
  intro: "The project’s network plan: the devices’ network interfaces with addresses, MAC and host names, subnets, VLANs, the switch port configuration, the network schedule to hand over and the problems the checks find.",
  features: {
    "network.overview": {
      title: "Summary and sections",
      where: "Network / IP Plan › Network Engineering",
      text: "At the top “Network Engineering” sums up the project’s interfaces, subnets, VLANs, errors and warnings. The tabs “IP Plan”, “Subnet”, “VLAN”, “Switch”, “Network Schedule” and “Problems” split the work; “Problems” shows the number of open errors and warnings.",
      keywords: ["network", "summary", "IP plan", "sections", "overview"],
    },
    "network.ip-plan": {
      title: "IP plan",
      where: "Network / IP Plan › IP Plan",
      text: "“IP Plan” lists every network interface with device, interface, port, mode (static, DHCP, not configured), IPv4, detected IP, MAC, host name, subnet, VLAN and switch port, with the problem status. A click on a column sorts; a click on a row opens the interface’s sheet.",
      keywords: ["IP plan", "IP addresses", "IP table", "interface list", "IPAM", "addressing"],
    },
    "network.ip-plan-filters": {
      title: "Search and filter the IP plan",
      where: "Network / IP Plan › IP Plan › Search device, IP, MAC, host name…",
      text: "Search by device, IP, MAC or host name and filter by zone, subnet, VLAN and addressing; “Only with problems” keeps the rows with errors or warnings. Rows show 200 at a time.",
      keywords: ["search", "filter", "IP", "MAC", "hostname", "zone", "problems"],
    },
    "network.interfaces": {
      title: "Network interfaces",
      where: "Network / IP Plan › IP Plan › Interface",
      text: "A device can have several interfaces (management, Dante primary and secondary, video…). On the interface’s sheet you set name, role, device port, addressing mode, IPv4, MAC, host name, the IP detected on site (e.g. a DHCP lease), subnet, notes and, if needed, VLAN, gateway and DNS overrides. “+ Add interface” creates one; every change is saved at once and invalid values are flagged.",
      keywords: ["interface", "NIC", "static address", "DHCP", "MAC", "hostname", "Dante", "management"],
    },
    "network.next-free-ip": {
      title: "Assign the next free address",
      where: "Network / IP Plan › IP Plan › Interface › IPv4",
      text: "For a static interface with a subnet, “Assign next free” offers and writes the subnet’s first address not yet used, other than the gateway and outside the DHCP range. On a phone the field uses the numeric keypad; “Full keyboard” switches it.",
      keywords: ["next free IP", "assign IP", "automatic address", "free IP", "pool"],
    },
    "network.subnets": {
      title: "Subnets",
      where: "Network / IP Plan › Subnet",
      text: "“Subnet” lists the project’s networks; “+ New subnet” creates one. For each you set name, network (CIDR, e.g. 192.168.10.0/24), gateway, DNS, DHCP range, VLAN and purpose; you see mask, broadcast, available hosts and the interfaces that use it. A CIDR that is not the network address is flagged with the right one.",
      keywords: ["subnet", "subnetwork", "CIDR", "gateway", "mask", "DHCP", "DNS", "network"],
    },
    "network.vlans": {
      title: "VLANs",
      where: "Network / IP Plan › VLAN",
      text: "“VLAN” lists the VLANs with ID (1–4094), name and colour, the same as I/O Mapping’s; “+ New VLAN” creates one. Each VLAN shows the subnets, interfaces and switch ports that use it. Deleting it removes it from all of them, and the definition is not brought back by Undo.",
      keywords: ["VLAN", "VLAN ID", "802.1Q", "segmentation", "new VLAN", "tag"],
    },
    "network.switch-ports": {
      title: "Switch port configuration",
      where: "Network / IP Plan › Switch",
      text: "In the “Switch” tab pick a switch: every port shows its link and documented configuration. A click on a port opens its sheet, where you set the mode (access, trunk or disabled), the access or native VLAN, the tagged VLANs and notes; the PoE class is shown. It is vendor-neutral documentation: Zunta does not configure the switch.",
      keywords: ["switch ports", "trunk", "access", "tagged", "native VLAN", "PVID", "switch configuration"],
    },
    "network.poe": {
      title: "Switch PoE",
      where: "Network / IP Plan › Switch",
      text: "For the chosen switch the “Switch” tab shows PoE from the project’s analysis: watts allocated of the budget, marked when over budget, and each port’s watts.",
      keywords: ["PoE", "budget", "watts", "power", "over budget", "switch"],
    },
    "network.schedule": {
      title: "Network Schedule",
      where: "Network / IP Plan › Network Schedule",
      text: "“Network Schedule” is the network table to hand over: all the project’s interfaces, without the screen’s filters, grouped by subnet, VLAN, zone, switch or device with “Group by”. With this tab open the “🖨 Export / Print” menu offers “⬇ Export Network Schedule CSV” and “⬇ Export Network Schedule Excel”, with the same groups.",
      keywords: ["network schedule", "network table", "Excel", "CSV", "handover", "documentation", "export"],
    },
    "network.problems": {
      title: "Network problems",
      where: "Network / IP Plan › Problems",
      text: "“Problems” lists the checks’ errors, warnings and information: duplicate IPs, addresses outside the subnet or inside the DHCP range, invalid gateways, overlapping subnets, repeated MACs, VLANs that no longer exist or are not carried by the trunk, ports no longer present. Each row leads to the object to fix.",
      keywords: ["problems", "errors", "duplicate IP", "IP conflict", "checks", "validation", "warnings"],
    },
  },
};

export default content;
