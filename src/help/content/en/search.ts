import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Search",
  intro: "One search window, opened with “Search” or Ctrl+K (⌘K on a Mac), finds projects, organizations, clients and sections from the projects page, and devices, cables, racks, zones and addresses inside an open project.",
  features: {
    "search.open": {
      title: "Open the search",
      where: "Projects › Search",
      text: "Press “Search” in the menu on the left or Ctrl+K (⌘K on a Mac) from any section. The window opens with the field ready; Esc or a click outside closes it.",
      keywords: ["search", "find", "Ctrl+K", "cmd k", "shortcut", "commands", "lookup"],
    },
    "search.keyboard": {
      title: "Use it from the keyboard",
      where: "Projects › Search",
      text: "The up and down arrows choose a row, Enter runs its first action, Esc closes. A row’s other actions (for instance the other views to open an object in) are buttons on the row itself.",
      keywords: ["keyboard", "arrows", "enter", "esc", "shortcuts", "navigate"],
    },
    "search.local-projects": {
      title: "Find a project on this device",
      where: "Projects › Search › Projects on this device",
      text: "Type part of the name: projects with the same name come first, then those starting with it, then those containing it, at most 30. Each row says whether the copy is local only or linked to the cloud; “Open” opens the project.",
      keywords: ["project", "open project", "project name", "local", "find project"],
    },
    "search.cloud-projects": {
      title: "Find a project in the cloud",
      where: "Projects › Search › Cloud projects",
      text: "Lists the cloud projects you have no copy of on this device yet, searching their name and their organization’s name. “Download and open” downloads the project as a local copy and opens it.",
      keywords: ["cloud", "download", "shared project", "organization", "local copy"],
    },
    "search.organizations-clients": {
      title: "Find organizations and clients",
      where: "Projects › Search › Clients",
      text: "The organizations you belong to and their clients that are not archived are searched by name (clients also by legal name); “Open” goes to their section. When the clients cannot be loaded the group says “not available (offline or network error)”.",
      keywords: ["client", "customer", "organization", "legal name", "company"],
    },
    "search.sections": {
      title: "Go to a section",
      where: "Projects › Search › Go to",
      text: "The “Go to” group lists the sections (Projects, Device library, Clients, Preferences, Support…) filtered by what you type; “Open” takes you there. It shows only the sections this edition of Zunta has.",
      keywords: ["section", "menu", "go to", "navigate", "preferences", "library", "profile"],
    },
    "search.favorites-recents": {
      title: "Favourites and recent",
      where: "Projects › Search › Favourites",
      text: "With an empty field the search shows your favourite projects and those opened recently. The star on a row adds the project to or removes it from the favourites; the choice belongs to your account on this device.",
      keywords: ["favourites", "favorites", "star", "recent", "last projects", "bookmark"],
    },
    "search.project-objects": {
      title: "Search inside a project",
      where: "Search › Devices",
      text: "In an open project “Search” (or Ctrl+K) finds devices by name or code, cables, issues (also by typing #number), racks, zones, subnets, VLANs, revisions and the project’s stage; IP and MAC addresses and host names lead to their device. Results are grouped by type, at most 80.",
      keywords: ["find device", "code", "cable", "IP", "MAC", "hostname", "issue", "VLAN", "subnet"],
    },
    "search.go-to-view": {
      title: "Open an object in the right view",
      where: "Search › Devices",
      text: "Each result has a button for every view that can show it (for instance the schematic, the rack or the floor plan): the button opens the view and brings you to the object. On a phone the field screen comes first. A favourite or recent object that no longer exists is marked “No longer present” and is removed with “Remove”.",
      keywords: ["go to", "show in schematic", "find in rack", "locate", "highlight"],
    },
    "search.project-favorites": {
      title: "The project’s favourite and recent objects",
      where: "Search › Favourites",
      text: "With an empty field the project search shows the devices, cables, racks and other objects you starred and those you recently opened from here.",
      keywords: ["favourites", "star", "recent", "frequent devices"],
    },
    "search.find-lists": {
      title: "Ready-made device lists",
      where: "Search › Find",
      text: "“Find” offers ready-made lists with their count: isolated devices (no cables), not placed in the Device Layout, not in the schematic, to be rack-mounted but without a rack, no zone, kits and components. “Show” opens a list, which filters as you type; “← All searches” goes back.",
      keywords: ["isolated", "no cables", "not placed", "no zone", "no rack", "kit", "check", "list"],
    },
    "search.ask-zunta": {
      title: "Ask Zunta",
      where: "Search › Ask Zunta",
      text: "The last entry, “Ask Zunta”, opens the help assistant with what you typed: it searches Zunta’s features, explains where they are and, when it can, takes you to the right screen.",
      keywords: ["assistant", "help", "how to", "question", "guide", "ask"],
    },
  },
};

export default content;
