import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Organizations",
  intro: "An organization gathers the people, cloud projects, clients, standards and templates of a company or a team. Here you create them, open their page and manage profile, projects, standards and members.",
  features: {
    "organizations.create": {
      title: "Create an organization",
      where: "Organizations › + New organization",
      text: "“+ New organization” asks for the name; “Create” creates it and makes you its owner. The list shows the organizations you belong to with your role; a click opens the page.",
      keywords: ["new organization", "create organization", "company", "team", "workgroup", "firm"],
    },
    "organizations.profile": {
      title: "The organization’s profile",
      where: "Organizations › Profile",
      text: "Logo, name and company details: legal name, VAT number, tax code, website, email, phone, certified email (PEC) and address. Everyone sees them; only owners and administrators change them with “Edit” and “Save”.",
      keywords: ["profile", "logo", "legal name", "VAT number", "address", "company details", "PEC"],
    },
    "organizations.projects": {
      title: "The organization’s projects",
      where: "Organizations › Projects",
      text: "Lists the organization’s cloud projects with the date and your role. From here you open them, manage their sharing if you manage it, move them (the owner) or delete them from the cloud if you are allowed.",
      keywords: ["shared projects", "organization projects", "cloud", "open", "list"],
    },
    "organizations.sharing": {
      title: "Share a project with members",
      where: "Organizations › Projects › Sharing",
      text: "“Sharing” shows who has access to the project and with which role (editor, viewer, technician…). You can change a role, remove a person or, with “+ Add member”, give access to another member of the organization.",
      keywords: ["share", "access", "permissions", "role", "editor", "viewer", "technician", "collaborators"],
    },
    "organizations.copy-library": {
      title: "Copy a project’s library",
      where: "Organizations › Projects › Copy library",
      text: "For a project you own, “Copy library” copies the devices the project uses from your personal library to the organization’s, so the other members see them. Nothing is moved.",
      keywords: ["library", "copy devices", "shared library", "custom devices", "organization"],
    },
    "organizations.standards": {
      title: "Project standards",
      where: "Organizations › Project standards",
      text: "Settings applied to new projects created with the organization’s standards: cable numbering (default, by zone or in blocks), local cable tag, the title block’s “drawn by”, scale and notes, and the default template. A value from the template or the project takes precedence; existing projects do not change. Only owners and administrators change them.",
      keywords: ["standards", "cable numbering", "title block", "default settings", "conventions", "company rules"],
    },
    "organizations.templates": {
      title: "Organization templates",
      where: "Organizations › Project standards",
      text: "Lists the project templates saved in the organization, with their size; they are added from a project with “Template…” choosing the organization as destination. Owners and administrators can delete them.",
      keywords: ["templates", "starter project", "delete template", "organization"],
    },
    "organizations.members": {
      title: "Members and roles",
      where: "Organizations › Members",
      text: "Lists the members with their role: owner, administrator or member. Owners and administrators add a person by email with a role, change roles and remove a member, who loses access to the projects shared through the organization. There must always be at least one owner.",
      keywords: ["members", "invite", "add person", "role", "administrator", "owner", "colleagues", "team"],
    },
    "organizations.delete": {
      title: "Delete an organization",
      where: "Organizations › Delete organization",
      text: "Only the owner sees “Delete organization”, which deletes it after a confirmation.",
      keywords: ["delete organization", "close organization", "remove", "owner"],
    },
  },
};

export default content;
