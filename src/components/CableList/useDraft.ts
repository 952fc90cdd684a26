// The text of a field being typed in, which starts again from the stored value whenever that
// changes (an edit landing, an undo, another user's change) or the field shows another record.
import { useState } from "react";

/** `owner` names the record the field edits: an editor reused for another one drops its draft. */
export function useDraft(stored: string, owner = ""): [string, (text: string) => void] {
  const [draft, setDraft] = useState({ owner, base: stored, text: stored });
  const set = (next: string) => setDraft({ owner, base: stored, text: next });
  if (draft.base !== stored || draft.owner !== owner) {
    // Adjusted while rendering: an old draft must never come back when the value returns to its base.
    setDraft({ owner, base: stored, text: stored });
    return [stored, set];
  }
  return [draft.text, set];
}
