// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setCurrentActor } from "../../audit/actor";
import { CloudError } from "../../cloud/cloudError";
import { emptyProjectBundle } from "../../model/bundle";
import { ProjectProvider, useProject } from "../../provider/ProjectProvider";
import { LifecyclePanel } from "./governanceUi";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const cloud = vi.hoisted(() => ({ transitionProjectLifecycle: vi.fn(), createRevisionSnapshot: vi.fn(), getRevisionSnapshot: vi.fn() }));
vi.mock("../../cloud/governance", () => cloud);

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = "";
  setCurrentActor(null);
  cloud.transitionProjectLifecycle.mockReset();
});

function open(role: string, lifecycle: Record<string, unknown>) {
  setCurrentActor({ kind: "user", id: "u-1", name: "Ada" });
  const project: { current: ReturnType<typeof useProject> | null } = { current: null };
  function Probe() {
    project.current = useProject();
    return null;
  }
  const container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() =>
    root!.render(
      <ProjectProvider initialProject={{ ...emptyProjectBundle(), lifecycle }} initialAccessRole={role}>
        <Probe />
        <LifecyclePanel projectId="p1" cloudProjectId="cloud-1" />
      </ProjectProvider>,
    ),
  );
  return project;
}

const button = (label: string) => [...document.querySelectorAll("button")].find((element) => element.textContent === label) ?? null;
const text = (role: string) => document.querySelector(`[data-role="${role}"]`)?.textContent ?? null;
const draft = { state: "draft", since: null, by: null, note: null };

describe("the lifecycle panel", () => {
  it.each([
    ["owner", true],
    ["org-admin", true],
    ["editor", false],
    ["viewer", false],
  ])("as %s offers the stage change: %s", (role, offered) => {
    open(role, draft);
    expect(button("Cambia fase…") !== null).toBe(offered);
    expect(document.body.textContent.includes("Solo proprietario o amministratore possono cambiare fase")).toBe(!offered);
  });

  it.each([
    [draft, "Fase iniziale del progetto."],
    [{ ...draft, state: "engineering", migrated: true }, "Fase assegnata automaticamente all’apertura (progetto precedente alla gestione del ciclo di vita) — nessuna data di transizione registrata."],
    [{ state: "installation", since: "2026-03-01T10:00:00.000Z", by: { kind: "user", id: "u", name: "Bo" }, note: "Cantiere" }, /^Dal .+ · Bo · “Cantiere”$/],
  ])("shows the status line of %j", (lifecycle, line) => {
    open("owner", lifecycle);
    expect(text("lifecycle-status")).toMatch(line);
  });
});

describe("the stage-change dialog", () => {
  it("preselects the first other stage from as-built, tells a reopening and asks for the reason", () => {
    open("owner", { ...draft, state: "as_built" });
    act(() => button("Cambia fase…")!.click());
    const select = document.querySelector<HTMLSelectElement>('[data-role="stage-change-dialog"] select')!;
    expect(select.value).toBe("draft");
    expect([...select.options].map((option) => option.value)).toEqual(["draft", "engineering", "installation", "commissioning"]);
    expect(text("stage-change-notice")).toMatch(/^Riapertura di una fase precedente/);
    expect(document.body.textContent).toContain("Nota (motivo consigliato)");
    expect(button("Conferma: Bozza")).not.toBeNull();
  });

  it("keeps the dialog and the stage when the server refuses the transition", async () => {
    cloud.transitionProjectLifecycle.mockRejectedValueOnce(new CloudError("solo proprietario", "forbidden"));
    const project = open("owner", draft);
    act(() => button("Cambia fase…")!.click());
    expect(document.body.textContent).toContain("Nota (facoltativa)");
    await act(async () => button("Conferma: Progettazione")!.click());
    expect(document.querySelector('[role="alert"]')?.textContent).toBe("solo proprietario");
    expect(project.current!.lifecycle.state).toBe("draft");
    expect(button("Conferma: Progettazione")!.disabled).toBe(false);
  });

  it("sets the stage with the event id sent to the server and closes", async () => {
    cloud.transitionProjectLifecycle.mockResolvedValueOnce({});
    const project = open("owner", draft);
    act(() => button("Cambia fase…")!.click());
    await act(async () => button("Conferma: Progettazione")!.click());
    expect(project.current!.lifecycle.state).toBe("engineering");
    expect(project.current!.auditEvents.at(-1)!.id).toBe(cloud.transitionProjectLifecycle.mock.calls[0]![3]);
    expect(document.querySelector('[data-role="stage-change-dialog"]')).toBeNull();
  });
});
