// The rules of the grant form: which scope the choices give, when the future toggle may be ticked
// and when the form may be sent.
import type { ConsentCapabilities, ConsentScope } from "./consents";

export interface ConsentFormToggles {
  includeFuture?: boolean;
  proposeExisting?: boolean;
  proposeNew?: boolean;
}

export interface ConsentFormModel {
  scope: ConsentScope;
  /** Every listed project is chosen, so future ones may be included. */
  futureAvailable: boolean;
  tooMany: boolean;
  canSubmit: boolean;
  proposing: boolean;
  capabilities: ConsentCapabilities;
}

export function consentFormModel(
  items: readonly { key: string }[],
  chosenKeys: ReadonlySet<string> | readonly string[],
  toggles: ConsentFormToggles,
  max: number,
): ConsentFormModel {
  const chosen = chosenKeys instanceof Set ? chosenKeys : new Set(chosenKeys as readonly string[]);
  const includeFuture = toggles.includeFuture === true;
  const proposeExisting = toggles.proposeExisting === true;
  const proposeNew = toggles.proposeNew === true;
  const allChosen = items.every((item) => chosen.has(item.key));
  const scope: ConsentScope = includeFuture && allChosen ? "all" : "selected";
  const tooMany = scope === "selected" && chosen.size > max;
  // A consent that may only propose new projects needs no project of its own.
  const emptyAllowed = proposeNew && !proposeExisting;
  return {
    scope,
    futureAvailable: allChosen,
    tooMany,
    canSubmit: scope === "all" || ((chosen.size > 0 || emptyAllowed) && chosen.size <= max),
    proposing: proposeExisting || proposeNew,
    capabilities: { proposeExisting, proposeNewProject: proposeNew },
  };
}
