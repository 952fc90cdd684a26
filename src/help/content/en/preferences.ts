import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Preferences",
  intro: "The preferences of this device, which belong to no project: language, theme, the date format of title blocks, the first-use guides and, in the desktop app, the update check and the access for AI agents. They open from the account menu.",
  features: {
    "preferences.language": {
      title: "Interface language",
      where: "Preferences › Language",
      text: "Choose the language among those listed, each written in its own language: the app reloads to apply it. Only the app’s texts change; names, codes and project data stay as they are. Where the help is not translated it is read in English.",
      keywords: ["language", "english", "italian", "translation", "interface", "locale"],
    },
    "preferences.theme": {
      title: "Light or dark theme",
      where: "Preferences › Appearance",
      text: "The card says which theme is active and the button switches from light to dark and back. It is the same switch as in the projects menu and the project navigation; the choice survives a restart.",
      keywords: ["theme", "dark", "light", "dark mode", "night mode", "colours", "appearance"],
    },
    "preferences.date-format": {
      title: "Date format in title blocks",
      where: "Preferences › Date format",
      text: "Choose how the date is written in the title block of prints and exports (PDF, DXF) among seven formats, each with a preview of 27 March 2026: dd/mm/yyyy, dd.mm.yyyy, dd-mm-yyyy, yyyy-mm-dd (ISO, the default), mm/dd/yyyy, dd mmm yyyy (month abbreviated in the interface language) and dd/mm/yy. It applies to projects without a format of their own, which is set in Project Overview › Project info. The choice also reaches the other open windows at once.",
      keywords: ["date format", "date", "title block", "dd/mm/yyyy", "ISO", "print", "print date"],
    },
    "preferences.guides": {
      title: "Show the first-use guides",
      where: "Preferences › First-use guides",
      text: "With “Show the first-use guides” ticked, the first time you open a screen after starting, a short step-by-step guide appears. Each guide appears once every time Zunta opens until you choose “Don’t show again” or turn them off here. The choice applies to this device only.",
      keywords: ["guides", "tutorial", "first use", "tips", "turn off guides", "help"],
    },
    "preferences.review-guides": {
      title: "Review all guides",
      where: "Preferences › First-use guides › Review all guides",
      text: "Turns the guides back on and undoes every “Don’t show again”: each will appear again the next time you open its screen. If the choice cannot be saved on the device, a notice says so and it holds until you close Zunta.",
      keywords: ["review guides", "restore", "hidden guides", "tutorial", "reset guides"],
    },
    "preferences.update-check": {
      title: "Automatic update check",
      where: "Preferences › Updates",
      text: "“Check automatically at start-up (stable channel)” makes Zunta check at every start whether a new stable version exists. It only checks: nothing is downloaded or installed without your confirmation.",
      keywords: ["updates", "automatic check", "start-up", "new version", "update", "stable channel"],
    },
    "preferences.agent-access": {
      title: "Access for AI agents (MCP)",
      where: "Preferences › Access for AI agents (MCP)",
      text: "“Allow local agents to read projects” starts a local server (MCP) that lets an agent installed on this computer, such as Claude Code, read the projects you authorise. The server listens on this computer only (127.0.0.1, the port is shown) and stays on while the app is open and the option is on; turning it off revokes every authorisation. You need to be signed in with your account.",
      keywords: ["agent", "AI", "artificial intelligence", "MCP", "Claude Code", "local server", "LLM"],
    },
    "preferences.agent-authorization": {
      title: "Authorise an agent",
      where: "Preferences › Access for AI agents (MCP) › New authorisation",
      text: "Name the client, choose the readable projects (local and cloud, up to a maximum; or include those created in the future too), whether the agent may propose changes to the chosen projects or new projects, and the expiry (from 1 hour to 30 days). Without proposed changes the agent cannot change anything. Then “Create authorisation”.",
      keywords: ["authorisation", "authorization", "agent permissions", "expiry", "readable projects", "read only", "consent"],
    },
    "preferences.agent-token": {
      title: "Set up the agent with the token",
      where: "Preferences › Access for AI agents (MCP) › Create authorisation",
      text: "Once created, the server address, the command for Claude Code and the JSON configuration for other clients appear, each with “Copy”. Copy them at once: the token will not be shown again, and anyone holding it can read the chosen projects until the authorisation expires or you revoke it.",
      keywords: ["token", "configuration", "copy", "JSON", "Claude Code", "connect agent"],
    },
    "preferences.agent-revoke": {
      title: "Active authorisations and revoking",
      where: "Preferences › Access for AI agents (MCP) › Revoke",
      text: "Each authorisation is listed with the client’s name, the projects, the expiry and what it may propose. “Revoke” blocks it at once.",
      keywords: ["revoke", "remove access", "authorisations", "expiry", "security"],
    },
    "preferences.agent-proposals": {
      title: "Agents’ proposals",
      where: "Preferences › AI agent proposals",
      text: "The changes and new projects agents propose arrive here as proposals, with their state (pending, applied, to review, suspended, rejected) and the list of what will change. “Review” opens the project to see the preview, “Approve” applies it (Undo reverts it), “Reject” discards it. “Approve all” opens the projects one at a time, applies their pending proposals without a preview and saves.",
      keywords: ["proposals", "approve", "reject", "agent", "proposed changes", "review", "AI"],
    },
  },
};

export default content;
