import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Export and print",
  intro: "From the “🖨 Export / Print” menu in the top bar you print or save as PDF the project’s views, export CSV, Excel and DXF and download the whole project as a backup or a JSON file. The entries change with the open view.",
  features: {
    "export.menu": {
      title: "The Export / Print menu",
      where: "🖨 Export / Print",
      text: "The “🖨 Export / Print” menu is there in every view except Field, and not on phone-sized screens. At the top are the print settings, then the open view’s entries (current view, zones, racks, panels, switches…), the CSV and DXF files and at the bottom “Whole project”, the same in every view.",
      keywords: ["export", "print", "menu", "documents", "output", "handover"],
    },
    "export.print-or-pdf": {
      title: "Print or save as PDF",
      where: "🖨 Export / Print › ⬇ PDF",
      text: "Every printable entry has two buttons: 🖨 opens the browser’s or system’s printing, “⬇ PDF” builds the PDF file and saves it. PDFs are prepared in the background: the indicator at the bottom shows progress, failures and the queue, and “Cancel” stops a job.",
      keywords: ["print", "PDF", "save", "printer", "PDF file", "print queue"],
    },
    "export.print-settings": {
      title: "Print settings",
      where: "🖨 Export / Print › Title block",
      text: "At the head of the menu you pick the title block (compact in a corner, wide on one line or a strip at the bottom), the cover and the index of multi-sheet documents; for the schematic also “Show connector names in print” and “Devices without colours (white fill, black outline)”, for floor plans the device table per area. The title block’s data come from “Project info” in the Project Overview.",
      keywords: ["title block", "cover", "index", "black and white", "layout", "header"],
    },
    "export.zone-picker": {
      title: "Choose the zones to export",
      where: "🖨 Export / Print › Choose zones…",
      text: "In the System Schematic “All zones” prints one sheet per zone; “Choose zones…” opens the list of zones to tick (“All”, “None”) and then “🖨 Print” or “⬇ Export PDF”.",
      keywords: ["zones", "zone selection", "one zone per sheet", "print zones", "filter"],
    },
    "export.readability": {
      title: "Zones too large for one page",
      where: "🖨 Export / Print › Zones too large for a single page",
      text: "Before printing several zones Zunta checks whether each fits on one page with readable text. If not, for every zone too dense you choose: the print areas already made (if they cover it all), automatic tiles that split the zone between devices (a cut cable carries its code on both sheets), a separate export per cable type, manual tiles to draw, or a single page with small text. Tiles are produced in PDF only.",
      keywords: ["readability", "small text", "tiles", "split", "tiling", "several sheets"],
    },
    "export.multi-sheet": {
      title: "Multi-sheet PDF",
      where: "🖨 Export / Print › 📐 Multi-sheet PDF…",
      text: "In the schematic, floor plans and racks “📐 Multi-sheet PDF…” opens a window with paper size, orientation, division into sheets (zones, print areas, tiles), minimum text or minimum scale for calibrated drawings, cover and index, key plan and a preview of each sheet with the page count. “Keep readable” adds sheets instead of shrinking.",
      keywords: ["multi-sheet", "A3", "A4", "paper size", "orientation", "drawing sheets", "scale", "preview"],
    },
    "export.cable-csv": {
      title: "Cable table as CSV",
      where: "System Schematic › 🖨 Export / Print › ⬇ Export cable CSV",
      text: "In the System Schematic “⬇ Export cable CSV” saves the view’s cable table (code, type, from, to) as a CSV file to open in Excel or another spreadsheet. For the full list with every column use Cable Schedule.",
      keywords: ["CSV", "Excel", "cable table", "cable list", "spreadsheet"],
    },
    "export.rack-bom": {
      title: "Rack bill of materials",
      where: "Rack Layout › 🖨 Export / Print › ⬇ Export rack BOM CSV",
      text: "In Rack Layout “⬇ Export rack BOM CSV” saves each rack’s bill of materials: position in units, device, brand and model, codes and watts.",
      keywords: ["bill of materials", "BOM", "CSV", "rack", "materials list", "quote"],
    },
    "export.dxf": {
      title: "DXF for CAD",
      where: "🖨 Export / Print › ⬇ Export DXF",
      text: "“⬇ Export DXF” saves a CAD file of the view: the schematic with devices, ports and cables on separate layers, each rack with its elevation and scaled drawing side by side, or the switch panels with ports, status and connected device.",
      keywords: ["DXF", "CAD", "AutoCAD", "layers", "technical drawing", "export"],
    },
    "export.full-project-dxf": {
      title: "DXF of the whole project",
      where: "🖨 Export / Print › Whole project › ⬇ Export whole project DXF",
      text: "“⬇ Export whole project DXF” puts the System Schematic, every Rack Layout and the switch panels side by side in a single DXF file.",
      keywords: ["full DXF", "whole project", "CAD", "one file"],
    },
    "export.full-project-pdf": {
      title: "PDF of the whole project",
      where: "🖨 Export / Print › Whole project › Whole project",
      text: "“Whole project” prints or saves the project’s documents in a single PDF, with cover and index as set in the print settings.",
      keywords: ["full PDF", "document set", "documentation", "whole project", "handover"],
    },
    "export.backup": {
      title: "Full project backup",
      where: "🖨 Export / Print › Whole project › ⬇ Full backup (.zunta)",
      text: "“⬇ Full backup (.zunta)” downloads a portable file with the project, its revisions and the attachments present on this device, with an integrity check. It is imported again from the projects page as a new project.",
      keywords: ["backup", "safety copy", "zunta", "archive", "save", "transfer"],
    },
    "export.project-json": {
      title: "Project as JSON",
      where: "🖨 Export / Print › Whole project › ⬇ Export project (.json)",
      text: "“⬇ Export project (.json)” downloads the whole project (devices, cables, racks, zones, floor plans…) as a JSON file, to transfer it or to process it with other tools.",
      keywords: ["JSON", "export data", "transfer", "integration", "raw data"],
    },
  },
};

export default content;
