import { describe, expect, it } from "vitest";
import type { HelpDestination } from "./areas";
import { featureDestination, type LiveSituation } from "./destination";

const DASHBOARD_SECTIONS = new Set(["projects", "library", "support", "about", "profile"]);

function dashboard(over: Partial<LiveSituation> = {}): LiveSituation {
  return { isDesktop: false, isStoreBuild: false, signedIn: true, inProject: false, organization: false, ownerOrAdmin: false, sectionAvailable: (section) => DASHBOARD_SECTIONS.has(section), ...over };
}

function inProject(over: Partial<LiveSituation> = {}): LiveSituation {
  return { isDesktop: false, isStoreBuild: false, signedIn: true, inProject: true, organization: false, ownerOrAdmin: false, cloudProject: false, projectOwner: false, can: () => false, ...over };
}

const onDashboard = (section: string): HelpDestination => ({ scope: "dashboard", section });
const inView = (view?: string): HelpDestination => (view ? { scope: "project", view } : { scope: "project" });

describe("featureDestination", () => {
  it.each([
    ["proposals from the dashboard", ["cloud-project"], inView("proposals"), dashboard(), { status: "none", note: "open-project" }],
    ["updates in the browser", ["desktop", "not-store-build"], onDashboard("updates"), dashboard(), { status: "blocked", reasons: ["desktop"] }],
    ["an unavailable section in a desktop store build", [], onDashboard("updates"), dashboard({ isDesktop: true, isStoreBuild: true }), { status: "blocked", reasons: ["not-store-build"] }],
    ["an unavailable section in the browser, desktop already a reason", ["desktop"], onDashboard("preferences"), dashboard(), { status: "blocked", reasons: ["desktop"] }],
    ["project-only requirements outside a project", ["can:edit", "project-owner", "cloud-project"], onDashboard("projects"), dashboard(), { status: "go", action: { type: "dashboard", section: "projects" } }],
    ["a dashboard target from a project", [], onDashboard("library"), inProject(), { status: "none", note: "other-screen" }],
    ["export in a project", [], inView(), inProject(), { status: "none", note: "no-view" }],
    ["export outside a project", [], inView(), dashboard(), { status: "none", note: "open-project" }],
    ["no destination", [], undefined, dashboard(), { status: "none", note: "no-view" }],
    ["an unknown token", ["telepathy"], inView("rack"), inProject(), { status: "blocked", reasons: ["telepathy"] }],
    ["a bare can:", ["can:"], inView("rack"), inProject({ can: () => true }), { status: "blocked", reasons: ["can:"] }],
    ["an edit feature for a viewer", ["can:edit"], inView("rack"), inProject({ can: (permission) => permission !== "edit" }), { status: "blocked", reasons: ["can:edit"] }],
    ["an edit feature for an editor", ["can:edit"], inView("rack"), inProject({ can: (permission) => permission === "edit" }), { status: "go", action: { type: "project", view: "rack" } }],
    ["a cloud feature in a local project", ["cloud-project", "organization"], inView("proposals"), inProject(), { status: "blocked", reasons: ["cloud-project", "organization"] }],
    ["organisation management for a member", ["organization", "owner-or-admin"], onDashboard("organizations"), dashboard({ organization: true, sectionAvailable: () => true }), { status: "blocked", reasons: ["owner-or-admin"] }],
    ["a signed-out user", ["signed-in"], onDashboard("support"), dashboard({ signedIn: false }), { status: "blocked", reasons: ["signed-in"] }],
  ] as const)("%s", (_, requires, destination, live, verdict) => {
    expect(featureDestination({ requires, destination }, live)).toEqual(verdict);
  });
});
