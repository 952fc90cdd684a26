import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "I/O Mapping",
  intro: "The front panel of every switch or network device, port by port: you see what is connected and where, connect and re-patch cables by dragging between ports, and assign VLANs to the ports.",
  features: {
    "frontPanel.switch-panel": {
      title: "Pick the switch",
      where: "I/O Mapping › Switches and devices › Switch",
      text: "The “Switch” tab lists the project’s network devices grouped by zone; a click shows its front panel in the centre with code, number of ports and, if it supplies PoE, the watts used of the budget and the devices powered. If the list is empty, add a switch from the library in the System Schematic view.",
      keywords: ["switch", "patch panel", "front panel", "network device", "router", "ports"],
    },
    "frontPanel.port-status-view": {
      title: "Port status view",
      where: "I/O Mapping › Port status",
      text: "In “Port status” every port has the colour of its status: free, in use, PoE active or cascade link to another switch; the legend below the panel explains the colours. Beside every connected port the device at the other end is shown.",
      keywords: ["port status", "free ports", "in use", "PoE active", "uplink", "cascade", "legend"],
    },
    "frontPanel.port-labels": {
      title: "What to write beside the ports",
      where: "I/O Mapping › Labels",
      text: "“Labels” picks the text shown beside the connected ports: name or code of the device at the other end, the cable code, or the PoE draw. The same choice holds for printing the view.",
      keywords: ["labels", "name", "code", "cable code", "PoE", "port text"],
    },
    "frontPanel.port-details": {
      title: "A port’s details",
      where: "I/O Mapping › Port details",
      text: "A click on a port opens “Port details”: the port’s name and type, the VLAN, the device and port it is “Linked to” with the cable, or “Free — drag to connect it.”. “Unplug” detaches the cable from that port.",
      keywords: ["port details", "linked to", "cable", "port", "information", "unplug"],
    },
    "frontPanel.status-override": {
      title: "Force a port’s status",
      where: "I/O Mapping › Port details › Status",
      text: "A port’s status is worked out from cables and PoE; “Status” in the details forces it to in use, PoE active or cascade link, for example for a port used by a link that is not drawn. “Automatic” goes back to the worked-out status.",
      keywords: ["force status", "override", "uplink", "in use", "manual"],
    },
    "frontPanel.drag-connect": {
      title: "Connect and re-patch by dragging",
      where: "I/O Mapping",
      text: "Drag from a port to another free, compatible port: if the starting port is free a new cable is born with its automatic code, if it already has a cable the cable moves to the new port (re-patch). A branch end does not move from here: it is changed from the cable’s sheet. Between two ports a cable was unplugged from, the cable is reconnected with its code, unless the code was used meanwhile.",
      keywords: ["connect", "drag", "re-patch", "move cable", "patch", "new cable"],
    },
    "frontPanel.connection-picker": {
      title: "Complete a connection from a list",
      where: "I/O Mapping › Complete the connection",
      text: "If you release the drag away from a port “Complete the connection” opens: search for the device and pick one of its free, compatible ports to create the cable.",
      keywords: ["complete connection", "pick port", "port list", "search device"],
    },
    "frontPanel.unassigned": {
      title: "Devices to connect",
      where: "I/O Mapping › Switches and devices › To assign",
      text: "“To assign” shows, by zone, the devices with network ports still free; drag from one of their ports to a switch port to connect them.",
      keywords: ["to assign", "unconnected", "free ports", "cameras", "access point", "network devices"],
    },
    "frontPanel.unplug-removed": {
      title: "Unplug and reconnect",
      where: "I/O Mapping › Switches and devices › Removed",
      text: "A device unplugged with “Unplug” goes to the “Removed” tab (the last 30 of this session): dragging from its port to the switch port it was detached from reconnects the cable with its original code.",
      keywords: ["unplug", "reconnect", "removed", "detach", "restore cable"],
    },
    "frontPanel.vlan-view": {
      title: "VLAN view",
      where: "I/O Mapping › VLAN",
      text: "In “VLAN” every port has the colour of its access (untagged) VLAN and the legend lists the VLANs. Click a network port and pick the VLAN in “Port details”; “No VLAN” removes it.",
      keywords: ["VLAN", "untagged", "access", "segmentation", "VLAN colours", "network"],
    },
    "frontPanel.vlan-multi": {
      title: "Assign a VLAN to several ports",
      where: "I/O Mapping › VLAN › ☑ Multiple selection",
      text: "In the VLAN view “☑ Multiple selection” lets you select several ports with a click each and give them all the same VLAN from the panel on the right, in one go.",
      keywords: ["multiple selection", "several ports", "in bulk", "VLAN", "assign"],
    },
    "frontPanel.vlan-define": {
      title: "Define the VLANs",
      where: "I/O Mapping › Switches and devices › VLAN",
      text: "The “VLAN” tab on the left lists the project’s VLANs with number (ID), name and colour, all editable; a new one is added with an ID and “New VLAN name (e.g. Voice, Guests...)”. Deleting a VLAN used by subnets, interfaces or ports asks for confirmation and unlinks them all.",
      keywords: ["new VLAN", "VLAN ID", "define VLAN", "voice", "guests", "colour"],
    },
    "frontPanel.text-settings": {
      title: "Text size and colour",
      where: "I/O Mapping › Texts",
      text: "“Texts” sets the size and colour of the view’s texts; the choice holds on screen, in print and in the PDF. “Reset all” goes back to the defaults.",
      keywords: ["texts", "size", "text colour", "readability", "font"],
    },
    "frontPanel.print-export": {
      title: "Print and export the panels",
      where: "I/O Mapping › 🖨 Export / Print",
      text: "From the “🖨 Export / Print” menu you print or save as PDF all switches, the current switch, those of a zone or a single one, one sheet per switch with the chosen view and labels. “⬇ Export DXF” saves the panels for CAD with ports, status and connected device.",
      keywords: ["print", "PDF", "DXF", "export", "switch panels", "documentation"],
    },
  },
};

export default content;
