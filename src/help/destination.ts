// Whether the assistant can take the user to a feature's screen from where they are, and if not,
// why. The situation is asked for afresh by every caller: it changes under an open panel.
import type { HelpDestination } from "./areas";

export interface LiveSituation {
  isDesktop: boolean;
  isStoreBuild: boolean;
  signedIn: boolean;
  inProject: boolean;
  /** Dashboard: the user belongs to an organisation. Project: the project belongs to one. */
  organization: boolean;
  ownerOrAdmin: boolean;
  /** Dashboard only: whether this build has the section. */
  sectionAvailable?(section: string): boolean;
  /** Project only. */
  cloudProject?: boolean;
  projectOwner?: boolean;
  can?(permission: string): boolean;
}

export type NavigationAction = { type: "project"; view: string } | { type: "dashboard"; section: string };

export type DestinationVerdict =
  | { status: "go"; action: NavigationAction }
  | { status: "blocked"; reasons: string[] }
  | { status: "none"; note: "no-view" | "open-project" | "other-screen" };

export interface DestinedFeature {
  requires: readonly string[];
  destination?: HelpDestination | null;
}

const PROJECT_ONLY = (token: string) => token === "cloud-project" || token === "project-owner" || token.startsWith("can:");

function met(token: string, live: LiveSituation): boolean {
  switch (token) {
    case "desktop":
      return live.isDesktop;
    case "not-store-build":
      return !live.isStoreBuild;
    case "signed-in":
      return live.signedIn;
    case "cloud-project":
      return live.cloudProject === true;
    case "organization":
      return live.organization;
    case "owner-or-admin":
      return live.ownerOrAdmin;
    case "project-owner":
      return live.projectOwner === true;
    default:
      return token.startsWith("can:") && token.length > 4 && live.can?.(token.slice(4)) === true;
  }
}

export function featureDestination(feature: DestinedFeature, live: LiveSituation): DestinationVerdict {
  const destination = feature.destination;
  if (!destination) return { status: "none", note: "no-view" };
  if (destination.scope === "project") {
    if (!live.inProject) return { status: "none", note: "open-project" };
    if (!destination.view) return { status: "none", note: "no-view" };
  } else if (destination.scope === "dashboard") {
    if (live.inProject) return { status: "none", note: "other-screen" };
  } else {
    return { status: "none", note: "no-view" };
  }

  const reasons: string[] = [];
  for (const token of feature.requires) {
    if (!live.inProject && PROJECT_ONLY(token)) continue;
    if (!met(token, live) && !reasons.includes(token)) reasons.push(token);
  }
  if (destination.scope === "dashboard" && live.sectionAvailable && !live.sectionAvailable(destination.section)) {
    const reason = live.isDesktop ? "not-store-build" : "desktop";
    if (!reasons.includes(reason)) reasons.push(reason);
  }
  if (reasons.length > 0) return { status: "blocked", reasons };
  return destination.scope === "project"
    ? { status: "go", action: { type: "project", view: destination.view as string } }
    : { status: "go", action: { type: "dashboard", section: destination.section } };
}
