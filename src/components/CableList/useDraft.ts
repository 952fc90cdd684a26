// The text of a field being typed in, which starts again from the stored value whenever that changes.
import { useState } from "react";

export function useDraft(stored: string): [string, (text: string) => void] {
  const [draft, setDraft] = useState({ base: stored, text: stored });
  const text = draft.base === stored ? draft.text : stored;
  return [text, (next: string) => setDraft({ base: stored, text: next })];
}
