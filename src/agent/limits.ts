// The agent host's limits in one frozen table: sizes in bytes, times in milliseconds. "Per
// execute" is one run of the `execute` tool; "window" the budget window of one consent.

const TABLE = {
  vmMemoryBytes: 67_108_864,
  wasmInitialBytes: 16_777_216,
  wasmMaxBytes: 268_435_456,
  softWasmBytes: 201_326_592,
  recycleWasmBytes: 100_663_296,
  stackBytes: 524_288,
  deadlineMs: 5_000,
  killGraceMs: 250,
  workerReadyMs: 10_000,
  maxHostCalls: 500,
  maxLogBytes: 65_536,
  maxLogCalls: 5_000,
  maxLogLineChars: 4_096,
  maxResultBytes: 262_144,
  maxCodeBytes: 65_536,
  maxErrorChars: 2_048,
  maxHostArgsBytes: 4_096,
  maxProposalArgsBytes: 98_304,
  maxHostPayloadBytes: 8_388_608,
  maxJsonDepth: 64,
  jobsPerBatch: 5_000,
  queueMax: 4,
  queueWaitMs: 8_000,
  executePerConsentMax: 2,
  scanCap: 20_000,
  listCap: 10_000,
  countCap: 10_000,
  snapshotBytes: 67_108_864,
  retainedBytesPerExecute: 134_217_728,
  retainedBytesHost: 268_435_456,
  pageDefault: 200,
  pageMax: 500,
  searchLimitDefault: 20,
  searchLimitMax: 100,
  searchQueryMax: 100,
  projectsPerExecute: 8,
  projectRefsMax: 50,
  consentMinTtlMs: 60_000,
  consentMaxTtlMs: 2_592_000_000,
  consentLabelMax: 100,
  cloudBundleBytes: 157_286_400,
  cloudCheckBytes: 262_144,
  cloudCheckTimeoutMs: 10_000,
  cloudDiscoveryRowsMax: 500,
  cloudDiscoveryBytes: 65_536,
  cloudReadTimeoutMs: 60_000,
  maxAttemptsPerExecute: 16,
  maxCloudChecksPerExecute: 100,
  maxBytesInPerExecute: 268_435_456,
  budgetWindowMs: 600_000,
  maxBytesInPerWindow: 1_073_741_824,
  maxAttemptsPerWindow: 200,
  maxChecksPerWindow: 2_000,
  maxDiscoveriesPerExecute: 1,
  maxDiscoveriesPerWindow: 60,
  relayPort: 47_821,
  relayMaxBodyBytes: 524_288,
  relayMaxResponseBytes: 2_097_152,
  relayRequestTimeoutMs: 100_000,
  relayMaxInflight: 8,
  proposalNoteMax: 1_000,
  proposalPendingPerConsent: 20,
  proposalPendingPerAccount: 100,
  proposalNewProjectPendingMax: 5,
  proposalRecordsPerAccount: 200,
  proposalBytesPerAccount: 8_388_608,
  proposalTerminalRetentionMs: 2_592_000_000,
  proposalsPerExecute: 5,
  proposalsPerWindow: 30,
  discoveryPageDefault: 50,
  discoveryPageMax: 100,
  disableInnerDeadline: false as boolean,
};

export type AgentLimits = Readonly<typeof TABLE>;

export const AGENT_LIMITS: AgentLimits = Object.freeze({ ...TABLE });

/** A frozen copy with the given keys replaced; keys the table does not have are ignored. */
export function agentLimits(overrides: Partial<AgentLimits> = {}): AgentLimits {
  const copy: Record<string, unknown> = { ...AGENT_LIMITS };
  for (const key of Object.keys(overrides)) {
    if (Object.hasOwn(AGENT_LIMITS, key)) copy[key] = (overrides as Record<string, unknown>)[key];
  }
  return Object.freeze(copy) as AgentLimits;
}
