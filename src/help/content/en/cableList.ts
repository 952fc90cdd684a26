import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Cable Schedule",
  intro: "The table of all the project’s cables: here you search, filter and group them, edit their installation data, manage their codes and export or print them.",
  features: {
    "cableList.table": {
      title: "The cable table",
      where: "Cable Schedule",
      text: "One row per cable, and one per branch of a branched cable, with code, type, origin and destination, zones, lengths and stages. The # column sorts by number only, ignoring prefix and tag. On phones the cables show as cards.",
      keywords: ["cable list", "cable schedule", "cable table", "cable", "cabling", "wiring"],
    },
    "cableList.search": {
      title: "Search for a cable",
      where: "Cable Schedule › Search code, device, zone, type...",
      text: "The search field keeps only the cables that contain what you type: code, devices, zones, type and the row’s other values.",
      keywords: ["search", "find", "cable code", "lookup"],
    },
    "cableList.filters": {
      title: "Column filters",
      where: "Cable Schedule › Filter column",
      text: "The filter in a column heading lists the values present: choose which to keep, searching them if needed. An empty cell counts as “—”. Filtered columns are marked as an active filter.",
      keywords: ["filter", "values", "column", "exclude"],
    },
    "cableList.columns": {
      title: "Columns: show, move, sort",
      where: "Cable Schedule › ⚙ Columns",
      text: "“⚙ Columns” chooses which columns show. A click on a heading sorts, dragging it moves the column and dragging its edge widens or narrows it. On narrow screens these commands are under “⚙ Table ▾”.",
      keywords: ["columns", "show", "hide", "sort", "width", "reorder"],
    },
    "cableList.grouping": {
      title: "Group the cables",
      where: "Cable Schedule › Group by:",
      text: "Groups the cables by zone, by route between zones, by rack, by signal type, by destination device or by installation stage; each group has its own header.",
      keywords: ["group", "groups", "by zone", "by rack", "by type", "installation stage"],
    },
    "cableList.views": {
      title: "Saved views",
      where: "Cable Schedule › 👁 Views",
      text: "With “+ Save current view...” you name the combination of filters, columns and grouping and recall it from “👁 Views”. Views stay in this browser and are not part of the project.",
      keywords: ["view", "save view", "favourites", "saved filters"],
    },
    "cableList.color-rules": {
      title: "Colour rules",
      where: "Cable Schedule › 🎨 Colour rules",
      text: "A rule colours the rows when a field contains or equals a value; rules are switched on, moved up or down to change their priority and deleted. Like views, they stay in this browser.",
      keywords: ["colour", "color", "highlight", "rule", "coloured rows", "formatting"],
    },
    "cableList.code-format": {
      title: "Cable code format",
      where: "Cable Schedule › ⚙ Code format",
      text: "Here you choose how cables are numbered: the parts of the classic code, the local tag, triciclo numbering or a composable template. On closing, if the format changed, Zunta offers to regenerate the existing codes.",
      keywords: ["code", "cable code", "numbering", "label", "triciclo", "renumber", "regenerate"],
    },
    "cableList.new-cable": {
      title: "New cable from the table",
      where: "Cable Schedule › + New cable",
      text: "“+ New cable” opens a window where you choose origin and destination by searching a device or port; only free compatible ports are offered.",
      keywords: ["add cable", "new cable", "connect", "port"],
    },
    "cableList.spare-cable": {
      title: "Spare cables between zones",
      where: "Cable Schedule › + Spare cable",
      text: "“+ Spare cable” records spare capacity between two zones, without connecting devices: choose from zone, to zone, type and quantity, and add those cables.",
      keywords: ["spare", "reserve", "spare cables", "free cables", "provision"],
    },
    "cableList.details": {
      title: "A cable’s details",
      where: "Cable Schedule › Cable details",
      text: "Select a cable to see and edit its details on the side: code, length, slack, route or run, installation and termination stage, test, installer and notes. Users who may only propose changes see the proposal controls here.",
      keywords: ["details", "edit cable", "length", "notes", "installation stage", "installer"],
    },
    "cableList.estimated-length": {
      title: "Length estimated from the floor plan",
      where: "Cable Schedule › Cable details",
      text: "When the devices are on the floor plans with their routes, the cable has an estimated length; “Use this value” copies it into the cable’s length.",
      keywords: ["length", "metres", "meters", "estimate", "floor plan", "route"],
    },
    "cableList.bulk-edit": {
      title: "Edit several cables at once",
      where: "Cable Schedule › Select all",
      text: "Select several rows (or all): the bar that appears applies a stage, a text value or a slack in metres to add to all of them, deletes the selected cables or clears the selection. A branched cable counts once.",
      keywords: ["multiple selection", "bulk edit", "batch", "delete cables", "slack"],
    },
    "cableList.export": {
      title: "Export and print",
      where: "Cable Schedule › Export / Print Cable Schedule",
      text: "Export as CSV or Excel, print or save as PDF the visible cables, with the current filters, columns and grouping, or only the selected ones; choose the kind of document to put as the title.",
      keywords: ["export", "CSV", "Excel", "XLSX", "print", "PDF", "printed cable list"],
    },
  },
};

export default content;
