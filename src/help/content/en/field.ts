import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Field",
  intro: "The view made for the phone on site: you browse the project’s zones, devices, racks, cables, network and issues, mark the work done, record tests and add photos, without going through the design views.",
  features: {
    "field.open-field": {
      title: "Open Field and move between screens",
      where: "Field",
      text: "On a phone-sized screen the project opens straight on Field, and the bottom bar has the “Field” button; on a computer you pick it among the views. Each sheet you open goes on top of the previous ones: the button at the top left goes back to the previous screen (it shows its title) and “⌂” goes back to Field’s home page. On a phone, in the schematic, with a device or a cable selected “Sheet ›” opens its sheet in Field.",
      keywords: ["site", "phone", "smartphone", "tablet", "mobile", "back", "home", "field"],
    },
    "field.home-tiles": {
      title: "Home page: tiles and views",
      where: "Field",
      text: "The home page shows the project’s name, stage and latest revision, and the tiles “Devices”, “Rack”, “Cables”, “Commissioning”, “Zones”, “Network” and “Issue” with their figures (blocking issues, network errors and devices with issues stand out). A tap opens the list; “Cables” opens the working zone or, without a zone, Cable Schedule. At the bottom “Project views” leads to the design views.",
      keywords: ["tiles", "summary", "counters", "home page", "project views", "dashboard"],
    },
    "field.working-zone": {
      title: "Working zone",
      where: "Field › Working zone",
      text: "Pick in “Working zone” the zone you are working in (or “All zones”): devices, racks, cables and the “To do” list are limited to that zone. The same choice is made from a zone’s sheet with “Use as working zone”. It holds only on this device and does not change the project.",
      keywords: ["zone", "floor", "room", "filter", "work area", "crew"],
    },
    "field.todo": {
      title: "Work to do",
      where: "Field › To do",
      text: "“To do” lists the first open jobs of the working zone (or of the project): device and cable stages still to complete, with the blocked ones marked. “All the zone's work ›” opens the zone’s sheet with the whole list; on device and cable sheets “Next to do” leads to the next job.",
      keywords: ["to do", "open jobs", "next", "checklist", "progress", "blocked"],
    },
    "field.search": {
      title: "Search the project",
      where: "Field › Search the project",
      text: "“Search device, code, cable, rack…” opens the project search: type a name, unique code, cable code, issue number preceded by #, IP address, MAC, hostname or VLAN. The results are grouped (devices, cables, issues, subnets, VLANs, racks, zones, revisions) and a tap opens the sheet.",
      keywords: ["search", "find", "lookup", "code", "IP", "MAC", "hostname", "label"],
    },
    "field.zones-devices-racks": {
      title: "Lists of zones, devices and racks",
      where: "Field › Zones",
      text: "“Zones” lists the zones with floor, number of devices and of racks, with a search by zone or floor; a zone’s sheet shows the work to do, photos, racks, devices and cables. “Devices” lists the working zone’s devices with a search by name, unique code or model (150 at a time, then “Show more”).",
      keywords: ["zones", "device list", "browse", "floor", "equipment", "list"],
    },
    "field.device-screen": {
      title: "The device sheet and its stages",
      where: "Field › Devices",
      text: "A device’s sheet gathers type, manufacturer and model, the commissioning stages “Installation”, “Power”, “Configuration” (To do, Done, Not applicable) and “Functional check” (To check, PASS, FAIL), the overall status, issues, photos, network, placement (zone, rack, floor plan), ports with their cables, and the connected cables. “✓ Mark commissioned” completes the stages still empty and sets the status Passed, unless the functional check is FAIL, one of its cables has a FAIL test or a blocking issue is open; in a read-only project the stages are only shown.",
      keywords: ["device", "sheet", "stages", "installed", "powered", "configured", "commissioned", "ports"],
    },
    "field.device-network": {
      title: "The device’s network",
      where: "Field › Devices › Network",
      text: "In the “Network” section you see the device’s interfaces with IPv4, detected IP, MAC, hostname, subnet and VLAN, each with “Copy” to put it on the clipboard, and the documented switch ports. With the edit permission “+ Interface” adds one and “Edit” changes it.",
      keywords: ["IP", "address", "MAC", "hostname", "copy", "interface", "switch", "VLAN"],
    },
    "field.device-field-data": {
      title: "Field data: serial, firmware, notes",
      where: "Field › Devices › Field data",
      text: "“Field data” holds the “Serial number”, “Firmware / software” and “Field notes” of that single device, not of the library type, with the date of the last update.",
      keywords: ["serial", "serial number", "firmware", "software version", "notes", "asset number"],
    },
    "field.photos": {
      title: "Photos and attachments",
      where: "Field › Devices › Photos and attachments",
      text: "Devices, racks, zones and issues have “Photos and attachments”: “Take photo” uses the phone’s camera, “Choose file” takes a file (up to 25 MB), with an optional caption. Attachments stay only on the device that added them: elsewhere they show as not available.",
      keywords: ["photo", "camera", "attachment", "picture", "document", "caption"],
    },
    "field.cable-work-stages": {
      title: "The cable’s work stages",
      where: "Field › Cables › Work",
      text: "A cable’s sheet shows route, type, length, destinations and, under “Work”, the five stages Installed, Terminated, Labeled, Test PASS and Verified. The main button marks the next stage (“Mark laid”, “Mark terminated”, “Mark labelled”, “Record test”, “Mark verified”); verification is refused while the last test is not PASS or a blocking issue on the cable is open, and the reasons are listed below. “Laying status”, “Termination” and “Labelling” can also be changed by hand.",
      keywords: ["laying", "laid", "terminated", "labelled", "verified", "cable stages", "cable progress"],
    },
    "field.cable-tests": {
      title: "Record a cable test",
      where: "Field › Cables › Test",
      text: "“+ Record test” opens the test form: result (PASS, FAIL, Not tested), the tested run when the cable has branches, the method (continuity, certification, optical loss and others), optional measurements with quantity, value and unit, and a note. “Current result” shows the latest result; earlier tests stay in the history.",
      keywords: ["test", "certification", "continuity", "measurement", "loss", "PASS", "FAIL", "acceptance"],
    },
    "field.racks": {
      title: "Racks on site",
      where: "Field › Rack",
      text: "“Rack” lists the working zone’s racks with zone, height and number of devices. On a rack’s sheet the arrows “Previous rack” and “Next rack” step through the zone’s racks; below are the occupants, the photos and “Open Rack Layout”.",
      keywords: ["rack", "cabinet", "occupants", "elevation", "step through"],
    },
    "field.network": {
      title: "Network, subnets and VLANs",
      where: "Field › Network",
      text: "“Network” shows the network problems, the subnets and the VLANs of the project; each subnet shows mask, hosts, gateway, DNS, DHCP, VLAN and the interfaces that use it, each VLAN its subnets, interfaces and switch ports. “Open the full IP Plan ›” leads to the Network / IP Plan view.",
      keywords: ["network", "subnet", "VLAN", "gateway", "DHCP", "IP plan", "addresses"],
    },
    "field.issues": {
      title: "Issues from the site",
      where: "Field › Issue",
      text: "“Issue” lists the issues (only those of the working zone with “Zone only”), with a search by number, title or assignee and filters by status and priority. “+ New issue” opens one with title, description, priority, assignee, linked object and an optional photo; an issue’s sheet lets you change its status and data.",
      keywords: ["issue", "report", "problem", "defect", "punch list", "snag"],
    },
    "field.history": {
      title: "Stage and recent activity",
      where: "Field › History ›",
      text: "“History ›” on the home page shows the project’s stage and since when it holds, the latest revision and the last 30 recorded changes with who made them and when.",
      keywords: ["history", "stage", "revision", "activity", "recent changes", "log"],
    },
  },
};

export default content;
