import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "History",
  intro: "The project’s story: the lifecycle stage, the log of every significant change, the revisions that fix a state of the project and, for a cloud project, the saves and versions on the server.",
  features: {
    "history.lifecycle": {
      title: "Lifecycle stage",
      where: "History › Project stage › Change stage…",
      text: "At the top you see the project’s stage (Draft, Design, Installation, Commissioning, As-built) with since when it holds and who set it. “Change stage…” opens the choice of the destination stage with a note (recommended when going back) and, if you may create revisions, the box to fix a revision of the current state first. The owner or an administrator can change the stage; the change stays in the log.",
      keywords: ["stage", "lifecycle", "project status", "draft", "design", "commissioning", "as-built", "progress"],
    },
    "history.audit-log": {
      title: "The change log",
      where: "History › History",
      text: "The “History” tab lists, newest first, every significant change to the project: time, area (devices, cables, commissioning, network…), description, any note and author. Moves and repeated edits of the same object within a minute are one event (with “× n”). 100 events show at a time, then “Show more”.",
      keywords: ["log", "audit", "audit trail", "changes", "who changed", "activity", "traceability"],
    },
    "history.audit-filters": {
      title: "Search and filter the log",
      where: "History › History › Search the history…",
      text: "Above the list you search by text and filter by area, author and range of days (“from” and “to”, also from the calendar). The count shows how many events remain out of the total.",
      keywords: ["search", "filter", "author", "date", "range", "area"],
    },
    "history.audit-provenance": {
      title: "Where each event comes from",
      where: "History › History › Server history",
      text: "In a cloud project the log joins the server’s events and the local ones not yet arrived, each with its provenance: “Verified by the server”, “Being sent to the cloud” or “History not verified” (local events the server does not have). The “Server history” line says when the server does not answer or sending failed; “Load older events from the cloud” reads the earlier pages.",
      keywords: ["provenance", "server", "verified", "sending", "sync", "reliability"],
    },
    "history.audit-goto": {
      title: "Go to the changed object",
      where: "History › History › Go →",
      text: "“Go →” beside an event opens the view that shows the changed object (device, cable, rack, zone…) and selects it; for a revision event it switches to the “Revisions” tab. It is missing when the object no longer exists.",
      keywords: ["go", "open", "object", "find", "show", "navigate"],
    },
    "history.revision-create": {
      title: "Create a revision",
      where: "History › Revisions › New revision",
      text: "A revision is an immutable snapshot of the project’s current state, numbered R1, R2…: give a name (e.g. issued for tender) and an optional note and press “Create R…”. It is not a second editable project. Without the permission you can only consult and compare them.",
      keywords: ["revision", "snapshot", "issue", "release", "version", "freeze", "rev"],
    },
    "history.revision-compare": {
      title: "Compare two revisions",
      where: "History › Revisions › Compare",
      text: "Under “Compare” pick revision A and, as B, the current state or another revision, then “Compare”: the engineering differences appear (devices, cables, racks, zones and more added, removed or changed), each with “Go →”. A revision whose snapshot is not available cannot be picked.",
      keywords: ["comparison", "differences", "diff", "what changed", "revisions", "changes"],
    },
    "history.revision-restore": {
      title: "Restore a revision",
      where: "History › Revisions › Restore…",
      text: "“Restore…” takes the project back to a revision’s data with the same identifiers. First the current state is saved as an automatic revision “Before restore”; stage, log and revision list do not change, while the Undo/Redo history is cleared.",
      keywords: ["restore", "go back", "roll back", "recover", "undo changes"],
    },
    "history.revision-share": {
      title: "Share a revision in the cloud",
      where: "History › Revisions › Share",
      text: "In a cloud project the revisions created on this device are sent to the server so collaborators can consult and compare them; if sending failed “Share” tries again. A revision whose content is not on this device is read from the cloud when needed.",
      keywords: ["share", "cloud", "revision", "collaborators", "upload", "send"],
    },
    "history.cloud-compare": {
      title: "Compare local and cloud",
      where: "History › Revisions › Compare local and cloud versions",
      text: "For a cloud project “Compare local and cloud versions” shows the differences between the project on this device and the latest version on the server, each with “Go →”.",
      keywords: ["comparison", "cloud", "local", "server", "differences", "sync"],
    },
    "history.cloud-saves": {
      title: "Cloud saves",
      where: "History › Cloud saves",
      text: "The “Cloud saves” tab lists what the server recorded (saves, versions created, restores) with who did it, from where (web or desktop) and when. When new ones arrive “New activity available — Refresh” appears; “Load more” reads the older ones.",
      keywords: ["saves", "cloud", "activity", "syncs", "server", "who saved"],
    },
    "history.cloud-versions": {
      title: "Cloud versions",
      where: "History › Cloud versions",
      text: "“+ Create version” fixes a restore point on the server with a name and notes (the project must be synchronised first). “Reset” takes the project back to a version: the current state is saved as a safety copy and the warning says whether other collaborators have the project open. “Delete” removes a manual checkpoint and is kept for those who manage the project.",
      keywords: ["version", "checkpoint", "restore point", "cloud", "restore", "backup"],
    },
  },
};

export default content;
