// Whether the assistant is open, shared by every way in (palettes, the support page). Each opening
// takes a new nonce, so the panel is built afresh and shows no earlier results.

export interface AssistantState {
  open: boolean;
  seed: string;
  nonce: number;
}

let state: AssistantState = { open: false, seed: "", nonce: 0 };
let opener: Element | null = null;
const listeners = new Set<() => void>();

function set(next: AssistantState) {
  state = next;
  listeners.forEach((listener) => listener());
}

export function openAssistant(seed = ""): void {
  opener = typeof document === "undefined" ? null : document.activeElement;
  set({ open: true, seed, nonce: state.nonce + 1 });
}

export function closeAssistant(): void {
  if (state.open) set({ ...state, open: false });
}

/** Closes and forgets the seed: the signed-in user changed. */
export function resetAssistant(): void {
  opener = null;
  set({ open: false, seed: "", nonce: state.nonce + 1 });
}

export const assistantState = {
  get: (): AssistantState => state,
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  /** The element that had the focus when the assistant opened. */
  opener: (): Element | null => opener,
};
