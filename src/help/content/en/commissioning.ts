import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Commissioning",
  intro: "The progress of installation and commissioning: where devices, cables and issues stand, what is left to do and in which order, and the commissioning report to print. Single changes are made on the object’s sheet in Field.",
  features: {
    "commissioning.progress": {
      title: "Progress at a glance",
      where: "Commissioning",
      text: "Three cards sum up the chosen scope: “Devices” (not installed, to commission, failed, blocked), “Cables” (not laid, without a PASS test, FAIL test) and “Issue” (to resolve, blocking). A click on a figure opens the tab with that filter already applied.",
      keywords: ["progress", "completion", "percentage", "work status", "summary", "commissioning"],
    },
    "commissioning.scope-search": {
      title: "Zone and search",
      where: "Commissioning › Filter by zone",
      text: "“Filter by zone” limits cards and lists to one zone (or “All zones”); the search finds devices and cables by name, code or cable code.",
      keywords: ["zone", "filter", "search", "scope", "code"],
    },
    "commissioning.todo": {
      title: "What to do first",
      where: "Commissioning › To do",
      text: "The “To do” tab puts the open work in order: first the failed tests, then the objects with a blocking issue, then those under way and those not started, with what each one lacks. Complete objects do not appear; a click opens the object’s sheet in Field.",
      keywords: ["to do", "priority", "work list", "punch list", "order", "next steps"],
    },
    "commissioning.device-stages": {
      title: "Device stages",
      where: "Commissioning › Devices",
      text: "The “Devices” tab shows for every device the stages Installation, Power, Configuration and Functional check as coloured dots and the commissioning status, with the filters Not installed, Installed not commissioned, Failed, With blocking issue and Commissioned. A click on a row opens the device’s sheet in Field, where the stages and “✓ Mark commissioned” are set.",
      keywords: ["stages", "devices", "installed", "configured", "commissioned", "status", "checklist"],
    },
    "commissioning.cable-stages": {
      title: "Cable status",
      where: "Commissioning › Cables",
      text: "The “Cables” tab counts the cables laid end to end (a cable whose runs are in different states does not count as installed) and reports the termination and test values; it filters and shows each cable’s status and latest test. Cable states are changed in Cable Schedule (“→ Open in Cable Schedule”) or on the cable’s sheet in Field.",
      keywords: ["cables", "laying", "termination", "cable tests", "certification", "cable status"],
    },
    "commissioning.issues": {
      title: "Issues",
      where: "Commissioning › Issue",
      text: "The “Issue” tab lists the project’s issues with search and filters by status and priority; “+ New issue” creates one with title, description, priority, assignee, linked object and a photo. In the issue you change its status (open, in progress, blocked, resolved, closed) and data, add notes and photos and read its history.",
      keywords: ["issue", "report", "problem", "defect", "punch list", "non-conformity", "ticket"],
    },
    "commissioning.blocking-issues": {
      title: "Blocking issues",
      where: "Commissioning › Issue › Priority",
      text: "An issue with Critical priority still open stops the object it is linked to: the device cannot be marked commissioned and the cable cannot be verified until it is resolved or closed. Blocking issues are counted apart in the cards.",
      keywords: ["blocking", "priority", "critical", "blocker", "impediment"],
    },
    "commissioning.checks": {
      title: "Consistency checks",
      where: "Commissioning › Commissioning checks",
      text: "When something does not add up, the checks panel (over the whole project) lists errors, warnings and information: devices commissioned with unfinished stages or a FAIL check, cables verified without a PASS test or not fully laid, objects finished with a blocking issue still open. Each entry leads to the object.",
      keywords: ["checks", "inconsistencies", "errors", "verification", "consistency", "quality"],
    },
    "commissioning.report-print": {
      title: "Commissioning report",
      where: "Commissioning › 🖨 Export / Print",
      text: "From the “🖨 Export / Print” menu the “Current view” entry prints or saves as PDF the commissioning report: every device with zone, category and status, and the cable counts, with the project’s title block.",
      keywords: ["report", "print", "PDF", "commissioning", "handover", "certificate"],
    },
  },
};

export default content;
