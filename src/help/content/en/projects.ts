import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Projects",
  intro: "The page everything starts from: the list of projects on this device and in the cloud, with the buttons to create or import them, save them to the cloud, back them up or turn them into templates.",
  features: {
    "projects.list-open": {
      title: "The project list and opening a project",
      where: "Projects › Local",
      text: "“Local” lists the projects saved on this device with the date of the last change, the cloud state and, for cloud projects, the organization and the client. A click on the name opens the project.",
      keywords: ["open project", "project list", "local projects", "list", "dashboard", "home"],
    },
    "projects.new": {
      title: "Create a new project",
      where: "Projects › + New project",
      text: "“+ New project” asks for the name; “Create” creates it on this device and opens it at once. To save it to the cloud use “☁ Save to the cloud” afterwards.",
      keywords: ["new project", "create project", "start", "empty project", "create"],
    },
    "projects.favorites": {
      title: "Favourite projects",
      where: "Projects › Local › Add to favourites",
      text: "The star next to the name marks the project as a favourite: favourites stay at the top of the list and come first in the search. Another click on the star removes it.",
      keywords: ["favourites", "favorites", "star", "on top", "bookmark", "frequent projects"],
    },
    "projects.backup": {
      title: "Back up a project",
      where: "Projects › Local › Backup",
      text: "“Backup” downloads a portable .zunta file with the project, its revisions and the attachments present on this device. You can keep it, move it to another computer and import it again with “Import project”.",
      keywords: ["backup", "save file", ".zunta", "export project", "safety copy", "archive"],
    },
    "projects.import": {
      title: "Import a project",
      where: "Projects › Import project",
      text: "“Import project” opens a .zunta backup or a project exported as .json; you can also drop the file on the page. A new project is always created, and it opens: existing projects are not touched.",
      keywords: ["import", "open backup", "restore backup", ".zunta", "json", "drop file"],
    },
    "projects.new-from-template": {
      title: "New project from a template",
      where: "Projects › New from template…",
      text: "Creates a project from a saved template (on this device or of your organization) or with an organization’s standards, chosen in “Standards to apply”. The new project is independent of the template.",
      keywords: ["template", "standards", "organization", "starter project", "start from"],
    },
    "projects.import-excel": {
      title: "Import from Excel",
      where: "Projects › Import from Excel",
      text: "Builds a new project, with zones and devices, from an Excel .xlsx file in the standard format: one sheet with one row per device. “📥 Download template” gives the file to fill in; drop your file in the window or click to choose it, then “Create project”.",
      keywords: ["Excel", "xlsx", "spreadsheet", "import devices", "device list", "quote"],
    },
    "projects.save-as-template": {
      title: "Save a project as a template",
      where: "Projects › Local › Template…",
      text: "Saves the project’s structure as a reusable template: choose name, description and what to include (structure, floor plans, devices and cables, network, conventions, print areas, title block). History, revisions, issues, attachments, commissioning and site data are never included. Save it on this device or, if you are an owner or administrator, in the organization.",
      keywords: ["template", "reuse", "structure", "save template", "company standard"],
    },
    "projects.save-to-cloud": {
      title: "Save a project to the cloud",
      where: "Projects › Local › ☁ Save to the cloud",
      text: "For a local-only project it asks where to save it (personal project or an organization, with the client if you wish) and uploads it; for a linked one it sends the local changes. It needs a connection.",
      keywords: ["cloud", "upload", "sync", "save online", "share"],
    },
    "projects.cloud-status": {
      title: "A project’s cloud state",
      where: "Projects › Local",
      text: "Next to the date each project says where it stands with the cloud: “local only”, “Cloud up to date”, “Unsaved local changes”, “Newer in the cloud” (someone saved a new version), “Cloud — read-only”, “Cloud link not found” or “Cloud error”.",
      keywords: ["cloud state", "synced", "unsaved changes", "read only", "cloud error", "badge"],
    },
    "projects.conflict": {
      title: "When the cloud changed meanwhile",
      where: "Projects › Conflict",
      text: "If saving to the cloud finds that another client saved meanwhile, Zunta asks how to go on: “Download cloud version” or “Overwrite the cloud with the local version”. The replaced version is kept among the recovery copies.",
      keywords: ["conflict", "cloud version", "overwrite", "changed by others", "sync"],
    },
    "projects.cloud-projects": {
      title: "Projects in the cloud",
      where: "Projects › Cloud",
      text: "“Cloud” lists the cloud projects you have no copy of here, with date, organization, client and your role. “Open” downloads and opens them, “Download locally” downloads them without opening; “Delete from cloud”, if you are allowed, deletes them from the cloud without touching any local copy.",
      keywords: ["cloud", "download", "shared projects", "organization", "delete from cloud"],
    },
    "projects.move": {
      title: "Move a project",
      where: "Projects › Move…",
      text: "The owner of a cloud project moves it between personal projects and the organizations where they are owner or administrator. Before moving it Zunta checks who has access and the client, and shows “What changes”.",
      keywords: ["move", "transfer", "organization", "personal project", "owner"],
    },
    "projects.duplicate-rename-delete": {
      title: "Duplicate, rename, delete",
      where: "Projects › Local › Duplicate",
      text: "“Duplicate” creates an independent local copy, “Rename” changes the name in place, “Delete” removes the project from this device after a confirmation (it cannot be undone; the cloud copy, if any, stays).",
      keywords: ["duplicate", "copy project", "rename", "delete", "remove project"],
    },
    "projects.recovery-copies": {
      title: "Recovery copies",
      where: "Projects › Recovery copies",
      text: "When a conflict was resolved by replacing one version, or cloud access was revoked, the lost version is kept here. You can restore it as a new project, download a backup of it or delete it; it stays until you delete it.",
      keywords: ["recovery", "restore", "lost version", "conflict", "safety copy", "lost data"],
    },
    "projects.unclean-session": {
      title: "After an unexpected close",
      where: "Projects",
      text: "If a project’s last session did not close properly, a notice says so: the project reopens from its last local save, to be checked. “Open the project” opens it, “Ignore” closes the notice.",
      keywords: ["crash", "unexpected close", "session", "recovery", "last save"],
    },
  },
};

export default content;
