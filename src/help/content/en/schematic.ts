import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "System Schematic",
  intro: "The installation’s block diagram: take devices from the library, connect them port to port with cables, group them in zones and set their properties. From here the schematic, the cable table and DXF are printed and exported.",
  features: {
    "schematic.library-add-device": {
      title: "Add a device from the library",
      where: "System Schematic › Library and zones › Library",
      text: "In the “Library” tab you search by name, brand or model and filter by category and brand. Drag a device onto the canvas to put it where you want, or use the “Add to project” button beside the name; a click on the name shows its data in the Properties panel. Kits add all their components together.",
      keywords: ["add device", "library", "drag", "insert", "catalogue", "product", "equipment"],
    },
    "schematic.new-device": {
      title: "Create a new device on the fly",
      where: "System Schematic › Library and zones › Library › + New device",
      text: "“+ New device” opens a quick form: name, rack units (0 if it does not go in a rack), dimensions, maximum watts, PoE supplied or drawn, colour and icon. “Create and add to the library” saves it in your library with one generic port: the other ports are added from the Properties panel once placed.",
      keywords: ["new device", "custom device", "create type", "quick form", "custom"],
    },
    "schematic.kits": {
      title: "Device kits",
      where: "System Schematic › Properties › Kit",
      text: "A kit inserts its components together (for example a transmitter and its receiver). In a component’s Properties panel the “Kit” section lists the others with “Go”, reports “⚠ Incomplete kit” when one is missing, “Duplicate kit” makes an independent copy and “Detach from kit” leaves the device in the project outside the kit.",
      keywords: ["kit", "set", "pair", "transmitter receiver", "components", "bundle"],
    },
    "schematic.connect-drag": {
      title: "Connect two ports with a cable",
      where: "System Schematic",
      text: "Press on a port and drag to another compatible port: a cable is born with its automatic code (from the zone’s prefix or the project’s code format). Compatible ports are those of the same signal type or declared compatible in “Cable types”. A connection between incompatible signals or to a port already taken is refused with a notice; starting from a port that already has a compatible cable offers a branch.",
      keywords: ["connect", "cable", "connection", "drag", "port", "wiring", "new cable"],
    },
    "schematic.click-connect": {
      title: "Connect with two taps",
      where: "System Schematic › Click to connect",
      text: "On a tablet or when dragging is awkward, switch on “Click to connect” in the bar on the left: tap a port and then another to create the cable. Esc cancels the connection under way.",
      keywords: ["tap", "tablet", "click", "connect", "touch", "two taps"],
    },
    "schematic.cable-properties": {
      title: "Cable properties",
      where: "System Schematic › Properties",
      text: "Select a cable: the “Properties” panel shows the “Cable code” (editable), the From and To ends with device and port, the “Physical cable type” chosen among the project’s physical types, and below the segments and branches. A cable with no device connected is shown as a spare cable.",
      keywords: ["cable properties", "cable code", "label", "physical type", "CAT6", "ends", "from to"],
    },
    "schematic.cable-segments": {
      title: "Cable segments",
      where: "System Schematic › Properties › Segments",
      text: "A cable can change laying status or physical type along its route: “+ Add run” asks for the start and end as a percentage of the length with their own laying status and physical type (or “Inherit from base”), with a preview. The same is done on the canvas with “Add segment change” in the bar on the left, clicking a point of the selected cable. Segments cannot overlap.",
      keywords: ["segment", "run", "cable type change", "partial laying", "percentage", "override"],
    },
    "schematic.cable-branches": {
      title: "Branches",
      where: "System Schematic › Properties › Branches",
      text: "A cable can reach several destinations: “+ Add branch” offers the free, compatible ports of the devices in view; “Remove” takes a branch away. Branches have their own laying status and can be tested on their own.",
      keywords: ["branch", "tap", "several destinations", "split", "multipoint"],
    },
    "schematic.cable-routing": {
      title: "Cable routes",
      where: "System Schematic › Properties › 🔓 Unlocked — click to lock the manual route",
      text: "Cables follow an automatic route that avoids the devices. To draw it by hand lock the cable with the lock button and switch on “Edit cables”: drag the yellow points, double-click a run to add a point, double-click a point to remove it. “Orthogonalize route” straightens it into horizontal and vertical runs; “Recalculate all automatic routes” redoes the unlocked ones.",
      keywords: ["route", "routing", "path", "points", "lock", "orthogonal", "recalculate"],
    },
    "schematic.device-properties": {
      title: "Device properties",
      where: "System Schematic › Properties",
      text: "With a device selected the “Properties” panel shows the name, the installation’s “Unique code”, product code, brand, model, zone, description, maximum watts, PoE data, rack units, dimensions and the ports. Changes apply to that device; “⇉ Apply to all” copies the name to all the devices of the same type in one action.",
      keywords: ["device properties", "name", "unique code", "tag", "brand", "model", "watts", "ports"],
    },
    "schematic.device-appearance": {
      title: "The block’s look and size",
      where: "System Schematic › Properties › Appearance",
      text: "“Appearance” changes the block’s colour, border and thickness; “✎ Edit” shows the yellow handles to resize it on the canvas; “↺ Restore default look” goes back to the type’s values. If the type has a rear photo, “Show rear image in the schematic” draws the block on the photo with the ports in place.",
      keywords: ["colour", "border", "resize", "block size", "rear photo", "look"],
    },
    "schematic.replace-product": {
      title: "Replace the product",
      where: "System Schematic › Properties › Library › Replace product…",
      text: "“Replace product…” changes a device’s type keeping its position and cables: pick the new product, then for each port in use the destination port (or disconnect the cable, which stays in the project) and whether to keep the current customisations or the new product’s values.",
      keywords: ["replace", "change model", "swap", "substitute", "alternative", "product"],
    },
    "schematic.save-to-library": {
      title: "Save a device to the library",
      where: "System Schematic › Properties › Library › Save as library device",
      text: "“Save as library device” creates a new type in your library from the selected device, with its ports and customisations. “✎ Edit object in library” instead opens the type: the changes apply to every instance of that type in the project.",
      keywords: ["save to library", "new type", "custom model", "edit type", "library"],
    },
    "schematic.poe": {
      title: "PoE budget",
      where: "System Schematic › Properties › PoE",
      text: "For a switch the “PoE” section shows the budget, the watts in use and those available; for a device powered over PoE it names the source. Warnings such as “⚠ PoE budget exceeded” or “⚠ No reachable PoE source” appear here and in the Project Overview.",
      keywords: ["PoE", "budget", "power over ethernet", "watts", "switch", "802.3af", "802.3at"],
    },
    "schematic.zone-create": {
      title: "Create the zones",
      where: "System Schematic › Library and zones › Project · Zones",
      text: "In the “Project · Zones” tab type the zone’s name (e.g. Control Room) and press “+ Add”. Each zone has a name, floor, code and colour, changed with the pencil; floor and code go into the cable codes. Deleting a zone sends its devices back to “No zone”. Zones can be created even before placing devices.",
      keywords: ["zone", "new zone", "room", "hall", "area", "floor", "group"],
    },
    "schematic.zone-assign": {
      title: "Assign devices to zones",
      where: "System Schematic › Library and zones › Project · Zones",
      text: "Drag a device from the canvas or the list onto a zone’s row to assign it to that zone; the block stays where it is on the schematic. The zone is also changed from the “Project zone” field in Properties. A hand-typed zone that matches several zones is flagged: drag the device onto the right row to resolve it.",
      keywords: ["assign zone", "move to zone", "drag onto zone", "project zone"],
    },
    "schematic.zone-view": {
      title: "Zone view",
      where: "System Schematic › Library and zones › Project · Zones › Select all",
      text: "Select one or more zones in the list to see only their devices on the canvas (“Zone view active”); “Select all” and “Deselect all” change the choice at once. With “📌 view” a device of another zone appears on loan in this zone’s view, without changing zone. “+ Place” puts an unplaced device back on the schematic.",
      keywords: ["zone filter", "zone view", "show only", "loan", "place", "hide"],
    },
    "schematic.copy-wiring": {
      title: "Copy a zone’s wiring",
      where: "System Schematic › Library and zones › Project · Zones › Copy wiring",
      text: "For identical zones (rooms, classrooms, halls) the copy button on a zone opens “Copy from:”: pick the model zone and “Copy wiring” recreates its internal cables here, matching the devices by type. If even one cable cannot be matched nothing is copied.",
      keywords: ["copy wiring", "duplicate cables", "identical zones", "repeat", "template"],
    },
    "schematic.cable-types": {
      title: "Signal types",
      where: "System Schematic › Library and zones › Cable types",
      text: "The “Cable types” tab lists the signal types of ports and cables: colour, short label, connector, recommended maximum length and the compatible types (a cable may join them without a warning). “New type name (e.g. HDBaseT)” adds one; the built-in types can be edited but not deleted. “✎ Edit port shape” changes how the port is drawn.",
      keywords: ["signal type", "cable type", "HDMI", "Dante", "compatibility", "cable colour", "connector"],
    },
    "schematic.select-move": {
      title: "Select, move, delete",
      where: "System Schematic",
      text: "Click a block to select it, Shift or Ctrl + click to add others, drag on the background for a selection box, Ctrl+A for all those in view. Drag to move (one Undo). Delete removes the selection, Esc clears it. With “Pan” in the bar, or holding the space bar, dragging moves the view; “Multiple selection” is for touch screens.",
      keywords: ["select", "move", "delete", "selection box", "multiple selection", "pan", "Delete key"],
    },
    "schematic.align": {
      title: "Align, distribute, rotate",
      where: "System Schematic › Align, distribute, mirror",
      text: "With several devices selected “Align, distribute, mirror” aligns them left, centre, right, top, middle or bottom, spreads them at equal gaps (at least 3 are needed) or mirrors their positions. “Rotate 90°” rotates the selected device. “Distribute overlapping devices” separates blocks that cover each other.",
      keywords: ["align", "distribute", "mirror", "rotate", "arrange", "overlapping"],
    },
    "schematic.zoom-navigate": {
      title: "Zoom and navigation",
      where: "System Schematic › Zoom",
      text: "Wheel or pinch to zoom, drag on the background (or hold the space bar) to move around. “Fit” frames the project’s devices and cables, “Frame the selection” the selected ones. The navigator (mini-map) shows where the view is and is switched on or off from the View panel.",
      keywords: ["zoom", "magnify", "fit", "frame", "mini-map", "navigator", "pan view"],
    },
    "schematic.text-size": {
      title: "Text size",
      where: "System Schematic › Text size",
      text: "“Text size” (Aa) enlarges or shrinks the device labels and the cable texts separately; “Reset” goes back to the normal size. The choice is saved in the project and also holds in print.",
      keywords: ["text", "font size", "font", "labels", "readability", "size"],
    },
    "schematic.legend": {
      title: "Signal legend",
      where: "System Schematic › Signal legend",
      text: "The legend at the bottom lists the cables’ signal types with their colour; a click on an entry hides or shows the cables of that type. It folds to “Legend ▸”.",
      keywords: ["legend", "colours", "signal types", "hide cables", "show cables"],
    },
    "schematic.view-filters": {
      title: "Filters, layers and quality",
      where: "System Schematic › View",
      text: "The “View” panel (👁) dims the chosen device categories, applies filters by manufacturer, rack, VLAN, commissioning status or issue (the excluded devices stay in the project, only dimmed), switches layers on and off (cables, cable codes, port numbers and captions, model) and picks the screen quality: Automatic, Full or Performance for very large schematics. Quality applies on screen only.",
      keywords: ["filters", "layers", "dim", "highlight", "performance", "quality", "hide"],
    },
    "schematic.saved-views": {
      title: "Saved views",
      where: "System Schematic › View › Saved views",
      text: "“+ Save current view” stores zoom, position, zones, filters and layers under a name; “Open this view” brings it back and “Delete saved view” removes it. Up to 50 views are kept, saved in this browser.",
      keywords: ["saved view", "bookmark", "favourites", "framing", "recall"],
    },
    "schematic.print-areas": {
      title: "Print areas",
      where: "System Schematic › Print areas",
      text: "“Print areas” (📐) defines parts of the schematic to print on their own sheets: “▭ Draw a rectangle…” or “+ Save current view”, then a name. For each area pick the paper size, orientation and the devices included (“Everything in the rectangle” or the chosen ones); on the canvas the area can be moved and resized. They are exported from the Export / Print menu with the multi-sheet PDF.",
      keywords: ["print area", "window", "sheet", "crop", "detail", "partial print"],
    },
    "schematic.export-print": {
      title: "Print and export the schematic",
      where: "System Schematic › 🖨 Export / Print",
      text: "The “🖨 Export / Print” menu prints or saves as PDF the current view, all zones (one per sheet) or the zones picked with “Choose zones…”, and the print areas. “📐 Multi-sheet PDF…” picks paper size, orientation and division into sheets keeping the drawing readable. From the same menu you export the cable table as CSV and the view as DXF for CAD.",
      keywords: ["print", "PDF", "export", "CSV", "DXF", "CAD", "drawing sheet", "block diagram"],
    },
    "schematic.undo": {
      title: "Undo and Redo",
      where: "System Schematic › Undo (Ctrl/Cmd+Z)",
      text: "“Undo” (Ctrl/Cmd+Z) and “Redo” (Ctrl/Cmd+Shift+Z) in the top bar undo and redo changes to the project; a move or a drag is one step.",
      keywords: ["undo", "redo", "Ctrl+Z", "go back", "revert"],
    },
  },
};

export default content;
