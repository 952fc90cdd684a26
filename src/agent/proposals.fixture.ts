// Proposal test harness: a small library behind a catalogue, an inbox over memory with a clock the
// test moves, the run rights of one consent, and a project snapshot as an agent reads it.
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import type { Connection, Device } from "../model/records";
import type { ListedConsent } from "./consents";
import type { ProposeRequest, ProposeTarget } from "./hostApi";
import { AGENT_LIMITS, type AgentLimits } from "./limits";
import { createProposalCatalogue } from "./proposalCatalogue";
import { createMemoryProposalBackend, createProposalInbox } from "./proposalInbox";
import { createProposalService } from "./proposalService";
import type { RunWrite } from "./readModel";
import { buildProjectSnapshot } from "./snapshot";

export const LIBRARY: Record<string, Record<string, unknown>> = {
  cam: { id: "cam", name: "Camera PTZ", manufacturer: "Acme", model: "P1", ru: 0, ports: [{ id: "lan", label: "LAN", type: "lan" }] },
  sw: { id: "sw", name: "Switch 8", manufacturer: "Acme", model: "S8", ru: 1, ports: ["lan-1", "lan-2", "lan-3"].map((id) => ({ id, label: id, type: "lan" })) },
  kit: { id: "kit", name: "Kit sala", ru: 1, ports: [], compositeComponents: [{ role: "a", typeId: "cam" }] },
};

export const liveLookup = (id: string) => LIBRARY[id] ?? null;

export function testCatalogue() {
  return createProposalCatalogue({
    listIds: () => Object.keys(LIBRARY),
    lookup: liveLookup,
    portTypeIds: () => ["any", "lan", "dante", "speaker"],
    arePortsCompatible: (a, b) => (a === "dante" && b === "lan") || (a === "lan" && b === "dante"),
  });
}

export const dev = (id: string, typeId: string, fields: Partial<Device> = {}): Device => ({ id, typeId, label: id, x: 0, y: 0, zone: "", zoneId: null, ...fields });

export function testBundle(devices: Device[] = [], connections: Connection[] = []): ProjectBundle {
  return {
    ...emptyProjectBundle(),
    devices: [dev("sw1", "sw", { label: "Switch" }), dev("cam1", "cam", { label: "Cam 1" }), ...devices],
    connections: [{ id: "c1", fromDeviceId: "sw1", fromPortId: "lan-1", toDeviceId: "cam1", toPortId: "lan", type: "lan", code: "C1" }, ...connections],
    zones: [{ id: "zone-a", name: "Sala" }],
    racks: [{ id: "rack-1", name: "Rack 1", totalU: 42 }],
  };
}

export const snapshotOf = (bundle: unknown, limits: AgentLimits = AGENT_LIMITS) => buildProjectSnapshot({ bundle, source: "local" }, { limits, liveLookup });

export function consent(fields: Partial<ListedConsent> = {}): ListedConsent {
  return {
    consentId: "cns-1",
    accountId: "acc-1",
    clientLabel: "Claude",
    scope: "all",
    projects: [],
    capabilities: { proposeExisting: true, proposeNewProject: true },
    createdAt: 0,
    expiresAt: Number.MAX_SAFE_INTEGER,
    ...fields,
  };
}

export function runWrite(fields: Partial<RunWrite> = {}): RunWrite {
  return {
    accountId: "acc-1",
    consentId: "cns-1",
    clientLabel: "Claude",
    capabilities: { proposeExisting: true, proposeNewProject: true },
    pairOf: () => null,
    charge: () => {},
    ...fields,
  };
}

export const existingTarget = (bundle: unknown = testBundle(), pair = { localId: "proj-1", cloudId: null }): ProposeTarget => ({
  kind: "existing",
  pair,
  name: "Villa",
  loadSnapshot: () => Promise.resolve(snapshotOf(bundle)),
});

export function proposalHarness(limits: Partial<AgentLimits> = {}) {
  let clock = Date.parse("2026-01-01T00:00:00Z");
  let minted = 0;
  const backend = createMemoryProposalBackend();
  const inbox = createProposalInbox({ backend, limits, now: () => clock, mintId: () => `pr_${String((minted += 1)).padStart(16, "0")}` });
  const catalogue = testCatalogue();
  let counter = 0;
  const service = createProposalService({
    inbox,
    catalogue,
    emptyBundle: emptyProjectBundle,
    limits,
    mintId: (kind) => `${kind.slice(0, 3)}_${String((counter += 1)).padStart(16, "0")}`,
  });
  const propose = (request: Partial<ProposeRequest>) =>
    service.propose({ write: runWrite(), isCurrent: () => true, idempotencyKey: "key-00001", target: existingTarget(), ops: [], note: null, ...request });
  return {
    backend,
    inbox,
    catalogue,
    service,
    propose,
    tick(ms: number) {
      clock += ms;
    },
    now: () => clock,
  };
}
