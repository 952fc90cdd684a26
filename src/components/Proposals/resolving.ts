// What the proposals page does on "Approva", "Rifiuta" and "Approva tutte", over injected calls so
// the rules are tested without a page. Plain TypeScript. Each answers the message to show, or null.
import { translate } from "../../i18n";
import type { ChangeProposalRecord } from "../../cloud/changeProposals";
import type { ApplyOutcome } from "./applyProposal";

export interface ResolvingDeps {
  apply(proposal: ChangeProposalRecord): ApplyOutcome;
  resolve(id: string, status: "approved" | "rejected"): Promise<unknown>;
  reload(): Promise<unknown> | void;
}

export const obsoleteProposalText = () =>
  translate("Proposta obsoleta: la modifica non si può più applicare perché il progetto è cambiato. Rifiutala o chiedi di inviarla di nuovo.");
const approvalFailed = () => translate("Approvazione non riuscita.");

/** A failure's own message, else the control's failure text (a resolve that found no row has none). */
export const messageOf = (error: unknown, fallback: string): string => (error instanceof Error && error.message ? error.message : fallback);

const refusalText = (outcome: { reason: string }) => (outcome.reason === "not_editable" ? approvalFailed() : obsoleteProposalText());

export async function approveProposal(proposal: ChangeProposalRecord, deps: ResolvingDeps): Promise<string | null> {
  let outcome: ApplyOutcome;
  try {
    outcome = deps.apply(proposal);
  } catch (error) {
    return messageOf(error, approvalFailed());
  }
  if (!outcome.ok) return refusalText(outcome);
  try {
    await deps.resolve(proposal.id, "approved");
    return null;
  } catch (error) {
    return messageOf(error, approvalFailed());
  } finally {
    await deps.reload();
  }
}

/** In list order; what cannot be applied stays pending and is told once at the end. Always reloads. */
export async function approveAll(pending: readonly ChangeProposalRecord[], deps: ResolvingDeps): Promise<string | null> {
  let skipped = false;
  try {
    for (const proposal of pending) {
      const outcome = deps.apply(proposal);
      if (!outcome.ok) {
        skipped = true;
        continue;
      }
      await deps.resolve(proposal.id, "approved");
    }
    return skipped ? obsoleteProposalText() : null;
  } catch (error) {
    return messageOf(error, approvalFailed());
  } finally {
    await deps.reload();
  }
}

export async function rejectProposal(proposal: ChangeProposalRecord, confirm: (question: string) => Promise<boolean>, deps: Pick<ResolvingDeps, "resolve" | "reload">): Promise<string | null> {
  if (!(await confirm(translate('Rifiutare la proposta "{0}"?', [proposal.summary])))) return null;
  try {
    await deps.resolve(proposal.id, "rejected");
    return null;
  } catch (error) {
    return messageOf(error, translate("Rifiuto non riuscito."));
  } finally {
    await deps.reload();
  }
}
