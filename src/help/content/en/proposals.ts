import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Pending proposals",
  intro: "In a cloud project whoever may only propose (for example a technician on site) sends changes that wait; whoever may edit the project approves or rejects them here.",
  features: {
    "proposals.pending-list": {
      title: "The list of pending proposals",
      where: "Pending proposals",
      text: "The view lists the cloud project’s proposals still open, each with the description of the change, its kind (laying status, connection, rack position), who proposed it and when; yours carry “· Proposed by you”. If you may only propose, you see yours and the others’ waiting for approval.",
      keywords: ["proposals", "pending", "change requests", "approval", "technician", "review"],
    },
    "proposals.approve": {
      title: "Approve a proposal",
      where: "Pending proposals › Approve",
      text: "“Approve” applies the change to the open project as an ordinary edit (Undo reverts it) and marks the proposal approved. If the project changed meanwhile and the starting value is no longer the current one, the proposal is obsolete: it is not applied and stays pending, so it does not wipe out later work.",
      keywords: ["approve", "accept", "apply", "confirm", "obsolete"],
    },
    "proposals.reject": {
      title: "Reject a proposal",
      where: "Pending proposals › Reject",
      text: "“Reject” asks for confirmation and closes the proposal without changing the project. It is also the way out for an obsolete proposal: reject it and ask whoever sent it to make it again on the project as it is now.",
      keywords: ["reject", "discard", "decline", "turn down"],
    },
    "proposals.approve-all": {
      title: "Approve all proposals",
      where: "Pending proposals › Approve all",
      text: "“Approve all” applies every pending proposal one after the other; the obsolete ones stay in the list with their notice.",
      keywords: ["approve all", "in bulk", "all at once", "accept everything"],
    },
    "proposals.resolved": {
      title: "Resolved proposals",
      where: "Pending proposals › Resolved",
      text: "Below the list, “Resolved” shows the proposals already closed with the outcome Approved or Rejected.",
      keywords: ["resolved", "approved", "rejected", "proposal history", "outcome"],
    },
    "proposals.propose-cable": {
      title: "Propose a change to a cable",
      where: "Cable Schedule › Propose a change",
      text: "Whoever may only propose opens the cable in Cable Schedule: “Propose a change” proposes a new laying status and “Propose a new connection” a new destination, chosen among the free ports compatible with the cable’s signal. “Send proposal” sends it to whoever approves; the cable does not change until it is approved.",
      keywords: ["propose", "laying status", "new connection", "repatch", "port change", "technician"],
    },
    "proposals.propose-rack": {
      title: "Propose a rack position",
      where: "Rack Layout",
      text: "Whoever may only propose drags a device in Rack Layout as usual: instead of moving it a position proposal is sent, and the device stays where it is until it is approved. A failed send is reported.",
      keywords: ["propose", "rack", "position", "move", "unit", "mounting"],
    },
    "proposals.agent-proposals": {
      title: "AI agent proposals",
      where: "Pending proposals › AI agent proposals",
      text: "In the desktop app, the changes proposed by AI agents for this project appear above the list: “Review” shows what will change, “Approve” applies them in one undoable step and “Reject” discards them. Several proposals born from the same reading of the project cannot all apply: after the first the others move to “To review”.",
      keywords: ["agent", "AI", "artificial intelligence", "MCP", "preview", "review", "automation"],
    },
  },
};

export default content;
