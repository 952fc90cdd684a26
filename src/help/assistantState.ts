// Whether the assistant is open, shared by every way in (palettes, the support page). Each opening
// takes a new nonce, so the panel is built afresh and shows no earlier results.

export interface AssistantState {
  open: boolean;
  seed: string;
  nonce: number;
}

let state: AssistantState = { open: false, seed: "", nonce: 0 };
let opener: Element | null = null;
let hosts = 0;
let lastUser: string | undefined;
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
  /** A mounted panel announces itself, so that ways in show only where the assistant can open. */
  registerHost(): () => void {
    hosts += 1;
    set({ ...state });
    return () => {
      hosts -= 1;
      set({ ...state });
    };
  },
  hasHost: (): boolean => hosts > 0,
  /** Hosts tell the signed-in user; a different one than before resets the assistant. */
  noteUser(userId: string): void {
    if (lastUser !== undefined && lastUser !== userId) resetAssistant();
    lastUser = userId;
  },
};
