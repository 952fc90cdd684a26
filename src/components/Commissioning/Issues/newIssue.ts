// Creating an issue from the dialog, with its optional photo. When the photo cannot be stored the
// issue stays created and the dialog open; confirming again retries the photo on that same issue,
// never a second issue.
import { translate } from "../../../i18n";
import type { AttachResult } from "../Attachments/addAttachmentFile";

export interface IssueDraft {
  title: string;
  priority: string;
  description: string;
  assignee: string;
  links: readonly { type: string; id: string }[];
}

export interface NewIssueDeps {
  addIssue(fields: Record<string, unknown>, by: unknown): string;
  attachPhoto(photo: Blob & { name?: string }, issueId: string): Promise<AttachResult>;
  actor: unknown;
}

export interface NewIssueOutcome {
  /** The issue made by this or an earlier attempt; null when none was made. */
  issueId: string | null;
  /** Shown in the dialog, which stays open; null when done. */
  error: string | null;
}

export async function submitNewIssue(
  draft: IssueDraft,
  photo: (Blob & { name?: string }) | null,
  createdId: string | null,
  deps: NewIssueDeps,
): Promise<NewIssueOutcome> {
  let issueId = createdId;
  if (issueId === null) {
    if (draft.title.trim() === "") return { issueId, error: translate("Il titolo è obbligatorio.") };
    issueId = deps.addIssue(
      { title: draft.title.trim(), priority: draft.priority, description: draft.description, assignee: draft.assignee, links: draft.links.map((link) => ({ ...link })) },
      deps.actor,
    );
  }
  if (photo !== null) {
    const attached = await deps.attachPhoto(photo, issueId);
    if (!attached.ok) return { issueId, error: translate("Issue creata, ma la foto non è stata salvata: {0}", [attached.message]) };
  }
  return { issueId, error: null };
}
