// The page's confirmation dialog: `useConfirm` answers `confirm(message, options)`, `useNotice`
// answers `notice(message, buttonLabel)`. One dialog at a time (see dialogQueue.ts); the dialog is
// an alert dialog whose confirm button has the focus, Escape cancels, and the focus goes back to
// where it was when the dialog closes.
import { createContext, useContext, useEffect, useId, useLayoutEffect, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { translate } from "../i18n";
import { createDialogQueue, type DialogChoice, type DialogQueue, type DialogRequest } from "./dialogQueue";
import { PHONE_QUERY, useMediaQuery } from "./useMediaQuery";

export type { ConfirmAnswer, ConfirmOptions } from "./dialogQueue";

const ConfirmContext = createContext<DialogQueue | null>(null);

export function ConfirmProvider({ children }: { children: ReactNode }) {
  const [queue] = useState(createDialogQueue);
  return (
    <ConfirmContext.Provider value={queue}>
      {children}
      <ConfirmDialog queue={queue} />
    </ConfirmContext.Provider>
  );
}

function useQueue(hook: string): DialogQueue {
  const queue = useContext(ConfirmContext);
  if (!queue) throw new Error(`${hook} must be used within a ConfirmProvider`);
  return queue;
}

export function useConfirm(): DialogQueue["confirm"] {
  return useQueue("useConfirm").confirm;
}

export function useNotice(): DialogQueue["notice"] {
  return useQueue("useNotice").notice;
}

const FOCUSABLE = "button:not([disabled])";

function ConfirmDialog({ queue }: { queue: DialogQueue }) {
  const request = useSyncExternalStore(queue.subscribe, queue.current, queue.current);
  if (!request) return null;
  // Keyed: each request gets a dialog of its own, with the focus on its confirm button again.
  return <DialogView key={request.id} request={request} answer={(choice) => queue.answer(request.id, choice)} />;
}

function DialogView({ request, answer }: { request: DialogRequest; answer(choice: DialogChoice): void }) {
  const titleId = useId();
  const box = useRef<HTMLDivElement>(null);
  const confirmButton = useRef<HTMLButtonElement>(null);
  const phone = useMediaQuery(PHONE_QUERY);
  const latestAnswer = useRef(answer);
  useLayoutEffect(() => {
    latestAnswer.current = answer;
  });
  const { options } = request;
  const notice = request.kind === "notice";

  useLayoutEffect(() => {
    const before = document.activeElement;
    confirmButton.current?.focus();
    return () => {
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, []);

  useEffect(() => {
    // Caught before anything below the dialog sees the key: Escape belongs to the dialog.
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        latestAnswer.current("cancel");
        return;
      }
      if (event.key !== "Tab" || !box.current) return;
      const buttons = [...box.current.querySelectorAll<HTMLElement>(FOCUSABLE)];
      if (buttons.length === 0) return;
      const first = buttons[0]!;
      const last = buttons[buttons.length - 1]!;
      const inside = box.current.contains(document.activeElement);
      if (event.shiftKey && (!inside || document.activeElement === first)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (!inside || document.activeElement === last)) {
        event.preventDefault();
        first.focus();
      }
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, []);

  return (
    <div className={phone ? "dialog-backdrop dialog-sheet" : "dialog-backdrop"} onClick={phone ? () => answer("cancel") : undefined}>
      <div
        ref={box}
        className="dialog confirm-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        data-role="confirm-dialog"
        onClick={(event) => event.stopPropagation()}
      >
        {phone && (
          <button type="button" className="dialog-close" aria-label={translate("Chiudi")} onClick={() => answer("cancel")}>
            ×
          </button>
        )}
        <p id={titleId} className="dialog-message">
          {request.message}
        </p>
        <div className="dialog-buttons">
          {!notice && (
            <button type="button" data-choice="cancel" onClick={() => answer("cancel")}>
              {options.cancelLabel ?? translate("Annulla")}
            </button>
          )}
          {!notice && options.extraLabel !== undefined && (
            <button type="button" data-choice="extra" onClick={() => answer("extra")}>
              {options.extraLabel}
            </button>
          )}
          <button type="button" className="primary" data-choice="confirm" ref={confirmButton} onClick={() => answer("confirm")}>
            {options.confirmLabel ?? translate("Conferma")}
          </button>
        </div>
      </div>
    </div>
  );
}
