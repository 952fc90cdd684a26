// The requests of the page's one confirmation dialog. Requests made while a dialog is shown wait
// their turn, so a second request never leaves the first unanswered, and every request is
// answered exactly once. Plain TypeScript: the dialog view only shows `current()`.

import type { ConfirmOptions } from "../project/removal";

// Labels default to "Conferma" and "Annulla"; `extraLabel` adds a third button answering
// `extraValue` ("extra" when absent).
export type { ConfirmOptions };

export type ConfirmAnswer = boolean | string;

export const DEFAULT_EXTRA_VALUE = "extra";

export interface DialogRequest {
  readonly id: number;
  /** A question (confirm, cancel and the optional extra button) or a message with one button. */
  readonly kind: "confirm" | "notice";
  readonly message: string;
  readonly options: Readonly<ConfirmOptions>;
}

export type DialogChoice = "confirm" | "cancel" | "extra";

export interface DialogQueue {
  confirm(message: string, options?: ConfirmOptions): Promise<ConfirmAnswer>;
  notice(message: string, buttonLabel: string): Promise<void>;
  /** The request shown now, or null. */
  current(): DialogRequest | null;
  /** Answers the request shown now; a stale id (already answered) changes nothing. */
  answer(id: number, choice: DialogChoice): void;
  subscribe(listener: () => void): () => void;
}

interface Pending {
  request: DialogRequest;
  settle(choice: DialogChoice): void;
}

export function createDialogQueue(): DialogQueue {
  const waiting: Pending[] = [];
  const listeners = new Set<() => void>();
  let nextId = 1;

  const notify = () => {
    for (const listener of [...listeners]) listener();
  };

  function enqueue(request: Omit<DialogRequest, "id">, settle: (choice: DialogChoice) => void): void {
    waiting.push({ request: { ...request, id: nextId++ }, settle });
    if (waiting.length === 1) notify();
  }

  return {
    confirm(message, options = {}) {
      return new Promise<ConfirmAnswer>((resolve) => {
        enqueue({ kind: "confirm", message, options: { ...options } }, (choice) => {
          if (choice === "confirm") resolve(true);
          else if (choice === "extra" && options.extraLabel !== undefined) resolve(options.extraValue ?? DEFAULT_EXTRA_VALUE);
          else resolve(false);
        });
      });
    },

    notice(message, buttonLabel) {
      return new Promise<void>((resolve) => {
        enqueue({ kind: "notice", message, options: { confirmLabel: buttonLabel } }, () => resolve());
      });
    },

    current: () => waiting[0]?.request ?? null,

    answer(id, choice) {
      const shown = waiting[0];
      if (!shown || shown.request.id !== id) return;
      waiting.shift();
      shown.settle(choice);
      notify();
    },

    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
