import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { ApprovalRun, ApprovalRunState, ProposalItem, ProposalListState, ProposalsController } from "../../agent/proposalList";
import AgentProposals, { AgentProposalsInline, noticeText, stepText } from "./AgentProposals";

function item(id: string, fields: Partial<ProposalItem> = {}): ProposalItem {
  return {
    id,
    kind: "existing",
    state: "pending",
    reason: null,
    clientLabel: "Claude",
    name: "Villa",
    localId: "proj-1",
    note: null,
    effects: null,
    createdAt: Date.parse("2026-01-02T10:00:00Z"),
    updatedAt: Date.parse("2026-01-02T10:00:00Z"),
    persistence: null,
    ...fields,
  };
}

function controllerOf(patch: Partial<ProposalListState>): ProposalsController {
  const state: ProposalListState = { owner: "acc-1", loaded: true, items: [], busyId: null, bulk: null, previews: {}, notices: {}, error: null, ...patch };
  const idle = () => Promise.resolve();
  return {
    getState: () => state,
    subscribe: () => () => {},
    refresh: idle,
    dispose: () => {},
    preview: idle,
    approve: idle,
    reject: idle,
    dismissNotice: () => {},
    approveAll: () => Promise.resolve(null),
  };
}

const idleRun: ApprovalRun = {
  getState: (): ApprovalRunState => ({ status: "idle", index: 0, projects: 0, applied: 0, total: 0, reason: null }),
  subscribe: () => () => {},
  start: () => Promise.resolve({ status: "idle", index: 0, projects: 0, applied: 0, total: 0, reason: null }),
  stop: () => {},
  dismiss: () => {},
};

const roles = (html: string, role: string) => html.split(`data-role="${role}"`).length - 1;

describe("the proposal panels", () => {
  it("show an agent's note and step texts as literal text, never as markup", () => {
    const note = '<img src=x onerror="alert(1)"><b>grassetto</b>';
    const html = renderToString(
      <AgentProposalsInline
        projectId="proj-1"
        controller={controllerOf({
          items: [item("pr_1", { note })],
          previews: { pr_1: { kind: "existing", name: "Villa", counts: {} as never, steps: [{ op: "renameDevice", id: "d", from: "<i>x</i>", to: "y" }], hash: "h" } },
        })}
      />,
    );
    expect(html).not.toContain("<img");
    expect(html).not.toContain("<b>");
    expect(html).toContain("&lt;img src=x onerror=&quot;alert(1)&quot;&gt;&lt;b&gt;grassetto&lt;/b&gt;");
    expect(html).toContain("&lt;i&gt;x&lt;/i&gt;");
  });

  it("lets the preferences card examine new projects only, with a hint for changes to a project", () => {
    const html = renderToString(<AgentProposals run={idleRun} controller={controllerOf({ items: [item("pr_1"), item("pr_2", { kind: "new", localId: null })] })} />);
    expect(roles(html, "agent-proposal-preview-button")).toBe(1);
    expect(html).toContain('data-proposal-id="pr_2"');
    expect(html).toContain("Apri il progetto per esaminare e approvare la modifica.");
    expect(roles(html, "agent-proposal-reject")).toBe(2);
  });

  it.each([
    [1, 0],
    [2, 1],
  ])("offers bulk approval over %i pending proposals: %i buttons", (pending, buttons) => {
    const items = Array.from({ length: pending }, (_, index) => item(`pr_${index}`));
    const html = renderToString(<AgentProposalsInline projectId="proj-1" controller={controllerOf({ items })} />);
    expect(roles(html, "agent-proposals-bulk-open")).toBe(buttons);
  });

  it("shows nothing without an account or without active proposals of the project", () => {
    expect(renderToString(<AgentProposalsInline projectId="proj-1" controller={controllerOf({ owner: null, items: [item("pr_1")] })} />)).toBe("");
    expect(renderToString(<AgentProposalsInline projectId="proj-1" controller={controllerOf({ items: [item("pr_1", { state: "applied" })] })} />)).toBe("");
  });

  it.each([
    [{ status: "unavailable", reason: "host_off" }, "Per approvare accendi il server locale"],
    [{ status: "pending", reason: "moved" }, "Il progetto non è pronto o è cambiato proprio ora"],
    [{ status: "conflict", reason: "id_taken" }, "Questa proposta non si può più applicare"],
    [{ status: "revoked", reason: "authority" }, "L’autorizzazione dell’agente non è più valida"],
  ] as const)("tells the outcome %j", (notice, text) => {
    expect(noticeText(notice)).toContain(text);
  });

  it("writes rack slot and cable steps with their sides and ports", () => {
    expect(
      stepText({
        op: "setRackSlot",
        id: "d",
        label: "Amp",
        from: { rackId: null, rackName: null, rackPosition: null, rackColumn: "full" },
        to: { rackId: "r", rackName: "Rack A", rackPosition: 5, rackColumn: "left" },
      }),
    ).toBe("Mette «Amp» nel rack «Rack A», posizione 5 · Sinistra (Da: —)");
    expect(
      stepText({
        op: "addConnection",
        id: "c",
        code: "",
        signalType: "lan",
        from: { deviceId: "a", deviceLabel: "Cam", portId: "lan", portLabel: "" },
        to: { deviceId: "b", deviceLabel: "Switch", portId: "p1", portLabel: "Porta 1" },
      }),
    ).toBe("Nuovo cavo lan: «Cam» → «Switch» (lan → Porta 1)");
  });
});
