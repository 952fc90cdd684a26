// One send of a support draft: check it, mark it pending on this device, send it with the
// diagnostics shown in the preview (or none), and forget the draft once the server has it.
import { translate } from "../i18n";
import { errorMessage } from "../platform/errorMessage";
import type { Diagnostics } from "./diagnostics";
import { deleteDraft, saveDraft, type SupportDraft } from "./drafts";
import { validateSupportRequest, type SupportCategory, type ValidationErrors } from "./request";
import { submitSupportRequest, type SendResult, type SupportSubmission } from "./submit";

export type SendOutcome =
  | { kind: "invalid"; errors: ValidationErrors }
  | { kind: "sent"; result: SendResult }
  | { kind: "failed"; message: string; draft: SupportDraft };

export interface SendDependencies {
  submit(request: SupportSubmission): Promise<SendResult>;
  save(userId: string, category: SupportCategory, draft: SupportDraft): void;
  remove(userId: string, category: SupportCategory): void;
}

const pageDependencies: SendDependencies = {
  submit: (request) => submitSupportRequest(request),
  save: (userId, category, draft) => saveDraft(userId, category, draft),
  remove: (userId, category) => deleteDraft(userId, category),
};

export async function sendDraft(
  userId: string,
  category: SupportCategory,
  draft: SupportDraft,
  diagnostics: Diagnostics | null,
  deps: SendDependencies = pageDependencies,
): Promise<SendOutcome> {
  const checked = validateSupportRequest({ category, ...draft.fields });
  if (!checked.ok || !checked.value) return { kind: "invalid", errors: checked.errors };
  const pending: SupportDraft = { ...draft, pending: true };
  deps.save(userId, category, pending);
  try {
    const result = await deps.submit({
      clientKey: draft.clientKey,
      category,
      title: checked.value.title,
      body: checked.value.body,
      diagnostics: draft.includeDiagnostics ? diagnostics : null,
    });
    deps.remove(userId, category);
    return { kind: "sent", result };
  } catch (error) {
    const reason = errorMessage(error, translate("Invio non riuscito."));
    return {
      kind: "failed",
      draft: pending,
      message: translate("{0} La richiesta non risulta inviata; il testo è conservato su questo dispositivo.", [reason]),
    };
  }
}
