import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Device Layout",
  intro: "The project’s floor plans: you import the drawings, set their scale, trace floors and zones, place devices and racks on them and draw the cable routes, from which Zunta estimates the lengths.",
  features: {
    "deviceLayout.import-formats": {
      title: "Import a floor plan",
      where: "Device Layout › Floor plans › + Import drawing",
      text: "“+ Import drawing”, or a file dropped on the page, imports PNG and JPG images, PDF (picking the page or several pages), SVG, DXF and DWG. A DWG is converted by the cloud service in a cloud-linked project, and the preview appears when ready; in the desktop app the DWG window also offers local conversion, in preview.",
      keywords: ["import", "floor plan", "plan", "drawing", "DWG", "DXF", "PDF", "image", "CAD"],
    },
    "deviceLayout.drawings-list": {
      title: "The list of drawings",
      where: "Device Layout › Floor plans › Drawings ({0})",
      text: "“Drawings” lists the project’s floor plans: a click makes a drawing active, “Rename” changes its name, “Go to a floor or zone” frames a traced floor or zone and “Delete drawing” removes it after confirmation.",
      keywords: ["drawings", "floor plans", "rename", "delete", "switch drawing", "floor"],
    },
    "deviceLayout.replace-drawing": {
      title: "Replace the file and align a new revision",
      where: "Device Layout › Tools › 🔄 Replace file",
      text: "When a new version of the plan arrives, “🔄 Replace file” changes the drawing’s file keeping what was placed; “🧭 Align new revision” carries devices, zones, routes, junctions and floors from an old drawing to the new one by picking matching reference points on the two drawings.",
      keywords: ["replace", "new revision", "update plan", "align", "reference points"],
    },
    "deviceLayout.calibration-measure": {
      title: "Calibrate the scale and measure",
      where: "Device Layout › Tools › Scale calibration",
      text: "With the “Calibrate” tool you click two points whose distance you know (for example a door or a dimension on the drawing) and type the real distance: from then on the drawing is to scale and values are in millimetres. The “Measure” tool then measures any real distance between two points. Without calibration nothing is measured and cable lengths are not estimated.",
      keywords: ["scale", "calibration", "measure", "distance", "metres", "dimension", "proportion"],
    },
    "deviceLayout.layers-crop": {
      title: "Layers and cropping the drawing",
      where: "Device Layout › Tools › Layers",
      text: "For a CAD drawing the “Layers” section switches layers on and off, sets their opacity and colour (“Color by layer”) and marks those to avoid as obstacles for automatic routing; “🧹 Automatic cleanup” hides the layers that are empty or far from the rest. The “Crop” tool limits the drawing to its useful area; “Select” finds the layer of a clicked line.",
      keywords: ["layers", "levels", "crop", "opacity", "hide", "cleanup"],
    },
    "deviceLayout.floors": {
      title: "Trace the floors",
      where: "Device Layout › Tools › Trace floors",
      text: "If a sheet holds several floors, “Trace floors” draws the outline of each and links it to a project floor, so cables do not join devices on different floors by mistake. Each floor has an “Elevation (m)”, used to estimate cables between floors.",
      keywords: ["floor", "level", "outline", "elevation", "building", "several floors"],
    },
    "deviceLayout.zones": {
      title: "Trace the zones",
      where: "Device Layout › Tools › Trace zones",
      text: "“Trace zones” draws a zone’s outline on the plan (a hall, an office) point by point and with “✓ Close and save zone” links it to a project zone or creates a new one. Once selected, a zone is renamed, deleted or reshaped with “✎ Edit shape”.",
      keywords: ["zone", "outline", "room", "area", "trace", "polygon"],
    },
    "deviceLayout.place-devices": {
      title: "Place the devices",
      where: "Device Layout › Floor plans › Devices",
      text: "The “Devices” list shows those not placed, filterable by zone. Drag a device onto the drawing, or tap it and then tap the spot on the plan. Once selected, you move it, rotate it with “⟳ Rotate device 90°”, set its real size or take it off with “✕ Remove from the drawing”. Devices mounted in a rack follow the rack’s position.",
      keywords: ["place", "device", "drag", "camera", "speaker", "point", "plan"],
    },
    "deviceLayout.racks": {
      title: "Racks on the plan",
      where: "Device Layout › Tools › Rack",
      text: "The “Rack” tool places on the plan a rack created in Rack Layout: the devices inside it follow it automatically and have no symbol of their own.",
      keywords: ["rack", "cabinet", "equipment room", "rack position"],
    },
    "deviceLayout.cable-routes": {
      title: "Cable routes on the plan",
      where: "Device Layout › Tools › Cable route",
      text: "With a selected cable whose two ends are on this drawing, “Cable route” traces its real route click after click, or “🪄 Route automatically” works it out avoiding obstacles; vertices move by dragging and are added or removed by double-clicking. “Show local cables” and “Show cables between zones” choose which cables to see.",
      keywords: ["cable route", "path", "trunking", "routing", "vertices"],
    },
    "deviceLayout.shared-routes": {
      title: "Shared routes between zones",
      where: "Device Layout › Tools › Shared routes",
      text: "A shared route (a cable tray, a corridor) links two zones: “+ New route” traces it with a name, start and end zone and, if needed, the cable types that use it. Cables between those zones follow it for the length estimate.",
      keywords: ["shared route", "cable tray", "backbone", "containment", "corridor", "between zones"],
    },
    "deviceLayout.junctions": {
      title: "Junction points between floors",
      where: "Device Layout › Tools › Junction points",
      text: "A junction point marks where cables pass from one floor to another (a vertical riser): place it inside a floor’s outline and add the same point on the other floors. A cable between two floors gets a length estimate only if a junction links those floors and both have an elevation.",
      keywords: ["junction", "riser", "shaft", "vertical", "between floors", "rising main"],
    },
    "deviceLayout.cable-length": {
      title: "Cable length estimates",
      where: "Device Layout",
      text: "On a calibrated drawing Zunta estimates each cable’s length: along its route if traced, along a shared route linking its zones, otherwise in a straight line; between floors through the first junction that links them. The estimate shows in Cable Schedule as the floor-plan estimate.",
      keywords: ["cable length", "estimate", "metres", "take-off", "quantity", "cable quantity"],
    },
    "deviceLayout.cad-tools": {
      title: "CAD tools: grid, snap, alignment",
      where: "Device Layout › Snap",
      text: "The CAD bar switches the grid on and sets its step, turns on snapping to grid, objects, points and intersections, and sets the rotation step (Alt rotates freely). With objects selected it aligns, distributes, mirrors, rotates by 45° or 90°, changes the front/back order, copies, pastes and duplicates (Ctrl/Cmd+C, V, D). “↩ Undo CAD” undoes the last CAD change.",
      keywords: ["snap", "grid", "align", "rotate", "copy", "paste", "duplicate", "CAD"],
    },
    "deviceLayout.dimensions": {
      title: "Dimensions",
      where: "Device Layout › Tools",
      text: "The “Dimension” tool creates a CAD dimension that stays on the drawing: two clicks on the points and a third for the line’s position. The kind of new dimensions (horizontal, vertical, aligned or automatic) is picked in the CAD bar.",
      keywords: ["dimension", "size", "persistent measure", "dimensioning", "CAD"],
    },
    "deviceLayout.wizard": {
      title: "Guided setup",
      where: "Device Layout › Floor plans › 🧭 Guided setup",
      text: "“🧭 Guided setup” opens a full-screen step-by-step procedure on the active drawing: real size, floors, zones, each zone’s devices and junction points, with “Next →” and “← Back”. A step not needed (for example floors on a sheet with a single floor) can be skipped.",
      keywords: ["guided", "procedure", "wizard", "step by step", "setup", "getting started"],
    },
    "deviceLayout.navigate": {
      title: "Move around the drawing",
      where: "Device Layout",
      text: "Wheel or pinch to zoom, drag with the “Pan” tool (or on the background) to move around; “⛶” frames the whole drawing and the mini-map shows where the view is. Without the edit permission you can move around, select and measure, but not move anything.",
      keywords: ["zoom", "move around", "pan", "mini-map", "frame", "navigate"],
    },
    "deviceLayout.print-export": {
      title: "Print the floor plans",
      where: "Device Layout › 🖨 Export / Print",
      text: "From the “🖨 Export / Print” menu the “Floors and zones” entry prints or saves as PDF the floor plans with the placed devices; “📐 Multi-sheet PDF…” picks the paper size, orientation and division into sheets for floors and zones.",
      keywords: ["print", "PDF", "floor plan", "drawing sheet", "floors", "export"],
    },
  },
};

export default content;
