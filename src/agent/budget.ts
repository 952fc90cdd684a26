// Usage counters of agent reads and proposals: per execute, and per consent over a ten-minute
// window that starts at its first charge. A refused charge stays counted, so hammering a limit
// uses the window up as well.
import { HostError } from "./hostError";
import { agentLimits, type AgentLimits } from "./limits";

export interface BudgetCounts {
  bytes: number;
  attempts: number;
  checks: number;
  proposals: number;
  discoveries: number;
}

export interface ExecuteBudget {
  /** One project read. */
  attempt(): void;
  /** Cloud check units. */
  checks(units: number): void;
  /** One cloud discovery. */
  discovery(): void;
  proposal(): void;
  /** Project bytes read. */
  bytes(amount: number): void;
  used(): BudgetCounts;
}

export type AgentBudget = (consentId: string) => ExecuteBudget;

type Counter = keyof BudgetCounts;

const emptyCounts = (): BudgetCounts => ({ bytes: 0, attempts: 0, checks: 0, proposals: 0, discoveries: 0 });

export function createAgentBudget(options: { limits?: AgentLimits; now?: () => number } = {}): AgentBudget {
  const limits = options.limits ?? agentLimits();
  const now = options.now ?? Date.now;
  const windows = new Map<string, BudgetCounts & { start: number }>();

  const perExecute: Record<Counter, number> = {
    attempts: limits.maxAttemptsPerExecute,
    checks: limits.maxCloudChecksPerExecute,
    discoveries: limits.maxDiscoveriesPerExecute,
    proposals: limits.proposalsPerExecute,
    bytes: limits.maxBytesInPerExecute,
  };
  const perWindow: Record<Counter, number> = {
    attempts: limits.maxAttemptsPerWindow,
    checks: limits.maxChecksPerWindow,
    discoveries: limits.maxDiscoveriesPerWindow,
    proposals: limits.proposalsPerWindow,
    bytes: limits.maxBytesInPerWindow,
  };

  return (consentId) => {
    const execute = emptyCounts();
    const charge = (counter: Counter, amount: number) => {
      const units = Number.isFinite(amount) && amount > 0 ? amount : 0;
      const t = now();
      let window = windows.get(consentId);
      if (!window || t - window.start >= limits.budgetWindowMs) {
        window = { start: t, ...emptyCounts() };
        windows.set(consentId, window);
      }
      execute[counter] += units;
      window[counter] += units;
      if (execute[counter] > perExecute[counter] || window[counter] > perWindow[counter]) throw new HostError("limit_exceeded");
    };
    return {
      attempt: () => charge("attempts", 1),
      checks: (units) => charge("checks", units),
      discovery: () => charge("discoveries", 1),
      proposal: () => charge("proposals", 1),
      bytes: (amount) => charge("bytes", amount),
      used: () => ({ ...execute }),
    };
  };
}
