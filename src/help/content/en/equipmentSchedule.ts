import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Equipment Schedule",
  intro: "The list of everything the project installs, in a table to search, filter, sort and print. The view changes nothing.",
  features: {
    "equipmentSchedule.table": {
      title: "The equipment table",
      where: "Equipment Schedule",
      text: "One row per device, with description, category, manufacturer, part number, quantity, zone and rack; the devices of a valid kit are one row per kit product, with the number of instances as quantity. A device without a zone reads “No zone”. The counter tells how many rows are shown.",
      keywords: ["bill of materials", "equipment list", "schedule", "devices", "quantity", "inventory"],
    },
    "equipmentSchedule.search": {
      title: "Search",
      where: "Equipment Schedule › Search device, category, manufacturer, zone...",
      text: "The search field at the top keeps only the rows that contain what you type: device name, category, manufacturer, zone and the row’s other values.",
      keywords: ["search", "find", "lookup", "filter", "manufacturer"],
    },
    "equipmentSchedule.columns": {
      title: "Choose the columns",
      where: "Equipment Schedule › ⚙ Columns",
      text: "“⚙ Columns” shows or hides columns; besides the starting ones there are power in W, BTU/h and the device’s ID.",
      keywords: ["columns", "show", "hide", "power", "BTU", "ID"],
    },
    "equipmentSchedule.sort-reorder": {
      title: "Sort and move columns",
      where: "Equipment Schedule",
      text: "A click on a column heading sorts the table by that column; dragging the heading moves the column elsewhere.",
      keywords: ["sort", "sorting", "reorder columns", "drag", "ascending", "descending"],
    },
    "equipmentSchedule.column-filters": {
      title: "Column filters",
      where: "Equipment Schedule › Filter column",
      text: "A column’s filter lists the values present: choose which to keep, searching them if needed. A filtered column is marked as an active filter; filters compare the cells’ texts, so an empty value is filtered as “—”.",
      keywords: ["filter", "values", "column", "exclude"],
    },
    "equipmentSchedule.kits": {
      title: "Incomplete or invalid kits",
      where: "Equipment Schedule",
      text: "The rows of a kit with instances missing a component are marked “Kit incomplete”; those with an invalid kit relation “Invalid kit relation”. The row’s details repeat the warning.",
      keywords: ["kit", "components", "incomplete", "kit error", "composite product"],
    },
    "equipmentSchedule.details": {
      title: "Details and opening in the schematic",
      where: "Equipment Schedule › Device details",
      text: "Select a row to see its details on the right. “→ Open device in System Schematic” selects the device and opens the schematic; for a kit the first component opens.",
      keywords: ["details", "open", "schematic", "find device", "select"],
    },
    "equipmentSchedule.print-pdf": {
      title: "Print and save as PDF",
      where: "Equipment Schedule › 🖨 Export / Print",
      text: "From the “Export / Print” menu the current view prints or saves as PDF: every row, with the starting columns in their order, 40 rows a page.",
      keywords: ["print", "PDF", "export", "printed equipment list"],
    },
  },
};

export default content;
