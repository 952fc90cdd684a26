// A question handed over by the help assistant becomes a help request: a fresh or empty draft is
// prefilled (diagnostics off, nothing sent); a draft the user is writing is never overwritten.
import { TITLE_LIMIT } from "./request";
import { draftIsEmpty, newDraft, type SupportDraft } from "./drafts";

export interface AssistantQuestion {
  id: string;
  userId: string;
  question: string;
}

// A long question keeps its whole text in the description; the title is cut at a word.
export function questionFields(question: string): { title: string; description: string } {
  const text = question.trim();
  if (text.length <= TITLE_LIMIT) return { title: text, description: "" };
  let head = text.slice(0, TITLE_LIMIT - 1);
  const space = head.lastIndexOf(" ");
  if (space > 80) head = head.slice(0, space);
  return { title: `${head.trim()}…`, description: text };
}

export type HandoffOutcome = { kind: "prefilled"; draft: SupportDraft } | { kind: "kept"; draft: SupportDraft };

/** The help tab's draft after the hand-off. `justSent`: the last request of this tab was just sent. */
export function handOffQuestion(question: string, current: SupportDraft, justSent: boolean, freshKey?: string): HandoffOutcome {
  if (!justSent && (!draftIsEmpty(current) || current.pending)) return { kind: "kept", draft: current };
  const base = justSent ? newDraft(freshKey) : current;
  const { title, description } = questionFields(question);
  return { kind: "prefilled", draft: { ...base, fields: { title, description }, includeDiagnostics: false, pending: false } };
}
