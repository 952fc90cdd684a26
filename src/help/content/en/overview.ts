import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Project Overview",
  intro: "The first view of an open project: the stage and the access, the main figures leading to the views, every integrity problem of the project with the means to repair it, and the cards of the basic data (client, title block, floors and zones, physical cable types).",
  features: {
    "overview.project-summary": {
      title: "The project’s figures",
      where: "Project Overview › Devices",
      text: "A row of tiles sums up the project: devices, cables, floor plans, devices placed in the Device Layout, devices assigned to a rack, electrical panels, cables with a recorded length, integrity, and kits and PoE when relevant. An amber tile marks something to complete; a click opens the view concerned.",
      keywords: ["summary", "overview", "figures", "statistics", "counts", "project dashboard", "project status"],
    },
    "overview.lifecycle-summary": {
      title: "Stage, revisions and latest changes",
      where: "Project Overview › Project stage",
      text: "At the top the project’s stage with its date; whoever may (owner or administrator) changes it with “Change stage…”. In commissioning and as-built a notice counts the issues still open. Then come the latest revision with its date and the last recorded change with author and time; “Open History →” leads to the history.",
      keywords: ["stage", "phase", "lifecycle", "project status", "revision", "last change", "history", "as-built"],
    },
    "overview.access": {
      title: "Who has access",
      where: "Project Overview › Access",
      text: "“Access” says who works on the project: a local-only project is yours alone; for a cloud project it shows the owner, the members and your role. For an organization’s projects, whoever manages access opens “Manage access…” and assigns the roles (Editor, Viewer, Technician); every change is recorded in the history.",
      keywords: ["access", "collaborators", "sharing", "roles", "members", "permissions", "who can edit"],
    },
    "overview.project-integrity": {
      title: "Project integrity",
      where: "Project Overview › Project integrity",
      text: "The “Project integrity” tile counts cable ends without a valid port, those on a device that does not exist and the ports used by several cables. Below, each problem has its list with an explanation: nothing is corrected or deleted by itself; “Go →” leads to the object and “Open Cable Schedule” to the cable list.",
      keywords: ["integrity", "errors", "problems", "missing port", "orphan cable", "port conflict", "check"],
    },
    "overview.orphan-repair": {
      title: "Reconnect a cable to another port",
      where: "Project Overview › Project integrity › Reconnect",
      text: "When a cable’s port no longer exists in the device’s type (removed or renamed in the library), the cable stays with “PORTA MANCANTE” (missing port). Choose the replacement among the free ports: after the confirmation the cable moves to the new port, in one action that Undo reverts. Check that it is the same physical connector.",
      keywords: ["missing port", "reconnect", "replace port", "orphan cable", "repair", "renamed"],
    },
    "overview.catalog-restore": {
      title: "Restore to the library what the project uses",
      where: "Project Overview › Restore everything to the library",
      text: "If the current library does not match the one the connections were made on, a panel lists the types and ports the project uses but the library no longer has. Cables are not touched: you can restore them to the library one by one or all together, or accept the library’s definition for a port.",
      keywords: ["library", "restore", "missing type", "missing ports", "catalogue", "definition"],
    },
    "overview.kits-poe-heat": {
      title: "Kits, PoE and heat figures",
      where: "Project Overview › Kit",
      text: "With kits in the project, the “Kit” tile appears with the list of incomplete kits (with their missing components) and of kit integrity problems. With PoE devices, the “PoE” tile and the warnings of exceeded budget or missing power source. A list also counts the devices with neither maximum watts nor PoE draw, left out of the heat calculation.",
      keywords: ["kit", "PoE", "PoE budget", "heat", "watts", "missing components", "power"],
    },
    "overview.commissioning-network": {
      title: "Commissioning and network warnings",
      where: "Project Overview › Open Commissioning",
      text: "Commissioning inconsistencies (red) and warnings (orange) are listed with “Go →” to the object and “Open Commissioning”. Network errors and warnings (addresses, subnets, VLANs) follow, up to 100 rows, with “Open Network / IP Plan”.",
      keywords: ["commissioning", "network", "IP", "network errors", "warnings", "testing", "duplicate addresses"],
    },
    "overview.title-block-data": {
      title: "Title block data",
      where: "Project Overview › Project info",
      text: "“Project info” gathers the title block data used in prints and exports: project, client, organization name, location, designer, date, revision, drawing number, order number, CAD file, revision description and notes. Every change is saved at once and Undo reverts it.",
      keywords: ["title block", "header", "designer", "drawing number", "revision", "order number", "print"],
    },
    "overview.logos": {
      title: "Logo and customer logo",
      where: "Project Overview › Project info › Logo",
      text: "“Upload logo” chooses a PNG or JPEG image for your logo and, optionally, for the customer’s; “Remove logo” removes it. In a cloud project the logo is uploaded to the cloud; otherwise it stays inside the project. If it cannot be loaded offline, the card says “Not available offline”.",
      keywords: ["logo", "customer logo", "image", "brand", "title block"],
    },
    "overview.print-date": {
      title: "Date and printed date format",
      where: "Project Overview › Project info › Printed date format",
      text: "The date is typed in your language’s order and read when you leave the field; “📅” picks it from the calendar. “Printed date format” uses the Preferences’ format or one of the seven formats; “In the title block:” shows how it will print. A value that is not a date is printed as it stands, and the card says so.",
      keywords: ["date", "date format", "calendar", "title block", "print date", "dd/mm/yyyy"],
    },
    "overview.floors-and-zones": {
      title: "Floors and zones",
      where: "Project Overview › Floors and zones",
      text: "Add the project’s floors (name and code) and zones, each with its floor, code and colour and its number of devices. A click on a floor or zone edits it; renaming updates the zones and devices using it. “×” deletes after a confirmation: zones that used a floor keep its name as text.",
      keywords: ["floors", "zones", "rooms", "areas", "building", "add zone", "zone code"],
    },
    "overview.zone-cable-numbering": {
      title: "Cable numbering by zone",
      where: "Project Overview › Floors and zones › Cable prefix (e.g. VAP)",
      text: "Editing a zone you can give it a prefix for the cables created in that zone and the number to start from; “Next cable:” shows the code the next cable will get. Left empty, the project’s tag format applies; existing cables do not change.",
      keywords: ["cable numbering", "prefix", "cable tag", "cable code", "start number", "labelling"],
    },
    "overview.cable-types": {
      title: "Physical cable types",
      where: "Project Overview › Physical cable types",
      text: "The project’s catalogue of physical types (for instance CAT6A, OM4, 2x1.5 mm², RG6 coaxial), each with a name and a code used in cable tags; they are assigned to a cable from its properties and do not change the signal type. A type used by cables cannot be deleted: the “Physical type in use” dialog lists the cables and “Remap and delete” moves them to another type before deleting it.",
      keywords: ["cable type", "CAT6", "fibre", "OM4", "coaxial", "physical type", "cable section", "remap"],
    },
  },
};

export default content;
