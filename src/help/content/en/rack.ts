import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Rack Layout",
  intro: "Here you create the project’s rack cabinets and fill them with devices and accessories, unit by unit, with the resulting power, heat and outlets.",
  features: {
    "rack.create-rack": {
      title: "Create a rack",
      where: "Rack Layout › Racks and devices › New rack name",
      text: "Type the rack’s name in the left column and press “+ Add”: the rack appears in the centre with its elevation. Name, height in units, zone and model are then changed on the rack’s card; “Delete” removes it and the devices it held go back to unassigned.",
      keywords: ["new rack", "cabinet", "rack cabinet", "add rack", "create", "enclosure"],
    },
    "rack.rack-settings": {
      title: "Rack settings",
      where: "Rack Layout › Rack name",
      text: "On each rack’s card you set the name, the height in units (U), the zone it belongs to, the model and how many outlets a power strip in that rack has (used only to estimate how many strips are needed).",
      keywords: ["height", "units", "U", "rack zone", "model", "power strip", "outlets"],
    },
    "rack.place-devices": {
      title: "Put devices in the rack",
      where: "Rack Layout › Racks and devices › Devices",
      text: "The “Devices” tab lists the rack devices (more than zero units) not yet assigned. Drag one onto the elevation, or tap it and then tap the position: it goes to the unit under the pointer. To free it drag it back to the list or use “Remove from the rack”. An occupied or too short position is refused.",
      keywords: ["place", "insert", "mount", "device", "switch", "rack unit", "drag"],
    },
    "rack.accessories": {
      title: "Accessories: drawers, shelves, panels",
      where: "Rack Layout › Racks and devices › Accessories",
      text: "The “Accessories” tab holds drawers, shelves, blank panels and the other rack accessories. They are placed like devices, by dragging or by tapping and then tapping a position; in the details on the right a blank panel can carry a text or a logo.",
      keywords: ["drawer", "shelf", "blank panel", "cable manager", "accessory", "tray"],
    },
    "rack.free-devices": {
      title: "Devices inside drawers and shelves",
      where: "Rack Layout › Racks and devices › Devices",
      text: "Devices without rack units (power supplies, small units) are listed as free installation: drag them onto a drawer or shelf to put them inside, and drag them out to remove them. Inside the container they move by dragging.",
      keywords: ["free installation", "drawer", "shelf", "power supply", "inside", "non-rack"],
    },
    "rack.arrange": {
      title: "Align and distribute in drawers",
      where: "Rack Layout › Arrangement",
      text: "Select one or more devices in a drawer or shelf (with “Multiple selection” or Shift/Ctrl + click) to align them or spread them at equal gaps. “Arrange in drawers” puts the devices of every container of every rack in one row along the top edge, centred; one Undo reverts it.",
      keywords: ["align", "distribute", "arrange", "tidy", "multiple selection"],
    },
    "rack.zone-filter": {
      title: "Filter by zone",
      where: "Rack Layout › Racks and devices › Filter by zone",
      text: "When the project has zones, the device list can be limited to one zone; on the card of a rack with a zone a button filters the list to that rack’s zone.",
      keywords: ["zone", "filter", "floor", "equipment room"],
    },
    "rack.views": {
      title: "Schematic and drawing to scale",
      where: "Rack Layout › Schematic",
      text: "Each rack shows as a schematic by units and as a CAD drawing in real proportions (1U = 44.45 mm). The labels button switches between the devices’ description and unique code; a click on an item shows its details on the right.",
      keywords: ["elevation", "front view", "drawing", "labels", "code", "description"],
    },
    "rack.summary": {
      title: "Power, heat and outlets",
      where: "Rack Layout › Total power",
      text: "Under each rack you find the devices’ total power, the heat load in BTU/h (from the known watts), the outlets needed for devices with their own power cord (except those powered over PoE by a switch of the same rack), the estimated power strips and the switches’ PoE budget.",
      keywords: ["power", "watts", "heat", "BTU", "outlets", "power strips", "PoE", "consumption"],
    },
    "rack.print-export": {
      title: "Print and export racks",
      where: "Rack Layout › 🖨 Export / Print",
      text: "From the “Export / Print” menu you print or save as PDF all racks, those of one zone or a single rack, one sheet per rack. From the same menu you export the bill of materials as CSV (U position, device, make and model, codes, watts) and the racks as DXF for CAD.",
      keywords: ["print", "PDF", "export", "bill of materials", "BOM", "CSV", "DXF", "CAD"],
    },
  },
};

export default content;
