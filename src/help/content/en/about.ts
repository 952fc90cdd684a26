import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "About Zunta",
  intro: "The page that tells which Zunta you are using, with links to the web site, support and the legal documents, and the licences of the libraries used.",
  features: {
    "about.version": {
      title: "Version and environment",
      where: "About Zunta",
      text: "At the top of the page you find Zunta’s version, whether it is the desktop app or the browser, and the system. Quote them when you write to support.",
      keywords: ["version", "version number", "build", "operating system", "browser", "desktop"],
    },
    "about.links": {
      title: "Web site, support and legal documents",
      where: "About Zunta",
      text: "From the page you open Zunta’s web site, go to the Support page and read the privacy notice and the terms of use.",
      keywords: ["web site", "privacy", "terms of use", "terms", "contact", "support"],
    },
    "about.updates-link": {
      title: "Go to the updates",
      where: "About Zunta › Updates",
      text: "In the desktop app that updates itself the page also leads to the updates, where you check for and install a new version.",
      keywords: ["update", "new version", "upgrade"],
    },
    "about.licences": {
      title: "Third-party licenses",
      where: "About Zunta › Third-party licenses",
      text: "Open the group to read the licences of the libraries Zunta uses; the text loads when you open it.",
      keywords: ["licenses", "licences", "open source", "libraries", "legal notices", "copyright"],
    },
  },
};

export default content;
