import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Updates",
  intro: "In the desktop app downloaded from the website, here you see the installed version, check whether a new one exists, download it and restart Zunta to use it. The web app updates itself and the Microsoft Store app updates from the Store.",
  features: {
    "updates.status": {
      title: "Installed version and state",
      where: "Updates › Installed version:",
      text: "At the top are the installed version, the channel (stable) and the state: not checked yet, checking, Zunta up to date, update available, downloading or installing, installed and waiting for a restart, or failed with the reason. After a check the time is shown.",
      keywords: ["version", "installed version", "update state", "stable channel", "up to date"],
    },
    "updates.check": {
      title: "Check for a new version",
      where: "Updates › Check for updates",
      text: "“Check for updates” asks at once whether a newer version exists; when the check fails the button becomes “Retry”.",
      keywords: ["check", "check for updates", "new version", "update", "look for updates"],
    },
    "updates.release-notes": {
      title: "Release notes",
      where: "Updates › Version",
      text: "When an update exists, its version number, date and release notes, that is what changes, are shown.",
      keywords: ["release notes", "what’s new", "changelog", "what changes", "news"],
    },
    "updates.download-install": {
      title: "Download and install",
      where: "Updates › Download and install",
      text: "“Download and install” downloads the update showing its progress and installs it. If something goes wrong, “Retry the download” starts again; the current version stays in use.",
      keywords: ["download", "install", "installation", "progress"],
    },
    "updates.restart": {
      title: "Restart to use the new version",
      where: "Updates › Restart Zunta",
      text: "Once the update is installed, “Restart Zunta” closes and reopens the app in the new version. If a local save failed, the restart stays blocked until you resolve it; changes not yet in the cloud are saved on the device and sent after the restart.",
      keywords: ["restart", "reboot", "relaunch", "save", "unsaved changes"],
    },
    "updates.notices": {
      title: "Notices and what’s new",
      where: "Updates",
      text: "When the check finds a new version, “Update … available” appears at the top (then “Restart to update”), leading to this page. After an update, at the first opening Zunta shows the version’s news once; “Got it” closes them.",
      keywords: ["notice", "notification", "what’s new", "news", "update available"],
    },
    "updates.auto-check": {
      title: "Automatic check at start-up",
      where: "Updates › Check automatically at start-up",
      text: "With the box ticked Zunta checks at every start whether a new version exists. It only checks: nothing is downloaded or installed without your confirmation. The same choice is also in Preferences.",
      keywords: ["automatic", "start-up", "automatic check", "turn off updates", "check"],
    },
    "updates.signature": {
      title: "Signed updates",
      where: "Updates",
      text: "Every update is signed: if the signature does not match, Zunta refuses it and stays on the current version. For a problem with an update the “Support” link at the bottom opens the page to write to us.",
      keywords: ["signature", "security", "verified", "update problem", "support"],
    },
  },
};

export default content;
