import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Device library",
  intro: "The library of device types, shared by all your projects: here you browse and search it, create custom devices, change catalogue ones and back it up.",
  features: {
    "library.browse-search": {
      title: "Browse and search",
      where: "Device library › Search device...",
      text: "Type in the search field and narrow down with “All categories” and “All brands”. Devices are grouped and shown in pages: “Show more” loads the next ones. A click on a card opens the device’s page; search and filters stay when you return to the list.",
      keywords: ["find device", "catalogue", "catalog", "filter", "category", "brand", "browse", "product"],
    },
    "library.new-device": {
      title: "Create a custom device",
      where: "Device library › + New device",
      text: "“+ New device” opens a quick form: name, width and height of the block, colour, icon, rack units (0 if it does not go in a rack), maximum watts, PoE supplied or drawn, rack width and physical dimensions. “Create and add to the library” creates it with one generic port: add the others later from its page.",
      keywords: ["new device", "create device", "custom", "missing product", "add to library"],
    },
    "library.type-page": {
      title: "A device’s page",
      where: "Device library › Save",
      text: "The page shows brand and model, whether the device is from the catalogue or custom and which library it is in, and its sections. Changes stay in a draft (“● Unsaved changes”) until you press “Save”; “Cancel” or “← Device library” go back to the list. If something is wrong, “Save” lists the errors.",
      keywords: ["edit device", "device sheet", "save", "draft", "device type"],
    },
    "library.backup": {
      title: "Library backup",
      where: "Device library › Export library backup",
      text: "“Export library backup” saves your custom devices and catalogue changes to a file, with the product images if you choose “Include product images in the backup”: useful before clearing the browser’s data or to take them to another computer. “Import library backup” (or the .json file dropped on the list) restores them without touching anything already present.",
      keywords: ["library backup", "export", "import", "restore", "transfer", "json", "another computer"],
    },
    "library.general-info": {
      title: "General information",
      where: "Device library › General information",
      text: "Name, product code (the catalogue one; the code of a single installation is set on the device in the project), brand, model and description.",
      keywords: ["name", "product code", "brand", "model", "description", "item"],
    },
    "library.ports": {
      title: "Ports",
      where: "Device library › Ports",
      text: "Lists the ports by side with name, identifier, position, speed, PoE and direction. “+ Add port” adds one, “⇥⇤ Distribute” spaces them on the block, ports are dragged on the block. Removing a port that cables use asks what to do: replace it with another or delete it anyway. The rows of the I/O Mapping view are chosen separately.",
      keywords: ["ports", "inputs", "outputs", "connectors", "add port", "RJ45", "HDMI", "I/O"],
    },
    "library.installation": {
      title: "Installation, power and dimensions",
      where: "Device library › Installation and drawing",
      text: "Rack units (0 if it does not go in a rack), rack width, physical dimensions in mm (for drawers and shelves), maximum watts (for the BTU/h calculation), PoE supplied for a switch and PoE drawn for a PoE-powered device.",
      keywords: ["rack units", "RU", "watts", "power", "PoE", "dimensions", "BTU", "heat"],
    },
    "library.drawing": {
      title: "Appearance and drawing",
      where: "Device library › Appearance",
      text: "Colour of the block, of its text and of its border in the schematic. “✎ Open drawing editor — ports, lights, texts, lines” opens the front drawing full screen; “✎ Open top view editor” the one seen from above, used in the Device Layout. The drawing is shared by every instance of the type.",
      keywords: ["colour", "color", "drawing", "drawing editor", "front", "top view", "symbol", "graphics"],
    },
    "library.product-images": {
      title: "Product photos",
      where: "Device library › Product photos",
      text: "Upload the front and rear photos (PNG or JPEG, cleaned of metadata and reduced when too large). On the rear photo you can place the ports: choose a port and click where it is; with “Show rear image” on in the schematic, cables start from those points.",
      keywords: ["photo", "image", "front", "rear", "port positions", "png", "jpeg"],
    },
    "library.kit": {
      title: "Kits and composite products",
      where: "Device library › Kit composition",
      text: "A product can be a kit made of several components (for instance a transmitter and a receiver): for each choose the device type, the role and an optional label. Any problems of the kit are shown on each component and on the whole kit.",
      keywords: ["kit", "composite", "components", "transmitter", "receiver", "set", "bundle"],
    },
    "library.copy-from": {
      title: "Copy from another product",
      where: "Device library › Copy from another product",
      text: "Search the source product by name, brand, model or code, look at the preview and “Apply copy” to take over its ports and measures. On the page the copy stays in the draft until you press “Save”. A kit can neither receive nor give ports and measures.",
      keywords: ["copy", "duplicate ports", "similar product", "clone", "reuse"],
    },
    "library.type-history": {
      title: "Type history",
      where: "Device library › Type history",
      text: "Every save records a version with its author; “View” shows what changed from the previous one (ports, power, dimensions, data) and “↺ Restore this version” brings it back into use. Save or cancel the changes in progress first.",
      keywords: ["history", "versions", "log", "restore version", "who changed", "differences"],
    },
    "library.restore-catalogue": {
      title: "Back to the catalogue original",
      where: "Device library › ↺ Restore the catalogue original",
      text: "Changes to a catalogue device stay an override shared with your organization (or your account) and do not touch the base catalogue. “↺ Restore the catalogue original” removes the override and brings the device back as it is in the catalogue.",
      keywords: ["catalogue", "original", "override", "undo changes", "restore"],
    },
  },
};

export default content;
