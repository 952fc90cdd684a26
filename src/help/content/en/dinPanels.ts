import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Electrical Panel Layout",
  intro: "Here you create the electrical panels with their DIN rails and fill them with the project’s DIN-mountable devices and modular accessories, row by row, module by module.",
  features: {
    "dinPanels.create-panel": {
      title: "Create a panel",
      where: "Electrical Panel Layout › Panels and devices › New panel name",
      text: "In the left column name the panel, choose the installation (flush-mounted or wall-mounted), the number of DIN rows and the modules per row; the capacity in modules shows at once. “+ Add” creates the panel in the centre.",
      keywords: ["new panel", "electrical panel", "consumer unit", "DIN rail", "rows", "modules"],
    },
    "dinPanels.panel-settings": {
      title: "Panel settings",
      where: "Electrical Panel Layout › Panel name",
      text: "On each panel’s card you change the name, flush-mounted or wall-mounted installation, the rows and modules per row (with the total modules) and the zone. “Delete” removes it and the devices it held go back to be placed.",
      keywords: ["flush-mounted", "wall-mounted", "modules per row", "zone", "rename", "delete panel"],
    },
    "dinPanels.place-devices": {
      title: "Put devices in the panel",
      where: "Electrical Panel Layout › Panels and devices",
      text: "Only the project devices marked “DIN rail mountable” in their properties are listed, not the whole library. Drag one onto a row of a panel, or tap 📍 and then the row: it takes the first free modules. With zones the list is filtered by zone; “Remove from the panel” takes it out.",
      keywords: ["place", "DIN rail", "module", "breaker", "power supply", "actuator", "drag"],
    },
    "dinPanels.accessories": {
      title: "Modular accessories",
      where: "Electrical Panel Layout › Panels and devices › Accessories",
      text: "The “Accessories” tab holds the modular DIN-rail accessories: drag one onto a row, or tap it and then tap the row.",
      keywords: ["accessory", "modular", "blanking plate", "terminal block", "DIN rail"],
    },
    "dinPanels.views": {
      title: "Schematic and drawing to scale",
      where: "Electrical Panel Layout › Schematic",
      text: "Each panel shows as a column schematic and as a CAD drawing in real proportions, with its measures. The zoom bar enlarges, reduces or resets the view, and “Texts” sets the size of the labels.",
      keywords: ["view", "schematic", "drawing", "zoom", "proportions", "texts"],
    },
    "dinPanels.details": {
      title: "Details and measures",
      where: "Electrical Panel Layout › Panel details",
      text: "When you select a panel, a device or an accessory, its details show on the right: for a panel its outer and recess measures, the module pitch and, optionally, the real product’s manufacturer and series.",
      keywords: ["details", "measures", "width", "height", "depth", "manufacturer", "series"],
    },
    "dinPanels.print-export": {
      title: "Print the panels",
      where: "Electrical Panel Layout › 🖨 Export / Print",
      text: "From the “Export / Print” menu you print or save as PDF all panels, those of one zone or a single panel.",
      keywords: ["print", "PDF", "export", "panel documentation"],
    },
  },
};

export default content;
