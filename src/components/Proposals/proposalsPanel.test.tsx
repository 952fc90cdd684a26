// Approving, rejecting and showing change proposals: the apply rules over a real open project,
// the resolving runs over fake calls, and the page's markup.
import { renderToStaticMarkup } from "react-dom/server";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ChangeProposalRecord } from "../../cloud/changeProposals";
import { CloudError } from "../../cloud/cloudError";
import { testEnvironment } from "../../project/project.fixture";
import { createProjectSession } from "../../provider/projectSession";
import { applyProposal, type ProposalProject } from "./applyProposal";
import { ProposalsList, type ProposalsListProps } from "./ProposalsPanel";
import { approveAll, approveProposal, rejectProposal, type ResolvingDeps } from "./resolving";

const OBSOLETE = "Proposta obsoleta: la modifica non si può più applicare perché il progetto è cambiato. Rifiutala o chiedi di inviarla di nuovo.";

const DOCUMENT = {
  devices: [
    { id: "sw", typeId: "switch-24p", label: "Switch", x: 0, y: 0 },
    { id: "sw2", typeId: "switch-24p", label: "Switch 2", x: 400, y: 0 },
    { id: "mixer", typeId: "audio-mixer", label: "Mixer", x: 0, y: 200 },
  ],
  connections: [
    { id: "c1", code: "C1", type: "lan", fromDeviceId: "sw", fromPortId: "lan-1", toDeviceId: "sw2", toPortId: "lan-1", installStatus: "da_posare" },
    { id: "c2", code: "C2", type: "lan", fromDeviceId: "sw", fromPortId: "lan-2", toDeviceId: "sw2", toPortId: "lan-2" },
  ],
};

function openProject(canEdit = true) {
  const session = createProjectSession({ initialProject: structuredClone(DOCUMENT), initialCanEdit: canEdit, environment: testEnvironment() });
  const api = session.api;
  const calls: string[] = [];
  const project: ProposalProject = {
    read: session.store.getState,
    setConnectionFields: (...args) => (calls.push("setConnectionFields"), api.setConnectionFields(...args)),
    repatchConnection: (...args) => (calls.push("repatchConnection"), api.repatchConnection(...args)),
    setDeviceRackSlot: (...args) => (calls.push("setDeviceRackSlot"), api.setDeviceRackSlot(...args)),
  };
  const cable = (id: string) => session.store.getState().connections.find((entry) => entry.id === id);
  const device = (id: string) => session.store.getState().devices.find((entry) => entry.id === id);
  return { session, project, calls, cable, device };
}

let next = 0;
function proposal(category: string, targetId: string, changes: Record<string, unknown>, extra: Partial<ChangeProposalRecord> = {}): ChangeProposalRecord {
  next += 1;
  return {
    id: `p-${next}`,
    proposedBy: "tech",
    status: "pending",
    category,
    targetId,
    summary: `Proposta ${next}`,
    changes,
    note: null,
    createdAt: "2026-03-04T09:05:00Z",
    resolvedAt: null,
    resolvedBy: null,
    resolutionNote: null,
    ...extra,
  };
}

const status = (from: unknown, to: unknown, id = "c1") => proposal("commissioning", id, { installStatus: { from, to } });
const repatch = (changes: Record<string, unknown>, id = "c1") =>
  proposal("connections", id, { end: "to", deviceId: { from: "sw2", to: "sw2" }, portId: { from: "lan-1", to: "lan-9" }, signalType: "lan", ...changes });
const rackSlot = (changes: Record<string, unknown> = {}) =>
  proposal("racks", "mixer", { rackId: { from: null, to: "rack-1" }, rackPosition: { from: null, to: 10 }, rackColumn: { from: "full", to: "full" }, ...changes });

describe("applying a proposal", () => {
  it("makes each category's change through its verified action", () => {
    const open = openProject();
    expect(applyProposal(status("da_posare", "posato"), open.project)).toEqual({ ok: true });
    expect(open.cable("c1")!.installStatus).toBe("posato");
    expect(applyProposal(repatch({}), open.project)).toEqual({ ok: true });
    expect([open.cable("c1")!.toDeviceId, open.cable("c1")!.toPortId]).toEqual(["sw2", "lan-9"]);
    expect(applyProposal(rackSlot(), open.project)).toEqual({ ok: true });
    expect(open.device("mixer")).toMatchObject({ rackId: "rack-1", rackPosition: 10 });
    expect(open.calls).toEqual(["setConnectionFields", "repatchConnection", "setDeviceRackSlot"]);
  });

  it.each<[string, () => ChangeProposalRecord, { ok: boolean; reason?: string }]>([
    ["a deleted cable", () => status("", "posato", "gone"), { ok: false, reason: "connection_missing" }],
    ["an unknown category", () => proposal("labels", "c1", {}), { ok: false, reason: "unknown_category" }],
    ["a status changed since", () => status("posato", ""), { ok: false, reason: "stale" }],
    ["a status already proposed", () => status("", "da_posare"), { ok: true }],
    ["an absent from read as empty", () => status(undefined, "posato", "c2"), { ok: true }],
    ["a destination changed since", () => repatch({ portId: { from: "lan-3", to: "lan-9" } }), { ok: false, reason: "stale" }],
    ["a destination already there", () => repatch({ portId: { from: "lan-3", to: "lan-1" } }), { ok: true }],
    ["a rack place changed since", () => rackSlot({ rackId: { from: "rack-1", to: "rack-1" } }), { ok: false, reason: "stale" }],
    ["an occupied port", () => repatch({ portId: { from: "lan-1", to: "lan-2" } }), { ok: false, reason: "port_occupied" }],
    ["status \"fatto\"", () => status("da_posare", "fatto"), { ok: false, reason: "malformed" }],
    ["a numeric port id", () => repatch({ portId: { from: "lan-1", to: 9 } }), { ok: false, reason: "malformed" }],
    ["the source end", () => repatch({ end: "from" }), { ok: false, reason: "malformed" }],
    ["an unknown signal type", () => repatch({ signalType: "plasma" }), { ok: false, reason: "malformed" }],
    ["column \"middle\"", () => rackSlot({ rackColumn: { from: "full", to: "middle" } }), { ok: false, reason: "malformed" }],
    ["a position of 2.5", () => rackSlot({ rackPosition: { from: null, to: 2.5 } }), { ok: false, reason: "malformed" }],
    ["changes that are no object", () => proposal("commissioning", "c1", { installStatus: "posato" }), { ok: false, reason: "malformed" }],
  ])("%s", (_, make, outcome) => {
    const open = openProject();
    const before = open.session.store.getState();
    const answer = applyProposal(make(), open.project);
    expect(answer.ok).toBe(outcome.ok);
    if (!outcome.ok) {
      expect(answer).toEqual(outcome);
      expect(open.session.store.getState()).toBe(before);
    }
    if (outcome.reason === "malformed" || outcome.reason === "unknown_category" || outcome.reason === "stale") expect(open.calls).toEqual([]);
  });

  it("is refused as not editable for a user who cannot edit", () => {
    expect(applyProposal(status("da_posare", "posato"), openProject(false).project)).toEqual({ ok: false, reason: "not_editable" });
  });
});

function fakeCalls(project: ProposalProject, resolve: ResolvingDeps["resolve"] = () => Promise.resolve()) {
  const resolved: string[] = [];
  const deps = {
    apply: (entry: ChangeProposalRecord) => applyProposal(entry, project),
    resolve: vi.fn(async (id: string, to: "approved" | "rejected") => {
      await resolve(id, to);
      resolved.push(`${id}:${to}`);
    }),
    reload: vi.fn(),
  };
  return { deps, resolved };
}

describe("approving", () => {
  it("resolves an applied proposal and reloads", async () => {
    const open = openProject();
    const { deps, resolved } = fakeCalls(open.project);
    const entry = status("da_posare", "posato");
    expect(await approveProposal(entry, deps)).toBeNull();
    expect(resolved).toEqual([`${entry.id}:approved`]);
    expect(deps.reload).toHaveBeenCalledOnce();
  });

  it.each<[string, () => { entry: ChangeProposalRecord; canEdit?: boolean; resolve?: ResolvingDeps["resolve"] }, string, boolean]>([
    ["a deleted cable stays pending as obsolete", () => ({ entry: status("", "posato", "gone") }), OBSOLETE, false],
    ["an unknown category is never approved", () => ({ entry: proposal("labels", "c1", {}) }), OBSOLETE, false],
    ["not editable", () => ({ entry: status("da_posare", "posato"), canEdit: false }), "Approvazione non riuscita.", false],
    ["a resolve that found no row", () => ({ entry: status("da_posare", "posato"), resolve: () => Promise.reject(new CloudError("", "not_found")) }), "Approvazione non riuscita.", true],
    ["a thrown error with its message", () => ({ entry: status("da_posare", "posato"), resolve: () => Promise.reject(new CloudError("Connessione assente.", "network")) }), "Connessione assente.", true],
  ])("%s", async (_, make, message, reloaded) => {
    const { entry, canEdit, resolve } = make();
    const { deps, resolved } = fakeCalls(openProject(canEdit).project, resolve);
    expect(await approveProposal(entry, deps)).toBe(message);
    expect(resolved).toEqual([]);
    expect(deps.reload).toHaveBeenCalledTimes(reloaded ? 1 : 0);
  });
});

describe("approving all", () => {
  it("applies in list order, keeps the obsolete one pending, tells it once and reloads once", async () => {
    const open = openProject();
    const { deps, resolved } = fakeCalls(open.project);
    const list = [status("da_posare", "posato"), status("", "posato", "gone"), rackSlot()];
    expect(await approveAll(list, deps)).toBe(OBSOLETE);
    expect(resolved).toEqual([`${list[0]!.id}:approved`, `${list[2]!.id}:approved`]);
    expect(deps.reload).toHaveBeenCalledOnce();
  });

  it("applies the newer of two proposals for one cable and leaves the older pending", async () => {
    const open = openProject();
    const { deps, resolved } = fakeCalls(open.project);
    const newer = status("da_posare", "posato");
    const older = status("da_posare", "");
    expect(await approveAll([newer, older], deps)).toBe(OBSOLETE);
    expect(resolved).toEqual([`${newer.id}:approved`]);
    expect(open.cable("c1")!.installStatus).toBe("posato");
  });

  it("reloads after an error in the middle of the run", async () => {
    const open = openProject();
    const { deps } = fakeCalls(open.project, () => Promise.reject(new Error("Server non raggiungibile.")));
    expect(await approveAll([status("da_posare", "posato"), rackSlot()], deps)).toBe("Server non raggiungibile.");
    expect(deps.reload).toHaveBeenCalledOnce();
  });
});

describe("rejecting", () => {
  const entry = () => proposal("commissioning", "c1", {}, { summary: 'Cavo C1: stato posa "Da posare" → "Posato"' });

  it("asks with the summary, resolves as rejected and reloads", async () => {
    const { deps, resolved } = fakeCalls(openProject().project);
    const asked: string[] = [];
    const item = entry();
    expect(await rejectProposal(item, async (question) => (asked.push(question), true), deps)).toBeNull();
    expect(asked).toEqual(['Rifiutare la proposta "Cavo C1: stato posa "Da posare" → "Posato""?']);
    expect(resolved).toEqual([`${item.id}:rejected`]);
    expect(deps.reload).toHaveBeenCalledOnce();
  });

  it("changes nothing when cancelled", async () => {
    const { deps } = fakeCalls(openProject().project);
    expect(await rejectProposal(entry(), async () => false, deps)).toBeNull();
    expect(deps.resolve).not.toHaveBeenCalled();
    expect(deps.reload).not.toHaveBeenCalled();
  });

  it("tells a failure with its text, the list reloaded", async () => {
    const { deps } = fakeCalls(openProject().project, () => Promise.reject(new CloudError("", "not_found")));
    expect(await rejectProposal(entry(), async () => true, deps)).toBe("Rifiuto non riuscito.");
    expect(deps.reload).toHaveBeenCalledOnce();
  });
});

describe("the proposals page", () => {
  afterEach(() => vi.restoreAllMocks());
  const base: ProposalsListProps = {
    localProjectId: "local-1",
    proposals: [],
    loadError: null,
    message: null,
    canResolve: true,
    userId: "tech",
    busy: null,
    onApprove: () => undefined,
    onReject: () => undefined,
    onApproveAll: () => undefined,
    agentInbox: false,
  };
  const markup = (props: Partial<ProposalsListProps>) => renderToStaticMarkup(<ProposalsList {...base} {...props} />);
  const two = () => [status("", "posato"), rackSlot({}), proposal("racks", "mixer", {}, { status: "approved", summary: "Fatta" }), proposal("racks", "mixer", {}, { status: "rejected", summary: "No" })];

  it("shows a viewer the waiting text and no buttons", () => {
    const html = markup({ canResolve: false, proposals: two() });
    expect(html).toContain("Modifiche proposte dai tecnici — in attesa di approvazione da un collaboratore o dal proprietario.");
    expect(html).not.toContain("<button");
  });

  it.each<[string, Partial<ProposalsListProps>, boolean]>([
    ["an editor with two pending", { proposals: two() }, true],
    ["an editor with one pending", { proposals: two().slice(1) }, false],
    ["a viewer with two pending", { proposals: two(), canResolve: false }, false],
  ])("offers approve-all to %s as it should", (_, props, offered) => {
    expect(markup(props).includes("Approva tutte")).toBe(offered);
  });

  it("shows each pending card with its category, time and proposer, and the resolved ones", () => {
    const html = markup({ proposals: [proposal("labels", "c1", {}, { proposedBy: "other", note: "<b>subito</b>" }), ...two()] });
    expect(html).toContain("Modifiche proposte dai tecnici — approva o rifiuta ciascuna.");
    expect(html).toContain("labels · ");
    expect(html).toMatch(/Stato posa · [^<]+ · Proposta da te/);
    expect(html.match(/Proposta da te/g)).toHaveLength(2);
    expect(html).toContain("“&lt;b&gt;subito&lt;/b&gt;”");
    expect(html).toContain("Fatta — Approvata");
    expect(html).toContain("No — Rifiutata");
    expect(html).toContain("Risolte");
  });

  it.each([["it-IT"], ["en-GB"]])("writes the time in %s as Intl does with the same options", async (locale) => {
    vi.resetModules();
    vi.doMock("../../i18n", async (original) => ({ ...(await original<typeof import("../../i18n")>()), currentLocale: locale }));
    vi.doMock("../../audit/events", async (original) => {
      const module = await original<typeof import("../../audit/events")>();
      return { ...module, formatAuditTime: (time: string) => module.formatAuditTime(time, locale) };
    });
    const { ProposalsList: List } = await import("./ProposalsPanel");
    const html = renderToStaticMarkup(<List {...base} proposals={[status("", "posato")]} />);
    const expected = new Intl.DateTimeFormat(locale, { day: "2-digit", month: "short", year: "numeric", hour: "2-digit", minute: "2-digit" }).format(new Date("2026-03-04T09:05:00Z"));
    expect(html).toContain(`Stato posa · ${expected}`);
  });

  it.each<[string, Partial<ProposalsListProps>, string]>([
    ["loading", { proposals: null }, "Caricamento…"],
    ["nothing pending", { proposals: [] }, "Nessuna proposta in attesa."],
    ["a failed load", { proposals: [], loadError: "Impossibile caricare le proposte." }, "Impossibile caricare le proposte."],
    ["an obsolete proposal", { proposals: two(), message: OBSOLETE }, OBSOLETE],
  ])("tells %s", (_, props, text) => {
    expect(markup(props)).toContain(text);
  });
});
