// The text of a field being typed in, which starts again from the stored value whenever that
// changes (an edit landing, an undo, another user's change).
import { useState } from "react";

export function useDraft(stored: string): [string, (text: string) => void] {
  const [draft, setDraft] = useState({ base: stored, text: stored });
  if (draft.base !== stored) {
    // Adjusted while rendering: an old draft must never come back when the value returns to its base.
    setDraft({ base: stored, text: stored });
    return [stored, (next: string) => setDraft({ base: stored, text: next })];
  }
  return [draft.text, (next: string) => setDraft({ base: stored, text: next })];
}
