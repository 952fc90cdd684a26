import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Clients",
  intro: "Each organization’s client directory: every client with their details and the cloud projects assigned to them. Clients belong to an organization, so you need one first.",
  features: {
    "clients.choose-organization": {
      title: "Choose the organization",
      where: "Clients",
      text: "The section starts from the list of your organizations: choose one to see its clients; “← Organizations” goes back to the choice. Without organizations the page invites you to create one from the Organization section.",
      keywords: ["clients", "customers", "directory", "organization", "contacts"],
    },
    "clients.list": {
      title: "The client list",
      where: "Clients",
      text: "Shows the organization’s active clients and, under “Archived”, the archived ones. A click on a client opens their sheet.",
      keywords: ["client list", "active clients", "archived", "directory", "find client"],
    },
    "clients.create": {
      title: "Add a client",
      where: "Clients › + New client",
      text: "The organization’s owners and administrators add a client: optional logo, name (required), legal name, VAT number, tax code, contacts, contact person with email and phone, address and notes. “Save” adds them to the directory.",
      keywords: ["new client", "add client", "customer", "VAT number", "contact person"],
    },
    "clients.detail": {
      title: "The client’s sheet",
      where: "Clients",
      text: "The sheet shows the client’s logo, name and filled-in details, and the list of cloud projects assigned to them with the date of the last change: a click on a project opens it.",
      keywords: ["client sheet", "client details", "client projects", "contacts", "open project"],
    },
    "clients.edit": {
      title: "Edit a client",
      where: "Clients › Edit",
      text: "Owners and administrators change the client’s details with “Edit”: the same form as for creating, with “Save”.",
      keywords: ["edit client", "update details", "correct", "customer"],
    },
    "clients.archive": {
      title: "Archive and reactivate",
      where: "Clients › Archive",
      text: "“Archive”, after a confirmation, removes the client from those that can be chosen for new projects; it stays visible on those already assigned. An archived client shows the archiving date and is reactivated with “Reactivate”.",
      keywords: ["archive", "reactivate", "inactive client", "hide client", "disable"],
    },
    "clients.assign-project": {
      title: "Assign a client to a project",
      where: "Project Overview › Client",
      text: "In an organization’s cloud project, the “Client” card of the Project Overview chooses the client from the directory: it is used to filter and group projects, and the project appears on the client’s sheet. The same choice is offered when saving a project to the cloud.",
      keywords: ["assign client", "project client", "customer", "group projects"],
    },
  },
};

export default content;
