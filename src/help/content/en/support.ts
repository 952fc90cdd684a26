import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Support",
  intro: "From here you write to Zunta’s developers about a problem, a question or an idea, and you find the list of Zunta’s features. Every request sent gets a reference.",
  features: {
    "support.report-problem": {
      title: "Report a problem",
      where: "Support › Report a problem",
      text: "Write briefly what does not work, what happened and in which view; the steps to reproduce it, what you expected and what happened instead are optional. Then press “Send”. The request goes with your Zunta account.",
      keywords: ["bug", "error", "problem", "not working", "report", "fault"],
    },
    "support.ask-help": {
      title: "Ask for help",
      where: "Support › Ask for help",
      text: "Write what you need and describe your question: you get a direct answer. This request gets a reference too.",
      keywords: ["question", "help", "assistance", "how to", "contact"],
    },
    "support.request-feature": {
      title: "Request a feature",
      where: "Support › Request a feature",
      text: "Describe the feature you need and the use case: what you would like to do and why.",
      keywords: ["idea", "suggestion", "new feature", "request", "improvement"],
    },
    "support.drafts": {
      title: "Saved drafts",
      where: "Support",
      text: "What you write stays as a draft on this device, one per kind of request and account, until you send it: you can close Zunta and carry on later.",
      keywords: ["draft", "save", "resume", "lost text"],
    },
    "support.diagnostics": {
      title: "Optional technical diagnostics",
      where: "Support › Diagnostics (optional)",
      text: "If you attach them, the request carries the technical diagnostics: version, kind of app and system, language, window size, the state of saving, sync and updates, and the app’s latest errors, cleaned. Before sending you see exactly what goes; no projects, names, addresses, files or passwords are included.",
      keywords: ["diagnostics", "log", "errors", "technical information", "privacy", "preview"],
    },
    "support.reference": {
      title: "The request’s reference",
      where: "Support › Reference",
      text: "After sending, the request’s reference appears: copy it and quote it if you write again. “New request” opens an empty form.",
      keywords: ["reference", "number", "ticket", "request code", "copy"],
    },
    "support.retry": {
      title: "Retry a failed send",
      where: "Support › Retry sending",
      text: "If a send fails the request stays in the draft and the button becomes “Retry sending”: retrying does not create a duplicate.",
      keywords: ["send failed", "retry", "network", "offline", "duplicate"],
    },
    "support.docs": {
      title: "Documentation",
      where: "Support › Documentation",
      text: "The tab gathers Zunta’s web site, the search shortcut (⌘K / Ctrl+K) and the button to the information about Zunta.",
      keywords: ["documentation", "manual", "guide", "web site", "shortcut"],
    },
    "support.help-index": {
      title: "Zunta features and guides",
      where: "Support › Documentation › Zunta features",
      text: "The list of what you can do in Zunta and where to find it, in groups to open. At the top you choose whether to show the first-use guides and, with “Review all guides”, make them appear again; the choice applies to this device only.",
      keywords: ["features", "index", "guides", "first use", "tutorial", "review guides"],
    },
  },
};

export default content;
